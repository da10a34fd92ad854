// What the threads of a parallel loop must not do: reach a channel, take or
// return memory through the memory module, or end the run. Each would make
// the run's files and its log depend on the order the threads happen to
// run in. A thread that comes to one of them throws ParallelRetry instead;
// the loop is given up and run again on one thread, which then writes,
// allocates or stops in the order a serial run does.
#pragma once

namespace zelk::rt {

struct ParallelRetry {};

// True on every thread of a parallel loop while the loop runs.
inline thread_local bool inParallelLoop = false;

inline void refuseInParallelLoop() {
  if (inParallelLoop) throw ParallelRetry{};
}

}  // namespace zelk::rt
