// The dissipation the listings print for damage law 4 (and law 12, which
// runs it), law 11 and plane law 21: on a bar softening to the end, Gf per unit area whatever the
// step, the band's length and the program (e2e/damage_bars.h).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "e2e/damage_bars.h"
#include "e2e/run_zelk.h"
#include "e2e_nonlinear3d/listing_lines.h"

namespace zelk::e2e {
namespace {

using bars::Bar;

// The energy the band of strength ft and fracture energy Gf has dissipated
// per unit area at the end of the run: its strain solves |u| = h eps + (1 -
// h) sigma(eps) / E.
double closedForm(const Bar& b, double ft, double Gf) {
  const bool linear = b.softening == 1.0;
  const double u = std::abs(b.u);
  double eps = u / b.h();
  for (int k = 0; k < 100; ++k) {
    const double s = linear ? bars::bandStressLinear(b, eps, ft, Gf) : bars::bandStress(b, eps, ft, Gf);
    eps = (u - (1 - b.h()) * s / b.E) / b.h();
  }
  return linear ? bars::dissipatedLinearAt(b, eps, ft, Gf) : bars::dissipatedAt(b, eps, ft, Gf);
}
double closedForm(const Bar& b) { return closedForm(b, b.ft, b.Gf); }

// The listing's last global dissipation line of a bar's run.
double listed(const std::string& data, const std::string& what) {
  ZelkRun run;
  run.write("bar.dts", data);
  const RunResult r = run.run("bar.dts");
  EXPECT_EQ(r.status, 0) << what << '\n' << r.err;
  return r.status == 0 ? dissipated(run.read("bar.mec.sal")) : 0.0;
}

// Law 4 in both programs, exponential and linear softening, on 1, 2 and 4
// elements, with 10 steps down the branch and with 200: the sum of the
// listing is the closed form's energy to the round-off of its print.
// Summed with the energy at the end of each step it was 23 % above Gf at
// 200 steps and 64 times Gf at 10.
TEST(DamageDissipation, Law4ListsTheClosedFormEnergyAtAnyStep) {
  for (bool plane : {false, true})
    for (double softening : {2.0, 1.0})
      for (int n : {1, 2, 4})
        for (int steps : {10, 200}) {
          Bar b;
          b.softening = softening;
          b.elements = n;
          b.increments = steps;
          // The plane law stops once a line's band is through (at an opening of
          // 2 Gf / ft, 0.0667): the run ends short of it.
          if (softening == 1) b.u = 0.065;
          const std::string what = std::string(plane ? "plane" : "3D") + (softening == 1 ? ", linear" : "") +
                                   ", " + std::to_string(n) + " elements, " + std::to_string(steps) +
                                   " steps";
          SCOPED_TRACE(what);
          const double want = closedForm(b);
          EXPECT_GT(want, 0.95 * b.Gf);  // the run reaches far down the branch
          EXPECT_NEAR(listed(plane ? bars::plane(b) : bars::solid(b), what), want, 1e-5 * b.Gf);
        }
}

// The equivalent stresses of the other criteria, at 10 steps: the energy
// norm (7), and the principal-stress norm (6) with the ratio 2, whose
// tension peaks at 1.5 with Gf and compression at 3 with 4 Gf.
TEST(DamageDissipation, Law4CriteriaListTheirClosedFormEnergy) {
  struct Case {
    bool plane;
    int crit;
    double ratio, u, ft, Gf;
  };
  const Case cases[] = {{false, 7, 1, 0.25, 3, 0.1},
                        {false, 6, 2, 0.5, 1.5, 0.1},
                        {false, 6, 2, -1.0, 3, 0.4},
                        {true, 6, 2, 0.5, 1.5, 0.1},
                        {true, 6, 2, -1.0, 3, 0.4}};
  for (const Case& c : cases) {
    Bar b;
    b.criterion = c.crit;
    b.ratio = c.ratio;
    b.u = c.u;
    b.elements = 2;
    b.increments = 10;
    const std::string what = std::string(c.plane ? "plane" : "3D") + ", criterion " + std::to_string(c.crit) +
                             ", u " + std::to_string(c.u);
    SCOPED_TRACE(what);
    const double want = closedForm(b, c.ft, c.Gf);
    EXPECT_GT(want, 0.95 * c.Gf);
    EXPECT_NEAR(listed(c.plane ? bars::plane(b) : bars::solid(b), what), want, 1e-5 * c.Gf);
  }
}

// Law 11 (its relaxation over in a step: the damage of law 4's exponential
// curve on the elastic stress) in both programs, and plane law 21 (a simple
// material: no misaligned share) with either curve, on 2 elements at 10 and
// 200 steps. Summed with the energy at the end of each step they listed up
// to 95 times Gf at 10 steps and 31 % above it at 200.
TEST(DamageDissipation, ViscoDamageAndMisalignmentLawsListTheClosedFormEnergy) {
  struct Case {
    bool plane;
    int law;
    double softening;
  };
  for (const Case c : {Case{false, 11, 2}, Case{true, 11, 2}, Case{true, 21, 2}, Case{true, 21, 1}})
    for (int steps : {10, 200}) {
      Bar b;
      b.law = c.law;
      b.softening = c.softening;
      b.elements = 2;
      b.increments = steps;
      b.relax = 1e-3;
      b.dtime = 1.0;
      if (c.softening == 1) b.u = 0.065;
      const std::string what = std::string(c.plane ? "plane" : "3D") + " law " + std::to_string(c.law) +
                               (c.softening == 1 ? ", linear" : "") + ", " + std::to_string(steps) + " steps";
      SCOPED_TRACE(what);
      const double want = closedForm(b);
      EXPECT_GT(want, 0.95 * b.Gf);
      EXPECT_NEAR(listed(c.plane ? bars::plane(b) : bars::solid(b), what), want, 1e-5 * b.Gf);
    }
}

// The notched block of examples/ with each of its 60 increments of 0.002 mm
// cut into k: its notes' figures of the listed dissipation, about 801 N mm
// with 60 increments, 800 with 120 and 799 with 240 (with the energy at the
// end of each step: 919, 858 and 827).
std::string refinedNotchedBlock(int k) {
  const std::string card = "1 0.5 1.0 1e-06 30 0 3 0 0 2 4 0.002 43 ";
  std::istringstream in(ZelkRun::slurp(std::string(ZELK_SOURCE_DIR) + "/examples/notched_block_damage.dts"));
  std::ostringstream out;
  const std::string n = ' ' + std::to_string(60 * k) + ' ';
  int line = 0;
  for (std::string l; std::getline(in, l);) {
    ++line;
    if (line == 5 || l.rfind("0 60 1 ", 0) == 0) l.replace(l.find(" 60 "), 4, n);  // the increment counts
    if (l.rfind(card, 0) == 0) {
      l.replace(l.find(" 0.002 "), 7, ' ' + bars::detail::num(0.002 / k) + ' ');
      for (int i = 1; i < k; ++i) out << l << '\n';
    }
    out << l << '\n';
  }
  return out.str();
}

TEST(DamageDissipation, NotchedBlockFiguresOfItsNotes) {
  const std::pair<int, double> figures[] = {{1, 801}, {2, 800}, {4, 799}};
  for (const auto& [k, want] : figures) {
    const std::string what = std::to_string(60 * k) + " increments";
    SCOPED_TRACE(what);
    ZelkRun run;
    run.write("block.dts", refinedNotchedBlock(k));
    const RunResult r = run.run("block.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string listing = run.read("block.mec.sal");
    EXPECT_EQ(loadFactors(listing).size(), 60u * k);
    EXPECT_NEAR(dissipated(listing), want, 1.0);
  }
}

}  // namespace
}  // namespace zelk::e2e
