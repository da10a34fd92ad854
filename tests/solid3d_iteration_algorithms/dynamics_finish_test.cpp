// Element mass matrices, the accelerogram and its inertial loads, and the
// acceptance of the iteration's Gauss-point state.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "core/elements/mass_rule.h"
#include "iteration_fixture.h"
#include "solid3d/iteration/dynamics3d.h"
#include "solid3d/iteration/iteration.h"
#include "solid3d/output/output3d.h"

namespace zelk::testing3d {
namespace {

constexpr double kRho = 7.8;

// Unit cube sheared and stretched: a parallelepiped of volume 2 x 1 x 1.5.
std::vector<std::array<double, 3>> brick() {
  std::vector<std::array<double, 3>> x;
  for (auto p : unitCube()) x.push_back({2 * p[0] + 0.3 * p[2], p[1] + 0.2 * p[2], 1.5 * p[2]});
  return x;
}

// Corners (0,0,0), (2,0,0), (0,3,0), (0,0,1.5) of volume 1.5, with the
// mid-side nodes of the 10-node element.
std::vector<std::array<double, 3>> tetra(bool quadratic) {
  std::vector<std::array<double, 3>> c = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 1.5}};
  if (!quadratic) return c;
  const int edges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
  auto x = c;
  for (auto& e : edges) {
    std::array<double, 3> m;
    for (int k = 0; k < 3; ++k) m[k] = 0.5 * (c[e[0]][k] + c[e[1]][k]);
    x.push_back(m);
  }
  return x;
}

// Exact consistent mass of a straight-sided tetrahedron, in units of its
// mass, between nodes a and b (the order of tetra()): the integrals of
// products of volume coordinates, 6 V i! j! k! l! / (i + j + k + l + 3)!.
double tetraMass(int nnode, int a, int b) {
  if (nnode == 4) return a == b ? 2.0 / 20 : 1.0 / 20;
  const int edges[6][2] = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};
  const auto ends = [&](int n) { return edges[n - 5]; };
  const auto onEdge = [&](int corner, int mid) { return ends(mid)[0] == corner || ends(mid)[1] == corner; };
  if (a > b) std::swap(a, b);
  if (b <= 4) return (a == b ? 6.0 : 1.0) / 420;
  if (a <= 4) return (onEdge(a, b) ? -4.0 : -6.0) / 420;
  if (a == b) return 32.0 / 420;
  const bool share = onEdge(ends(a)[0], b) || onEdge(ends(a)[1], b);
  return (share ? 16.0 : 8.0) / 420;
}

class Dynamics : public IterationModel {
 protected:
  // A fresh model of one element of nnode nodes (numbered 1 .. nnode) at
  // xyz, ngaus points a direction, density kRho.
  void oneElement(const std::vector<std::array<double, 3>>& xyz, int nnode, int ngaus) {
    TearDown();
    SetUp();
    std::vector<int> nodes;
    for (int i = 1; i <= nnode; ++i) nodes.push_back(i);
    make(xyz, {{nnode, ngaus, nodes}}, kRho);
  }
};

// The whole-mesh variant forms each element's mass in turn: the second of
// two stacked bricks (volume 3 then 6) is what stays, whole.
TEST_F(Dynamics, WholeMeshMassPassEndsWithTheLastElementWhole) {
  std::vector<std::array<double, 3>> xyz = brick();
  for (auto p : unitCube())
    if (p[2] == 1.0) xyz.push_back({2 * p[0] + 0.3 * 3, p[1] + 0.2 * 3, 1.5 * 3});
  make(xyz, {{8, 2, {1, 2, 3, 4, 5, 6, 7, 8}}, {8, 2, {5, 6, 7, 8, 9, 10, 11, 12}}}, kRho);
  ctl->IMASS = 1;
  MASMATV3D(2);
  const rt::Array<double> last = elm->EMASA;
  MASMAT1V3D();
  EXPECT_EQ(ctl->IELEM, 3);
  EXPECT_EQ(ctl->KGPNT, 16);
  double block = 0.0;
  for (int i = 1; i <= ctl->NEVAB; i += 3)
    for (int j = 1; j <= ctl->NEVAB; j += 3) block += elm->EMASA(i, j);
  EXPECT_NEAR(block, kRho * 6.0, 1e-12 * kRho * 6.0);
  for (int i = 1; i <= ctl->NEVAB; ++i)
    for (int j = 1; j <= ctl->NEVAB; ++j) EXPECT_EQ(elm->EMASA(i, j), last(i, j));
}

