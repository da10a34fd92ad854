// Stiffness-update choice, displacement update with the time-integration
// relations, the convergence test's ratio and texts, and the run ends of the
// iteration routines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "iteration_fixture.h"
#include "solid3d/iteration/dynamics3d.h"
#include "solid3d/iteration/iteration.h"

namespace zelk::testing3d {
namespace {

class Cube : public IterationModel {
 protected:
  void SetUp() override {
    IterationModel::SetUp();
    make(unitCube(), {{8, 2, {1, 2, 3, 4, 5, 6, 7, 8}}}, 7.8);
    fixities({});
  }
  void setLoads(const std::vector<std::pair<double, double>>& tl_el) {
    BASE5O_V3D(1);
    for (int k = 1; k <= ctl->MEVAB; ++k) {
      const auto [t, e] =
          k <= static_cast<int>(tl_el.size()) ? tl_el[k - 1] : std::pair<double, double>{0, 0};
      elm->TLOAD(k) = t;
      elm->ELOAD(k, 1) = elm->ELOAD(k, 2) = e;
    }
    BASE5I_V3D(1);
  }
};

TEST(StiffnessUpdate, ReassembleFlagByOptionIncrementAndIteration) {
  struct Case {
    int kresl, incs;
    std::vector<int> flags;  // iterations 1, 2, 3
  };
  const std::vector<Case> cases = {
      {1, 1, {1, 2, 2}}, {1, 2, {2, 2, 2}}, {2, 3, {1, 1, 1}}, {3, 1, {1, 2, 2}},
      {3, 5, {1, 2, 2}}, {4, 1, {1, 1, 2}}, {4, 2, {2, 1, 2}},
  };
  for (const Case& c : cases) {
    ctl->reset();
    mdl.reset();
    ctl->NEQNS = 3;
    mdl.FIXED.allocate(3);
    ctl->KRESL = c.kresl;
    ctl->IINCS = c.incs;
    for (int it = 1; it <= 3; ++it) {
      mdl.FIXED.fill(0.5);
      ctl->IITER = it;
      ALGORV3D();
      EXPECT_EQ(ctl->IREAS, c.flags[it - 1])
          << "option " << c.kresl << " increment " << c.incs << " iteration " << it;
      // The prescribed increment enters the first solution only.
      EXPECT_EQ(mdl.FIXED(2), it == 1 ? 0.5 : 0.0);
    }
  }
  ctl->reset();
  mdl.reset();
}

TEST_F(Cube, UnknownStiffnessUpdateOptionStops) {
  for (int kresl : {0, 5}) {
    ctl->KRESL = kresl;
    ctl->IITER = 1;
    const auto s = stopOf([] { ALGORV3D(); });
    EXPECT_NE(s.status, -1);
    EXPECT_NE(s.status, 0);
    EXPECT_NE(s.message.find("KRESL = " + std::to_string(kresl) + " of the increment card is not 1 to 4"),
              std::string::npos)
        << s.message;
    const std::string out = listing();
    EXPECT_NE(out.find(" VARIABLE KRESL IS NOT WELL DEFINED.\n STOP IN SUBROUTINE :------ ALGORV3D\n"),
              std::string::npos)
        << out;
    rt::open(2, "listing.sal", {rt::Status::Replace});
  }
}

// Whatever the corrections of the iterations, velocity and acceleration
// end on the scheme's relations for the increment's displacement.
TEST_F(Cube, UpdateKeepsRatesOnTheSchemeOfTheIncrement) {
  struct Case {
    int scheme;
    double beta, gamma;
  };
  const std::vector<double> corrections = {0.3, -0.05, 0.012};
  for (const Case c : {Case{1, 0.25, 0.5}, Case{1, 0.3025, 0.6}, Case{2, 0.0, 0.0}}) {
    SCOPED_TRACE("scheme " + std::to_string(c.scheme) + " beta " + std::to_string(c.beta));
    const double dt = 0.02, v0 = 1.5, a0 = -4.0, u0 = 0.1;
    ctl->IDINA = 1, ctl->ITIMS = c.scheme, ctl->DTIME = dt, ctl->BETAN = c.beta, ctl->GAMMN = c.gamma;
    if (c.scheme == 1) ctl->AZERO = 1.0 / (c.beta * dt * dt), ctl->AONE = c.gamma / (c.beta * dt);
    for (int i = 1; i <= ctl->NEQNS; ++i) {
      mdl.TDISP(i, 1) = u0, mdl.TDISP(i, 2) = v0, mdl.TDISP(i, 3) = a0;
      mdl.DDISP(i, 1) = 0.0;
    }
    for (std::size_t it = 0; it < corrections.size(); ++it) {
      ctl->IITER = static_cast<int>(it) + 1;
      for (int i = 1; i <= ctl->NEQNS; ++i) mdl.ASDIS(i) = corrections[it] * i;
      UPDAT_V3D(1);
    }
    for (int i = 1; i <= ctl->NEQNS; ++i) {
      const double du = (0.3 - 0.05 + 0.012) * i;
      EXPECT_NEAR(mdl.DDISP(i, 1), du, 1e-15);
      EXPECT_NEAR(mdl.TDISP(i, 1), u0 + du, 1e-15);
      if (c.scheme == 1) {
        // u1 = u0 + dt v0 + dt^2 ((1/2 - beta) a0 + beta a1), v1 = v0 + dt ((1 - gamma) a0 + gamma a1).
        const double a1 = (du - dt * v0 - dt * dt * (0.5 - c.beta) * a0) / (c.beta * dt * dt);
        const double v1 = v0 + dt * ((1 - c.gamma) * a0 + c.gamma * a1);
        EXPECT_NEAR(mdl.TDISP(i, 3), a1, 1e-9 * std::fabs(a1));
        EXPECT_NEAR(mdl.TDISP(i, 2), v1, 1e-11 * std::fabs(v1));
      } else {
        EXPECT_NEAR(mdl.TDISP(i, 2), du / dt, 1e-12);  // backward difference
        EXPECT_EQ(mdl.TDISP(i, 3), a0);
      }
    }
  }
}

TEST_F(Cube, ConvergenceRatioAgainstTheTolerance) {
  // Residuals 1 and -3 against external forces 2 and 3: the ratio is a
  // plain fraction of the norms, the largest residual the largest signed one.
  const double ratio = std::sqrt(10.0) / std::sqrt(13.0);
  struct Case {
    double toler;
    int code;
  };
  for (const Case c : {Case{ratio, 0}, Case{ratio * (1 - 1e-12), 1}}) {
    setLoads({{2.0, 1.0}, {0.0, 3.0}, {3.0, 3.0}});
    ctl->RATIO = 0.0;
    ctl->TOLER = c.toler;
    ctl->MITER = 10;
    ctl->IITER = 1;
    ctl->IINCS = 3;
    ctl->RMINR = 1.0e30;
    CONVER_V3D();
    EXPECT_EQ(ctl->ICONV, c.code);
    EXPECT_DOUBLE_EQ(ctl->RATIO, ratio);
    EXPECT_DOUBLE_EQ(ctl->REMAX, 1.0);
    BASE5O_V3D(1);
    // Not converged: the next solution's right-hand side is the out-of-balance force.
    EXPECT_EQ(elm->ELOAD(2, 1), c.code == 1 ? -3.0 : 3.0);
    EXPECT_EQ(elm->ELOAD(2, 2), 3.0);
    EXPECT_EQ(ctl->RMINR, ctl->RATIO);
    EXPECT_EQ(ctl->IMINR, 1);
  }
  const std::string out = listing();
  // Only the converged test writes its lines, with the count line.
  EXPECT_NE(
      out.find(" ---------\n0 IITER.=  1  COD. DE CONVERG.=   0    RELAC. DE NORM. RESIDUAL=  0.877058E+00\n"
               "                         RESIDUO MAXIMO  =  0.100000E+01\n    3    1\n"),
      std::string::npos)
      << out;
  EXPECT_EQ(out.find("COD. DE CONVERG.=   1"), std::string::npos) << out;
}

TEST_F(Cube, UnloadedStateIsMeasuredAgainstTheLargestForcesOfTheRun) {
  // The forces of the test above after a run that carried 1e10 times (1e8
  // times) more: at round-off of those the residual is measured against
  // them, otherwise against the loads and reactions as always.
  const double r = std::sqrt(10.0), f = std::sqrt(13.0);
  struct Case {
    double carried, ratio;
  };
  for (const Case c : {Case{1e10 * f, r / (1e10 * f)}, Case{1e8 * f, r / f}}) {
    setLoads({{2.0, 1.0}, {0.0, 3.0}, {3.0, 3.0}});
    db3d.FORCEMAX = c.carried;
    ctl->TOLER = 1e-6;
    ctl->MITER = 10;
    ctl->IITER = 1;
    CONVER_V3D();
    EXPECT_DOUBLE_EQ(ctl->RATIO, c.ratio);
    EXPECT_EQ(db3d.FORCEMAX, c.carried);
  }
  // A converged test keeps the largest loads and reactions.
  setLoads({{2.0, 2.0}, {0.0, 0.0}, {3.0, 3.0}});
  db3d.FORCEMAX = 1.0;
  CONVER_V3D();
  EXPECT_EQ(ctl->ICONV, 0);
  EXPECT_DOUBLE_EQ(db3d.FORCEMAX, f);
}

TEST_F(Cube, ZeroForcesConvergeWithTheWarning) {
  setLoads({});
  ctl->TOLER = 1e-6;
  ctl->MITER = 5;
  ctl->IITER = 1;
  CONVER_V3D();
  EXPECT_EQ(ctl->ICONV, 0);
  EXPECT_EQ(ctl->RATIO, 9.999999960041972e-13);
  const std::string stars = "     " + [] {
    std::string s;
    for (int i = 0; i < 34; ++i) s += "* ";
    return s;
  }();
  const std::string out = listing();
  EXPECT_NE(out.find("\n\n" + stars + "\n\n" + std::string(25, ' ') +
                     "WARNING: TOTAL FORCES EQUAL ZERO :\n\n\n\n" + stars + "\n"),
            std::string::npos)
      << out;
}

TEST_F(Cube, IterationFaultsEndTheRun) {
  struct Case {
    const char* name;
    std::function<void()> run;
    const char* text;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases = {
      {"zero time step",
       [] {
         ctl->IDINA = 1, ctl->ITIMS = 1, ctl->DTIME = 0.0, ctl->BETAN = 0.25;
         EQSTIF_V3D();
       },
       ">>>> REVISAR INCREMENTO DE TIEMPO DTIME=0.0"},
      {"zero Newmark beta",
       [] {
         ctl->IDINA = 1, ctl->ITIMS = 1, ctl->DTIME = 0.1, ctl->BETAN = 0.0;
         EQSTIF_V3D();
       },
       ">>>> REVISAR PARAMETRO BETA DE NEWMARK"},
      {"displacement not a number",
       [nan] {
         ctl->IITER = 2, ctl->IINCS = 7;
         mdl.ASDIS(5) = nan;
         UPDAT_V3D(1);
       },
       ">>>> DESPLAZAMIENTO NO FINITO"},
      {"infinite residual",
       [this, inf] {
         setLoads({{1.0, inf}});
         ctl->IITER = 2, ctl->IINCS = 7;
         CONVER_V3D();
       },
       ">>>> RESIDUO NO FINITO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const auto s = stopOf(c.run);
    EXPECT_NE(s.status, -1);
    EXPECT_NE(s.status, 0);
    const std::string out = listing();
    EXPECT_NE(out.find("AN ERROR HAS BEEN DETECTED :"), std::string::npos) << out;
    EXPECT_NE(out.find(c.text), std::string::npos) << out;
  }
  // The faults of the iteration name the increment and the iteration.
  EXPECT_NE(listing().find("0.7000E+01     0.2000E+01"), std::string::npos) << listing();
  // Nothing non-finite reached the state.
  for (int i = 1; i <= ctl->NEQNS; ++i) EXPECT_TRUE(std::isfinite(mdl.TDISP(i, 1)));
}

}  // namespace
}  // namespace zelk::testing3d

namespace zelk::testing3d {
namespace {

// The whole-mesh Newmark variant on the cube's one element: the effective
// stiffness K + M / (beta dt^2) + gamma C / (beta dt), whatever scheme the
// stage names, with IELEM left past the last element.
TEST_F(Cube, WholeMeshNewmarkVariantGivesTheEffectiveStiffness) {
  BASE5O_V3D(1);
  const int n = ctl->NEVAB;
  ASSERT_GE(n, 3);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      elm->ESTIF(i, j) = i == j ? 40.0 : -1.0;
      elm->EMASA(i, j) = i == j ? 3.0 : 0.0;
      elm->EDAMP(i, j) = i == j ? 0.5 : 0.25;
    }
  ctl->BETAN = 0.3;
  ctl->GAMMN = 0.6;
  ctl->DTIME = 0.2;
  EQSTIF1_V3D();
  const double a0 = 1.0 / (0.3 * 0.04), a1 = 0.6 / (0.3 * 0.2);
  EXPECT_DOUBLE_EQ(ctl->AZERO, a0);
  EXPECT_DOUBLE_EQ(ctl->AONE, a1);
  EXPECT_NEAR(elm->ESTIF(2, 2), 40.0 + 3.0 * a0 + 0.5 * a1, 1e-9);
  EXPECT_NEAR(elm->ESTIF(2, 3), -1.0 + 0.25 * a1, 1e-9);
  EXPECT_EQ(ctl->IELEM, ctl->NELEM + 1);
}

}  // namespace
}  // namespace zelk::testing3d
