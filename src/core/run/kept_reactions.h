// The reactions of a load case's restrained nodes, carried through the next
// case's fixity block to the nodes it restrains again: the element loads
// still hold them, so a support that starts a case at zero would be short by
// the loads of the cases before.
#pragma once

#include <vector>

#include "runtime/array.h"

namespace zelk {

class KeptReactions {
 public:
  // Before the fixity block sizes the tables anew: `count` rows of NOFIXM,
  // TREACM and TREACT (the previous case's restrained-node count).
  void take(int count);
  // After NOFIXM holds the new case's nodes.
  void restore() const;

 private:
  std::vector<int> nodes_;
  rt::Array<double> mech_, therm_;
};

}  // namespace zelk