TEST_F(Dynamics, MassMatricesCarryTheElementMass) {
  struct Case {
    const char* name;
    std::vector<std::array<double, 3>> xyz;
    int nnode, ngaus, imass;
    double volume;
    double tol = 1e-12;
  };
  // The stiffness's rule does not change the mass: a one-point hexahedron
  // or tetrahedron has the mass of the exact integral.
  const std::vector<Case> cases = {
      {"hexahedron consistent", brick(), 8, 2, 1, 3.0},
      {"hexahedron one point", brick(), 8, 1, 1, 3.0},
      {"hexahedron lumped", brick(), 8, 2, 0, 3.0},
      {"tetrahedron one point", tetra(false), 4, 1, 1, 1.5},
      {"tetrahedron four points", tetra(false), 4, 2, 1, 1.5},
      {"quadratic tetrahedron", tetra(true), 10, 2, 1, 1.5},
      {"quadratic tetrahedron one point", tetra(true), 10, 1, 1, 1.5},
      {"quadratic tetrahedron lumped", tetra(true), 10, 2, 2, 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    oneElement(c.xyz, c.nnode, c.ngaus);
    ctl->IMASS = c.imass;
    MASMATV3D(1);
    const int n = ctl->NEVAB;
    const double m = kRho * c.volume;
    for (int d = 1; d <= 3; ++d) {
      double block = 0.0;
      for (int i = d; i <= n; i += 3)
        for (int j = 1; j <= n; ++j) {
          if ((j - 1) % 3 + 1 == d)
            block += elm->EMASA(i, j);
          else
            EXPECT_EQ(elm->EMASA(i, j), 0.0) << "direction " << d << " coupled to another";
        }
      EXPECT_NEAR(block, m, c.tol * m) << "direction " << d;
    }
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) {
        EXPECT_NEAR(elm->EMASA(i, j), elm->EMASA(j, i), 1e-14 * m);
        if (c.imass != 1 && i != j) {
          EXPECT_EQ(elm->EMASA(i, j), 0.0);
        }
      }
    if (c.nnode == 8) {
      // Kinetic energy of the top face moving as one in z, the bottom at
      // rest: density times the integral of ((1 + zeta)/2)^2, m/3; with the
      // mass lumped on the nodes, m/2.
      double e = 0.0;
      for (int a = 5; a <= 8; ++a)
        for (int b = 5; b <= 8; ++b) e += elm->EMASA(3 * a, 3 * b);
      EXPECT_NEAR(e, c.imass == 1 ? m / 3 : m / 2, 1e-12 * m);
    }
    if (c.nnode != 8 && c.imass == 1) {
      for (int a = 1; a <= c.nnode; ++a)
        for (int b = 1; b <= c.nnode; ++b)
          EXPECT_NEAR(elm->EMASA(3 * a - 2, 3 * b - 2), m * tetraMass(c.nnode, a, b), 1e-12 * m)
              << "nodes " << a << " " << b;
    }
    EXPECT_EQ(ctl->KMASP, static_cast<int>(exactMassRule(3, c.nnode).size()));
  }
}

// The 20-node hexahedron on brick(): corners of the unit cube mapped as
// brick() maps them, mid-side nodes at the middle of the edges.
std::vector<std::array<double, 3>> brick20() {
  constexpr double a[20] = {-1, 1, 1, -1, -1, 1, 1, -1, 0, 1, 0, -1, -1, 1, 1, -1, 0, 1, 0, -1};
  constexpr double b[20] = {-1, -1, 1, 1, -1, -1, 1, 1, -1, 0, 1, 0, -1, -1, 1, 1, -1, 0, 1, 0};
  constexpr double c[20] = {-1, -1, -1, -1, 1, 1, 1, 1, -1, -1, -1, -1, 0, 0, 0, 0, 1, 1, 1, 1};
  std::vector<std::array<double, 3>> x;
  for (int k = 0; k < 20; ++k) {
    const double p = (a[k] + 1) / 2, q = (b[k] + 1) / 2, r = (c[k] + 1) / 2;
    x.push_back({2 * p + 0.3 * r, q + 0.2 * r, 1.5 * r});
  }
  return x;
}

