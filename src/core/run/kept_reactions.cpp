/*
 * Copies reactions from one case to the next by node number, since a node's row may change between
 * the two: take saves the old tables before they are resized, and restore writes back into the new
 * ones.
 */
#include "core/run/kept_reactions.h"

#include <algorithm>

#include "core/run/model_arrays.h"

namespace zelk {

void KeptReactions::take(int count) {
  nodes_.clear();
  if (!mdl.NOFIXM.allocated()) return;
  // Limited to the rows NOFIXM holds, so a larger count cannot read past its end.
  const long n = std::min<long>(count, static_cast<long>(mdl.NOFIXM.size()));
  if (n <= 0) return;
  nodes_.assign(mdl.NOFIXM.begin(), mdl.NOFIXM.begin() + n);
  mech_ = mdl.TREACM;
  therm_ = mdl.TREACT;
}

void KeptReactions::restore() const {
  if (nodes_.empty() || !mdl.NOFIXM.allocated()) return;
  auto copyRow = [](const rt::Array<double>& from, long j, rt::Array<double>& to, long i) {
    // Rows or columns that either table lacks are skipped.
    if (!from.allocated() || !to.allocated() || j > from.extent(1) || i > to.extent(1)) return;
    const long cols = std::min(from.extent(2), to.extent(2));
    for (long k = 1; k <= cols; ++k) to(i, k) = from(j, k);
  };
  const long rows = static_cast<long>(mdl.NOFIXM.size());
  for (long i = 1; i <= rows; ++i)
    for (std::size_t j = 0; j < nodes_.size(); ++j)
      if (nodes_[j] == mdl.NOFIXM(i)) {
        copyRow(mech_, static_cast<long>(j) + 1, mdl.TREACM, i);
        copyRow(therm_, static_cast<long>(j) + 1, mdl.TREACT, i);
      }
}

}  // namespace zelk
