// Consistent nodal forces of a uniform face pressure, checked against the
// resultant P*A*n and against hand-integrated nodal shares; the older
// records of a traction per face node.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "solid3d/loads/loads.h"
#include "solid3d_input/fixture3d.h"

namespace zelk {
namespace {

struct FaceWorkArrays : ::testing::Test {
  void SetUp() override {
    ctl->reset();
    mdl.reset();
    ctl->NNODM = 20;
    elm->SHAPEN.allocate(20);
    elm->DERIV.allocate(3, 20);
    elm->CARTD.allocate(3, 20);
    elm->ELCOD.allocate(3, 20);
  }
  void TearDown() override {
    ctl->reset();
    mdl.reset();
  }
};

using Pt = std::array<double, 3>;

std::vector<double> forces(const std::vector<Pt>& nodes, double p) {
  std::vector<double> xyz, f(3 * nodes.size(), 0.0);
  for (const Pt& x : nodes) xyz.insert(xyz.end(), x.begin(), x.end());
  faceLoadConsistent(static_cast<int>(nodes.size()), xyz.data(), p, f.data());
  return f;
}

// Nodal shares (fractions of P*A, acting against the right-hand normal +z) of
// flat faces in the plane z = 0, worked out by hand.
struct ShareCase {
  const char* name;
  std::vector<Pt> nodes;  // face-function order
  double area;
  std::vector<double> share;
};

TEST_F(FaceWorkArrays, FlatFacesGiveHandIntegratedShares) {
  const double third = 1.0 / 3.0, twelfth = 1.0 / 12.0;
  const std::vector<ShareCase> cases = {
      // Parallelogram face of an 8-node hexahedron: the equal split.
      {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1.0, {0.25, 0.25, 0.25, 0.25}},
      // Trapezoid (0,0) (2,0) (1,1) (0,1): det J = (3 - T)/8, so each node of
      // the long side takes 5/12 of P and each of the short side 1/3 of P (the
      // equal split would give 3/8 to all four).
      {"trapezoid",
       {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {0, 1, 0}},
       1.5,
       {5.0 / 18.0, 5.0 / 18.0, 2.0 / 9.0, 2.0 / 9.0}},
      {"triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0.5, {third, third, third}},
      // 6-node triangle: corners nothing, mid-sides a third each.
      {"triangle6",
       {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {0.5, 0.5, 0}, {0, 1, 0}, {0, 0.5, 0}},
       0.5,
       {0, third, 0, third, 0, third}},
      // 8-node square: corners -1/12, mid-sides 1/3.
      {"square8",
       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {0, 2, 0}, {0, 1, 0}},
       4.0,
       {-twelfth, third, -twelfth, third, -twelfth, third, -twelfth, third}},
  };
  const double p = 3.0;
  for (const ShareCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> f = forces(c.nodes, p);
    double fz = 0.0;
    for (std::size_t k = 0; k < c.nodes.size(); ++k) {
      EXPECT_NEAR(f[3 * k], 0.0, 1e-13);
      EXPECT_NEAR(f[3 * k + 1], 0.0, 1e-13);
      EXPECT_NEAR(f[3 * k + 2], -p * c.area * c.share[k], 1e-12);
      fz += f[3 * k + 2];
    }
    EXPECT_NEAR(fz, -p * c.area, 1e-12);
  }
}

TEST_F(FaceWorkArrays, TiltedFaceResultantIsPressureTimesAreaAlongNormal) {
  // A 2 x 1 rectangle rotated about x by 30 degrees: area 2, normal (0, -sin, cos).
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  auto rot = [&](double x, double y) { return Pt{x, y * c, y * s}; };
  const std::vector<Pt> quad = {rot(0, 0), rot(2, 0), rot(2, 1), rot(0, 1)};
  const std::vector<double> f = forces(quad, 2.0);
  double r[3] = {0, 0, 0};
  for (std::size_t k = 0; k < 4; ++k)
    for (int m = 0; m < 3; ++m) r[m] += f[3 * k + m];
  EXPECT_NEAR(r[0], 0.0, 1e-12);
  EXPECT_NEAR(r[1], 2.0 * 2.0 * s, 1e-12);
  EXPECT_NEAR(r[2], -2.0 * 2.0 * c, 1e-12);

  // Listing the nodes the other way round reverses every force.
  const std::vector<Pt> back = {quad[0], quad[3], quad[2], quad[1]};
  const std::vector<double> g = forces(back, 2.0);
  const int map[4] = {0, 3, 2, 1};
  for (int k = 0; k < 4; ++k)
    for (int m = 0; m < 3; ++m) EXPECT_NEAR(g[3 * k + m], -f[3 * map[k] + m], 1e-12);
}

TEST_F(FaceWorkArrays, CurvedQuadraticFaceResultantMatchesProjectedArea) {
  // A 6-node face lifted into a paraboloid over the unit right triangle: the
  // z component of the resultant is P times the projected area, whatever the lift.
  const std::vector<Pt> tri6 = {{0, 0, 0},       {0.5, 0, 0.2}, {1, 0, 0},
                                {0.5, 0.5, 0.3}, {0, 1, 0},     {0, 0.5, 0.1}};
  const std::vector<double> f = forces(tri6, 1.5);
  double fz = 0.0;
  for (std::size_t k = 0; k < 6; ++k) fz += f[3 * k + 2];
  EXPECT_NEAR(fz, -1.5 * 0.5, 1e-12);
}

TEST(FaceLocalNodes, BuildsFacesAndRefusesNonFaces) {
  struct Case {
    int nnode;
    std::vector<int> corners;
    std::vector<int> face;  // empty: refused
  };
  const std::vector<Case> cases = {
      {4, {1, 3, 2}, {1, 3, 2}},
      {10, {2, 3, 4}, {2, 6, 3, 10, 4, 9}},
      {8, {1, 2, 6, 5}, {1, 2, 6, 5}},
      {20, {1, 2, 6, 5}, {1, 9, 2, 14, 6, 17, 5, 13}},
      {20, {5, 8, 7, 6}, {5, 20, 8, 19, 7, 18, 6, 17}},
      {8, {1, 3, 2, 4}, {}},  // corners of a face, but crossed
      {8, {1, 2, 3, 5}, {}},  // not one face
      {10, {1, 2, 5}, {}},    // a mid-side node is no corner
      {4, {1, 1, 2}, {}},     // repeated corner
      {8, {1, 2, 3}, {}},     // too few corners for a hexahedron
      {6, {1, 2, 3}, {}},     // unknown element
  };
  for (const Case& c : cases) {
    int face[8] = {};
    const int n = faceLocalNodes(c.nnode, c.corners.data(), static_cast<int>(c.corners.size()), face);
    ASSERT_EQ(n, static_cast<int>(c.face.size())) << "nnode " << c.nnode;
    for (int k = 0; k < n; ++k) EXPECT_EQ(face[k], c.face[k]);
  }
}

}  // namespace
}  // namespace zelk

