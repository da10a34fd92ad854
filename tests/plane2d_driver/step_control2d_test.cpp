// Step control of the plane program: stiffness-update choice, Newmark
// update, reaction rows, arc-length root, commit and the small inverse.
#include <cmath>
#include <string>
#include <vector>

#include "core/analysis/arc_length.h"
#include "plane2d/driver/driver2d.h"
#include "support/plane2d_fixture.h"

namespace zelk::test2d {
namespace {

using Step2D = Plane2D;

TEST_F(Step2D, StiffnessUpdateChoice) {
  struct Case {
    int kresl, iincs, iiter, flag;
  };
  const std::vector<Case> cases = {
      {1, 1, 1, 1}, {1, 1, 2, 2}, {1, 2, 1, 2},  // initial stiffness
      {2, 3, 1, 1}, {2, 3, 5, 1},                // Newton-Raphson
      {3, 3, 1, 1}, {3, 3, 2, 2},                // modified Newton-Raphson
      {4, 1, 1, 1}, {4, 1, 2, 1}, {4, 3, 1, 2}, {4, 3, 2, 1}, {4, 3, 3, 2},
  };
  ctl->NEQNS = 2;
  mdl.FIXED.allocate(2);
  for (const Case& c : cases) {
    ctl->KRESL = c.kresl, ctl->IINCS = c.iincs, ctl->IITER = c.iiter;
    mdl.FIXED.fill(0.5);
    ALGOR_V2D();
    EXPECT_EQ(ctl->IREAS, c.flag) << c.kresl << " " << c.iincs << " " << c.iiter;
    // Prescribed values act in the first iteration only.
    EXPECT_EQ(mdl.FIXED(2), c.iiter == 1 ? 0.5 : 0.0);
  }
}

TEST_F(Step2D, NewmarkUpdateOfTheFirstIteration) {
  ctl->NEQNS = 1;
  for (auto* a : {&mdl.DDISP, &mdl.TDISP}) a->allocate(1, 3);
  mdl.ASDIS.allocate(1);
  const double dt = 0.1, du = 0.02, v0 = 0.3, a0 = -1.5;
  ctl->IDINA = 1, c2d.INERT = 1, ctl->IITER = 1, ctl->DTIME = dt;
  ctl->BETAN = 0.25, ctl->GAMMN = 0.5;
  ctl->AZERO = 1.0 / (0.25 * dt * dt), ctl->AONE = 0.5 / (0.25 * dt);
  mdl.TDISP(1, 2) = v0, mdl.TDISP(1, 3) = a0, mdl.ASDIS(1) = du;
  UPDAT_V2D(1);
  // Trapezoidal rule: v = 2 du/dt - v0, a = 4 (du - dt v0)/dt^2 - a0.
  EXPECT_NEAR(mdl.TDISP(1, 2), 2 * du / dt - v0, 1e-13);
  EXPECT_NEAR(mdl.TDISP(1, 3), 4 * (du - dt * v0) / (dt * dt) - a0, 1e-11);
  EXPECT_NEAR(mdl.DDISP(1, 2), mdl.TDISP(1, 2) - v0, 1e-13);
  EXPECT_DOUBLE_EQ(mdl.TDISP(1, 1), du);
}

// Reaction rows follow the fixity records, whatever their node order: node
// 4, listed first, owns row 1.
TEST_F(Step2D, ReactionsGoToTheRowOfTheirFixityRecord) {
  begin(twoQuadModel(), {6, 2, 2, 2, 1});
  ASSERT_EQ(read(), 0) << message();
  ctl->NFIXN = 2;
  mdl.NOFIX.allocate(2);
  mdl.NOFIX(1) = 4, mdl.NOFIX(2) = 1;
  mdl.TREACM.allocate(2, 3);
  mdl.IFFIX.fill(0);
  mdl.FIXED.fill(0.0);
  mdl.IFFIX(1, 1) = 1, mdl.FIXED(1) = 1.5;   // node 1, x
  mdl.IFFIX(8, 1) = 1, mdl.FIXED(8) = -2.0;  // node 4, y
  mdl.FIXED(3) = 9.0;                        // free: not a reaction
  UPDAT_V2D(2);
  EXPECT_DOUBLE_EQ(mdl.TREACM(1, 2), -2.0);
  EXPECT_DOUBLE_EQ(mdl.TREACM(2, 1), 1.5);
  EXPECT_DOUBLE_EQ(mdl.TREACM(1, 1) + mdl.TREACM(2, 2), 0.0);
  // Each reaction joins the load of the first element holding the DOF.
  BASE5O_V2D(1);
  EXPECT_DOUBLE_EQ(elm->TLOAD(1), 1.5);
  EXPECT_DOUBLE_EQ(elm->TLOAD(8), -2.0);
  EXPECT_DOUBLE_EQ(elm->TLOAD(3), 0.0);
}

// Past a limit point the reference solution changes sign: the larger root
// of the spherical constraint would take the path back the way it came.
TEST_F(Step2D, SphericalArcLengthTakesTheRootThatGoesOn) {
  ctl->NEQNS = 1;
  mdl.DDISP.allocate(1, 3);
  mdl.ASDIS.allocate(1);
  mdl.DISPM.allocate(1, 3);
  ctl->IARCL = 3, ctl->ARCLN = 0.15;
  mdl.DDISP(1, 1) = 0.15;  // the increment so far went forward by L
  mdl.ASDIS(1) = 0.0;
  mdl.DISPM(1, 1) = -1.0;  // negative tangent stiffness
  auto noDof = [](int, int) { return 0; };
  const double forward = arcLengthFactor(noDof, true);
  const double larger = arcLengthFactor(noDof, false);
  for (double l : {forward, larger})
    EXPECT_NEAR(std::abs(mdl.DDISP(1, 1) + l * mdl.DISPM(1, 1)), 0.15, 1e-15);  // on the sphere
  EXPECT_NEAR(larger, 0.3, 1e-15);                                              // u = -L: turns back
  EXPECT_NEAR(forward, 0.0, 1e-15);                                             // u = +L: goes on
  EXPECT_GT((mdl.DDISP(1, 1) + forward * mdl.DISPM(1, 1)) * mdl.DDISP(1, 1), 0.0);
}

// Where the path turns sharply both roots still point forward: the one
// nearer the increment so far (angle 0 here) is taken, not the larger one
// (angle 67 degrees), which would leave the path.
TEST_F(Step2D, SphericalArcLengthTakesTheRootNearerTheIncrementWhenBothGoOn) {
  ctl->NEQNS = 2;
  mdl.DDISP.allocate(2, 3);
  mdl.ASDIS.allocate(2);
  mdl.DISPM.allocate(2, 3);
  ctl->IARCL = 3, ctl->ARCLN = std::sqrt(1.04);
  mdl.DDISP(1, 1) = 1.0, mdl.DDISP(2, 1) = 0.2;  // on the sphere already
  mdl.ASDIS(1) = mdl.ASDIS(2) = 0.0;
  mdl.DISPM(1, 1) = -1.0, mdl.DISPM(2, 1) = 1.0;
  auto noDof = [](int, int) { return 0; };
  EXPECT_NEAR(arcLengthFactor(noDof, false), 0.8, 1e-14);  // u = (0.2, 1.0)
  EXPECT_NEAR(arcLengthFactor(noDof, true), 0.0, 1e-14);   // u = (1.0, 0.2)
  // Given the last converged increment, the root nearer to it.
  const double last[2] = {0.1, 1.0};
  EXPECT_NEAR(arcLengthFactor(noDof, true, last), 0.8, 1e-14);
}

TEST_F(Step2D, CommitCopiesTheIterationRowsAndCarriesTheSums) {
  begin(twoQuadModel(), {6, 2, 2, 2, 1});
  ASSERT_EQ(read(), 0) << message();
  db2d.VB1_V2D.fill(3.0);
  db2d.VB2_V2D.fill(4.0);
  BASE1_V2D(2, 2, 1, 2, 2, 1);
  BASE2_V2D(1, 1, 2, 0, 2, 1);
  c2d.DISIPT = 1.0, ctl->DISINC = 0.25;
  c2d.DAMAGI = 0.7, ctl->DAMNUM = 1.0, ctl->DAMDEN = 0.0;
  FINISH_V2D();
  BASE1_V2D(2, 2, 1, 2, 1, 0);
  EXPECT_EQ(db2d.VB1_V2D(c2d.NVB1), 3.0);
  BASE2_V2D(1, 1, 2, 0, 1, 0);
  EXPECT_EQ(db2d.VB2_V2D(1), 4.0);
  EXPECT_DOUBLE_EQ(c2d.DISIPT, 1.25);
  EXPECT_DOUBLE_EQ(c2d.DAMAGI, 0.7);  // no damaged point: the index stays
  ctl->DAMDEN = 4.0;
  FINISH_V2D();
  EXPECT_DOUBLE_EQ(c2d.DAMAGI, 0.25);
  EXPECT_DOUBLE_EQ(c2d.DISIPT, 1.5);
}

TEST_F(Step2D, GaussJordanInverse) {
  // Zeros on the input diagonal are replaced by 1e-15: no stop, and B is
  // the inverse to within that size.
  double A[4] = {0, 1, 1, 0}, B[4] = {};
  INGAUS_V2D(A, B, 2);
  EXPECT_NEAR(B[0], 0.0, 1e-14);
  EXPECT_NEAR(B[1], 1.0, 1e-14);
  // A singular matrix whose second pivot vanishes ends the run.
  double S[4] = {1, 1, 1, 1}, T[4] = {};
  std::string msg;
  EXPECT_NE(runEnds([&] { INGAUS_V2D(S, T, 2); }, &msg), 0);
  EXPECT_NE(msg.find("ERROR EN LA RUTINA DE INVERSION DE MATRICES"), std::string::npos);
}

}  // namespace
}  // namespace zelk::test2d

