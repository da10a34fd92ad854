// The corotational road against closed forms: a cantilever strip under a
// tip force of fixed direction against the elastica, a pretensioned strip
// under a lateral force, a strip rolled up by an end moment, prescribed
// motion held exactly, and the element tangent against a central finite
// difference of its internal force. Iterations that run away: an element
// that lost its area or whose tangent is not a number ends the run naming
// it, and an increment whose Newton iteration diverges is taken in smaller
// steps to the same equilibrium.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "runtime/fpenv.h"
#include "runtime/stop.h"
#include "shell/corotational/corotational.h"
#include "shell/corotational/element_access.h"
#include "shell/tensors/shell_tensors.h"
#include "shell_corot/elastica.h"
#include "solvers/family/solver_state.h"
#include "support/scratch_dir.h"
#include "support/shell_model.h"
#include "support/shell_solve.h"

namespace zelk {
namespace {

using namespace testsupport;

constexpr double L = 10.0, B = 1.0, T = 0.1, E = 1.2e6;
constexpr double EI = E * B * T * T * T / 12.0;  // Poisson ratio 0: no anticlastic stiffening

// A clamped strip along X in the XY plane, nx cells of two triangles; the
// tip nodes are the last two.
class Strip : public ::testing::Test {
 protected:
  ScratchDir dir{"zelk-shell-corot"};
  int nx = 20;
  std::vector<int> restrained;