namespace zelk::test3d {
namespace {

// The older face-load records: the top face of the first brick of
// hexa2.dts (unit square at z = 1, corners 7 8 11 10) carries a traction
// (1, 0, 2 + 4 x) given at its corners. Bilinear functions integrate it
// exactly: z shares (2 t0 + t1) / 12 at x = 0 and (t0 + 2 t1) / 12 at
// x = 1, x shares a quarter each.
TEST_F(Model3D, OlderFaceRecordsIntegrateTheirNodalTraction) {
  begin(dataText("hexa2.dts") + "1\n1\n7 8 11 10\n1 0 2\n1 0 6\n1 0 6\n1 0 2\n", {12, 2});
  ASSERT_EQ(read(), 0) << listing();
  ctl->ISTAGE = 1;
  int faces = 0;
  OLDFACELOADING(faces);
  EXPECT_EQ(faces, 1);
  BASE5O_V3D(1);
  const double t0 = 2.0, t1 = 6.0;
  const double zAt0 = (2 * t0 + t1) / 12, zAt1 = (t0 + 2 * t1) / 12;
  // Local positions 5..8 hold the nodes 7, 8, 11, 10 (x = 0, 1, 1, 0).
  const double want[4] = {zAt0, zAt1, zAt1, zAt0};
  double sum = 0.0;
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(elm->RLOAD(3 * (4 + k) + 1, 1), 0.25, 1e-14);
    EXPECT_NEAR(elm->RLOAD(3 * (4 + k) + 2, 1), 0.0, 1e-14);
    EXPECT_NEAR(elm->RLOAD(3 * (4 + k) + 3, 1), want[k], 1e-14);
    sum += elm->RLOAD(3 * (4 + k) + 3, 1);
  }
  EXPECT_NEAR(sum, 4.0, 1e-13);
  for (int r = 1; r <= 12; ++r) EXPECT_EQ(elm->RLOAD(r, 1), 0.0) << "bottom node entry " << r;
  EXPECT_NE(listing().find(" NO. DE LADOS CARGAD =    1\n LISTA DE LADOS CARGADOS Y CARGAS APLIC\n"),
            std::string::npos);
}

}  // namespace
}  // namespace zelk::test3d
