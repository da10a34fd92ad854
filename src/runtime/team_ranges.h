// Work over a large array in ranges on the process's team of threads: the first writes
// into fresh pages cost the most on one thread (each page is faulted in,
// and on a virtual machine backed by its host on first touch), so an
// array's set-up is shared out in ranges of a few megabytes.
#pragma once

#include <functional>

namespace zelk::rt {

// body(i0, i1) for consecutive ranges covering 0 .. n-1, each of about
// `grain` items, on the threads the processors left free allow (one below
// a few ranges); a thread that comes late leaves the ranges to the others.
void forRangesOnTeam(long n, long grain, const std::function<void(long i0, long i1)>& body);

// a[0 .. n-1] = value, on the team.
void fillOnTeam(double* a, long n, double value);

}  // namespace zelk::rt
