// A CHOLMOD view of a symmetric pattern held in our own arrays (sorted,
// packed compressed columns with 64-bit indices): nothing is copied, and
// CHOLMOD must not free it.
#pragma once

#include <suitesparse/cholmod.h>

#include <algorithm>
#include <vector>

namespace zelk::solv {

// stype -1: each column's rows at or below it; +1: at or above.
inline cholmod_sparse patternView(std::vector<SuiteSparse_long>& p, std::vector<SuiteSparse_long>& i,
                                  int stype) {
  cholmod_sparse G{};
  G.nrow = G.ncol = p.empty() ? 0 : p.size() - 1;
  G.nzmax = std::max<std::size_t>(i.size(), 1);
  G.p = p.data();
  G.i = i.empty() ? p.data() : i.data();  // never read: no entries
  G.stype = stype;
  G.itype = CHOLMOD_LONG;
  G.xtype = CHOLMOD_PATTERN;
  G.dtype = CHOLMOD_DOUBLE;
  G.sorted = 1;
  G.packed = 1;
  return G;
}

}  // namespace zelk::solv
