// A block of records that each give one of the items 1..n (the nodes of a
// coordinate block, the vertices of a section) must give each item once: a
// second record for an item leaves another item without its values, and the
// model is then quietly wrong.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace zelk {

class FirstRecord {
 public:
  explicit FirstRecord(int n) : first_(static_cast<std::size_t>(std::max(n, 0)) + 1, 0) {}
  // `item` (already checked to lie in 1..n) given by record `record` (>= 1):
  // 0 the first time, else the record that gave it first.
  int give(int item, int record) {
    int& first = first_[static_cast<std::size_t>(item)];
    if (first != 0) return first;
    first = record;
    return 0;
  }
  // The record that gave `item` (in 1..n), 0 while none has.
  int of(int item) const { return first_[static_cast<std::size_t>(item)]; }

 private:
  std::vector<int> first_;
};

}  // namespace zelk
