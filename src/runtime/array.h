// Column-major arrays of rank 1 to 4 with any lower bound per dimension
// (1 by default). The restart file and the databases rely on the layout:
// the first index runs fastest and storage is contiguous.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "runtime/stop.h"

namespace zelk::rt {

struct Bounds {
  long lo = 1;
  long hi = 0;
};

// Storage that comes zero-filled from calloc: a large array takes fresh
// pages from the system, which are zero already, so allocating it writes
// nothing and each page is first touched by whoever first writes it (the
// element threads, for the databases), not zeroed by one thread at once.
template <class T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <class U>
  ZeroedAllocator(const ZeroedAllocator<U>&) {}
  T* allocate(std::size_t n) {
    void* p = std::calloc(n ? n : 1, sizeof(T));
    if (!p) {
      noteRefusedAllocation(n * sizeof(T));
      throw std::bad_alloc();
    }
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) { std::free(p); }
  // Default-initialised in place: a scalar keeps the zero bytes of calloc.
  template <class U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  bool operator==(const ZeroedAllocator<U>&) const {
    return true;
  }
};

template <class T>
class Array {
 public:
  Array() = default;
  explicit Array(long n1) { allocate(n1); }
  Array(long n1, long n2) { allocate(n1, n2); }
  Array(long n1, long n2, long n3) { allocate(n1, n2, n3); }

  // Extents below 0 are taken as 0. New contents are value-initialised (zero).
  void allocate(long n1) { allocateBounds({{1, n1}}); }
  void allocate(long n1, long n2) { allocateBounds({{1, n1}, {1, n2}}); }
  void allocate(long n1, long n2, long n3) { allocateBounds({{1, n1}, {1, n2}, {1, n3}}); }
  void allocate(long n1, long n2, long n3, long n4) { allocateBounds({{1, n1}, {1, n2}, {1, n3}, {1, n4}}); }
  void allocateBounds(std::initializer_list<Bounds> b) {
    assert(b.size() >= 1 && b.size() <= 4);
    rank_ = static_cast<int>(b.size());
    std::size_t total = 1;
    int k = 0;
    for (const Bounds& d : b) {
      lb_[k] = d.lo;
      ext_[k] = std::max(0L, d.hi - d.lo + 1);
      total *= static_cast<std::size_t>(ext_[k]);
      ++k;
    }
    for (; k < 4; ++k) {
      lb_[k] = 1;
      ext_[k] = 1;
    }
    if (data_.size() == total) {
      std::fill(data_.begin(), data_.end(), T{});
    } else {
      Storage().swap(data_);
      data_.resize(total);
    }
    allocated_ = true;
  }
  // The rank and bounds of `o`, contents zero (fresh storage unless the
  // size is the same).
  void allocateLike(const Array& o) {
    std::size_t total = 1;
    for (int k = 0; k < 4; ++k) total *= static_cast<std::size_t>(o.ext_[k]);
    rank_ = o.rank_;
    lb_ = o.lb_;
    ext_ = o.ext_;
    if (data_.size() == total) {
      std::fill(data_.begin(), data_.end(), T{});
    } else {
      Storage().swap(data_);
      data_.resize(total);
    }
    allocated_ = o.allocated_;
  }
  void deallocate() {
    Storage().swap(data_);
    allocated_ = false;
    rank_ = 0;
  }

  bool allocated() const { return allocated_; }
  int rank() const { return rank_; }
  std::size_t size() const { return data_.size(); }
  long extent(int dim) const { return ext_[dim - 1]; }  // dim counted from 1
  long lbound(int dim) const { return lb_[dim - 1]; }
  long ubound(int dim) const { return lb_[dim - 1] + ext_[dim - 1] - 1; }

  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }
  std::span<T> span() { return {data_.data(), data_.size()}; }
  std::span<const T> span() const { return {data_.data(), data_.size()}; }
  auto begin() { return data_.begin(); }
  auto end() { return data_.end(); }
  auto begin() const { return data_.begin(); }
  auto end() const { return data_.end(); }
  void fill(const T& v) { std::fill(data_.begin(), data_.end(), v); }

  // Pointer to element (i, j, ...): a column (first index running) starts here.
  T* ptr(long i) { return &(*this)(i); }
  T* ptr(long i, long j) { return &(*this)(i, j); }
  T* ptr(long i, long j, long k) { return &(*this)(i, j, k); }

  T& operator()(long i) { return data_[index(i)]; }
  const T& operator()(long i) const { return data_[index(i)]; }
  T& operator()(long i, long j) { return data_[index(i, j)]; }
  const T& operator()(long i, long j) const { return data_[index(i, j)]; }
  T& operator()(long i, long j, long k) { return data_[index(i, j, k)]; }
  const T& operator()(long i, long j, long k) const { return data_[index(i, j, k)]; }
  T& operator()(long i, long j, long k, long l) { return data_[index(i, j, k, l)]; }
  const T& operator()(long i, long j, long k, long l) const { return data_[index(i, j, k, l)]; }

 private:
  std::size_t off(int d, long i) const {
    assert(i >= lb_[d] && i < lb_[d] + ext_[d] && "array index out of bounds");
    return static_cast<std::size_t>(i - lb_[d]);
  }
  std::size_t index(long i) const { return off(0, i); }
  std::size_t index(long i, long j) const {
    return off(0, i) + static_cast<std::size_t>(ext_[0]) * off(1, j);
  }
  std::size_t index(long i, long j, long k) const {
    return off(0, i) +
           static_cast<std::size_t>(ext_[0]) * (off(1, j) + static_cast<std::size_t>(ext_[1]) * off(2, k));
  }
  std::size_t index(long i, long j, long k, long l) const {
    return off(0, i) + static_cast<std::size_t>(ext_[0]) *
                           (off(1, j) + static_cast<std::size_t>(ext_[1]) *
                                            (off(2, k) + static_cast<std::size_t>(ext_[2]) * off(3, l)));
  }

  using Storage = std::vector<T, ZeroedAllocator<T>>;
  Storage data_;
  std::array<long, 4> lb_{1, 1, 1, 1};
  std::array<long, 4> ext_{0, 1, 1, 1};
  int rank_ = 0;
  bool allocated_ = false;
};

}  // namespace zelk::rt
