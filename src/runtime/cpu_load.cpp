// Processors and run queue, read from the system.
#include "runtime/cpu_load.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/thread_ceiling.h"

namespace zelk::rt {

namespace {

int runningSystemWide() {
  std::FILE* f = std::fopen("/proc/stat", "r");
  if (!f) return -1;
  char line[256];
  int n = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "procs_running %d", &n) == 1) break;
  std::fclose(f);
  return n;
}

// Threads of this process in state R (running or waiting for a processor).
int runningHere() {
  DIR* d = opendir("/proc/self/task");
  if (!d) return 1;
  int n = 0;
  while (const dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    const std::string path = std::string("/proc/self/task/") + e->d_name + "/stat";
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) continue;
    char buf[512];
    const std::size_t got = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[got] = '\0';
    // The state follows the command name, which is in parentheses and may hold blanks.
    const char* close = std::strrchr(buf, ')');
    if (close && close[1] == ' ' && close[2] == 'R') ++n;
  }
  closedir(d);
  return std::max(n, 1);
}

}  // namespace

CpuLoad sampleCpuLoad(int samples, int gapMicros) {
  CpuLoad load;
  load.cpus = processorsHere();
  samples = std::max(samples, 1);
  double sum = 0.0;
  int counted = 0;
  for (int k = 0; k < samples; ++k) {
    if (k > 0) usleep(static_cast<useconds_t>(gapMicros));
    const int all = runningSystemWide();
    if (all < 0) continue;
    sum += std::max(0, all - runningHere());
    ++counted;
  }
  load.others = counted ? sum / counted : 0.0;
  return load;
}

ThreadChoice chooseThreads(const CpuLoad& load, int cap) {
  ThreadChoice c;
  const double free = load.cpus - load.others;
  c.threads = std::clamp(static_cast<int>(std::floor(free + 0.5)), 1,
                         std::min(std::max(cap, 1), threadCeiling(Pool::plain)));
  // Threads that would share their processors with other work should not
  // spin; with processors to spare, spinning saves the wake-up of each call.
  c.busy = load.others >= 1.0 && load.others + c.threads >= load.cpus;
  return c;
}

}  // namespace zelk::rt
