// Phase times of a run (see phase_clock.h).
#include "runtime/phase_clock.h"

#include <time.h>

#include <cstdlib>

namespace zelk::phase {

namespace {

double read(clockid_t id) {
  timespec t{};
  clock_gettime(id, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Indexed by Id, so the order must follow the enum: writeRow() prints the header from these names
// and the values by index. A phase added without a name here would leave a null pointer at the
// end.
const char* const kNames[kCount] = {"other",         "constitutive", "element", "assembly", "analysis",
                                    "factorisation", "solution",     "forces",  "output"};

}  // namespace

// Call it on the thread whose time is to be the "main" one: it becomes the owner, and the thread
// clock read here is the caller's. The reset also closes a file left open by an earlier start.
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

// Splits the interval since the last full mark by the elapsed times in pending. If pending holds 1
// s and 3 s for two phases and the process used 8 s of processor time, they are charged 2 s and 6
// s. With no measurable elapsed time all of it goes to the current phase.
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
  // Both restart together, so that the pending times add up to the wall interval of the next full
  // mark.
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
  // Re-entering the current phase closes the interval, so the row includes the time up to now.
  enter(current);
  writeRow(increment);
  for (int k = 0; k < kCount; ++k) cpu[k] = main[k] = wall[k] = 0.0;
  // factorValues and factorFlops are kept, as they describe the last factorisation and not the
  // increment.
  iterations = analyses = factorisations = krylov = givenUp = abandoned = single = 0;
}

void Clock::writeRow(long increment) {
  if (failed) return;
  if (!out) {
    out.reset(std::fopen(file.c_str(), "w"));
    if (out) {
      std::fprintf(out.get(),
                   "increment iterations analyses factorisations krylov given_up krylov_abandoned "
                   "single_factorisations");
      for (const char* n : kNames) std::fprintf(out.get(), " %s_cpu %s_main %s_wall", n, n, n);
      std::fprintf(out.get(), " factor_values factor_flops\n");
    }
  }
  if (out) {
    std::FILE* f = out.get();
    std::fprintf(f, "%ld %ld %ld %ld %ld %ld %ld %ld", increment, iterations, analyses, factorisations,
                 krylov, givenUp, abandoned, single);
    for (int k = 0; k < kCount; ++k) std::fprintf(f, " %.6f %.6f %.6f", cpu[k], main[k], wall[k]);
    std::fprintf(f, " %.6g %.6g\n", factorValues, factorFlops);
    // The fprintf results are not looked at; a write that failed earlier shows up in ferror.
    if (std::fflush(f) == 0 && std::ferror(f) == 0) return;
  }
  // A benchmark aid: the run goes on without it.
  std::fprintf(stderr, "zelk: phase times not written to %s\n", file.c_str());
  failed = true;
  out.reset();
}

}  // namespace zelk::phase
