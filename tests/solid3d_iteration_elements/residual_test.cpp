// Internal forces and point states of the residual pass, against the patch
// test, rigid rotations and a homogeneous finite stretch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "iteration_fixture.h"
#include "runtime/stop.h"

namespace zelk::itertest {
namespace {

struct PatchCase {
  int nnode, ngaus;
  double tol;  // relative; the tetrahedron rules hold single-precision constants
  Vec3 euler;
  // Curved 10-node tetrahedra are beyond their 4-point rule; the 20-node
  // hexahedra keep curved edges.
  bool straight = false;
};

void PrintTo(const PatchCase& c, std::ostream* os) {
  *os << c.nnode << " nodes, rule " << c.ngaus << ", tolerance " << c.tol << ", angles " << c.euler[0] << " "
      << c.euler[1] << " " << c.euler[2] << (c.straight ? ", straight edges" : "");
}

class PatchTest : public IterationModel, public ::testing::WithParamInterface<PatchCase> {};

// A linear displacement field on a distorted mesh: every point carries the
// exact constant stress and every interior node is in equilibrium.
TEST_P(PatchTest, LinearFieldGivesConstantStressAndZeroInteriorResidual) {
  const PatchCase pc = GetParam();
  const Mesh mesh = latticeMesh(pc.nnode, 2, 0.07, pc.ngaus, pc.straight);
  Material mat;
  build(mesh, mat, pc.euler);
  const double G[9] = {1.0e-3, 4.0e-4, -2.0e-4, 3.0e-4, -6.0e-4, 5.0e-4, 1.5e-4, -3.5e-4, 8.0e-4};
  linearField(G, {0.3, -0.1, 0.2});
  RESIDU_V3D();

  const std::array<double, 6> eps = {G[0], G[4], G[1] + G[3], G[8], G[2] + G[6], G[5] + G[7]};
  const std::array<double, 6> sig = hooke(mat.E, mat.nu, eps);
  const double smax = 200.0;
  for (int e = 1; e <= ctl->NELEM; ++e)
    for (int g = 1; g <= gaussPointCount(pc.nnode, pc.ngaus); ++g) {
      const auto s = stressOf(e, g);
      const auto t = strainOf(e, g);
      for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(s[i], sig[i], pc.tol * smax) << "element " << e << " point " << g << " component " << i;
        EXPECT_NEAR(t[i], eps[i], pc.tol * 1e-3) << "stored strain stays in global axes";
      }
    }
  const auto f = assembledForces(1);
  const auto f2 = assembledForces(2);
  double fmax = 0.0, sum[3] = {0, 0, 0};
  for (int q = 1; q <= ctl->NEQNS; ++q) {
    fmax = std::max(fmax, std::fabs(f[q]));
    sum[(q - 1) % 3] += f[q];
    EXPECT_EQ(f[q], f2[q]);
  }
  ASSERT_GT(fmax, 1.0);
  for (int n = 1; n <= ctl->NPOIN; ++n) {
    if (!mesh.interior[n - 1]) continue;
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(f[3 * (n - 1) + i], 0.0, pc.tol * fmax) << "interior node " << n;
  }
  for (double s : sum) EXPECT_NEAR(s, 0.0, pc.tol * fmax);
}

INSTANTIATE_TEST_SUITE_P(
    AllElements, PatchTest,
    ::testing::Values(PatchCase{8, 2, 1e-10, {0, 0, 0}}, PatchCase{20, 3, 1e-10, {0, 0, 0}},
                      PatchCase{4, 1, 1e-10, {0, 0, 0}}, PatchCase{4, 2, 1e-6, {0, 0, 0}},
                      PatchCase{10, 2, 1e-6, {0, 0, 0}, true}, PatchCase{8, 2, 1e-10, {30.0, 20.0, 10.0}},
                      PatchCase{10, 2, 1e-6, {-45.0, 60.0, 15.0}, true}),
    [](const ::testing::TestParamInfo<PatchCase>& info) {
      const PatchCase& c = info.param;
      std::string name = (c.nnode == 4 || c.nnode == 10 ? "Tetra" : "Hexa") + std::to_string(c.nnode) +
                         "Rule" + std::to_string(c.ngaus);
      if (c.straight) name += "Straight";
      if (c.euler != Vec3{0, 0, 0}) name += "Rotated";
      return name;
    });

using ResidualTest = IterationModel;

// A rigid rotation of 60 degrees: Green-Lagrange strain, stress and forces vanish.
TEST_F(ResidualTest, LargeRigidRotationGivesZeroStress) {
  for (int nnode : {8, 20, 4, 10}) {
    SCOPED_TRACE(nnode);
    resetAll();
    build(latticeMesh(nnode, 1, 0.0,
                      nnode == 20                   ? 3
                      : (nnode == 8 || nnode == 10) ? 2
                                                    : 1),
          {}, {0, 0, 0}, 1);
    const double c = std::cos(M_PI / 3), s = std::sin(M_PI / 3), k = 1.0 / std::sqrt(3.0);
    const double ax[3] = {k, k, k};
    double G[9];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const double cross = (i == j) ? 0.0 : ((j == (i + 1) % 3) ? -ax[3 - i - j] : ax[3 - i - j]);
        G[3 * i + j] = (i == j ? c : 0.0) + (1 - c) * ax[i] * ax[j] + s * cross - (i == j ? 1.0 : 0.0);
      }
    linearField(G, {1.0, -2.0, 0.5});
    RESIDU_V3D();
    for (int e = 1; e <= ctl->NELEM; ++e)
      for (int g = 1; g <= elementGaussPoints(e); ++g)
        for (double v : stressOf(e, g)) EXPECT_NEAR(v, 0.0, 1e-9);
    for (double v : assembledForces(1)) EXPECT_NEAR(v, 0.0, 1e-9);
  }
}

