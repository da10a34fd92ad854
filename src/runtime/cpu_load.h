// How many threads parallel work should take: the processors this process
// may use and the work of other processes already running on them.
#pragma once

namespace zelk::rt {

// What the machine looks like: the processors this process may use and the
// work already running on them.
struct CpuLoad {
  int cpus = 1;         // processors in this process's affinity mask
  double others = 0.0;  // runnable threads of other processes on them
};

// Samples the processors (sched_getaffinity) and the run queue
// (/proc/stat procs_running less this process's own running threads);
// `samples` readings `gapMicros` apart, averaged. One reading when
// samples <= 1.
CpuLoad sampleCpuLoad(int samples, int gapMicros);

// Threads for parallel work: the free processors, at least 1 and at most
// `cap` and the pools' ceiling (runtime/thread_ceiling.h). Busy: other work and these threads fill the
// processors, so idle threads should sleep at once.
struct ThreadChoice {
  int threads = 1;
  bool busy = false;
};
ThreadChoice chooseThreads(const CpuLoad& load, int cap);

}  // namespace zelk::rt