namespace zelk::test2d {
namespace {

struct Convergence2D : Plane2D {
  void SetUp() override {
    Plane2D::SetUp();
    begin(twoQuadModel(), {6, 2, 2, 2, 1});
    ASSERT_EQ(read(), 0) << message();
    ctl->IINCS = 1, ctl->IITER = 1, ctl->MITER = 3;
    ctl->RMINR = 1.0e30;
    // Element 1, node 1: total load (30, 40), internal forces (30, 35).
    BASE5O_V2D(1);
    elm->TLOAD(1) = 30.0, elm->TLOAD(2) = 40.0;
    elm->ELOAD(1, 1) = 30.0, elm->ELOAD(2, 1) = 35.0;
    BASE5I_V2D(1);
  }
};

TEST_F(Convergence2D, RatioOfResidualToLoadAgainstTheTolerance) {
  // |r| = 5 of |F| = 50: 10 per cent, which a tolerance of 10 accepts.
  ctl->TOLER = 10.0;
  measureConvergence2D();
  EXPECT_DOUBLE_EQ(ctl->RATIO, 10.0);
  EXPECT_DOUBLE_EQ(ctl->REMAX, 5.0);
  EXPECT_EQ(ctl->ICONV, 0);
  EXPECT_DOUBLE_EQ(m2d.TOFOR(2), 40.0);
  // The element's residual is the next right-hand side.
  BASE5O_V2D(1);
  EXPECT_DOUBLE_EQ(elm->ELOAD(2, 1), 5.0);
  const std::string out = listing();
  EXPECT_NE(out.find("0 IITER.=  1  COD. DE CONVERG.=   0    RELAC. DE NORM. RESIDUAL=  0.100000E+02"),
            std::string::npos);
  rt::flushAll();
  EXPECT_EQ(readFile("fort.24"), "    1    1\n");
}

TEST_F(Convergence2D, IterationLimitWithoutConvergenceEndsTheRun) {
  ctl->TOLER = 9.99;
  measureConvergence2D();
  EXPECT_EQ(ctl->ICONV, 1);
  EXPECT_EQ(ctl->IMINR, 1);
  ctl->IITER = 3;
  std::string msg;
  EXPECT_NE(runEnds([] { measureConvergence2D(); }, &msg), 0);
  EXPECT_NE(msg.find("DETENIDO en CONVER POR FALTA DE CONVERGENCIA"), std::string::npos);
  EXPECT_NE(listing().find(" ---> NO HAY CONVERGENCIA <-- minima norma=   0.100000E+02  iteracion=    1"),
            std::string::npos);
}

TEST_F(Convergence2D, UnloadedIncrementConvergesOnDisplacements) {
  BASE5O_V2D(1);
  elm->TLOAD.fill(0.0);
  elm->ELOAD.fill(0.0);
  BASE5I_V2D(1);
  ctl->TOLER = 1.0;  // a load norm up to the tolerance counts as no load
  measureConvergence2D();
  EXPECT_EQ(ctl->ICONV, 0);
  EXPECT_DOUBLE_EQ(ctl->RATIO, 9.999999960041972e-13);
  EXPECT_NE(listing().find("WARNING: TOTAL FORCES EQUAL            CERO :"), std::string::npos);
  // With displacements, the ratio is that of the correction to the total.
  mdl.ASDIS(3) = 0.01, mdl.TDISP(3, 1) = 0.2;
  measureConvergence2D();
  EXPECT_DOUBLE_EQ(ctl->RATIO, 5.0);
  EXPECT_EQ(ctl->ICONV, 1);
}

}  // namespace
}  // namespace zelk::test2d

