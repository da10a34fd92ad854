// Runs of the zelk executable on a given number of element threads, with
// the phase-times file read back: what the thread tests compare.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/run_zelk.h"

namespace zelk::e2e {

inline bool clockLine(const std::string& l) {
  return l.find("TIEMPO") != std::string::npos || l.find("CPU") != std::string::npos ||
         l.find("HORA") != std::string::npos;
}

// The lines of a text but those with clock readings.
inline std::vector<std::string> withoutClock(const std::string& text) {
  std::vector<std::string> v;
  for (const std::string& l : ZelkRun::lines(text))
    if (!clockLine(l)) v.push_back(l);
  return v;
}

struct ThreadedOutcome {
  RunResult result;
  std::vector<std::string> files, contents;  // every file of the run directory
  long increments = 0, givenUp = 0;          // of the phase-times file
  // Per increment: Newton iterations, factorisations (those in single
  // precision), conjugate-gradient iterations.
  std::vector<long> iterations, factorisations, single, krylov;
  std::vector<std::string> phaseRows;  // the phase-times file: header, one row per increment
};

// The column `key` of a phase-times row, by the header's keys: a count, or
// seconds.
inline double phaseValue(const std::string& head, const std::string& row, const std::string& key) {
  std::istringstream h(head), r(row);
  std::string k, v;
  while (h >> k && r >> v)
    if (k == key) return std::stod(v);
  ADD_FAILURE() << key << " not in " << head;
  return -1;
}
inline long phaseField(const std::string& head, const std::string& row, const std::string& key) {
  return static_cast<long>(phaseValue(head, row, key));
}

// Writes `inputs` (name, text) and runs zelk on the first with
// ZELK_ELEMENT_THREADS = threads and the variables `env` set.
inline ThreadedOutcome runOnThreads(const std::vector<std::pair<std::string, std::string>>& inputs,
                                    const char* threads,
                                    const std::vector<std::pair<const char*, const char*>>& env = {}) {
  setenv("ZELK_ELEMENT_THREADS", threads, 1);
  for (const auto& [k, v] : env) setenv(k, v, 1);
  ZelkRun run;
  for (const auto& [name, text] : inputs) run.write(name, text);
  // Beside the run's directory, so that its files are the run's own.
  const std::string phases = (run.dir().parent_path() / "phases.txt").string();
  setenv("ZELK_PHASE_TIMES", phases.c_str(), 1);
  ThreadedOutcome o;
  o.result = run.run(inputs.front().first);
  unsetenv("ZELK_PHASE_TIMES");
  unsetenv("ZELK_ELEMENT_THREADS");
  for (const auto& [k, v] : env) unsetenv(k);
  o.files = run.files();
  for (const std::string& f : o.files) o.contents.push_back(run.read(f));
  o.phaseRows = ZelkRun::lines(ZelkRun::slurp(phases));
  const std::vector<std::string>& rows = o.phaseRows;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    o.givenUp += phaseField(rows[0], rows[r], "given_up");
    ++o.increments;
    o.iterations.push_back(phaseField(rows[0], rows[r], "iterations"));
    o.factorisations.push_back(phaseField(rows[0], rows[r], "factorisations"));
    o.single.push_back(phaseField(rows[0], rows[r], "single_factorisations"));
    o.krylov.push_back(phaseField(rows[0], rows[r], "krylov"));
  }
  return o;
}

// A run on several threads wrote what the run on one wrote: status,
// console, every file but for its clock readings; none of its element
// loops was given up.
inline void expectSameRun(const ThreadedOutcome& many, const ThreadedOutcome& one) {
  EXPECT_EQ(many.result.status, one.result.status);
  EXPECT_EQ(withoutClock(many.result.out), withoutClock(one.result.out));
  EXPECT_EQ(many.result.err, one.result.err);
  // Results alike could come from loops given up and run again on one thread.
  EXPECT_GT(many.increments, 0);
  EXPECT_EQ(many.givenUp, 0);
  ASSERT_EQ(many.files, one.files);
  for (std::size_t k = 0; k < one.files.size(); ++k)
    EXPECT_EQ(withoutClock(many.contents[k]), withoutClock(one.contents[k])) << one.files[k];
}

}  // namespace zelk::e2e
