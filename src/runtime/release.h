// Giving large arrays back to the system at the end of a run. On this
// machine the system frees about 0.45 us of work a page on the thread that
// frees it (the freed memory goes back to the host), so the gigabytes of a
// large 3D run took a quarter of a second to free one array after another;
// several threads dropping pages of their own ranges do it in a fraction.
#pragma once

#include <cstddef>
#include <span>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/array.h"

namespace zelk::rt {

struct Bytes {
  void* data;
  std::size_t size;
};

// Drops the whole pages inside each block on up to `threads` threads: the
// blocks read as zeros afterwards and their free() only unmaps an empty
// range. Blocks below a few megabytes are left to free().
void dropPages(std::span<const Bytes> blocks, int threads);

// Arrays of plain values, taken from their owners: the owners are left
// unallocated at once, the values go when the holder is released.
class ArraysToRelease {
 public:
  template <class T>
  void take(Array<T>& a) {
    static_assert(std::is_trivially_destructible_v<T>);
    if (!a.allocated()) return;
    Array<T> mine;
    std::swap(mine, a);
    if constexpr (std::is_same_v<T, double>)
      reals_.push_back(std::move(mine));
    else if constexpr (std::is_same_v<T, int>)
      ints_.push_back(std::move(mine));
    else
      static_assert(!sizeof(T), "arrays of double or int");
  }
  // The pages dropped on `threads` threads, then the storage freed.
  void release(int threads);

 private:
  std::vector<Array<double>> reals_;
  std::vector<Array<int>> ints_;
};

// As release(), on a thread of its own that the caller joins (or the
// returned object's destructor does).
std::jthread releaseAside(ArraysToRelease&& arrays, int threads);

}  // namespace zelk::rt
