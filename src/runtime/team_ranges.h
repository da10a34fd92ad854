// Work over a large array in ranges on the process's team of threads: the first writes
// into fresh pages cost the most on one thread (each page is faulted in,
// and on a virtual machine backed by its host on first touch), so an
// array's set-up is shared out in ranges of a few megabytes.
//
// Large tables that the element loops write (databases, point records)
// come from calloc untouched. Left so, their pages are first written by
// every thread of a loop at once, or first read (the shared zero page) and
// then written: either way each page costs a fault under the page-table
// lock, and a write after a read costs a TLB shootdown on every processor
// of the team. touchOnTeam writes them once, on the team, as they are made.
#pragma once

#include <cstddef>
#include <functional>
#include <type_traits>

#include "runtime/array.h"

namespace zelk::rt {

// body(i0, i1) for consecutive ranges covering 0 .. n-1, each of about
// `grain` items, on the threads the processors left free allow (one below
// a few ranges); a thread that comes late leaves the ranges to the others.
void forRangesOnTeam(long n, long grain, const std::function<void(long i0, long i1)>& body);

// a[0 .. n-1] = value, on the team.
void fillOnTeam(double* a, long n, double value);

// Zero bytes over a[0 .. bytes-1], on the team (the first touch of fresh
// pages, or the zeroing of a table reused).
void touchOnTeam(void* a, std::size_t bytes);
template <class T>
void touchOnTeam(rt::Array<T>& a) {
  static_assert(std::is_trivially_copyable_v<T>, "zero bytes are a value of T");
  touchOnTeam(a.data(), a.size() * sizeof(T));
}

// to = from, element for element, its storage written on the team.
template <class T>
void copyOnTeam(rt::Array<T>& to, const rt::Array<T>& from) {
  static_assert(std::is_trivially_copyable_v<T>);
  to.allocateLike(from);
  const T* s = from.data();
  T* d = to.data();
  forRangesOnTeam(static_cast<long>(from.size()), (2L << 20) / static_cast<long>(sizeof(T)),
                  [&](long i0, long i1) { std::copy(s + i0, s + i1, d + i0); });
}

}  // namespace zelk::rt
