// Threads for an element loop of nelem elements: ZELK_ELEMENT_THREADS when
// set (at most 64; forcedElementThreads, 0 when unset), one below `fewest`
// elements, else what the processors left free allow up to `most` and
// OMP_NUM_THREADS; within the address-space limit's ceiling always.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "runtime/cpu_load.h"
#include "runtime/team.h"
#include "runtime/thread_ceiling.h"

namespace zelk {

inline int forcedElementThreads() {
  const char* v = std::getenv("ZELK_ELEMENT_THREADS");
  return v && std::atoi(v) > 0 ? std::min(std::atoi(v), 64) : 0;
}

inline int elementLoopThreads(int nelem, int fewest, int most) {
  if (const int forced = forcedElementThreads(); forced > 0)
    return rt::withinCeiling(forced, rt::Pool::plain, true);
  if (nelem < fewest) return 1;
  return rt::freeTeamThreads(most);
}

// The element loops of every program: one thread below kParallelElements
// elements (the team's start costs more than it saves), at most
// kMaxElementThreads.
inline constexpr int kParallelElements = 2000;
inline constexpr int kMaxElementThreads = 16;
inline int elementThreads(int nelem) {
  return elementLoopThreads(nelem, kParallelElements, kMaxElementThreads);
}

}  // namespace zelk
