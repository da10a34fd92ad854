// Element stiffness of the 3D solids: rigid-body modes, element volumes,
// consistency of the finite-strain tangent with the internal forces, the
// choice of the point tangent and the hybrid element's pressure coupling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "iteration_fixture.h"
#include "runtime/stop.h"
#include "solid3d/elements/kinematics.h"

extern "C" void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w,
                       double* work, const int* lwork, int* info, std::size_t, std::size_t);

namespace zelk::itertest {
namespace {

std::vector<double> eigenvalues(std::vector<double> A, int n) {
  std::vector<double> w(n), work(8 * n);
  int lwork = 8 * n, info = 0;
  dsyev_("N", "U", &n, A.data(), &n, w.data(), work.data(), &lwork, &info, 1, 1);
  EXPECT_EQ(info, 0);
  return w;
}

int ngausOf(int nnode) { return nnode == 20 ? 3 : nnode == 4 ? 1 : 2; }

// One element of the given kind with every node moved off its regular place.
Mesh distortedElement(int nnode) {
  Mesh m = latticeMesh(nnode, 1, 0.0, ngausOf(nnode));
  for (std::size_t i = 0; i < m.xyz.size(); ++i)
    for (int j = 0; j < 3; ++j) m.xyz[i][j] += 0.06 * std::sin(3.1 * i + 1.7 * j + 0.4);
  return m;
}

std::vector<double> stiffness(int nevab) {
  std::vector<double> K(static_cast<std::size_t>(nevab) * nevab);
  for (int j = 1; j <= nevab; ++j)
    for (int i = 1; i <= nevab; ++i) K[(i - 1) + nevab * (j - 1)] = elm->ESTIF(i, j);
  return K;
}

// Three translations and three infinitesimal rotations of the element's nodes.
std::vector<std::vector<double>> rigidModes() {
  std::vector<std::vector<double>> r(6, std::vector<double>(3 * ctl->NNODE));
  for (int a = 0; a < ctl->NNODE; ++a) {
    const double x = elm->ELCOD(1, a + 1), y = elm->ELCOD(2, a + 1), z = elm->ELCOD(3, a + 1);
    for (int t = 0; t < 3; ++t) r[t][3 * a + t] = 1.0;
    const double rot[3][3] = {{0, -z, y}, {z, 0, -x}, {-y, x, 0}};
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 3; ++i) r[3 + k][3 * a + i] = rot[i][k];
  }
  return r;
}

using ElementMatrices = IterationModel;

// Elastic element stiffness: symmetric, exactly six zero eigenvalues, and
// the rigid-body motions in its null space. Small strains and, after a
// finite rigid rotation, the finite-strain tangent.
TEST_F(ElementMatrices, StiffnessHasSixRigidModes) {
  for (int large : {0, 1})
    for (int nnode : {8, 20, 4, 10}) {
      SCOPED_TRACE(::testing::Message() << "nodes " << nnode << " large " << large);
      resetAll();
      build(distortedElement(nnode), {}, {0, 0, 0}, large);
      if (large == 1) {
        const double c = std::cos(0.9), s = std::sin(0.9);
        const double G[9] = {c - 1, -s, 0, s, c - 1, 0, 0, 0, 0};
        linearField(G, {0.2, 0.1, -0.3});
        RESIDU_V3D();
        ctl->IITER = 2;
      }
      RIGIV3D(1, 1);
      const int n = ctl->NEVAB;
      const auto K = stiffness(n);
      double kmax = 0.0;
      for (double v : K) kmax = std::max(kmax, std::fabs(v));
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j) EXPECT_NEAR(K[i + n * j], K[j + n * i], 1e-12 * kmax);
      auto w = eigenvalues(K, n);
      std::sort(w.begin(), w.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); });
      for (int k = 0; k < 6; ++k) EXPECT_LT(std::fabs(w[k]), 1e-9 * kmax) << "eigenvalue " << k;
      EXPECT_GT(std::fabs(w[6]), 1e-4 * kmax);
      if (large == 1) continue;  // the current configuration's rotations differ from these
      for (const auto& r : rigidModes())
        for (int i = 0; i < n; ++i) {
          double s = 0.0;
          for (int j = 0; j < n; ++j) s += K[i + n * j] * r[j];
          EXPECT_NEAR(s, 0.0, 1e-10 * kmax);
        }
    }
}

