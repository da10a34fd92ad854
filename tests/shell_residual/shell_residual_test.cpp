// The small-deformation road against closed forms: an inclined cantilever
// plate under normal pressure through the whole residual pass (strains,
// smoothing, constitutive library, thickness integration, forces), the
// internal force against the element stiffness, the through-thickness
// integration, the convergence test and the transfer to the library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>
#include <vector>

#include "constitutive/interface/constmod.h"
#include "constitutive/interface/transfer.h"
#include "runtime/channels.h"
#include "runtime/stop.h"
#include "shell/corotational/corotational.h"
#include "shell/element/element_routines.h"
#include "shell/element/element_services.h"
#include "shell/residual/residual.h"
#include "shell/tensors/shell_tensors.h"
#include "support/scratch_dir.h"
#include "support/shell_model.h"
#include "support/shell_solve.h"

namespace zelk {
namespace {

using namespace testsupport;

constexpr double L = 10.0, B = 1.0, T = 0.1, E = 1.2e6, TILT = 30.0 * M_PI / 180.0;
constexpr double EI = E * B * T * T * T / 12.0;

// The layer services of the numerical tangent, as the shell run connects them.
void connectLayerServices() {
  shellServices.bufferParameters = DKTOPTGET_BUFFER_PARAMETERS;
  shellServices.importElement = [] { DKTOPTIMPORTCONSTITUTIVEINFO(2); };
  shellServices.layerStresses = [](int IELEM, int IC, int LAYER, int Lg, int n, double* VB1, double* VB2,
                                   double* VB4, const ShMat3& R, double Z, double TLAY, double VOLUME,
                                   double GSTRE[6]) {
    shellLayerStresses(IELEM, IC, LAYER, Lg, n, VB1, VB2, VB4, R.a.data(), Z, TLAY, VOLUME, GSTRE);
  };
}

// A cantilever strip rising at 30 degrees: node (x, y) of the strip sits at
// (x cos 30, y, x sin 30), its normal is (-sin 30, 0, cos 30). The
// elements' axes are turned about global Y, across their own x axis.
class InclinedStrip : public ::testing::Test {
 protected:
  ScratchDir dir{"zelk-shell-residual"};
  int nx = 20;
  std::vector<int> restrained;
  double n[3] = {-std::sin(TILT), 0.0, std::cos(TILT)};