  void build(int cells) {
    nx = cells;
    ShellModelSpec s;
    s.large = 2;
    s.materials = {isotropicShellMaterial(E, 0.0)};
    s.composites = {{{"P", T, 0.0, {{1, 1.0}}, {}}}};
    for (int i = 0; i <= nx; ++i)
      for (int j = 0; j <= 1; ++j) s.nodes.push_back({L * i / nx, B * j, 0.0});
    auto id = [](int i, int j) { return 1 + 2 * i + j; };
    for (int i = 0; i < nx; ++i) {
      s.elements.push_back({id(i, 0), id(i + 1, 0), id(i + 1, 1)});
      s.elements.push_back({id(i, 0), id(i + 1, 1), id(i, 1)});
    }
    buildShellModel(s);
    DKTOPT_EVAL_CONSTITUTIVE_TENSORS();
    restrained.assign(6 * ctl->NPOIN, 0);
    for (int d = 0; d < 12; ++d) restrained[d] = 1;  // root nodes 1, 2 clamped
    numberShellEquations(restrained);
  }
  int tip(int j) const { return 1 + 2 * nx + j; }
  double tipDisp(int d) const {
    return 0.5 * (shl.TDISP(6 * (tip(0) - 1) + d, 1) + shl.TDISP(6 * (tip(1) - 1) + d, 1));
  }
  // An axial pull P at the tip with the drilling moments that make the two
  // point forces the membrane's consistent load of a uniform edge traction
  // (alpha_b B P / 12 each, alpha_b = 3/2).
  void tipPull(double P) {
    tipLoad(1, P);
    shl.J_RHS(6 * tip(0)) = -P * B / 8.0;
    shl.J_RHS(6 * tip(1)) = P * B / 8.0;
  }
  void tipLoad(int d, double total) {
    shl.J_RHS(6 * (tip(0) - 1) + d) = 0.5 * total;
    shl.J_RHS(6 * (tip(1) - 1) + d) = 0.5 * total;
  }
  // One square of two elements held at its x = 0 edge (v free but at node
  // 1), pulled along x by N with the edge traction's drilling moments.
  void pullSquare(ShellModelSpec& s, double N) {
    s.nodes = {{0, 0, 0}, {L, 0, 0}, {L, B, 0}, {0, B, 0}};
    s.elements = {{1, 2, 3}, {1, 3, 4}};
    buildShellModel(s);
    DKTOPT_EVAL_CONSTITUTIVE_TENSORS();
    restrained.assign(24, 0);
    for (int d : {1, 2, 3, 4, 5, 6, 19, 21, 22, 23, 24, 9, 15})
      restrained[d - 1] = 1;  // node 1, node 4 but v, w at 2, 3
    numberShellEquations(restrained);
    shl.J_RHS(7) = shl.J_RHS(13) = 0.5 * N;
    shl.J_RHS(12) = -N * B / 8.0;
    shl.J_RHS(18) = N * B / 8.0;
    corotationalIncrement(1.0);
  }
};

// Fixed-direction tip force up to P L^2/EI = 8 in 16 increments: tip
// deflection and shortening follow the elastica at every level checked, and
// each increment converges. Measured from the initial configuration, the
// balance carries all the load applied so far.
TEST_F(Strip, CantileverTipForceFollowsElastica) {
  build(20);
  const double Pmax = 8.0 * EI / (L * L);
  tipLoad(3, Pmax);
  const int steps = 16;
  for (int s = 1; s <= steps; ++s) {
    EXPECT_LE(corotationalIncrement(1.0 / steps), 30) << "increment " << s;
    const double alpha = 8.0 * s / steps;
    if (s % 4 == 0) {
      const auto [u, w] = elastica(alpha);
      EXPECT_NEAR(tipDisp(3) / L, w, 0.01) << "alpha " << alpha;
      EXPECT_NEAR(-tipDisp(1) / L, u, 0.01) << "alpha " << alpha;
      // The clamp holds the whole load applied so far, not an increment's share.
      const double rz = shl.J_REACTION(3) + shl.J_REACTION(9);
      EXPECT_NEAR(rz, -Pmax * s / steps, 1e-6 * Pmax) << "alpha " << alpha;
    }
  }
}

// A tension T first, then a small lateral tip force F: the pretension
// stiffens the strip to delta = F/T (L - tanh(kL)/k), k^2 = T/EI (kL = 3).
TEST_F(Strip, PretensionStiffensLateralLoad) {
  build(20);
  const double kL = 3.0, Tn = kL * kL * EI / (L * L), F = 1e-3 * Tn;
  tipPull(Tn);
  for (int s = 0; s < 2; ++s) corotationalIncrement(0.5);
  const double w0 = tipDisp(3);
  tipPull(0.0);
  tipLoad(3, F);
  EXPECT_LE(corotationalIncrement(1.0), 8);
  const double k = kL / L, expect = F / Tn * (L - std::tanh(kL) / k);
  EXPECT_NEAR((tipDisp(3) - w0) / expect, 1.0, 0.02);
  EXPECT_LT(expect, 0.25 * F * L * L * L / (3.0 * EI));  // far from the bare cantilever
}

// An end moment M = 2 pi EI / L rolls the strip into a full circle: half way
// the tip stands over the root at height 2L/pi pointing backwards, at the end
// it is back at the root. Every element carries the curvature 2 pi / L.
TEST_F(Strip, EndMomentRollsCircle) {
  build(24);
  tipLoad(5, -2.0 * M_PI * EI / L);
  for (int s = 1; s <= 20; ++s) {
    EXPECT_LE(corotationalIncrement(0.05), 30) << s;
    if (s == 10) {
      EXPECT_NEAR(tipDisp(1) / L, -1.0, 0.01);
      EXPECT_NEAR(tipDisp(3) / L, 2.0 / M_PI, 0.01);
    }
  }
  EXPECT_NEAR(tipDisp(1) / L, -1.0, 0.01);
  EXPECT_NEAR(tipDisp(3) / L, 0.0, 0.01);
  for (int e = 1; e <= ctl->NELEM; ++e) {
    const long b = 32L * (e - 1);
    // the strip curls towards +Z: negative curvature in the element's axes
    EXPECT_NEAR(shl.J_BAS1EL(b + 4) * L / (2.0 * M_PI), -1.0, 0.03) << e;
    EXPECT_NEAR(shl.J_BAS1EL(b + 12) * L / (2.0 * M_PI * EI / B), -1.0, 0.03) << e;
  }
}

// Cells that enter the model at a later stage start from the configuration in
// which they enter: after the first stage has bent the strip's root half,
// activating the outer half under the same load leaves the strip as it was.
TEST_F(Strip, LaterStageElementsStartUnstrained) {
  ShellModelSpec s;
  s.large = 2;
  s.materials = {isotropicShellMaterial(E, 0.0)};
  s.composites = {{{"P", T, 0.0, {{1, 1.0}}, {}}}};
  nx = 4;
  for (int i = 0; i <= nx; ++i)
    for (int j = 0; j <= 1; ++j) s.nodes.push_back({L * i / nx, B * j, 0.0});
  auto id = [](int i, int j) { return 1 + 2 * i + j; };
  for (int i = 0; i < nx; ++i) {
    s.elements.push_back({id(i, 0), id(i + 1, 0), id(i + 1, 1)});
    s.elements.push_back({id(i, 0), id(i + 1, 1), id(i, 1)});
    s.elementStage.push_back(i < 2 ? 1 : 2);
    s.elementStage.push_back(i < 2 ? 1 : 2);
  }
  buildShellModel(s);
  DKTOPT_EVAL_CONSTITUTIVE_TENSORS();
  restrained.assign(6 * ctl->NPOIN, 0);
  for (int d = 0; d < 12; ++d) restrained[d] = 1;
  numberShellEquations(restrained);
  const int mid = id(2, 0);
  shl.J_RHS(6 * (mid - 1) + 3) = shl.J_RHS(6 * mid + 3) = 0.5 * 2.0 * EI / (0.25 * L * L);
  for (int k = 0; k < 4; ++k) corotationalIncrement(0.25);
  const double w = shl.TDISP(6 * (mid - 1) + 3, 1);
  EXPECT_GT(w, 0.1 * L);  // a large bend of the root half
  shl.ISTAGE_ACT = 2;
  corotationalIncrement(0.0);
  EXPECT_NEAR(shl.TDISP(6 * (mid - 1) + 3, 1), w, 1e-6 * w);
  for (int e = 5; e <= 8; ++e)
    for (int i = 1; i <= 6; ++i) EXPECT_NEAR(shl.J_BAS1EL(32L * (e - 1) + i), 0.0, 1e-6) << e << " " << i;
}

// A tip DOF prescribed by increments while a load pulls at it: the value is
// met exactly in every increment, converged or not, and its reaction
// balances the load.
TEST_F(Strip, PrescribedDisplacementHeldUnderLoad) {
  build(10);
  // An increment that moves nothing: its first correction is 0, and the
  // second iteration converges with a ratio of 0, not of no number.
  EXPECT_EQ(corotationalIncrement(1.0), 2);
  EXPECT_EQ(ctl->RATIO, 0.0);
  restrained[6 * (tip(0) - 1) + 2] = restrained[6 * (tip(1) - 1) + 2] = 1;
  shl.J_FIXED(6 * (tip(0) - 1) + 3) = shl.J_FIXED(6 * (tip(1) - 1) + 3) = 2.0;
  numberShellEquations(restrained);
  tipLoad(1, 50.0);  // an axial pull besides
  for (int s = 1; s <= 4; ++s) {
    corotationalIncrement(0.25, 1e-8, s == 3 ? 1 : 30);  // the third stops after one iteration
    EXPECT_DOUBLE_EQ(shl.TDISP(6 * (tip(0) - 1) + 3, 1), 0.5 * s) << s;
    EXPECT_DOUBLE_EQ(shl.TDISP(6 * (tip(1) - 1) + 3, 1), 0.5 * s) << s;
  }
  EXPECT_NEAR(tipDisp(3), 2.0, 1e-14);
  // The clamp and the prescribed tip carry the vertical balance between them.
  double fz = 0.0;
  for (int n : {1, 2, tip(0), tip(1)}) fz += shl.J_REACTION(6 * (n - 1) + 3);
  EXPECT_NEAR(fz, 0.0, 1e-8 * std::abs(shl.J_REACTION(6 * (tip(0) - 1) + 3)));
}

}  // namespace
}  // namespace zelk

