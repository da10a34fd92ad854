// The phase times file the benchmarks read: one row per increment with its
// counts, and each phase's time charged to the innermost phase only.
#include "runtime/phase_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace zelk::test {
namespace {

double burn() {  // some milliseconds of processor time
  volatile double s = 0.0;
  for (int i = 1; i < 20000000; ++i) s = s + std::sqrt(static_cast<double>(i));
  return s;
}

std::vector<std::map<std::string, double>> rows(const std::string& path) {
  std::ifstream f(path);
  std::string line;
  std::getline(f, line);
  std::vector<std::string> head;
  std::istringstream h(line);
  for (std::string w; h >> w;) head.push_back(w);
  std::vector<std::map<std::string, double>> out;
  while (std::getline(f, line)) {
    std::istringstream r(line);
    std::map<std::string, double> m;
    for (const std::string& k : head) r >> m[k];
    out.push_back(m);
  }
  return out;
}

TEST(PhaseClock, RowsPerIncrementWithCountsAndInnermostPhaseTimes) {
  testsupport::ScratchDir dir;
  setenv("ZELK_PHASE_TIMES", "phases.txt", 1);
  phase::times.start();
  unsetenv("ZELK_PHASE_TIMES");
  ASSERT_TRUE(phase::times.on);
  phase::times.iterations += 2;
  phase::countAnalysis();
  phase::countFactorisation();
  phase::countFactorisation();
  phase::times.krylov += 7;
  phase::countGivenUp();
  phase::times.abandoned += 3;
  ++phase::times.single;
  {
    phase::Scope outer(phase::assembly);
    phase::Scope inner(phase::factorisation);
    burn();
  }
  phase::times.endIncrement(1);
  ++phase::times.iterations;
  phase::times.endIncrement(2);

  const auto r = rows("phases.txt");
  ASSERT_EQ(r.size(), 2u);
  const double want[2][8] = {{1, 2, 1, 2, 7, 1, 3, 1}, {2, 1, 0, 0, 0, 0, 0, 0}};
  const char* keys[8] = {"increment", "iterations", "analyses",         "factorisations",
                         "krylov",    "given_up",   "krylov_abandoned", "single_factorisations"};
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 8; ++k) EXPECT_EQ(r[i].at(keys[k]), want[i][k]) << keys[k];
  // The work ran inside the inner phase: the outer one holds only the marks.
  EXPECT_GT(r[0].at("factorisation_main"), 0.005);
  EXPECT_LT(r[0].at("assembly_main"), 0.1 * r[0].at("factorisation_main"));
  // The process clock may lag the thread clock by a few microseconds.
  EXPECT_GE(r[0].at("factorisation_cpu") + 1e-3, r[0].at("factorisation_main"));
  phase::times.reset();
}

// Light marks inside a phase split its processor time by elapsed time.
TEST(PhaseClock, LightMarksShareTheEnclosingPhase) {
  testsupport::ScratchDir dir;
  setenv("ZELK_PHASE_TIMES", "phases.txt", 1);
  phase::times.start();
  unsetenv("ZELK_PHASE_TIMES");
  {
    phase::Scope outer(phase::forces);
    burn();
    for (int k = 0; k < 8; ++k) {
      phase::LightScope inner(phase::constitutive);
      burn();
    }
  }
  phase::times.endIncrement(1);
  const auto r = rows("phases.txt");
  ASSERT_EQ(r.size(), 1u);
  const double f = r[0].at("forces_main"), c = r[0].at("constitutive_main");
  const double fw = r[0].at("forces_wall"), cw = r[0].at("constitutive_wall");
  ASSERT_GT(f, 0.0);
  ASSERT_GT(fw, 0.0);
  // Eight burns against one (elapsed time: loose, the machine is shared);
  // the processor time follows the elapsed-time shares (to the
  // file's six decimals).
  EXPECT_GT(cw, fw);
  EXPECT_NEAR(c / f, cw / fw, 1e-3 * cw / fw);
  EXPECT_NEAR(r[0].at("constitutive_cpu") / r[0].at("forces_cpu"), cw / fw, 1e-3 * cw / fw);
  phase::times.reset();
}

TEST(PhaseClock, OffWithoutTheVariable) {
  testsupport::ScratchDir dir;
  unsetenv("ZELK_PHASE_TIMES");
  phase::times.start();
  EXPECT_FALSE(phase::times.on);
  phase::times.endIncrement(1);
  EXPECT_FALSE(std::ifstream("phases.txt").good());
}

// Each increment adds its row to the file at its end and leaves the rows
// before it alone: a row altered in the file stays altered (a file written
// whole again at every increment costs a long run its square). The first
// row replaces a file an earlier run left.
TEST(PhaseClock, EachIncrementAddsItsRow) {
  testsupport::ScratchDir dir;
  { std::ofstream("phases.txt") << "increment iterations\n1 9\n2 9\n3 9\n4 9\n"; }
  setenv("ZELK_PHASE_TIMES", "phases.txt", 1);
  phase::times.start();
  unsetenv("ZELK_PHASE_TIMES");
  std::vector<std::map<std::string, double>> before;
  for (int k = 1; k <= 3; ++k) {
    phase::times.iterations += k;
    phase::times.endIncrement(10 + k);
    const auto r = rows("phases.txt");
    ASSERT_EQ(r.size(), static_cast<std::size_t>(k));
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(r[i], before[i]) << "row " << i + 1;
    EXPECT_EQ(r.back().at("increment"), 10 + k);
    EXPECT_EQ(r.back().at("iterations"), k);
    // The row's increment 1x becomes 9x in the file.
    std::fstream f("phases.txt", std::ios::in | std::ios::out);
    std::string head;
    std::getline(f, head);
    for (int i = 1; i < k; ++i) f.ignore(1 << 20, '\n');
    f.seekp(f.tellg());
    f.put('9');
    f.close();
    before = rows("phases.txt");
    ASSERT_EQ(before.back().at("increment"), 90 + k);
  }
  phase::times.reset();
  EXPECT_EQ(rows("phases.txt").size(), 3u);
}

}  // namespace
}  // namespace zelk::test
