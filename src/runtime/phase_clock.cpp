// Phase times of a run (see phase_clock.h).
#include "runtime/phase_clock.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace zelk::phase {

namespace {

double read(clockid_t id) {
  timespec t{};
  clock_gettime(id, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

const char* const kNames[kCount] = {"other",         "constitutive", "element", "assembly", "analysis",
                                    "factorisation", "solution",     "forces",  "output"};

}  // namespace

void Clock::start() {
  reset();
  const char* f = std::getenv("ZELK_PHASE_TIMES");
  on = f != nullptr && *f != '\0';
  if (!on) return;
  file = f;
  owner = std::this_thread::get_id();
  current = other;
  lastCpu = read(CLOCK_PROCESS_CPUTIME_ID);
  lastMain = read(CLOCK_THREAD_CPUTIME_ID);
  lastWall = lastLight = read(CLOCK_MONOTONIC);
}

void Clock::enter(Id p) {
  const double c = read(CLOCK_PROCESS_CPUTIME_ID), m = read(CLOCK_THREAD_CPUTIME_ID),
               w = read(CLOCK_MONOTONIC);
  pending[current] += w - lastLight;
  double total = 0.0;
  for (double t : pending) total += t;
  for (int k = 0; k < kCount; ++k) {
    const double share = total > 0.0 ? pending[k] / total : (k == current ? 1.0 : 0.0);
    cpu[k] += share * (c - lastCpu);
    main[k] += share * (m - lastMain);
    wall[k] += share * (w - lastWall);
    pending[k] = 0.0;
  }
  lastCpu = c;
  lastMain = m;
  lastWall = lastLight = w;
  current = p;
}

void Clock::enterLight(Id p) {
  const double w = read(CLOCK_MONOTONIC);
  pending[current] += w - lastLight;
  lastLight = w;
  current = p;
}

void Clock::endIncrement(long increment) {
  if (!on) return;
  enter(current);
  Row r{increment, iterations, analyses, factorisations, krylov,     givenUp, abandoned, single,
        {},        {},         {},       factorValues,   factorFlops};
  for (int k = 0; k < kCount; ++k) {
    r.cpu[k] = cpu[k];
    r.main[k] = main[k];
    r.wall[k] = wall[k];
    cpu[k] = main[k] = wall[k] = 0.0;
  }
  rows.push_back(r);
  iterations = analyses = factorisations = krylov = givenUp = abandoned = single = 0;
  write();
}

void Clock::write() const {
  if (!on) return;
  std::FILE* f = std::fopen(file.c_str(), "w");
  if (!f) {  // a benchmark aid: the run goes on without it
    std::fprintf(stderr, "zelk: phase times not written to %s\n", file.c_str());
    return;
  }
  std::fprintf(
      f,
      "increment iterations analyses factorisations krylov given_up krylov_abandoned single_factorisations");
  for (const char* n : kNames) std::fprintf(f, " %s_cpu %s_main %s_wall", n, n, n);
  std::fprintf(f, " factor_values factor_flops\n");
  for (const Row& r : rows) {
    std::fprintf(f, "%ld %ld %ld %ld %ld %ld %ld %ld", r.increment, r.iterations, r.analyses,
                 r.factorisations, r.krylov, r.givenUp, r.abandoned, r.single);
    for (int k = 0; k < kCount; ++k) std::fprintf(f, " %.6f %.6f %.6f", r.cpu[k], r.main[k], r.wall[k]);
    std::fprintf(f, " %.6g %.6g\n", r.factorValues, r.factorFlops);
  }
  if (std::ferror(f) != 0 || std::fclose(f) != 0)
    std::fprintf(stderr, "zelk: phase times not written to %s\n", file.c_str());
}

}  // namespace zelk::phase
