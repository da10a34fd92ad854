// Threads for an element loop of nelem elements: ZELK_ELEMENT_THREADS when
// set (at most 64), one below `fewest` elements, else what the processors
// left free allow up to `most`.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "solvers/factor_threads.h"

namespace zelk {

inline int elementLoopThreads(int nelem, int fewest, int most) {
  if (const char* v = std::getenv("ZELK_ELEMENT_THREADS"); v && std::atoi(v) > 0)
    return std::min(std::atoi(v), 64);
  if (nelem < fewest) return 1;
  return solv::chooseThreads(solv::sampleCpuLoad(1, 0), most).threads;
}

}  // namespace zelk