#include "solvers/family/solvers.h"

namespace zelk::test2d {
namespace {

// Displacement control (type 4) on the x DOF of node 6 of the spring model:
// the correction makes that DOF move by the arc length, scales the reference
// loads into the total loads and the prescribed values with the factor.
TEST_F(Plane2D, ArcLengthCorrectionOnOneDof) {
  begin(twoQuadModel(), {6, 2, 2, 2, 1});
  ASSERT_EQ(read(), 0) << message();
  connectSolvers2D();
  useSpringElements();
  BASE5O_V2D(2);
  elm->RLOAD(5, 1) = 1.0;  // node 6, x: the reference load
  BASE5I_V2D(2);
  mdl.IFFIX.fill(0);
  mdl.IFFIX(1, 1) = mdl.IFFIX(2, 1) = 1;  // node 1 held, its y moved by 0.1 per unit factor
  mdl.FIXEM(2) = 0.1;
  mdl.FIXED.fill(0.0);
  mdl.ASDIS.fill(0.0);
  ctl->IINCS = ctl->IITER = 1, ctl->IREAS = 1;
  PERMUT_V2D();
  CALC_NBA_V2D();
  ALOKA2_V2D(2);
  ctl->IARCL = 4, ctl->ARCLN = 0.3, ctl->NODAR = 6, ctl->IDFAR = 1;
  ctl->DFACT = 0.0, ctl->FACTA = 1.0;
  ARCLE_V2D();
  const double lambda = ctl->DFACT;
  EXPECT_GT(lambda, 0.0);
  EXPECT_NEAR(mdl.ASDIS(11), 0.3, 1e-12);
  EXPECT_DOUBLE_EQ(ctl->FACTA, 1.0 + lambda);
  EXPECT_NEAR(mdl.FIXED(2), 0.1 * lambda, 1e-15);
  // The held node moves with the factor too: its y by 0.1 lambda.
  EXPECT_NEAR(mdl.ASDIS(2), 0.1 * lambda, 1e-12);
  BASE5O_V2D(2);
  EXPECT_DOUBLE_EQ(elm->TLOAD(5), lambda);
  EXPECT_DOUBLE_EQ(elm->TLOAD(1), 0.0);
}

}  // namespace
}  // namespace zelk::test2d