  void build(int cells, const std::vector<ShellLayerSpec>& layers = {}, double tilt = TILT,
             ShellProps mat = isotropicShellMaterial(E, 0.0)) {
    nx = cells;
    n[0] = -std::sin(tilt);
    n[2] = std::cos(tilt);
    ShellModelSpec s;
    s.materials = {mat};
    if (layers.empty())
      s.composites = {{{"P", T, 0.0, {{1, 1.0}}, {}}}};
    else
      s.composites = {layers};
    for (int i = 0; i <= nx; ++i)
      for (int j = 0; j <= 1; ++j)
        s.nodes.push_back({L * i / nx * std::cos(tilt), B * j, L * i / nx * std::sin(tilt)});
    auto id = [](int i, int j) { return 1 + 2 * i + j; };
    for (int i = 0; i < nx; ++i) {
      s.elements.push_back({id(i, 0), id(i + 1, 0), id(i + 1, 1)});
      s.elements.push_back({id(i, 0), id(i + 1, 1), id(i, 1)});
    }
    buildShellModel(s);
    DKTOPT_EVAL_CONSTITUTIVE_TENSORS();
    restrained.assign(6 * ctl->NPOIN, 0);
    for (int d = 0; d < 12; ++d) restrained[d] = 1;
    numberShellEquations(restrained);
  }
  // Uniform pressure p along the normal, lumped to the nodes by area.
  void pressure(double p) {
    for (int e = 1; e <= ctl->NELEM; ++e)
      for (int a = 1; a <= 3; ++a)
        for (int i = 0; i < 3; ++i)
          shl.J_RHS(6 * (shl.VBAS5SH(e).ENOD(a) - 1) + i + 1) += p * n[i] * shl.VBAS5SH(e).EAREA / 3.0;
  }
  double normalDisp(int node) const {
    double s = 0.0;
    for (int i = 0; i < 3; ++i) s += n[i] * shl.TDISP(6 * (node - 1) + i + 1, 1);
    return s;
  }
};

// Tip deflection q L^4 / (8 EI) along the normal, nothing in the plane; the
// root moment q L^2 / 2 per width and the shear force q (L - x) per width
// (the moments are smoothed as tensors, so the turned plane changes nothing).
TEST_F(InclinedStrip, NormalPressureMatchesBeamTheory) {
  build(20);
  const double p = 1.0;
  pressure(p);
  EXPECT_LE(smallIncrement(1.0), 3);
  const double q = p * B, w = q * L * L * L * L / (8.0 * EI);
  const int tip = 1 + 2 * nx;
  EXPECT_NEAR(normalDisp(tip) / w, 1.0, 0.02);
  EXPECT_NEAR(normalDisp(tip + 1) / w, 1.0, 0.02);
  double inPlane = 0.0;
  for (int i = 0; i < 3; ++i)
    inPlane += std::abs(shl.TDISP(6 * (tip - 1) + i + 1, 1) - n[i] * normalDisp(tip));
  EXPECT_LT(inPlane, 1e-8 * w);
  for (int e = 9; e <= ctl->NELEM - 8; ++e) {
    double xc = 0.0;
    for (int a = 1; a <= 3; ++a) xc += shl.COORD(1, shl.VBAS5SH(e).ENOD(a)) / (3.0 * std::cos(TILT));
    const long b = 32L * (e - 1);
    EXPECT_NEAR(std::abs(shl.J_BAS1EL(b + 12)) / (0.5 * q * (L - xc) * (L - xc) / B), 1.0, 0.1) << e;
    EXPECT_NEAR(std::abs(shl.J_BAS1EL(b + 15)) / (q * (L - xc) / B), 1.0, 0.1) << e;
    // Q = dMx/dx: the moment's magnitude falls towards the tip, so the shear
    // force has the opposite sign to the moment.
    EXPECT_LT(shl.J_BAS1EL(b + 15) * shl.J_BAS1EL(b + 12), 0.0) << e;
  }
}

// The element forces of any generalized stresses are in equilibrium: they
// do no work on the six rigid motions of the element's nodes (translations,
// and turns about each axis through the origin, the nodes' rotations
// turning with them), and they add to what the force vector holds.
TEST_F(InclinedStrip, ElementForcesOfAnyStressAreInEquilibrium) {
  build(1);
  const double GSTRE[6] = {3.0, -1.5, 0.7, 0.2, -0.4, 0.15};
  shl.J_LHS.fill(0.0);
  DKTOPTEVALELASTICLOADS(2, GSTRE);
  const std::vector<double> once(&shl.J_LHS(1), &shl.J_LHS(1) + 6 * ctl->NPOIN);
  DKTOPTEVALELASTICLOADS(2, GSTRE);
  double scale = 0.0;
  for (int g = 1; g <= 6 * ctl->NPOIN; ++g) {
    EXPECT_DOUBLE_EQ(shl.J_LHS(g), 2.0 * once[g - 1]) << g;
    scale = std::max(scale, std::abs(once[g - 1]));
  }
  ASSERT_GT(scale, 0.0);
  for (int mode = 0; mode < 6; ++mode) {
    double work = 0.0;
    for (int n = 1; n <= ctl->NPOIN; ++n) {
      double u[6] = {};
      if (mode < 3) {
        u[mode] = 1.0;
      } else {
        const int a = mode - 3;  // axis a: u = e_a x X, rotation e_a
        const double X[3] = {shl.COORD(1, n), shl.COORD(2, n), shl.COORD(3, n)};
        u[(a + 1) % 3] = -X[(a + 2) % 3];
        u[(a + 2) % 3] = X[(a + 1) % 3];
        u[3 + a] = 1.0;
      }
      for (int i = 0; i < 6; ++i) work += once[6 * (n - 1) + i] * u[i];
    }
    EXPECT_NEAR(work, 0.0, 1e-10 * scale) << "rigid mode " << mode;
  }
}

// The same plate of a von Mises material (law 3) far from yield: the law
// reports every step as not elastic, so every element takes the generalized
// stresses integrated through its single layer from the library's stresses
// at two points, and still bends as the beam does.
TEST_F(InclinedStrip, IntegratedLayerStressesBendTheSingleLayer) {
  ShellProps vm = isotropicShellMaterial(E, 0.0);
  vm[6] = 1e12;  // yield stress
  vm[33] = 1.0;
  build(20, {}, TILT, vm);
  shl.NTINT(1) = 3;
  shl.NCRIT(1) = shl.NCRIP(1) = 2;
  pressure(1.0);
  EXPECT_LE(smallIncrement(1.0), 3);
  EXPECT_EQ(tsm.TANSTIFFMAT(1).FLAG, 1);  // the layer-integrated path was taken
  const double w = B * L * L * L * L / (8.0 * EI);
  EXPECT_NEAR(normalDisp(1 + 2 * nx) / w, 1.0, 0.02);
}

// The numerical tangent of an element past the elastic test runs the
// residual's import and layer integration through the services the run
// connects: for a material still below yield it must give the elastic
// section, E t on the membrane and E t^3 / 12 in bending, without coupling.
TEST_F(InclinedStrip, NumericalTangentThroughTheServicesIsTheElasticSection) {
  ShellProps vm = isotropicShellMaterial(E, 0.0);
  vm[6] = 1e12;  // yield stress
  vm[33] = 1.0;
  build(20, {}, TILT, vm);
  shl.NTINT(1) = 3;
  shl.NCRIT(1) = shl.NCRIP(1) = 2;
  pressure(1.0);
  ASSERT_LE(smallIncrement(1.0), 3);
  ASSERT_EQ(tsm.TANSTIFFMAT(1).FLAG, 1);
  connectLayerServices();
  int ENOD[3];
  ShMat18 K;
  shellGlobalElementMatrix(1, true, ENOD, K);
  shellServices.reset();
  const rt::Array<double>& C = tsm.TANSTIFFMAT(1).CTG;
  const double m = E * T, b = E * T * T * T / 12.0;
  for (int i = 1; i <= 2; ++i) {
    EXPECT_NEAR(C(i, i), m, 1e-4 * m) << i;
    EXPECT_NEAR(C(3 + i, 3 + i), b, 1e-4 * b) << i;
    EXPECT_NEAR(C(i, 3 + i), 0.0, 1e-4 * m * T) << i;
    EXPECT_NEAR(C(3 + i, i), 0.0, 1e-4 * m * T) << i;
  }
}

// A layered von Mises strip bent past first yield, at a displacement field
// off any converged state: the tangent that the iteration assembles for its
// plastic elements (numerical generalized tangent) is the derivative of the
// internal forces the residual pass gives for the same converged state, by
// central differences of J_LHS.
TEST_F(InclinedStrip, PlasticTangentIsTheDerivativeOfTheInternalForces) {
  const double sy = 100.0;
  ShellProps vm = isotropicShellMaterial(E, 0.3);
  vm[6] = sy;  // yield stress
  vm[33] = 1.0;
  const ShellLayerSpec layer{"P", 0.25 * T, 0.0, {{1, 1.0}}, {}};
  build(4, {layer, layer, layer, layer}, 0.0, vm);
  shl.NTINT(1) = 3;
  shl.NCRIT(1) = shl.NCRIP(1) = 2;
  // Cylindrical bending to three times the first-yield curvature, with a
  // twist, a stretch and a drilling field on top.
  const double k = 3.0 * 2.0 * sy / E / T;
  for (int nd = 1; nd <= ctl->NPOIN; ++nd) {
    const double x = shl.COORD(1, nd), y = shl.COORD(2, nd);
    auto u = [&](int d) -> double& { return shl.TDISP(6 * (nd - 1) + d, 1); };
    u(1) = 0.2 * sy / E * x;
    u(3) = 0.5 * k * x * x + 0.1 * k * x * y;
    u(4) = 0.1 * k * x;
    u(5) = -k * x - 0.1 * k * y;
    u(6) = 1e-5 * std::sin(1.3 * nd);
  }
  for (int d = 1; d <= 12; ++d) shl.TDISP(d, 1) = 0.0;
  DKTOPTIMPORTCONSTITUTIVEINFO(1);
  DKTOPT_EVAL_RESIDUE_SMALL_DEFORMATIONS();
  for (int e = 1; e <= ctl->NELEM; ++e) ASSERT_EQ(tsm.TANSTIFFMAT(e).FLAG, 1) << e;
  connectLayerServices();
  const int ND = 6 * ctl->NPOIN;
  std::vector<double> K(static_cast<std::size_t>(ND) * ND, 0.0);
  for (int e = 1; e <= ctl->NELEM; ++e) {
    int ENOD[3];
    ShMat18 KE;
    shellGlobalElementMatrix(e, true, ENOD, KE);
    for (int a = 0; a < 18; ++a)
      for (int b = 0; b < 18; ++b)
        K[(6 * (ENOD[a / 6] - 1) + a % 6) + static_cast<std::size_t>(ND) * (6 * (ENOD[b / 6] - 1) + b % 6)] +=
            KE(a + 1, b + 1);
  }
  shellServices.reset();
  // Membrane and bending entries differ by orders of magnitude: each entry
  // is measured against its own row's and column's diagonal.
  auto diag = [&](int r) { return std::abs(K[(r - 1) + static_cast<std::size_t>(ND) * (r - 1)]); };
  for (int node : {5, 8}) {
    for (int d = 1; d <= 6; ++d) {
      const int c = 6 * (node - 1) + d;
      const double h = (d <= 3 ? 1e-7 : 1e-6) * k;
      std::vector<double> fp, fm;
      for (double s : {h, -h}) {
        shl.TDISP(c, 1) += s;
        DKTOPT_EVAL_RESIDUE_SMALL_DEFORMATIONS();
        (s > 0 ? fp : fm).assign(shl.J_LHS.begin(), shl.J_LHS.end());
        shl.TDISP(c, 1) -= s;
      }
      for (int r = 13; r <= ND; ++r)
        EXPECT_NEAR((fp[r - 1] - fm[r - 1]) / (2 * h), K[(r - 1) + static_cast<std::size_t>(ND) * (c - 1)],
                    1e-4 * std::sqrt(diag(r) * diag(c)))
            << "row " << r << " column " << c;
    }
  }
}

// The internal forces of the residual pass are the element stiffness times
// the displacements: a central difference of J_LHS by each DOF of a node
// reproduces the assembled stiffness.
TEST_F(InclinedStrip, InternalForceDerivativeIsStiffness) {
  build(3);
  for (int k = 1; k <= 6 * ctl->NPOIN; ++k) shl.TDISP(k, 1) = 1e-4 * std::sin(0.7 * k);
  for (int k = 1; k <= 12; ++k) shl.TDISP(k, 1) = 0.0;
  assembleSmallElastic();
  DKTOPTIMPORTCONSTITUTIVEINFO(1);
  const int node = 5;
  for (int d = 1; d <= 6; ++d) {
    const int c = shl.IPERM(6 * (node - 1) + d);
    const double h = 1e-6;
    std::vector<double> fp, fm;
    for (double s : {h, -h}) {
      shl.TDISP(6 * (node - 1) + d, 1) += s;
      DKTOPT_EVAL_RESIDUE_SMALL_DEFORMATIONS();
      (s > 0 ? fp : fm).assign(shl.J_LHS.begin(), shl.J_LHS.end());
      shl.TDISP(6 * (node - 1) + d, 1) -= s;
    }
    double kmax = 0.0;
    std::vector<double> col(6 * ctl->NPOIN + 1, 0.0);
    for (int r = 1; r <= 6 * ctl->NPOIN; ++r) {
      const int rr = shl.IPERM(r);
      if (rr == 0) continue;
      for (int k = slv.IA_PARD(rr); k < slv.IA_PARD(rr + 1); ++k)
        if (slv.JA_PARD(k) == c) col[r] = slv.A_PARD(k);
      kmax = std::max(kmax, std::abs(col[r]));
    }
    for (int r = 13; r <= 6 * ctl->NPOIN; ++r)
      EXPECT_NEAR((fp[r - 1] - fm[r - 1]) / (2 * h), col[r], 1e-6 * kmax) << "row " << r << " dof " << d;
  }
}

// Through the thickness each layer has two points: a single elastic layer
// integrates its linear stress into the exact membrane force and moment,
// C t eps and C t^3/12 kappa, also when its neutral axis lies exactly on
// the mid-surface (offset 0); the stress along x gives no moment about y.
TEST_F(InclinedStrip, TwoPointsPerLayerIntegrateBending) {
  build(1);
  const double C = E, eps = 2e-4, kap = 3e-3, g = 1.0 / (2.0 * std::sqrt(3.0));
  const double YPSOFF[9] = {};
  double LS[12] = {}, GS[6];
  for (int p = 0; p < 2; ++p) LS[6 * p] = C * (eps + (p == 0 ? -g : g) * T * kap);
  DKTOPTDAMAGEDSTRESSES(1, 1, YPSOFF, LS, GS);
  EXPECT_NEAR(GS[0], C * T * eps, 1e-9 * C * T * eps);
  EXPECT_NEAR(GS[3], C * T * T * T / 12.0 * kap, 1e-9 * C * T * T * T * kap);
  EXPECT_NEAR(GS[4], 0.0, 1e-12);
  // A layer turned by 90 degrees returns its stresses in its own axes: its
  // fibre stress is the element's yy force.
  build(1, {{"P", T, 90.0, {{1, 1.0}}, {}}});
  const double LF[12] = {5.0, 0, 0, 0, 0, 0, 5.0, 0, 0, 0, 0, 0};
  DKTOPTDAMAGEDSTRESSES(1, 1, YPSOFF, LF, GS);
  EXPECT_NEAR(GS[0], 0.0, 1e-12);
  EXPECT_NEAR(GS[1], 5.0 * T, 1e-12);
  EXPECT_NEAR(GS[2], 0.0, 1e-12);
}

// An unsymmetric cross-ply [0/90] strip pulled at its mid-surface bends as
// lamination theory says: kappa = -B11 N / (A11 D11 - B11^2) and the strain
// D11 N / (A11 D11 - B11^2), uniform along the strip (nu = 0: the y
// direction stays unstrained and the clamp holds nothing), tip deflection
// -kappa L^2 / 2 (the curvature of the element is -w''). The pull carries
// the drilling moments -+ 3/2 N B / 12 of the consistent load of a uniform
// edge traction.
TEST_F(InclinedStrip, CrossPlyPulledBendsAsLaminationTheory) {
  const double E1 = 1.0e6, E2 = 1.0e5;
  build(20, {{"P", 0.5 * T, 0.0, {{1, 1.0}}, {}}, {"P", 0.5 * T, 90.0, {{1, 1.0}}, {}}}, 0.0,
        orthotropicLamina(E1, E2, 0.0, 0.5 * E2));
  const double N = 1e-5 * E1 * T * B;
  const int tip = 1 + 2 * nx;
  shl.J_RHS(6 * (tip - 1) + 1) = shl.J_RHS(6 * tip + 1) = 0.5 * N;
  shl.J_RHS(6 * tip) = -N * B / 8.0;
  shl.J_RHS(6 * (tip + 1)) = N * B / 8.0;
  ctl->DFACT = 1.0;
  EXPECT_LE(smallIncrement(1.0, 1e-6, 20), 3);
  const double h = 0.5 * T, A11 = (E1 + E2) * h, B11 = 0.5 * h * h * (E2 - E1),
               D11 = (E1 + E2) * h * h * h / 3.0;
  const double det = A11 * D11 - B11 * B11, kappa = -B11 * N / B / det, strain = D11 * N / B / det;
  EXPECT_NEAR(normalDisp(tip) / (-0.5 * kappa * L * L), 1.0, 1e-6);
  EXPECT_NEAR(shl.TDISP(6 * (tip - 1) + 1, 1) / (strain * L), 1.0, 1e-6);
  EXPECT_LT(normalDisp(tip), 0.0);  // the stiff 0-degree ply is at the bottom
}

// A component whose elastic mean is 0 spreads an integrated value evenly
// over the three points, whatever the element before left in the factors.
TEST_F(InclinedStrip, ZeroMeanComponentsSpreadEvenly) {
  build(1);
  const double XY[6] = {0.0, 1.0, 0.2, 0.0, 0.1, 0.9};
  double A[9] = {}, D[9] = {}, Bm[9] = {}, GS[6], GN[6], BF[18];
  A[0] = A[4] = E * T;
  A[8] = 0.5 * E * T;
  D[0] = D[4] = EI / B;
  D[8] = 0.5 * EI / B;
  double bend[18] = {}, memb[18] = {};
  bend[4] = 1e-3;    // thx of node 1
  bend[17] = -2e-3;  // thy of node 3
  memb[6] = 1e-4;    // u of node 2
  DKTOPTELEMENTSTRAINSTRESS(bend, XY, T, A, D, Bm, GS, GN, BF);
  EXPECT_NE(BF[3], 1.0 / 3.0);
  DKTOPTELEMENTSTRAINSTRESS(memb, XY, T, A, D, Bm, GS, GN, BF);
  for (int j = 3; j < 6; ++j) {
    EXPECT_EQ(GN[j], 0.0);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(BF[j + 6 * i], 1.0 / 3.0) << j;
  }
  EXPECT_NEAR(BF[0] + BF[6] + BF[12], 1.0, 1e-14);
}

// Convergence: the residual is measured on the free DOFs against the loads
// and the reactions, and the load vector keeps its values; without load a
// residual that does not vanish is not converged.
TEST_F(InclinedStrip, ConvergenceTestAndReactions) {
  build(1);
  const int ND = 6 * ctl->NPOIN;
  ctl->TOLER = 1.0;
  ctl->MITER = 10;
  ctl->IITER = 1;
  shl.J_DELTA_RHS.fill(0.0);
  shl.J_LHS.fill(0.0);
  shl.J_LHS(ND) = 1e-3;  // a free DOF without load, out of balance
  int conv = -1;
  DKTOPT_SEEK_CONVERGENCE(conv);
  EXPECT_EQ(conv, 0);
  EXPECT_DOUBLE_EQ(shl.J_RESIDUE(ND), -1e-3);
  shl.J_LHS(1) = 7.0;  // a restrained DOF: its reaction
  DKTOPT_SEEK_CONVERGENCE(conv);
  // The reaction is the force the residual is measured against.
  EXPECT_NEAR(ctl->RATIO, 100.0 * 1e-3 / 7.0, 1e-12);
  EXPECT_DOUBLE_EQ(shl.J_DELTA_RHS(1), 0.0);
  EXPECT_DOUBLE_EQ(shl.J_RESIDUE(1), 0.0);
  // Without any force at all the increment converges.
  shl.J_LHS.fill(0.0);
  DKTOPT_SEEK_CONVERGENCE(conv);
  EXPECT_EQ(conv, 1);
  // An increment that ends at its iteration limit unconverged is accepted,
  // and the console and the listing say so: load 10, residual 1.
  std::ostringstream console;
  rt::setConsole(&console, nullptr);
  rt::open(ctl->LURES, "shell.mec.sal");
  shl.J_DELTA_RHS(ND) = 10.0;
  shl.J_LHS(ND) = 9.0;
  ctl->IITER = ctl->MITER;
  ctl->IINCS = 12;
  DKTOPT_SEEK_CONVERGENCE(conv);
  rt::flushAll();
  rt::setConsole(nullptr, nullptr);
  EXPECT_EQ(conv, 0);
  EXPECT_NE(console.str().find("INCREMENT    12 NOT CONVERGED IN   10 ITERATIONS (RATIO =  1.000E+01)"),
            std::string::npos);
  EXPECT_NE(dir.read("shell.mec.sal").find("NOT CONVERGED"), std::string::npos);
  shl.J_LHS(ND) = 0.0;
  shl.J_DELTA_RHS(ND) = 0.0;
  ctl->IITER = 1;
  // Load norm 200, residual norm 1: 0.5 percent.
  shl.J_DELTA_RHS(ND) = 200.0;
  shl.J_LHS(ND) = 199.0;
  ctl->TOLER = 0.5;
  DKTOPT_SEEK_CONVERGENCE(conv);
  EXPECT_DOUBLE_EQ(ctl->RATIO, 0.5);
  EXPECT_EQ(conv, 1);
  // At the limit with a residual as large as the load (100 %), nothing
  // carried it: the run fails instead of accepting the increment.
  shl.J_LHS(ND) = 0.0;
  ctl->IITER = ctl->MITER;
  try {
    DKTOPT_SEEK_CONVERGENCE(conv);
    ADD_FAILURE() << "an increment whose residual did not fall was accepted";
  } catch (const rt::RunStop& stop) {
    EXPECT_EQ(stop.status, 1);
    EXPECT_NE(stop.message.find("the residual at 100 % of the load"), std::string::npos) << stop.message;
  }
}

// The serial/parallel flags reach the library in its own component order
// (xx, yy, xy, zz, xz, yz): the shell's third flag (zz) becomes the fourth.
TEST_F(InclinedStrip, SerialParallelFlagsInLibraryOrder) {
  ShellModelSpec s;
  s.materials = {isotropicShellMaterial(E, 0.2), isotropicShellMaterial(0.1 * E, 0.2)};
  s.composites = {{{"SP", T, 0.0, {{1, 0.5}, {2, 0.5}}, {1, 0, 0, 1, 0, 1}}}};
  s.nodes = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  s.elements = {{1, 2, 3}};
  buildShellModel(s);
  DKTOPT_EVAL_CONSTITUTIVE_TENSORS();
  DKTOPTIMPORTCONSTITUTIVEINFO(1);
  ctl->IELEM = 1;
  ctl->IMATC = 1;
  DKTOPTIMPORTCONSTITUTIVEINFO(2);
  const int expect[6] = {1, 0, 1, 0, 0, 1};
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(cmod->SPCOMP(i, 1), expect[i - 1]) << i;
  DEALLOCTRANSFERDATA();
}

// The characteristic length of a layer: the side of the equilateral triangle
// of the element's area, times the layer's share of the thickness. The
// elements of one cell are right triangles of legs L / 4 and B, tilted.
TEST_F(InclinedStrip, FractureLengthIsTheEquilateralSideTimesTheLayerShare) {
  build(4, {{"P", 0.3 * T, 0.0, {{1, 1.0}}, {}}, {"P", 0.7 * T, 0.0, {{1, 1.0}}, {}}});
  const double area = 0.5 * (L / 4) * B, side = std::sqrt(4.0 * area / std::sqrt(3.0));
  for (int e : {1, 8})
    for (const auto& [layer, share] : {std::pair{1, 0.3}, std::pair{2, 0.7}}) {
      double length = 0.0;
      GETFRACTURELENGTH(e, layer, length);
      EXPECT_NEAR(length, share * side, 1e-12 * side) << "element " << e << " layer " << layer;
    }
}

// Shear forces from a linear moment field over one triangle, in its own
// axes: Mx = a x, My = b y, Mxy = c x + d y give Qx = dMx/dx + dMxy/dy =
// a + d and Qy = dMxy/dx + dMy/dy = c + b, for a triangle in the x-y plane
// and for one standing in the x-z plane (its axes x and z), on the
// reference and on the current positions.
TEST(ShellShearFromMoments, LinearMomentFieldGivesItsDerivatives) {
  const double a = 3.0, b = -2.0, c = 0.5, d = 4.0;
  struct Case {
    double E[9];     // rows: the element's axes (column-major storage)
    double X[3][3];  // global node coordinates
  } cases[] = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}, {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}}},
               {{1, 0, 0, 0, 0, -1, 0, 1, 0}, {{0, 0, 0}, {2, 0, 0}, {0, 0, 1}}}};
  for (const Case& k : cases) {
    resetShellModule();
    ctl->NPOIN = 3;
    shl.COORD.allocate(3, 3);
    for (int n = 0; n < 3; ++n)
      for (int i = 0; i < 3; ++i) shl.COORD(i + 1, n + 1) = k.X[n][i];
    const double local[3][2] = {{0, 0}, {2, 0}, {0, 1}};
    double MXL[9] = {}, MYL[9] = {}, MXYL[9] = {};
    for (int n = 0; n < 3; ++n) {
      const double x = local[n][0], y = local[n][1];
      MXL[3 * n] = a * x;
      MYL[3 * n + 1] = b * y;
      MXYL[3 * n] = c * x + d * y;
    }
    const int ENOD[3] = {1, 2, 3};
    double QX = 0, QY = 0;
    DKTOPTEVALMOMENDERIVATIVE(ENOD, k.E, MXL, MYL, MXYL, QX, QY);
    EXPECT_NEAR(QX, a + d, 1e-13);
    EXPECT_NEAR(QY, c + b, 1e-13);
    // The corotational twin reads the current positions, with the current
    // base: the reference ones, stretched twice, do not enter.
    shl.COORD_ITERATED.allocate(3, 3);
    for (int n = 0; n < 3; ++n)
      for (int i = 0; i < 3; ++i) {
        shl.COORD_ITERATED(i + 1, n + 1) = k.X[n][i];
        shl.COORD(i + 1, n + 1) = 2.0 * k.X[n][i];
      }
    QX = QY = 0;
    DKTOPT_COROTATIONAL_EVALMOMENDERIVATIVE(ENOD, k.E, MXL, MYL, MXYL, QX, QY);
    EXPECT_NEAR(QX, a + d, 1e-13);
    EXPECT_NEAR(QY, c + b, 1e-13);
  }
  resetShellModule();
}

}  // namespace
}  // namespace zelk