namespace zelk {
namespace {

using namespace testsupport;

// Output of a strip pulled along X, small load: every triangle reports the
// membrane force P/B along X and no shear force, whether its side 1-2 runs
// along X or along the cell's diagonal (its frame turned by 63 degrees): the
// stress resultants turn as stresses. The shear forces of a small tip force
// keep their sign: Qx = dMx/dx = +F/B along the strip, whose moment Mx =
// -F (L - x)/B (the curvature of a strip bent towards +Z is negative).
TEST_F(Strip, OutputResultantsInElementAxes) {
  build(20);
  const double P = 1e-4 * E * B * T;
  tipPull(P);
  corotationalIncrement(1.0);
  int turned = 0;
  for (int e = 1; e <= ctl->NELEM; ++e) {
    const long b = 32L * (e - 1);
    EXPECT_NEAR(shl.J_BAS1EL(b + 1), P / (E * B * T), 1e-3 * P / (E * B * T)) << e;
    EXPECT_NEAR(shl.J_BAS1EL(b + 9), P / B, 1e-3 * P / B) << e;
    EXPECT_NEAR(shl.J_BAS1EL(b + 10), 0.0, 1e-3 * P / B) << e;
    EXPECT_NEAR(shl.J_BAS1EL(b + 11), 0.0, 1e-3 * P / B) << e;
    if (std::abs(shl.TENSORANGLES(e)) > 45.0) ++turned;
  }
  EXPECT_EQ(turned, ctl->NELEM / 2);

  build(20);
  const double F = 1e-6 * EI / (L * L);
  tipLoad(3, F);
  corotationalIncrement(1.0);
  for (int e = 5; e <= ctl->NELEM - 4; ++e)
    EXPECT_NEAR(shl.J_BAS1EL(32L * (e - 1) + 15) * B / F, 1.0, 0.05) << e;
}

// A parallel layer of two materials (E and 3E, fractions 0.6 and 0.4) pulled
// along X: both materials take the layer strain and keep their own stress,
// whose fraction-weighted sum is the layer stress N / T.
TEST_F(Strip, ParallelLayerRecordsHoldMaterialStresses) {
  ShellModelSpec s;
  s.large = 2;
  s.materials = {isotropicShellMaterial(E, 0.0), isotropicShellMaterial(3.0 * E, 0.0)};
  s.composites = {{{"P", T, 0.0, {{1, 0.6}, {2, 0.4}}, {}}}};
  const double N = 1e-4 * 1.8 * E * T * B;  // strain 1e-4 under the mean modulus 1.8 E
  pullSquare(s, N);
  for (int e = 1; e <= 2; ++e) {
    const long r = shl.I_BAS1MS(shl.I_BAS1L(e) + 1);
    const double eps1 = shl.J_BAS1MS(13 * r + 8, 1), eps2 = shl.J_BAS1MS(13 * (r + 1) + 8, 1);
    const double sig1 = shl.J_BAS1MS(13 * r + 2, 1), sig2 = shl.J_BAS1MS(13 * (r + 1) + 2, 1);
    EXPECT_NEAR(eps1, 1e-4, 1e-7) << e;
    EXPECT_EQ(eps1, eps2);
    EXPECT_NEAR(sig1, E * eps1, 1e-9 * E * eps1) << e;
    EXPECT_NEAR(sig2, 3.0 * E * eps2, 1e-9 * E * eps2) << e;
    EXPECT_NEAR(0.6 * sig1 + 0.4 * sig2, N / (T * B), 1e-3 * N / (T * B)) << e;
  }
}

// A serial/parallel layer (parallel along x, serial across and in shear) of
// two materials pulled along x on the corotational road, its edges free: both
// materials take the layer's x strain and carry the same (nil) y stress, so
// each contracts by its own Poisson ratio, and the pull is carried at the
// mean x modulus 0.6 E + 0.4 (3 E).
TEST_F(Strip, SerialParallelLayerSplitsTheStrainBetweenItsMaterials) {
  const double nu1 = 0.2, nu2 = 0.4;
  ShellModelSpec s;
  s.large = 2;
  s.materials = {isotropicShellMaterial(E, nu1, E / (2 * (1 + nu1))),
                 isotropicShellMaterial(3.0 * E, nu2, 3.0 * E / (2 * (1 + nu2)))};
  s.composites = {{{"SP", T, 0.0, {{1, 0.6}, {2, 0.4}}, {1, 0, 1, 0, 1, 1}}}};
  const double N = 1e-4 * 1.8 * E * T * B;  // x strain 1e-4 under the mean modulus
  pullSquare(s, N);
  for (int e = 1; e <= 2; ++e) {
    SCOPED_TRACE(e);
    const long r = shl.I_BAS1MS(shl.I_BAS1L(e) + 1);
    auto strain = [&](int j, int place) { return shl.J_BAS1MS(13 * (r + j - 1) + 8 + place, 1); };
    auto stress = [&](int j, int place) { return shl.J_BAS1MS(13 * (r + j - 1) + 2 + place, 1); };
    const double exx = strain(1, 0);
    EXPECT_NEAR(exx, 1e-4, 1e-7);
    EXPECT_NEAR(strain(2, 0), exx, 1e-12 * exx);  // parallel
    EXPECT_NEAR(strain(1, 1), -nu1 * exx, 1e-3 * exx);
    EXPECT_NEAR(strain(2, 1), -nu2 * exx, 1e-3 * exx);
    EXPECT_NEAR(stress(1, 1), stress(2, 1), 1e-9 * E * exx);  // serial
    EXPECT_NEAR(stress(1, 1), 0.0, 1e-3 * E * exx);
    EXPECT_NEAR(stress(1, 0), E * exx, 1e-3 * E * exx);
    EXPECT_NEAR(stress(2, 0), 3.0 * E * exx, 3e-3 * E * exx);
    EXPECT_NEAR(0.6 * stress(1, 0) + 0.4 * stress(2, 0), N / (T * B), 1e-3 * N / (T * B));
  }
}

// The projected tangent of an element against a central difference of its
// internal force, in a strongly bent and stretched state (the strip pulled
// and curled by a moment), column by column:
// translations move the current nodes, rotations turn the triads by the
// Cayley map of a small spin, as the iteration does.
TEST_F(Strip, CorotationalTangentMatchesFiniteDifference) {
  build(8);
  tipLoad(5, -0.5 * M_PI * EI / L);
  tipLoad(3, 0.5 * EI / (L * L));
  tipPull(1e-4 * E * B * T);
  for (int s = 0; s < 8; ++s) ASSERT_LE(corotationalIncrement(0.125), 40) << "increment " << s + 1;
  for (int e : {1, 8, 15}) {
    int en[3];
    double K[324], R0[18];
    DKTOPT_COROTATIONAL_SCHEME_GET_LHS_RHS(e, en, K, R0);
    const double h = 1e-6;
    for (int a = 0; a < 3; ++a)
      for (int d = 1; d <= 6; ++d) {
        double Rp[18], Rm[18], K2[324];
        auto perturb = [&](double s) {
          shl.ASDIS.fill(0.0);
          shl.ASDIS(6 * (en[a] - 1) + d) = s;
          DKTOPT_COROTATIONAL_SCHEME_UPDATECURRENTBASES();
        };
        const auto coords = shl.COORD_ITERATED;
        const auto triads = shl.mTs;
        perturb(h);
        DKTOPT_COROTATIONAL_SCHEME_GET_LHS_RHS(e, en, K2, Rp);
        shl.COORD_ITERATED = coords;
        shl.mTs = triads;
        perturb(-h);
        DKTOPT_COROTATIONAL_SCHEME_GET_LHS_RHS(e, en, K2, Rm);
        shl.COORD_ITERATED = coords;
        shl.mTs = triads;
        const int j = 6 * a + d - 1;
        double kmax = 0.0;
        for (int i = 0; i < 18; ++i) kmax = std::max(kmax, std::abs(K[i + 18 * j]));
        for (int i = 0; i < 18; ++i)
          EXPECT_NEAR(K[i + 18 * j], -(Rp[i] - Rm[i]) / (2 * h), 1e-6 * kmax)
              << "element " << e << " " << i << "," << j;
      }
  }
}

// The stress stiffness takes its membrane strains from the element's own
// strain matrix: at the mid-side points of the stiffness rule it is the
// basic block plus that point's higher-order block, and at any point a
// constant-strain field with its mean drilling rotation gives the exact
// strain and a rigid in-plane motion none.
TEST(CorotationalMembrane, StrainMatrixAtAnyPointIsTheElementsOwn) {
  const double XY[6] = {0.1, 1.3, 0.4, -0.2, 0.1, 0.9};  // x1 x2 x3 y1 y2 y3
  const double EMEM[9] = {1.0, 0.3, 0.0, 0.3, 1.0, 0.0, 0.0, 0.0, 0.35};
  double BM[108], PAR[11], B[27];
  shellOptBmat(XY, EMEM, BM);
  shellOptParameters(EMEM, PAR);
  const double x12 = XY[0] - XY[1], x23 = XY[1] - XY[2], x31 = XY[2] - XY[0];
  const double y12 = XY[3] - XY[4], y23 = XY[4] - XY[5], y31 = XY[5] - XY[3];
  const double mid[3][3] = {{0.5, 0.5, 0.0}, {0.0, 0.5, 0.5}, {0.5, 0.0, 0.5}};
  for (int m = 0; m < 3; ++m) {
    DKTOPT_COROTATIONAL_SCHEME_EVALMEMBRANEB(PAR, mid[m][0], mid[m][1], mid[m][2], x12, x23, x31, y12, y23,
                                             y31, B);
    for (int k = 0; k < 27; ++k) EXPECT_NEAR(B[k], BM[k] + BM[27 * (m + 1) + k], 1e-13) << m << " " << k;
  }
  // u = a x + b y, v = c x + d y, thz = (c - b) / 2: strains (a, d, b + c).
  const double a = 2e-3, b = -1e-3, c = 3e-3, d = 5e-4;
  for (const auto& [rigid, want] : {std::pair{false, std::array<double, 3>{a, d, b + c}},
                                    std::pair{true, std::array<double, 3>{0.0, 0.0, 0.0}}}) {
    const double bb = rigid ? -c : b, dd = rigid ? 0.0 : d, aa = rigid ? 0.0 : a;
    double U[9];
    for (int n = 0; n < 3; ++n) {
      U[3 * n] = aa * XY[n] + bb * XY[3 + n];
      U[3 * n + 1] = c * XY[n] + dd * XY[3 + n];
      U[3 * n + 2] = 0.5 * (c - bb);
    }
    DKTOPT_COROTATIONAL_SCHEME_EVALMEMBRANEB(PAR, 0.2, 0.7, 0.1, x12, x23, x31, y12, y23, y31, B);
    for (int i = 0; i < 3; ++i) {
      double e = 0.0;
      for (int k = 0; k < 9; ++k) e += B[i + 3 * k] * U[k];
      EXPECT_NEAR(e, want[i], 1e-15) << (rigid ? "rigid " : "constant ") << i;
    }
  }
}

// The element's tangent at the state built, iteration 3 of increment 1, or
// the message of the run's end it met.
std::string formElement(int e) {
  DKTOPT_COROTATIONAL_SCHEME_SETSINITIALBASES();
  ctl->IINCS = 1;
  ctl->IITER = 3;
  int en[3];
  double K[324], R[18];
  try {
    DKTOPT_COROTATIONAL_SCHEME_GET_LHS_RHS(e, en, K, R);
  } catch (const rt::RunStop& stop) {
    EXPECT_NE(stop.status, 0);
    return stop.message;
  }
  return "";
}

// Node 2 of element 1 moved onto node 1, and the three nodes of element 4
// put on a line: each run ends naming the element and the iteration.
TEST_F(Strip, ElementWithoutAreaEndsTheRunNamingIt) {
  struct Case {
    int element;
    int node;
    double x, y;
  };
  for (const Case& c : {Case{1, 3, 0.0, 0.0}, Case{4, 4, 7.5, 0.5}}) {
    build(2);
    DKTOPT_COROTATIONAL_SCHEME_SETSINITIALBASES();
    shl.COORD_ITERATED(1, c.node) = c.x;
    shl.COORD_ITERATED(2, c.node) = c.y;
    const std::string msg = formElement(c.element);
    EXPECT_NE(msg.find("shell element " + std::to_string(c.element) +
                       " has no area in the configuration of iteration 3 of increment 1"),
              std::string::npos)
        << msg;
    EXPECT_EQ(msg.find("MECHANISM"), std::string::npos) << msg;
  }
}

// A nodal triad that is not a number (only possible with the traps off)
// gives a tangent that is not: the run ends naming the element before the
// solver sees it.
TEST_F(Strip, TangentNotFiniteEndsTheRunNamingIt) {
  build(2);
  DKTOPT_COROTATIONAL_SCHEME_SETSINITIALBASES();
  const rt::FpTrapsOff off;
  shl.mTs(5, 3) = std::numeric_limits<double>::quiet_NaN();
  const std::string msg = formElement(3);
  EXPECT_NE(
      msg.find("the tangent or the force of shell element 3 is not finite at iteration 3 of increment 1"),
      std::string::npos)
      << msg;
  EXPECT_EQ(formElement(2), "");  // its neighbours keep their own triads
}

// The cantilever under a fixed-direction tip force in one increment, where
// Newton's iteration from the straight strip fails: at P L^2 / EI = 8 on ten
// cells and at 1.6 on four a correction outgrows the first, and the iterates
// wander, onto a tangent that is singular to working precision or to the
// iteration limit, where the increment would be accepted unconverged. Which
// of the two turns on the last bits of the first solutions (it differs from
// one BLAS kernel to another); either is a failure. Taken in smaller steps
// the increment reaches the elastica's tip.
TEST_F(Strip, FailedIncrementReachesTheElasticaInSmallerSteps) {
  struct Case {
    double alpha;
    int cells;
    double tol;  // of the tip against the elastica, in strip lengths
  };
  for (const Case& c : {Case{8.0, 10, 0.01}, Case{1.6, 4, 0.01}}) {
    auto load = [&] {
      build(c.cells);
      tipLoad(3, c.alpha * EI / (L * L));
      ctl->IINCS = 0;
    };
    load();
    std::vector<double> ratios;
    bool singular = false;
    int used = 0;
    try {
      used = corotationalIncrement(1.0, 1e-10, 40, &ratios);
    } catch (const rt::RunStop& stop) {
      singular = stop.message.find("SINGULAR SYSTEM") != std::string::npos;
    }
    bool ranAway = false;
    for (std::size_t k = 1; k < ratios.size(); ++k) ranAway = ranAway || ratios[k] > 1.0;
    ASSERT_TRUE(ranAway && (singular || used > 40)) << "the case no longer fails " << c.alpha;

    load();
    DKTOPT_COROTATIONAL_SCHEME_SETSINITIALBASES();
    ctl->IINCS = 1;
    ctl->DFACT = 1.0;
    ctl->TOLER = 1e-10;
    ctl->MITER = 40;
    int conv = 0, iterations = 0;
    corotationalIncrementIterations(conv, [&] { ++iterations; });
    EXPECT_EQ(conv, 1);
    EXPECT_DOUBLE_EQ(ctl->DFACT, 1.0);  // the increment's own factor again
    EXPECT_EQ(ctl->MITER, 40);
    const auto [shortening, deflection] = elastica(c.alpha);
    EXPECT_NEAR(tipDisp(3) / L, deflection, c.tol) << c.alpha << ": " << iterations << " iterations";
    EXPECT_NEAR(-tipDisp(1) / L, shortening, c.tol) << c.alpha;
    double applied = 0.0;
    for (int j = 0; j <= 1; ++j) applied += shl.J_TOTAL_RHS(6 * (tip(j) - 1) + 3);
    EXPECT_NEAR(applied, c.alpha * EI / (L * L), 1e-12 * c.alpha * EI / (L * L));  // all of it, once
  }
}

// A load far beyond what the strip carries (P L^2 / EI = 1000 in one
// increment, 8 iterations a step): at 1/64 of the increment a step at the
// limit is accepted with its line, and a singular system ends the run as
// without the cuts, the iteration limit and the solver's program as they
// were.
TEST_F(Strip, AtTheSmallestStepAFailureEndsTheRun) {
  build(4);
  tipLoad(3, 1000.0 * EI / (L * L));
  DKTOPT_COROTATIONAL_SCHEME_SETSINITIALBASES();
  ctl->IINCS = 1;
  ctl->DFACT = 1.0;
  ctl->TOLER = 1e-10;
  ctl->MITER = 8;
  const SolverProgram* caller = slv.caller;
  int conv = 0;
  std::string msg;
  try {
    corotationalIncrementIterations(conv, [] {});
  } catch (const rt::RunStop& stop) {
    msg = stop.message;
  }
  EXPECT_NE(msg.find("SINGULAR SYSTEM"), std::string::npos) << msg;
  EXPECT_EQ(ctl->MITER, 8);
  EXPECT_EQ(slv.caller, caller);
}

// An increment that never fails runs the iterations of plain Newton, bit
// for bit: the step control costs it nothing but a copy of its start. The
// correction of the largest load first shrinks, then grows (0.0155 then
// 0.0241 at PL^2/EI = 1, more at 1.5) before it converges.
TEST_F(Strip, IncrementThatNeverFailsKeepsTheBitsOfPlainNewton) {
  for (double alpha : {0.2, 1.0, 1.5}) {
    build(10);
    tipLoad(3, alpha * EI / (L * L));
    ctl->IINCS = 0;
    ASSERT_LE(corotationalIncrement(1.0, 1e-10, 40), 40);
    const std::vector<double> plain(shl.TDISP.data(), shl.TDISP.data() + 6 * ctl->NPOIN);
    build(10);
    tipLoad(3, alpha * EI / (L * L));
    ctl->IINCS = 1;
    DKTOPT_COROTATIONAL_SCHEME_SETSINITIALBASES();
    ctl->DFACT = 1.0;
    ctl->TOLER = 1e-10;
    ctl->MITER = 40;
    int conv = 0;
    corotationalIncrementIterations(conv, [] {});
    ASSERT_EQ(conv, 1);
    for (int k = 0; k < 6 * ctl->NPOIN; ++k) EXPECT_EQ(shl.TDISP.data()[k], plain[k]) << alpha << " " << k;
  }
}

// The cantilever at P L^2 / EI = 1.6 on four cells runs away under plain
// Newton, and where its iterates wander to turns on the last bits of its
// first solution (by one BLAS kernel to the iteration limit, by another onto
// a singular tangent). Whatever its end, it ends in the same bits after
// every kind of case a build may follow: a run ended by a singular system,
// increments cut by the step control, a failure at the smallest step, an
// element without area, another mesh, and a symmetric system of its own
// pattern that is not positive definite (which sends that pattern to the
// solver with pivoting). No state of one build reaches the next.
TEST_F(Strip, RunawayCaseKeepsItsBitsAfterAnyOtherCase) {
  auto runaway = [&] {
    build(4);
    tipLoad(3, 1.6 * EI / (L * L));
    ctl->IINCS = 0;
    std::vector<double> bits;  // every ratio, then how it ended, then the displacements
    int used = 0;
    try {
      used = corotationalIncrement(1.0, 1e-10, 40, &bits);
    } catch (const rt::RunStop& stop) {
      EXPECT_NE(stop.message.find("SINGULAR SYSTEM"), std::string::npos) << stop.message;
      used = -ctl->IITER;
    }
    EXPECT_TRUE(used > 40 || used < 0) << "converged in " << used;
    bits.push_back(used);
    bits.insert(bits.end(), shl.TDISP.data(), shl.TDISP.data() + 6 * ctl->NPOIN);
    return bits;
  };
  auto stepped = [&](int cells, double alpha, int miter) {
    build(cells);
    tipLoad(3, alpha * EI / (L * L));
    DKTOPT_COROTATIONAL_SCHEME_SETSINITIALBASES();
    ctl->IINCS = 1;
    ctl->DFACT = 1.0;
    ctl->TOLER = 1e-10;
    ctl->MITER = miter;
    int conv = 0;
    try {
      corotationalIncrementIterations(conv, [] {});
    } catch (const rt::RunStop&) {
    }
  };
  const std::vector<double> alone = runaway();
  const std::vector<std::pair<const char*, std::function<void()>>> before = {
      {"a singular system",
       [&] {
         build(10);
         tipLoad(3, 8.0 * EI / (L * L));
         ctl->IINCS = 0;
         try {
           corotationalIncrement(1.0, 1e-10, 40);
         } catch (const rt::RunStop&) {
         }
       }},
      {"steps cut", [&] { stepped(10, 8.0, 40); }},
      {"the smallest step failing", [&] { stepped(4, 1000.0, 8); }},
      {"an element without area",
       [&] {
         build(4);
         DKTOPT_COROTATIONAL_SCHEME_SETSINITIALBASES();
         shl.COORD_ITERATED(1, 3) = shl.COORD_ITERATED(2, 3) = 0.0;
         formElement(1);
       }},
      {"another mesh",
       [&] {
         build(7);
         tipPull(1e-4 * E * B * T);
         corotationalIncrement(1.0);
       }},
      {"a symmetric indefinite system",
       [&] {
         build(4);
         slv.A_PARD.fill(0.0);
         for (int r = 1; r <= slv.N_PARD; ++r)
           for (int p = slv.IA_PARD(r); p < slv.IA_PARD(r + 1); ++p)
             if (slv.JA_PARD(p) == r) slv.A_PARD(p) = r % 2 ? 1.0 : -1.0;
         slv.B_PARD.fill(1.0);
         SOLVER_PARDISO_NON_SYM(slv.A_PARD, slv.B_PARD, slv.X_PARD, slv.IA_PARD, slv.JA_PARD, slv.N_PARD,
                                slv.NNZ_PARD, 1);
         ASSERT_EQ(slv.X_PARD(2), -1.0);
       }},
  };
  for (const auto& [what, run] : before) {
    run();
    const std::vector<double> after = runaway();
    ASSERT_EQ(after.size(), alone.size()) << what;
    for (std::size_t k = 0; k < alone.size(); ++k)
      ASSERT_EQ(after[k], alone[k]) << "after " << what << ", " << k;
  }
}

// One element into the sparse system by its node list: every entry lands at
// the equations of its global DOFs (the nodes out of order), a DOF without
// equation drops its row and column, and the right-hand side follows.
TEST(ProjectedSystem, ElementEntriesLandAtTheirEquations) {
  resetShellModule();
  slv.reset();
  ctl->NPOIN = 3;
  ctl->IITER = 2;
  const int ND = 18, dropped = 10;  // node 2, DOF 4
  shl.IPERM.allocate(ND);
  shl.IPERM_CO.allocate(ND);
  int n = 0;
  for (int g = 1; g <= ND; ++g) shl.IPERM(g) = shl.IPERM_CO(g) = g == dropped ? 0 : ++n;
  slv.N_PARD = n;
  slv.IA_PARD.allocate(n + 1);
  slv.JA_PARD.allocate(n * n);
  for (int r = 1; r <= n + 1; ++r) slv.IA_PARD(r) = 1 + n * (r - 1);
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c) slv.JA_PARD(n * (r - 1) + c) = c;
  slv.A_PARD.allocate(n * n);
  slv.B_PARD.allocate(n);
  const int ENOD[3] = {3, 1, 2};
  std::vector<double> KE(18 * 18), RE(18);
  for (int i = 0; i < 18; ++i) {
    RE[i] = 100.0 + i;
    for (int j = 0; j < 18; ++j) KE[i + 18 * j] = 0.01 * i + j;
  }
  DKTOPT_COROTATIONAL_SCHEME_ASSEMBLEGLOBPROJMAT(ENOD, KE.data(), RE.data(), 3, 6);
  auto global = [&](int l) { return 6 * (ENOD[l / 6] - 1) + l % 6 + 1; };
  double sum = 0.0;
  for (int i = 0; i < 18; ++i) {
    const int r = shl.IPERM(global(i));
    if (r == 0) continue;
    EXPECT_EQ(slv.B_PARD(r), RE[i]) << i;
    for (int j = 0; j < 18; ++j) {
      const int s = shl.IPERM(global(j));
      if (s == 0) continue;
      EXPECT_EQ(slv.A_PARD(n * (r - 1) + s), KE[i + 18 * j]) << i << " " << j;
      sum += KE[i + 18 * j];
    }
  }
  double total = 0.0;
  for (int p = 1; p <= n * n; ++p) total += slv.A_PARD(p);
  EXPECT_NEAR(total, sum, 1e-9);  // nothing landed twice or elsewhere
  resetShellModule();
  slv.reset();
  ctl->reset();
}

}  // namespace
}  // namespace zelk