// The first formation stores each element's volume: the distorted lattice
// still fills the 2 x 2 x 2 block exactly.
TEST_F(ElementMatrices, FirstFormationStoresElementVolumes) {
  for (int nnode : {8, 20, 4, 10}) {
    SCOPED_TRACE(nnode);
    resetAll();
    // Straight edges: the rules integrate the Jacobian exactly.
    build(latticeMesh(nnode, 2, 0.07, ngausOf(nnode), true));
    double total = 0.0;
    for (int e = 1; e <= ctl->NELEM; ++e) RIGIV3D(e, 1);
    for (int e = 1; e <= ctl->NELEM; ++e) {
      BASE5O_V3D(e);
      EXPECT_GT(ctl->VOLUM, 0.0);
      total += ctl->VOLUM;
    }
    EXPECT_NEAR(total, 8.0, nnode == 10 || nnode == 4 ? 1e-6 : 1e-12);
    // Later formations carry the stored value through.
    ctl->IITER = 2;
    BASE5O_V3D(1);
    const double v1 = ctl->VOLUM;
    mdl.TDISP(1, 1) = 0.01;
    RIGIV3D(1, 1);
    BASE5O_V3D(1);
    EXPECT_EQ(ctl->VOLUM, v1);
  }
}

// Finite strains: the stiffness is the derivative of the internal forces
// (material plus initial-stress terms), checked by central differences.
TEST_F(ElementMatrices, FiniteStrainTangentMatchesInternalForceDerivative) {
  for (int nnode : {8, 10}) {
    SCOPED_TRACE(nnode);
    resetAll();
    build(distortedElement(nnode), {}, {0, 0, 0}, 1);
    const double G[9] = {0.15, 0.05, -0.02, 0.03, -0.08, 0.04, 0.01, 0.06, 0.1};
    linearField(G, {0, 0, 0});
    const std::vector<double> D = internalForceDerivative(1e-6);
    const int n = ctl->NEVAB;
    ctl->IITER = 2;
    RIGIV3D(1, 1);
    double kmax = 0.0;
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) kmax = std::max(kmax, std::fabs(elm->ESTIF(i, j)));
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) EXPECT_NEAR(elm->ESTIF(i + 1, j + 1), D[i + n * j], 1e-6 * kmax);
  }
}

// Small strains: the stiffness is the sum over the points of dV B^T C B
// with each point's own tangent (the 8-node element is summed apart, with
// B's zeros left out). Unsymmetric tangents, different at every point, so
// that a product that took C or B the wrong way round shows.
TEST_F(ElementMatrices, StiffnessSumsEachPointsTangent) {
  resetAll();
  build(distortedElement(8));
  const double G[9] = {0.01, 0.02, -0.01, 0.0, 0.015, 0.005, -0.02, 0.01, 0.03};
  linearField(G, {0, 0, 0});
  RESIDU_V3D();
  ctl->IINCS = 2;
  const int ngp = elementGaussPoints(1);
  for (int g = 1; g <= ngp; ++g) {
    TangentRecord& t = db3d.TANCOMP(tangentEntry(1, g));
    if (!t.REDATA.allocated()) AMEMRP1(t.REDATA, 36, "TANCOMP%ReData", "Ctangcomp");
    for (int k = 1; k <= 36; ++k) t.REDATA(k) = 1000.0 * (1 + (k * 7 + g * 3) % 11) + (k % 6 == 1 ? 2e5 : 0);
    BASE2_V3D(1, g, 0, 2, 2);
    vb3d->VB2_V3D(9) = 0.0;
    BASE2_V3D(1, g, 0, 2, 1);
  }
  RIGIV3D(1, 1);
  const int n = ctl->NEVAB;
  const auto K = stiffness(n);

  std::vector<double> R(static_cast<std::size_t>(n) * n, 0.0), B(6 * n);
  double kmax = 0.0;
  for (int g = 1; g <= ngp; ++g) {
    double pos[3], w = 0.0, xj[9], dj = 0.0, F[9];
    POSIPI(1, g, pos, w);
    SFR3D(pos[0], pos[1], pos[2]);
    JACOB3D(xj, dj);
    GRADEF_V3D(F, elw3d->ELDIS.data());
    BMATSOL_V3D(B.data(), F);
    const TangentRecord& t = db3d.TANCOMP(tangentEntry(1, g));
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        double s = 0.0;
        for (int k = 0; k < 6; ++k)
          for (int l = 0; l < 6; ++l) s += B[k + 6 * i] * t.REDATA(6 * k + l + 1) * B[l + 6 * j];
        R[i + n * j] += dj * w * s;
      }
  }
  for (double v : R) kmax = std::max(kmax, std::fabs(v));
  // Round-off of sums of 288 terms.
  for (int i = 0; i < n * n; ++i) EXPECT_NEAR(K[i], R[i], 1e-13 * kmax) << "entry " << i;
}

struct TangentCase {
  int stage, incr, iter, reassemble;
  double flag;
  bool stored;  // expect the stored tangent
};