// Lumped mass of every solid type: positive at every node, the element's
// mass in each direction. The linear elements keep the consistent matrix's
// row sums; the quadratic ones (negative corner sums) take its diagonal
// scaled to the element's mass.
TEST_F(Dynamics, LumpedMassIsPositiveAndKeepsTheElementMass) {
  struct Case {
    const char* name;
    std::vector<std::array<double, 3>> xyz;
    int nnode, ngaus;
    bool linear;
  };
  const std::vector<Case> cases = {
      {"hexahedron", brick(), 8, 2, true},
      {"tetrahedron", tetra(false), 4, 2, true},
      {"quadratic tetrahedron", tetra(true), 10, 2, false},
      {"20-node hexahedron", brick20(), 20, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    oneElement(c.xyz, c.nnode, c.ngaus);
    ctl->IMASS = 1;
    MASMATV3D(1);
    const int n = ctl->NEVAB;
    const rt::Array<double> full = elm->EMASA;
    ctl->IMASS = 0;
    MASMATV3D(1);
    double mass = 0.0, diag = 0.0, lumped = 0.0, minSum = 1e300;
    for (int i = 1; i <= n; i += 3) {
      double row = 0.0;
      for (int j = 1; j <= n; ++j) row += full(i, j);
      mass += row, diag += full(i, i), lumped += elm->EMASA(i, i);
      minSum = std::min(minSum, row);
    }
    EXPECT_EQ(minSum > 0.0, c.linear) << "row sums of the consistent matrix";
    EXPECT_NEAR(lumped, mass, 1e-12 * mass);
    for (int i = 1; i <= n; ++i) {
      EXPECT_GT(elm->EMASA(i, i), 0.005 * mass) << "row " << i;
      double row = 0.0;
      for (int j = 1; j <= n; ++j) {
        row += full(i, j);
        if (j != i) {
          EXPECT_EQ(elm->EMASA(i, j), 0.0);
        }
      }
      EXPECT_NEAR(elm->EMASA(i, i), c.linear ? row : full(i, i) * mass / diag, 1e-12 * mass) << "row " << i;
    }
    if (c.nnode == 10) {
      // The exact diagonal, 6 and 32 (x m/420), scaled to the mass.
      EXPECT_NEAR(elm->EMASA(1, 1), mass / 36, 1e-12 * mass);
      EXPECT_NEAR(elm->EMASA(13, 13), 4.0 / 27 * mass, 1e-12 * mass);
    }
    if (c.nnode == 20) {
      // An affine 20-node element: 7/248 of the mass at a corner, 16/248 at
      // a mid-side node, where the row sums are -1/8 and 1/6.
      EXPECT_NEAR(elm->EMASA(1, 1), 7.0 / 248 * mass, 1e-12 * mass);
      EXPECT_NEAR(elm->EMASA(25, 25), 16.0 / 248 * mass, 1e-12 * mass);
      double corner = 0.0;
      for (int j = 1; j <= n; ++j) corner += full(1, j);
      EXPECT_NEAR(corner, -mass / 8, 1e-12 * mass);
    }
  }
}

TEST_F(Dynamics, GroundAccelerationLoadsAreMassTimesTheChange) {
  make(brick(), {{8, 2, {1, 2, 3, 4, 5, 6, 7, 8}}}, kRho);
  ctl->IMASS = 1;
  ctl->NTABL = 2;
  mdl.ACL.allocate(5000, 2);
  mdl.ACL(1, 1) = 0.5, mdl.ACL(1, 2) = -1.0;
  mdl.ACL(2, 1) = 2.0, mdl.ACL(2, 2) = 1.0;
  mdl.ACL(3, 1) = 1.0, mdl.ACL(3, 2) = 3.0;
  mdl.ACL(4, 1) = 9.0, mdl.ACL(4, 2) = 9.0;  // beyond the table rows: not applied
  const double m = kRho * 3.0;
  // Row k + 1 is the value at the end of increment k, k dt: the first
  // increment takes the whole of row 2, the second the change to row 3.
  const double expect[4][2] = {{2.0, 1.0}, {-1.0, 2.0}, {0.0, 0.0}, {0.0, 0.0}};
  for (int inc = 1; inc <= 4; ++inc) {
    ctl->IINCS = inc;
    FMASICV3D();
    BASE5O_V3D(1);
    double f[3] = {0, 0, 0};
    for (int k = 1; k <= ctl->NEVAB; ++k) f[(k - 1) % 3] += elm->RLOAD(k, 1);
    EXPECT_NEAR(f[0], m * expect[inc - 1][0], 1e-12 * m) << "increment " << inc;
    EXPECT_NEAR(f[1], m * expect[inc - 1][1], 1e-12 * m) << "increment " << inc;
    EXPECT_EQ(f[2], 0.0);
  }
}

TEST_F(Dynamics, AccelerogramIsScaledAndResampledOntoTheTimeSteps) {
  struct Case {
    int resample;
    std::vector<double> x, y;  // ACL rows, in g
  };
  const std::vector<Case> cases = {
      {1, {0, 0.5, 1, 0.5, 0}, {0, 1, 2, 1, 0}},
      {0, {0, 1, 0}, {0, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("resample " + std::to_string(c.resample));
    ctl->reset();
    mdl.reset();
    rt::resetChannels();
    std::ofstream("case.din") << "3 9.81 " << c.resample << "\n"
                              << "NORTH-SOUTH, 3 points, units of g\n"
                              << "0.0 0 0\n0.02 1 2\n0.04 0 0\n";
    rt::open(16, "case.din", {rt::Status::Old});
    ctl->DTIME = 0.01, ctl->NSTEP = 4, ctl->NTABL = 5;
    // Rows of an earlier, longer record are not applied with this one.
    mdl.ACL.allocate(5000, 2);
    for (int k = 1; k <= 6; ++k) mdl.ACL(k, 1) = mdl.ACL(k, 2) = 99.0;
    ACELER_V3D();
    for (std::size_t k = 0; k < 5; ++k) {
      const double x = k < c.x.size() ? c.x[k] : 0.0, y = k < c.y.size() ? c.y[k] : 0.0;
      EXPECT_NEAR(mdl.ACL(k + 1, 1), 9.81 * x, 1e-12) << "row " << k + 1;
      EXPECT_NEAR(mdl.ACL(k + 1, 2), 9.81 * y, 1e-12) << "row " << k + 1;
    }
    EXPECT_EQ(mdl.TC(2), 0.02);  // times are not scaled
  }
}

TEST_F(Dynamics, AcceptanceCopiesEveryRecordOfEveryPoint) {
  // Hexahedron of 8 points, tetrahedra of 1 and (with 2 per direction) 4.
  auto x = brick();
  x.push_back({5, 5, 5});
  make(x, {{8, 2, {1, 2, 3, 4, 5, 6, 7, 8}}, {4, 1, {1, 2, 4, 5}}, {4, 2, {2, 3, 4, 9}}});
  EXPECT_EQ(ctl->NREC, (8 + 1 + 4) * mdl.FER(1));
  for (int r = 1; r <= ctl->NREC; ++r) {
    for (int i = 1; i <= ctl->LREC1; ++i) db3d.AUXBAS1_V3D(i, r) = 100.0 * r + i, db3d.BAS1_V3D(i, r) = 0.0;
    for (int i = 1; i <= ctl->LREC2; ++i) db3d.AUXBAS2_V3D(i, r) = -100.0 * r - i, db3d.BAS2_V3D(i, r) = 0.0;
  }
  ctl->DAMNUM = 2.0, ctl->DAMDEN = 8.0, ctl->DISINC = 1.5;
  FINISH_V3D();
  for (int r = 1; r <= ctl->NREC; ++r) {
    for (int i = 1; i <= ctl->LREC1; ++i) ASSERT_EQ(db3d.BAS1_V3D(i, r), 100.0 * r + i) << "record " << r;
    for (int i = 1; i <= ctl->LREC2; ++i) ASSERT_EQ(db3d.BAS2_V3D(i, r), -100.0 * r - i) << "record " << r;
  }
  EXPECT_EQ(out3d.DAMGLOB, 0.25);
  EXPECT_EQ(out3d.DISGLOB, 1.5);
  // No damaging material in the next pass: the index stays, dissipation adds.
  ctl->DAMNUM = 0.0, ctl->DAMDEN = 0.0;
  FINISH_V3D();
  EXPECT_EQ(out3d.DAMGLOB, 0.25);
  EXPECT_EQ(out3d.DISGLOB, 3.0);
}

}  // namespace
}  // namespace zelk::testing3d
