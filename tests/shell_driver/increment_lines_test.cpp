// Increment lines: which line's settings each increment runs with, the
// analysis time, the phase's vectors and the clearing of DDISP.
#include <gtest/gtest.h>

#include <vector>

#include "core/run/control.h"
#include "shell/driver/shell_driver.h"
#include "shell/model/shell_module.h"

namespace zelk {
namespace {

struct IncrementLinesTest : ::testing::Test {
  void SetUp() override {
    mainControl.reset();
    resetShellModule();
    ctl->NPOIN = 2;
    shl.NOUTP.allocate(4);
    shl.IPOST3D.allocate(4);
    shl.IIFLAG.allocate(17);
    for (auto* a : {&shl.J_RHS, &shl.J_FIXED}) a->allocate(12);
    shl.IPERM.allocate(12);
    shl.IPERM_CO.allocate(12);
    shl.DDISP.allocate(12, 1);
  }
  void TearDown() override { resetShellModule(); }
  // Phase p with lines {count, load factor, dtime, tolerance, iteration limit}.
  void phase(int p, const std::vector<std::array<double, 5>>& lines, int stage = 1) {
    if (!shl.BC_DATA.allocated() || shl.BC_DATA.extent(1) < p) {
      rt::Array<ShellPhaseRecord> old = std::move(shl.BC_DATA);
      shl.BC_DATA.allocate(p);
      for (long k = 1; old.allocated() && k <= old.extent(1); ++k) shl.BC_DATA(k) = std::move(old(k));
    }
    ShellPhaseRecord& ph = shl.BC_DATA(p);
    ph.NLINES = static_cast<int>(lines.size());
    ph.ISTAGE = stage;
    ph.INCREMENTDATA.allocate(36, ph.NLINES);
    for (int L = 1; L <= ph.NLINES; ++L) {
      for (int c = 1; c <= 5; ++c) ph.INCREMENTDATA(c, L) = lines[L - 1][c - 1];
      for (int c = 6; c <= 36; ++c) ph.INCREMENTDATA(c, L) = 100 * L + c;  // switches tell the line apart
    }
    for (auto* a : {&ph.J_RHS, &ph.J_FIXED}) a->allocate(12);
    ph.IPERM.allocate(12);
    ph.IPERM_CO.allocate(12);
    for (int g = 1; g <= 12; ++g) {
      ph.J_RHS(g) = p * 10 + g;
      ph.J_FIXED(g) = -g;
      ph.IPERM(g) = g % 3;
      ph.IPERM_CO(g) = g % 2;
    }
  }
  // Runs the phase the way the driver does; per increment: line, factor, time, limit, switch 16.
  std::vector<std::array<double, 5>> run(int p) {
    std::vector<std::array<double, 5>> seen;
    ctl->ISTAGE = p;
    DKTOPT_SET_INCREMENT_DATA(shd.ILINE, 1);
    while (shd.ILINE <= shl.BC_DATA(p).NLINES && seen.size() < 50) {
      ++ctl->IINCS;
      seen.push_back({double(shd.ILINE), ctl->DFACT, ctl->TREAL, double(ctl->MITER), double(shl.IPOST3D(1))});
      shl.DDISP(5, 1) = 1.0;
      DKTOPT_SET_INCREMENT_DATA(shd.ILINE, 2);
      EXPECT_EQ(shl.DDISP(5, 1), ctl->LARGE == 0 ? 0.0 : 1.0);
    }
    return seen;
  }
};

TEST_F(IncrementLinesTest, LinesRunTheirCountsWithTheirSettingsAndTimeAccumulates) {
  // 2.7 counts 2; 10.9 iterations give 10; the second line's settings
  // apply from its first increment.
  phase(1, {{3, 0.5, 0.5, 1, 4}, {2.7, 0.25, 1.0, 2, 10.9}});
  phase(2, {{1, 1.0, 0.5, 1, 3}}, 2);
  const auto a = run(1);
  ASSERT_EQ(a.size(), 5u);
  const double line[] = {1, 1, 1, 2, 2}, time[] = {0.5, 1.0, 1.5, 2.5, 3.5}, lim[] = {4, 4, 4, 10, 10};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(a[k][0], line[k]) << k;
    EXPECT_EQ(a[k][1], line[k] == 1 ? 0.5 : 0.25);
    EXPECT_DOUBLE_EQ(a[k][2], time[k]);
    EXPECT_EQ(a[k][3], lim[k]);
    EXPECT_EQ(a[k][4], line[k] == 1 ? 116 : 216);
  }
  EXPECT_EQ(shd.ILINE, 3);
  // The next phase keeps the time and the increment count going and
  // installs its own vectors and stage.
  const auto b = run(2);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_DOUBLE_EQ(b[0][2], 4.0);
  EXPECT_EQ(ctl->IINCS, 6);
  EXPECT_EQ(shl.J_RHS(3), 23.0);
  EXPECT_EQ(shl.J_FIXED(4), -4.0);
  EXPECT_EQ(shl.IPERM(5), 2);
  EXPECT_EQ(shl.ISTAGE_ACT, 2);
  EXPECT_EQ(shl.IPERM_CO(5), 0);  // small deformations leave it
}

TEST_F(IncrementLinesTest, CorotationalRunsKeepDdispAndTakeTheCorotationalNumbering) {
  ctl->LARGE = 2;
  phase(1, {{2, 1.0, 1.0, 1, 3}});
  EXPECT_EQ(run(1).size(), 2u);
  EXPECT_EQ(shl.IPERM_CO(5), 1);
}

}  // namespace
}  // namespace zelk