// The point tangent replaces the elastic matrix once the point went
// inelastic, except at the run's very first iteration and when the
// factorised matrix is reused.
TEST_F(ElementMatrices, PointTangentChoice) {
  const TangentCase cases[] = {{1, 1, 1, 1, 0.0, false}, {1, 2, 1, 1, 0.0, true},  {2, 1, 1, 1, 0.0, true},
                               {1, 2, 1, 2, 0.0, false}, {1, 2, 1, 1, 1.0, false}, {1, 1, 2, 1, 0.0, true}};
  build(latticeMesh(8, 1, 0.0, 2));
  TangentRecord& t = db3d.TANCOMP(tangentEntry(1, 3));
  AMEMRP1(t.REDATA, 36, "TANCOMP%ReData", "Ctangcomp");
  for (int k = 1; k <= 36; ++k) t.REDATA(k) = 100.0 * k;  // row by row
  for (const auto& c : cases) {
    ctl->ISTAGE = c.stage, ctl->IINCS = c.incr, ctl->IITER = c.iter, ctl->IREAS = c.reassemble;
    BASE2_V3D(1, 3, 0, 2, 2);
    vb3d->VB2_V3D(9) = c.flag;
    BASE2_V3D(1, 3, 0, 2, 1);
    ctl->IMATC = 1;
    ctl->NTYPE = 6;
    ctl->NSTRE = 6;
    double C[36];
    CGLOBSO_V3D(C, 1, 3);
    // Row 1, column 2: the stored value 200; the elastic lambda otherwise.
    if (c.stored) {
      EXPECT_EQ(C[0 + 6 * 1], 200.0);
      EXPECT_EQ(C[1 + 6 * 0], 700.0);
    } else {
      EXPECT_NEAR(C[0 + 6 * 1], hooke(200000.0, 0.3, {0, 1, 0, 0, 0, 0})[0], 1e-6);
    }
  }
}

// Hybrid element, undeformed: the coupling is minus the volume change per
// nodal displacement, the pressure term -V/kappa and the residual zero;
// under a uniform compression with p = -kappa (J - 1) the residual vanishes.
TEST_F(ElementMatrices, HybridPressureCoupling) {
  for (int nnode : {8, 20, 10}) {
    SCOPED_TRACE(nnode);
    resetAll();
    Mesh m = distortedElement(nnode);
    m.ntype = 8;
    Material mat;
    mat.law = 16;
    mat.bulk = 5.0e4;
    build(m, mat, {0, 0, 0}, 1);
    RIGIV3D(1, 1);
    BASE5O_V3D(1);
    const double V = ctl->VOLUM;
    EXPECT_NEAR(mdl.KPP(1), -V / mat.bulk, 1e-12 * V / mat.bulk);
    EXPECT_NEAR(mdl.FP(1), 0.0, 1e-12 * V);
    const double eps = 1e-3;
    double ku = 0.0;
    for (int a = 1; a <= ctl->NNODE; ++a)
      for (int i = 1; i <= 3; ++i) ku += mdl.KUP(3 * (a - 1) + i, 1) * eps * elm->ELCOD(i, a);
    EXPECT_NEAR(ku, -3.0 * eps * V, 1e-9 * V);

    // Uniform compression and its pressure.
    const double lam = 0.97, J = lam * lam * lam;
    const double G[9] = {lam - 1, 0, 0, 0, lam - 1, 0, 0, 0, lam - 1};
    linearField(G, {0, 0, 0});
    mdl.PV(1) = -mat.bulk * (J - 1.0);
    ctl->IITER = 2;
    RIGIV3D(1, 1);
    EXPECT_NEAR(mdl.FP(1), 0.0, 1e-10 * V);
    // A repeated formation gives the same terms, not twice them.
    const double kpp = mdl.KPP(1);
    RIGIV3D(1, 1);
    EXPECT_EQ(mdl.KPP(1), kpp);
  }
}

// Finite strains on an element type the standard stiffness does not know.
TEST_F(ElementMatrices, RefusedCombinationsEndTheRun) {
  Mesh m = distortedElement(8);
  m.ntype = 8;
  Material mat;
  mat.law = 16;
  mat.bulk = 5.0e4;
  build(m, mat, {0, 0, 0}, 0);  // hybrid element with small strains
  try {
    RIGIV3D(1, 1);
    FAIL() << "no stop";
  } catch (const rt::RunStop& s) {
    EXPECT_NE(s.status, 0);
  }
  rt::resetChannels();
  // The stop text keeps the first 64 characters of the message.
  EXPECT_EQ(ctl->STOP_TEXT,
            std::string(">>>>EVALUATION IN KMATRIUP_V3D NOT IMPLEMENTED FOR THIS  PROBLEM TYPE", 64));
}

}  // namespace
}  // namespace zelk::itertest