// Homogeneous stretch F = diag(lambda, 1, 1) of a unit cube: the nodal forces
// of a face add up to the first Piola-Kirchhoff traction P = F S on it.
TEST_F(ResidualTest, FiniteStretchGivesNominalTraction) {
  Material mat;
  build(latticeMesh(8, 1, 0.0, 2), mat, {0, 0, 0}, 1);
  const double lam = 1.2;
  const double G[9] = {lam - 1.0, 0, 0, 0, 0, 0, 0, 0, 0};
  linearField(G, {0, 0, 0});
  RESIDU_V3D();
  const double Exx = 0.5 * (lam * lam - 1.0);
  const auto S = hooke(mat.E, mat.nu, {Exx, 0, 0, 0, 0, 0});
  const auto f = assembledForces(1);
  double fx = 0.0, fy = 0.0;
  for (int n = 1; n <= ctl->NPOIN; ++n) {
    if (mdl.COORD(1, n) == 1.0) fx += f[3 * (n - 1) + 1];
    if (mdl.COORD(2, n) == 1.0) fy += f[3 * (n - 1) + 2];
  }
  EXPECT_NEAR(fx, lam * S[0], 1e-9 * std::fabs(S[0]));
  EXPECT_NEAR(fy, S[1], 1e-9 * std::fabs(S[0]));
}

// Elements of a stage that is not active carry no stress and give no force.
TEST_F(ResidualTest, InactiveElementsGiveNoForce) {
  build(latticeMesh(8, 2, 0.05, 2));
  for (int e = 1; e <= ctl->NELEM; e += 2) mdl.VARELEM(4, e) = 2;
  mdl.ACTIV(2) = 0;
  const double G[9] = {1e-3, 0, 0, 0, 2e-3, 0, 0, 0, -1e-3};
  linearField(G, {0, 0, 0});
  RESIDU_V3D();
  for (int e = 1; e <= ctl->NELEM; ++e) {
    BASE5O_V3D(e);
    double m = 0.0;
    for (int k = 1; k <= ctl->NEVAB; ++k) m = std::max(m, std::fabs(elm->ELOAD(k, 1)));
    if (e % 2 == 1) {
      EXPECT_EQ(m, 0.0) << e;
      for (double v : stressOf(e, 1)) EXPECT_EQ(v, 0.0);
    } else {
      EXPECT_GT(m, 0.0) << e;
    }
  }
}

// A four-node hybrid element integrated with more than one point is refused.
TEST_F(ResidualTest, AnpElementWithFourPointsStops) {
  Mesh m = latticeMesh(4, 1, 0.0, 2);
  m.ntype = 8;
  Material mat;
  mat.law = 16;
  mat.bulk = 1.0e5;
  build(m, mat, {0, 0, 0}, 1);
  mdl.KPP.fill(-1.0);  // as a formation pass would leave it
  try {
    RESIDU_V3D();
    FAIL() << "no stop";
  } catch (const rt::RunStop& s) {
    EXPECT_NE(s.status, 0);
    EXPECT_NE(s.message.find("ANP elements must have 1 gauss point"), std::string::npos);
  }
}

}  // namespace
}  // namespace zelk::itertest
