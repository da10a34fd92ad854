// Plane element library against closed forms: shape functions, the patch
// test of every element kind in plane stress, plane strain and axisymmetry,
// rigid modes of the stiffness, the mass of one element, the viscous force
// of the Newmark loads and the large-strain transformations.
#include "plane2d/elements/elements2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/driver/driver2d.h"
#include "plane2d/input/input2d.h"
#include "plane2d/loads/loads2d.h"
#include "plane2d/mixing/mixing2d.h"
#include "plane2d/state2d.h"
#include "support/plane2d_fixture.h"

namespace zelk {
namespace {

using test2d::Plane2D;

constexpr double kE = 2.1e5, kNu = 0.3;

// Elastic matrix (4 x 4, xx yy xy zz, engineering shear) of the element type.
std::vector<double> elastic(int ntype) {
  std::vector<double> D(16, 0.0);
  auto d = [&](int i, int j) -> double& { return D[(i - 1) + 4 * (j - 1)]; };
  if (ntype == 3) {
    const double c = kE / (1 - kNu * kNu);
    d(1, 1) = d(2, 2) = c;
    d(1, 2) = d(2, 1) = c * kNu;
    d(3, 3) = c * (1 - kNu) / 2;
  } else {
    const double c = kE / ((1 + kNu) * (1 - 2 * kNu));
    for (int i : {1, 2, 4})
      for (int j : {1, 2, 4}) d(i, j) = c * (i == j ? 1 - kNu : kNu);
    d(3, 3) = kE / (2 * (1 + kNu));
  }
  return D;
}

std::vector<double> gD;  // the stand-in law's matrix

// Elastic stand-in for the composite manager: sigma = D eps.
void elasticPoint(int, double* STRSG, double*, double* STRAT, double*, double&, double&, const double*,
                  double, double*, double*, double*, double, double, int, int) {
  for (int i = 0; i < 4; ++i) {
    STRSG[i] = 0.0;
    for (int j = 0; j < 4; ++j) STRSG[i] += gD[i + 4 * j] * STRAT[j];
  }
}

struct Kind {
  const char* name;
  int nnode, ngaus, ninte;
  std::vector<double> xy;  // node coordinates, distorted
};

// Distorted elements away from the axis (x is the radius in axisymmetry);
// the quadratic ones have straight sides with mid-side nodes at the middle.
const std::vector<Kind>& kinds() {
  static const std::vector<Kind> k = {
      {"tri3", 3, 1, 4, {1.0, 0.5, 3.2, 0.8, 1.6, 2.9}},
      {"tri6", 6, 3, 4, {1.0, 0.5, 2.1, 0.65, 3.2, 0.8, 2.4, 1.85, 1.6, 2.9, 1.3, 1.7}},
      {"quad4", 4, 2, 1, {1.0, 0.5, 3.1, 0.2, 3.4, 2.6, 1.3, 2.1}},
      {"quad8",
       8,
       3,
       1,
       {1.0, 0.5, 2.05, 0.35, 3.1, 0.2, 3.25, 1.4, 3.4, 2.6, 2.35, 2.35, 1.3, 2.1, 1.15, 1.3}},
  };
  return k;
}

// Equation of DOF k (1 x, 2 y) of node n.
int equation(int n, int k) {
  BASE6O_V2D(n);
  return c2d.LEQNOD - c2d.NDFNOD + k;
}

class Elements2D : public Plane2D {
 protected:
  void SetUp() override {
    Plane2D::SetUp();
    e2d.reset();
    pointManagers2D().parallel = &elasticPoint;
  }
  void TearDown() override {
    pointManagers2D().parallel = &MODUCO_V2D;
    Plane2D::TearDown();
  }

  // One element of the kind and type; material 1 with D of the type in
  // database 4 and the stand-in law.
  void model(const Kind& k, int ntype) {
    std::vector<int> nodes;
    for (int i = 1; i <= k.nnode; ++i) nodes.push_back(i);
    mesh(k, {nodes}, k.xy, ntype);
  }
  // Elements of one kind (node lists) on the nodes xy; material 1 with D of
  // the type in database 4 and the stand-in law.
  void mesh(const Kind& k, const std::vector<std::vector<int>>& elems, const std::vector<double>& xy,
            int ntype) {
    std::string t;
    for (std::size_t e = 0; e < elems.size(); ++e) {
      t += std::to_string(e + 1) + " 1 0 0.0 " + std::to_string(ntype) + " 1 " + std::to_string(k.nnode) +
           " " + std::to_string(k.ngaus) + " " + std::to_string(k.ninte);
      for (int n : elems[e]) t += " " + std::to_string(n);
      t += "\n";
    }
    t += "1 P 1\n1 1.0\n";
    const int np = static_cast<int>(xy.size() / 2);
    for (int i = 1; i <= np; ++i) {
      char b[96];
      std::snprintf(b, sizeof b, "%d %.17g %.17g\n", i, xy[2 * i - 2], xy[2 * i - 1]);
      t += b;
    }
    t += test2d::materialCard(1, "2 2 0 1 1 1", 4.0, 0.0, 30.0, kE) + "END\nCURV,    0\n";
    begin(t, {np, static_cast<int>(elems.size())});
    ASSERT_EQ(read(), 0) << message() << listing();
    for (int p : {36, 38, 41}) mdl.PROPS(1, p) = kNu;
    mdl.ACTIV(1) = 1;
    gD = elastic(ntype);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) db2d.VB4(c2d.KVDMANX + 4 * i + j + 1) = gD[i + 4 * j];
    BASE4_V2D(1, 0, 1);
    ctl->LARGE = 0;
    ctl->IDINA = 0;
    ctl->ISTAGE = ctl->IINCS = ctl->IITER = ctl->IREAS = ctl->IFRONT = 1;
  }
  // TDISP of every node from the field u(x, y).
  template <class U>
  void displace(U u) {
    for (int n = 1; n <= ctl->NPOIN; ++n) {
      BASE6O_V2D(n);
      double v[2];
      u(mdl.COORD(n, 1), mdl.COORD(n, 2), v);
      for (int k = 1; k <= 2; ++k) mdl.TDISP(c2d.LEQNOD - c2d.NDFNOD + k, 1) = v[k - 1];
    }
  }
  std::vector<double> nodal() {
    std::vector<double> u;
    for (int n = 1; n <= ctl->NPOIN; ++n) {
      BASE6O_V2D(n);
      for (int k = 1; k <= 2; ++k) u.push_back(mdl.TDISP(c2d.LEQNOD - c2d.NDFNOD + k, 1));
    }
    return u;
  }
  double area(const Kind& k) {  // the corner polygon (straight sides)
    const int step = k.nnode > 4 ? 2 : 1;
    double a = 0.0;
    for (int i = 0; i < k.nnode; i += step) {
      const int j = (i + step) % k.nnode;
      a += k.xy[2 * i] * k.xy[2 * j + 1] - k.xy[2 * j] * k.xy[2 * i + 1];
    }
    return a / 2;
  }
};

TEST(ShapeFunctions2D, NodalValuesPartitionAndDerivatives) {
  resetPlaneState();
  elm->SHAPEN.allocate(8);
  elm->DERIV.allocate(2, 8);
  elm->CARTD.allocate(2, 8);
  elm->ELCOD.allocate(2, 8);
  ctl->NNODM = 8;
  struct Case {
    int nnode;
    std::vector<double> st;  // natural coordinates of the nodes
  };
  const std::vector<Case> cases = {
      {3, {0, 0, 1, 0, 0, 1}},
      {6, {0, 0, .5, 0, 1, 0, .5, .5, 0, 1, 0, .5}},
      {4, {-1, -1, 1, -1, 1, 1, -1, 1}},
      {8, {-1, -1, 0, -1, 1, -1, 1, 0, 1, 1, 0, 1, -1, 1, -1, 0}},
  };
  for (const Case& c : cases) {
    ctl->NNODE = c.nnode;
    for (int i = 1; i <= c.nnode; ++i) {
      SFR2D(c.st[2 * i - 1], c.st[2 * i - 2]);  // t first
      for (int k = 1; k <= c.nnode; ++k) EXPECT_NEAR(elm->SHAPEN(k), i == k ? 1.0 : 0.0, 1e-15) << c.nnode;
    }
    const double s = 0.21, t = 0.33, h = 1e-6;
    SFR2D(t, s);
    std::vector<double> n0(c.nnode), ds(c.nnode), dt(c.nnode);
    double sum = 0.0;
    for (int k = 1; k <= c.nnode; ++k) {
      n0[k - 1] = elm->SHAPEN(k);
      ds[k - 1] = elm->DERIV(1, k);
      dt[k - 1] = elm->DERIV(2, k);
      sum += n0[k - 1];
    }
    EXPECT_NEAR(sum, 1.0, 1e-14);
    SFR2D(t, s + h);
    for (int k = 1; k <= c.nnode; ++k)
      EXPECT_NEAR((elm->SHAPEN(k) - n0[k - 1]) / h, ds[k - 1], 1e-5) << c.nnode;
    SFR2D(t + h, s);
    for (int k = 1; k <= c.nnode; ++k)
      EXPECT_NEAR((elm->SHAPEN(k) - n0[k - 1]) / h, dt[k - 1], 1e-5) << c.nnode;
  }
  ctl->NNODE = 3;
  SFR1D_V2D(0.0);
  EXPECT_DOUBLE_EQ(elm->SHAPEN(2), 1.0);
  EXPECT_DOUBLE_EQ(elm->DERIV(1, 1), -0.5);
  EXPECT_DOUBLE_EQ(elm->DERIV(1, 3), 0.5);
}

TEST(Jacobian2D, LineLengthTangentAndDerivatives) {
  resetPlaneState();
  elm->SHAPEN.allocate(3);
  elm->DERIV.allocate(2, 3);
  elm->CARTD.allocate(2, 3);
  elm->ELCOD.allocate(2, 3);
  m2d.GPCOD.allocate(2, 36);
  ctl->NNODE = 2;
  ctl->KGPNT = 1;
  elm->ELCOD(1, 2) = 3.0;
  elm->ELCOD(2, 2) = 4.0;
  SFR1D_V2D(0.3);
  double len = 0.0;
  JACOB1D_V2D(len);
  EXPECT_DOUBLE_EQ(len, 2.5);  // half the length: x runs over [-1, 1]
  EXPECT_DOUBLE_EQ(e2d.TRANF(1), 0.6);
  EXPECT_DOUBLE_EQ(e2d.TRANF(2), 0.8);
  EXPECT_DOUBLE_EQ(elm->CARTD(1, 2), 0.2);
  EXPECT_DOUBLE_EQ(m2d.GPCOD(1, 1), 1.95);
}

// A linear displacement field on one distorted element of every kind and
// type: every Gauss point carries the exact strain and stress, the internal
// forces equal K u to rounding (one value of 2 pi in both), they balance,
// and the element measure kept for the laws is its area.
TEST_F(Elements2D, PatchTestOfEveryKindAndType) {
  for (const Kind& k : kinds())
    for (int ntype : {3, 4, 5}) {
      SCOPED_TRACE(std::string(k.name) + " type " + std::to_string(ntype));
      resetAll();
      model(k, ntype);
      // Axisymmetry: u_r = a r keeps the hoop strain constant (= a).
      const double a = 0.002, b = 0.005, g = ntype == 5 ? 0.0 : 0.0015, c = ntype == 5 ? 0.0 : -0.0007;
      displace([&](double x, double y, double* u) {
        u[0] = a * x + g * y;
        u[1] = c * x + b * y;
      });
      double eps[4] = {a, b, g + c, ntype == 5 ? a : 0.0};
      if (ntype == 3) eps[3] = -kNu / (1 - kNu) * (a + b);  // sigma_zz = 0
      double sig[4] = {};
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) sig[i] += gD[i + 4 * j] * eps[j];
      RESIDU_V2D();
      BASE5O_V2D(1);
      const int nev = ctl->NEVAB;
      std::vector<double> f(nev);
      for (int j = 1; j <= nev; ++j) f[j - 1] = elm->ELOAD(j, 2);
      for (int ig = 1; ig <= ctl->NGAUX; ++ig)
        for (int jg = 1; jg <= ctl->NGAUY; ++jg) {
          BASE1_V2D(1, ig, jg, 0, 2, 2);
          for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(db2d.VB1_V2D(c2d.KSTRAT + i + 1), eps[i], 1e-15);
            EXPECT_NEAR(db2d.VB1_V2D(c2d.KSTRSG + i + 1), sig[i], 1e-9);
          }
        }
      RIGI_V2D(1, 1);
      const std::vector<double> u = nodal();
      double fmax = 0.0, sy = 0.0, sx = 0.0;
      for (int i = 1; i <= nev; ++i) {
        double ku = 0.0;
        for (int j = 1; j <= nev; ++j) ku += elm->ESTIF(i, j) * u[j - 1];
        fmax = std::max(fmax, std::abs(f[i - 1]));
        EXPECT_NEAR(ku, f[i - 1], 1e-12 * std::abs(ku) + 1e-11);
        (i % 2 ? sx : sy) += f[i - 1];
      }
      EXPECT_NEAR(sy, 0.0, 1e-12 * fmax);
      if (ntype != 5) {
        EXPECT_NEAR(sx, 0.0, 1e-12 * fmax);
      }
      BASE5O_V2D(1);
      EXPECT_NEAR(c2d.VOLEL, area(k), 1e-12);
    }
}

// The patch test proper: four distorted quadrilaterals (or eight triangles)
// around an interior node, quadratic kinds with their mid-side nodes, under
// the linear field of the single-element test. Every node off the patch
// boundary carries no resultant internal force.
TEST_F(Elements2D, PatchOfDistortedElementsLeavesNoInteriorResidual) {
  const std::vector<double> grid = {1.0, 0.5, 2.2, 0.4, 3.4, 0.6, 1.1, 1.6, 2.5,
                                    1.3, 3.3, 1.8, 0.9, 2.7, 2.1, 2.9, 3.5, 2.8};
  const int quads[4][4] = {{1, 2, 5, 4}, {2, 3, 6, 5}, {4, 5, 8, 7}, {5, 6, 9, 8}};
  for (const Kind& k : kinds())
    for (int ntype : {3, 4, 5}) {
      SCOPED_TRACE(std::string(k.name) + " type " + std::to_string(ntype));
      const bool tri = k.nnode == 3 || k.nnode == 6, quadratic = k.nnode > 4;
      std::vector<std::vector<int>> corners;
      for (const auto& q : quads) {
        if (tri) {
          corners.push_back({q[0], q[1], q[2]});
          corners.push_back({q[0], q[2], q[3]});
        } else {
          corners.push_back({q[0], q[1], q[2], q[3]});
        }
      }
      // Mid-side nodes at the middle of each edge, shared by its elements;
      // an edge used once lies on the patch boundary.
      std::vector<double> xy = grid;
      std::map<std::pair<int, int>, int> mid, uses;
      std::vector<std::vector<int>> elems;
      for (const auto& c : corners) {
        std::vector<int> e;
        for (std::size_t i = 0; i < c.size(); ++i) {
          const int a = c[i], b = c[(i + 1) % c.size()];
          const auto key = std::minmax(a, b);
          ++uses[key];
          e.push_back(a);
          if (!quadratic) continue;
          if (!mid.count(key)) {
            xy.push_back((xy[2 * a - 2] + xy[2 * b - 2]) / 2);
            xy.push_back((xy[2 * a - 1] + xy[2 * b - 1]) / 2);
            mid[key] = static_cast<int>(xy.size() / 2);
          }
          e.push_back(mid[key]);
        }
        elems.push_back(e);
      }
      std::set<int> boundary;
      for (const auto& [key, n] : uses)
        if (n == 1) {
          boundary.insert(key.first);
          boundary.insert(key.second);
          if (quadratic) boundary.insert(mid[key]);
        }
      resetAll();
      mesh(k, elems, xy, ntype);
      const double a = 0.002, b = 0.005, g = ntype == 5 ? 0.0 : 0.0015, c = ntype == 5 ? 0.0 : -0.0007;
      displace([&](double x, double y, double* u) {
        u[0] = a * x + g * y;
        u[1] = c * x + b * y;
      });
      RESIDU_V2D();
      std::vector<double> f(xy.size(), 0.0);
      double fmax = 0.0;
      for (int e = 1; e <= ctl->NELEM; ++e) {
        BASE5O_V2D(e);
        for (int i = 1; i <= ctl->NNODE; ++i)
          for (int d = 1; d <= 2; ++d) {
            f[2 * (elm->LNODS(i) - 1) + d - 1] += elm->ELOAD(2 * (i - 1) + d, 2);
            fmax = std::max(fmax, std::abs(elm->ELOAD(2 * (i - 1) + d, 2)));
          }
      }
      int interior = 0;
      for (int n = 1; n <= ctl->NPOIN; ++n) {
        if (boundary.count(n)) continue;
        ++interior;
        EXPECT_NEAR(f[2 * n - 2], 0.0, 1e-11 * fmax) << "node " << n;
        EXPECT_NEAR(f[2 * n - 1], 0.0, 1e-11 * fmax) << "node " << n;
      }
      EXPECT_EQ(interior, quadratic ? (tri ? 9 : 5) : 1);
    }
}

// K is symmetric; rigid motions of the kind (two translations and the
// rotation in plane, the axial translation in axisymmetry) give no force,
// and a radial translation of a ring does.
TEST_F(Elements2D, StiffnessSymmetricWithTheRigidModesOfItsKind) {
  for (const Kind& k : kinds())
    for (int ntype : {3, 4, 5}) {
      SCOPED_TRACE(std::string(k.name) + " type " + std::to_string(ntype));
      resetAll();
      model(k, ntype);
      RIGI_V2D(1, 1);
      const int n = ctl->NEVAB;
      double kmax = 0.0;
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) kmax = std::max(kmax, std::abs(elm->ESTIF(i, j)));
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j < i; ++j) EXPECT_NEAR(elm->ESTIF(i, j), elm->ESTIF(j, i), 1e-13 * kmax);
      auto force = [&](auto mode) {
        double worst = 0.0;
        for (int i = 1; i <= n; ++i) {
          double s = 0.0;
          for (int p = 1; p <= k.nnode; ++p) {
            double v[2];
            mode(k.xy[2 * p - 2], k.xy[2 * p - 1], v);
            s += elm->ESTIF(i, 2 * p - 1) * v[0] + elm->ESTIF(i, 2 * p) * v[1];
          }
          worst = std::max(worst, std::abs(s));
        }
        return worst / kmax;
      };
      EXPECT_LT(force([](double, double, double* v) { v[0] = 0, v[1] = 1; }), 1e-12);
      const double radial = force([](double, double, double* v) { v[0] = 1, v[1] = 0; });
      const double turn = force([](double x, double y, double* v) { v[0] = -y, v[1] = x; });
      if (ntype == 5) {
        EXPECT_GT(radial, 1e-3);
        EXPECT_GT(turn, 1e-3);
      } else {
        EXPECT_LT(radial, 1e-12);
        EXPECT_LT(turn, 1e-12);
      }
    }
}

// Mass of one element: the 2 x 2 square of thickness 0.5 and density 7.8
// (15.6 per direction; lumped: a quarter at each node), and the ring
// r in [1, 3], z in [0, 2]: rho 2 pi int r dA = rho 2 pi 8.
TEST_F(Elements2D, ConsistentAndLumpedMassAgainstTheClosedForm) {
  const Kind square{"square", 4, 2, 1, {1.0, 0.0, 3.0, 0.0, 3.0, 2.0, 1.0, 2.0}};
  struct Case {
    int ntype, imass;
    double total;
  };
  const double rho = 7.8;
  for (const Case& c : {Case{3, 1, 2 * 2 * 0.5 * rho}, Case{3, 2, 2 * 2 * 0.5 * rho},
                        Case{5, 1, rho * 2 * M_PI * 8}, Case{5, 2, rho * 2 * M_PI * 8}}) {
    resetAll();
    model(square, c.ntype);
    ctl->IMASS = c.imass;
    MASMAT_V2D(1);
    double dir1 = 0.0, cross = 0.0, off = 0.0;
    for (int i = 1; i <= 8; ++i)
      for (int j = 1; j <= 8; ++j) {
        if (i % 2 == 1 && j % 2 == 1) dir1 += elm->EMASA(i, j);
        if (i % 2 != j % 2) cross += std::abs(elm->EMASA(i, j));
        if (i != j) off += std::abs(elm->EMASA(i, j));
      }
    EXPECT_NEAR(dir1, c.total, 1e-12 * c.total) << c.ntype << " " << c.imass;
    EXPECT_EQ(cross, 0.0);
    if (c.imass != 1) {
      EXPECT_EQ(off, 0.0);
    }
    if (c.imass != 1 && c.ntype == 3) {
      EXPECT_NEAR(elm->EMASA(1, 1), c.total / 4, 1e-12);
    }
  }
}

// The triangles' mass is the exact integral whatever rule their stiffness
// takes (one point, three): of the 3-node one (2, 1) m/12, of the 6-node
// one (nodes corner, mid-side, ...) corners 6 and -1 between them, -4 to the
// opposite mid-side and 0 to the adjacent ones, mid-sides 32 and 16 between
// them (x m/180); lumped, the diagonal scaled: 1/19 and 16/57 of m.
TEST_F(Elements2D, TriangleMassIsTheExactIntegral) {
  const double m = 7.8 * 0.5 * 2.55;  // density, thickness, area
  const auto tri6 = [](int a, int b) {
    if (a == b) return (a % 2 == 1 ? 6.0 : 32.0) / 180;
    if (a % 2 == 0 && b % 2 == 0) return 16.0 / 180;
    if (a % 2 == 1 && b % 2 == 1) return -1.0 / 180;
    const int corner = a % 2 == 1 ? a : b, mid = a % 2 == 1 ? b : a;
    const bool adjacent = corner == mid - 1 || corner == mid % 6 + 1;
    return adjacent ? 0.0 : -4.0 / 180;
  };
  for (const Kind& k : {kinds()[0], kinds()[1]}) {
    SCOPED_TRACE(k.name);
    resetAll();
    model(k, 3);
    ctl->IMASS = 1;
    MASMAT_V2D(1);
    for (int a = 1; a <= k.nnode; ++a)
      for (int b = 1; b <= k.nnode; ++b) {
        const double e = k.nnode == 3 ? (a == b ? 2.0 : 1.0) / 12 : tri6(a, b);
        EXPECT_NEAR(elm->EMASA(2 * a - 1, 2 * b - 1), e * m, 1e-12 * m) << "nodes " << a << " " << b;
      }
  }
  ctl->IMASS = 2;
  MASMAT_V2D(1);
  EXPECT_NEAR(elm->EMASA(1, 1), m / 19, 1e-12 * m);
  EXPECT_NEAR(elm->EMASA(3, 3), 16 * m / 57, 1e-12 * m);
}

// Lumped mass of every element kind, plane and axisymmetric: positive at
// every node and the element's mass in each direction. The linear elements
// keep the row sums of the consistent matrix; the quadratic ones, whose
// corner sums are negative (8 nodes) or zero (6 nodes), take the consistent
// diagonal scaled to the element's mass.
TEST_F(Elements2D, LumpedMassIsPositiveAndKeepsTheElementMass) {
  for (const Kind& k : kinds())
    for (int ntype : {3, 5}) {
      SCOPED_TRACE(std::string(k.name) + " type " + std::to_string(ntype));
      resetAll();
      model(k, ntype);
      const int n = ctl->NEVAB;
      ctl->IMASS = 1;
      MASMAT_V2D(1);
      const rt::Array<double> full = elm->EMASA;
      ctl->IMASS = 2;
      MASMAT_V2D(1);
      double mass = 0.0, lumped = 0.0, diag = 0.0, minSum = 1e300;
      for (int i = 1; i <= n; i += 2) {
        double row = 0.0;
        for (int j = 1; j <= n; ++j) row += full(i, j), mass += full(i, j);
        minSum = std::min(minSum, row);
        lumped += elm->EMASA(i, i);
        diag += full(i, i);
      }
      const bool linear = k.nnode <= 4;
      EXPECT_EQ(minSum > 1e-12 * mass, linear) << "row sums of the consistent matrix";
      EXPECT_NEAR(lumped, mass, 1e-12 * mass);
      for (int i = 1; i <= n; ++i) {
        EXPECT_GT(elm->EMASA(i, i), 0.02 * mass / k.nnode) << "row " << i;
        double row = 0.0;
        for (int j = 1; j <= n; ++j) {
          row += full(i, j);
          if (j != i) {
            EXPECT_EQ(elm->EMASA(i, j), 0.0);
          }
        }
        const double expect = linear ? row : full(i, i) * mass / diag;
        EXPECT_NEAR(elm->EMASA(i, i), expect, 1e-12 * mass) << "row " << i;
      }
    }
  // An 8-node rectangle: 3/76 of the mass at a corner, 16/76 at a mid-side
  // node, where the row sums are -1/12 and 1/3.
  resetAll();
  model({"rect8", 8, 3, 1, {0, 0, 1, 0, 2, 0, 2, 0.5, 2, 1, 1, 1, 0, 1, 0, 0.5}}, 3);
  ctl->IMASS = 2;
  MASMAT_V2D(1);
  const double m = 2 * 1 * 0.5 * 7.8;  // area, thickness, density
  EXPECT_NEAR(elm->EMASA(1, 1), 3.0 / 76 * m, 1e-12 * m);
  EXPECT_NEAR(elm->EMASA(3, 3), 16.0 / 76 * m, 1e-12 * m);
}

// The stress of a viscous law already holds eta D de/dt: with Rayleigh
// damping off, the first-order Newmark loads add no damping force of the
// law's viscosity matrix, while the effective stiffness keeps it.
TEST_F(Elements2D, ViscousForceIsNotCountedTwice) {
  model(kinds()[2], 4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) db2d.VB4(c2d.KVCVISC + 4 * i + j + 1) = 0.1 * gD[i + 4 * j];
  BASE4_V2D(1, 0, 1);
  ctl->IDINA = 1;
  c2d.INERT = 2;  // first order
  ctl->DTIME = 0.5;
  ctl->RAYLM = ctl->RAYLK = 0.0;
  for (int d = 1; d <= ctl->NEQNS; ++d) mdl.TDISP(d, 2) = 0.01 * d;
  BASE5O_V2D(1);
  for (int j = 1; j <= ctl->NEVAB; ++j) elm->ELOAD(j, 1) = j;
  BASE5I_V2D(1);
  EQFOR1_V2D();
  BASE5O_V2D(1);
  for (int j = 1; j <= ctl->NEVAB; ++j) EXPECT_EQ(elm->ELOAD(j, 1), j);
  // The effective stiffness: K + C_visc / dt.
  RIGI_V2D(1, 1);
  std::vector<double> keff(64);
  for (int i = 1; i <= 8; ++i)
    for (int j = 1; j <= 8; ++j) keff[(i - 1) + 8 * (j - 1)] = elm->ESTIF(i, j);
  ctl->IDINA = 0;
  RIGI_V2D(1, 1);
  for (int i = 1; i <= 8; ++i)
    for (int j = 1; j <= 8; ++j)
      EXPECT_NEAR(keff[(i - 1) + 8 * (j - 1)], elm->ESTIF(i, j) * (1 + 0.1 / 0.5),
                  1e-9 * std::abs(elm->ESTIF(1, 1)));
}

// A Gauss point on or inside the axis has no hoop strain: the run ends
// naming the element instead of dividing by the radius.
TEST_F(Elements2D, AxisymmetricPointOnTheAxisEndsTheRun) {
  Kind k = kinds()[2];
  for (int i = 0; i < 4; ++i) k.xy[2 * i] -= 2.2;  // straddles the axis
  model(k, 5);
  std::string msg;
  EXPECT_NE(test2d::runEnds([] { RIGI_V2D(1, 1); }, &msg), 0);
  EXPECT_NE(listing().find("GAUSS POINT ON OR INSIDE THE AXIS"), std::string::npos);
}

// Finite strains: a rigid turn of 60 degrees about a point leaves every
// Gauss point without strain or stress and the element without force.
TEST_F(Elements2D, LargeRigidTurnGivesNoStress) {
  for (const Kind& k : kinds())
    for (int ntype : {3, 4}) {
      SCOPED_TRACE(std::string(k.name) + " type " + std::to_string(ntype));
      resetAll();
      model(k, ntype);
      ctl->LARGE = 1;
      const double c = std::cos(M_PI / 3), s = std::sin(M_PI / 3);
      displace([&](double x, double y, double* u) {
        u[0] = c * (x - 1) - s * (y - 2) + 1 - x;
        u[1] = s * (x - 1) + c * (y - 2) + 2 - y;
      });
      RESIDU_V2D();
      for (int ig = 1; ig <= ctl->NGAUX; ++ig)
        for (int jg = 1; jg <= ctl->NGAUY; ++jg) {
          BASE1_V2D(1, ig, jg, 0, 2, 2);
          // Rounding of (F^T F - 1) / 2 with entries of order 1.
          for (int i = 1; i <= 4; ++i) EXPECT_NEAR(db2d.VB1_V2D(c2d.KSTRAT + i), 0.0, 1e-13);
        }
      BASE5O_V2D(1);
      for (int j = 1; j <= ctl->NEVAB; ++j) EXPECT_NEAR(elm->ELOAD(j, 1), 0.0, 1e-9);
      EXPECT_NEAR(ctl->DETF, 1.0, 1e-14);
    }
}

// The strain rate of a dynamic point is the time derivative of its strain:
// central differences of the strain along the nodal velocities, small and
// finite strains, every type.
TEST_F(Elements2D, StrainRateIsTheDerivativeOfTheStrain) {
  for (int large : {0, 1})
    for (int ntype : {3, 4, 5}) {
      SCOPED_TRACE("large " + std::to_string(large) + " type " + std::to_string(ntype));
      resetAll();
      model(kinds()[2], ntype);
      ctl->LARGE = large;
      auto u = [](double x, double y, double* v) {
        v[0] = 0.12 * x + 0.05 * y * y;
        v[1] = -0.06 * y + 0.08 * x;
      };
      auto vel = [](double x, double y, double* v) {
        v[0] = 0.3 * y - 0.1 * x * x;
        v[1] = 0.2 * x + 0.4 * y;
      };
      auto strainAt = [&](double t) {
        displace([&](double x, double y, double* w) {
          double a[2], b[2];
          u(x, y, a);
          vel(x, y, b);
          w[0] = a[0] + t * b[0];
          w[1] = a[1] + t * b[1];
        });
        RESIDU_V2D();
        BASE1_V2D(1, 2, 1, 0, 2, 2);
        std::vector<double> e(4);
        for (int i = 1; i <= 4; ++i) e[i - 1] = db2d.VB1_V2D(c2d.KSTRAT + i);
        return e;
      };
      const double h = 1e-6;
      const std::vector<double> ep = strainAt(h), em = strainAt(-h);
      displace(u);
      for (int n = 1; n <= ctl->NPOIN; ++n) {
        double v[2];
        vel(mdl.COORD(n, 1), mdl.COORD(n, 2), v);
        for (int k = 1; k <= 2; ++k) mdl.TDISP(equation(n, k), 2) = v[k - 1];
      }
      ctl->IDINA = 1;
      RESIDU_V2D();
      BASE1_V2D(1, 2, 1, 0, 2, 2);
      for (int i = 1; i <= 4; ++i)
        EXPECT_NEAR(db2d.VB1_V2D(c2d.KVSTRAT + i), (ep[i - 1] - em[i - 1]) / (2 * h), 1e-8) << i;
    }
}

// The stiffness takes the elastic matrix until the analysis has moved past
// its first iteration, then the stored tangent of an inelastic point (of
// every point with finite strains), never while the factorised matrix is
// reused; plane stress reads only the leading 3 x 3 block of the record.
TEST_F(Elements2D, PointMatrixIsElasticOrTheStoredTangent) {
  struct Case {
    int ntype, istage, iincs, iiter, ireas, large;
    double indicator;
    bool tangent;
  };
  const std::vector<Case> cases = {
      {4, 1, 1, 1, 1, 0, 0.0, false}, {4, 1, 1, 2, 1, 0, 1.0, false}, {4, 1, 1, 2, 1, 0, 0.0, true},
      {4, 2, 1, 1, 1, 0, 0.0, true},  {4, 1, 2, 1, 2, 0, 0.0, false}, {4, 1, 1, 2, 1, 1, 1.0, true},
      {3, 1, 2, 1, 1, 0, 0.0, true},
  };
  for (const Case& c : cases) {
    resetAll();
    model(kinds()[2], c.ntype);
    BASE5O_V2D(1);
    ctl->IMATC = 1;
    ctl->ISTAGE = c.istage, ctl->IINCS = c.iincs, ctl->IITER = c.iiter, ctl->IREAS = c.ireas,
    ctl->LARGE = c.large;
    BASE2_V2D(1, 2, 1, 0, 2, 2);
    db2d.VB2_V2D(9) = c.indicator;
    for (int e = 18; e <= 33; ++e) db2d.VB2_V2D(e) = 1000.0 + e;
    BASE2_V2D(1, 2, 1, 0, 2, 1);
    double A[16], V[16], T[16], vect[4] = {9, 9, 9, 9}, thick = 0.0;
    CGLOB2D(A, V, T, vect, thick, 1, 2, 1);
    const int ns = ctl->NSTRE;
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 4; ++j) {
        const bool fromRecord = c.tangent && i <= ns && j <= ns;
        EXPECT_EQ(A[(i - 1) + 4 * (j - 1)],
                  fromRecord ? 1000.0 + 17 + (i - 1) * ns + j : gD[(i - 1) + 4 * (j - 1)])
            << c.ntype << " " << c.iiter << " " << c.indicator << " (" << i << "," << j << ")";
      }
    EXPECT_EQ(vect[0], 0.0);
    EXPECT_EQ(thick, c.ntype == 3 ? 0.5 : 0.0);
  }
}

// An element of a stage the load case does not activate carries no strain
// or stress and adds no force; its offset keeps minus the strain of the
// field, so that it starts from zero strain once its stage is active.
TEST_F(Elements2D, InactiveStageCarriesNothingAndStartsFromZero) {
  model(kinds()[2], 4);
  mdl.ACTIV(1) = 0;
  displace([](double x, double y, double* u) {
    u[0] = 0.001 * x;
    u[1] = 0.002 * y;
  });
  RESIDU_V2D();
  BASE5O_V2D(1);
  for (int j = 1; j <= 8; ++j) EXPECT_EQ(elm->ELOAD(j, 2), 0.0);
  BASE1_V2D(1, 1, 1, 0, 2, 2);
  EXPECT_EQ(db2d.VB1_V2D(c2d.KSTRSG + 1), 0.0);
  EXPECT_EQ(db2d.VB1_V2D(c2d.KSTRAT + 2), 0.0);
  EXPECT_NEAR(db2d.VB1_V2D(c2d.KSTRFAS + 2), -0.002, 1e-15);
  // Activated with the field unchanged: zero strain; a further stretch
  // counts from there.
  for (int ig = 1; ig <= 2; ++ig)
    for (int jg = 1; jg <= 2; ++jg) {
      BASE1_V2D(1, ig, jg, 0, 2, 2);
      BASE1_V2D(1, ig, jg, 0, 1, 1);
    }
  mdl.ACTIV(1) = 1;
  displace([](double x, double y, double* u) {
    u[0] = 0.001 * x;
    u[1] = 0.005 * y;
  });
  RESIDU_V2D();
  BASE1_V2D(1, 2, 2, 0, 2, 2);
  EXPECT_NEAR(db2d.VB1_V2D(c2d.KSTRAT + 1), 0.0, 1e-15);
  EXPECT_NEAR(db2d.VB1_V2D(c2d.KSTRAT + 2), 0.003, 1e-15);
}

// Finite strains: the tangent stiffness (material and initial-stress parts,
// hoop terms included) is the derivative of the internal forces, checked by
// central differences at a strongly deformed state.
TEST_F(Elements2D, FiniteStrainTangentIsTheDerivativeOfTheForces) {
  for (const Kind& k : {kinds()[1], kinds()[2], kinds()[3]})
    for (int ntype : {3, 4, 5}) {
      SCOPED_TRACE(std::string(k.name) + " type " + std::to_string(ntype));
      resetAll();
      model(k, ntype);
      ctl->LARGE = 1;
      displace([&](double x, double y, double* u) {
        u[0] = 0.12 * x + 0.05 * y * y - 0.03 * x * y;
        u[1] = -0.06 * y + 0.08 * x + 0.02 * x * x;
      });
      const int n = 2 * k.nnode;
      auto forces = [&] {
        RESIDU_V2D();
        BASE5O_V2D(1);
        std::vector<double> f(n);
        for (int j = 1; j <= n; ++j) f[j - 1] = elm->ELOAD(j, 2);
        return f;
      };
      forces();  // the stresses of the state for the initial-stress part
      RIGI_V2D(1, 1);
      std::vector<double> K(n * n);
      double kmax = 0.0;
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
          K[(i - 1) + n * (j - 1)] = elm->ESTIF(i, j);
          kmax = std::max(kmax, std::abs(elm->ESTIF(i, j)));
        }
      const double h = 1e-6;
      for (int j = 1; j <= n; ++j) {
        const int node = (j + 1) / 2, d = equation(node, 2 - j % 2);
        mdl.TDISP(d, 1) += h;
        const std::vector<double> fp = forces();
        mdl.TDISP(d, 1) -= 2 * h;
        const std::vector<double> fm = forces();
        mdl.TDISP(d, 1) += h;
        for (int i = 1; i <= n; ++i)
          EXPECT_NEAR(K[(i - 1) + n * (j - 1)], (fp[i - 1] - fm[i - 1]) / (2 * h), 1e-6 * kmax)
              << i << " " << j;
      }
    }
}

// A square under uniform tension sigma with its left edge held: the exact
// field gives internal forces whose reactions at the held edge carry the
// applied resultant; the next call finds them already in the loads.
TEST_F(Elements2D, ReactionsOfAHeldEdgeCarryTheAppliedResultant) {
  const Kind square{"square", 4, 2, 1, {0.0, 0.0, 2.0, 0.0, 2.0, 1.0, 0.0, 1.0}};
  model(square, 3);
  const double sigma = 50.0, h = 0.5, P = sigma * 1.0 * h;
  displace([&](double x, double y, double* u) {
    u[0] = sigma / kE * x;
    u[1] = -kNu * sigma / kE * y;
  });
  for (int n : {1, 4}) mdl.IFFIX(equation(n, 1), 1) = 1;
  mdl.IFFIX(equation(1, 2), 1) = 1;
  BASE5O_V2D(1);
  elm->TLOAD(3) = elm->TLOAD(5) = P / 2;  // nodes 2 and 3, x
  BASE5I_V2D(1);
  RESIDU_V2D();
  REACT_V2D();
  EXPECT_NEAR(mdl.FIXED(equation(1, 1)) + mdl.FIXED(equation(4, 1)), -P, 1e-9 * P);
  EXPECT_NEAR(mdl.FIXED(equation(1, 1)), -P / 2, 1e-9 * P);  // uniform stress: half each
  EXPECT_NEAR(mdl.FIXED(equation(1, 2)), 0.0, 1e-9 * P);
  EXPECT_EQ(mdl.FIXED(equation(2, 1)), 0.0);  // a free DOF carries no reaction
  REACT_V2D();
  for (int n : {1, 4}) EXPECT_NEAR(mdl.FIXED(equation(n, 1)), 0.0, 1e-9 * P);
}

// A one-element column under a ground-acceleration record: each
// increment's inertia loads sum to its mass times the change of the
// acceleration to the increment's end time (station k + 1 for increment k),
// in x only, and vanish past the table rows.
TEST_F(Elements2D, GroundAccelerationLoadsOfAFixedBaseColumn) {
  const Kind square{"square", 4, 2, 1, {0.0, 0.0, 1.0, 0.0, 1.0, 1.0, 0.0, 1.0}};
  model(square, 4);
  ALLOCAUNO_V2D();
  ctl->IMASS = 2;
  ctl->NTABL = 2;  // two steps
  mdl.ACL(1, 1) = 0.3;
  mdl.ACL(2, 1) = 0.8;
  mdl.ACL(3, 1) = 0.5;
  mdl.ACL(4, 1) = 9.0;         // past the table rows
  const double M = 7.8 * 1.0;  // plane strain: unit thickness
  const double steps[4] = {0.8, -0.3, 0.0, 0.0};
  for (int inc = 1; inc <= 4; ++inc) {
    ctl->IINCS = inc;
    FMASIC_V2D();
    BASE5O_V2D(1);
    double fx = 0.0, fy = 0.0;
    for (int p = 1; p <= 8; ++p) (p % 2 ? fx : fy) += elm->RLOAD(p, 1);
    EXPECT_NEAR(fx, M * steps[inc - 1], 1e-12) << inc;
    EXPECT_EQ(fy, 0.0);
  }
}

// One degree of freedom (x of the free corner of a square whose other
// corners are held) in free vibration under the average-acceleration
// scheme. Each step is one solution with the effective stiffness; the
// Newmark loads after it leave no residual; the displacement follows
// u0 cos(n theta) with theta = 2 atan(omega dt / 2), the exact phase of the
// scheme, and the period approaches 2 pi / omega.
TEST_F(Elements2D, OneDegreeOfFreedomNewmarkAgainstThePeriodAndTheRecurrence) {
  const Kind square{"square", 4, 2, 1, {0.0, 0.0, 1.0, 0.0, 1.0, 1.0, 0.0, 1.0}};
  model(square, 4);
  ctl->IDINA = 1;
  c2d.INERT = 1;
  ctl->BETAN = 0.25;
  ctl->GAMMN = 0.5;
  ctl->IMASS = 1;
  ctl->RAYLM = ctl->RAYLK = 0.0;
  const int d = equation(3, 1);
  ctl->DTIME = 1.0;  // for the first matrices only
  RIGI_V2D(1, 2);
  const double k = elm->ESTIF(5, 5), m = elm->EMASA(5, 5), omega = std::sqrt(k / m);
  const double T = 2 * M_PI / omega, dt = T / 40;
  ctl->DTIME = dt;
  const double u0 = 1e-4;
  mdl.TDISP(d, 1) = u0;
  mdl.TDISP(d, 3) = -k * u0 / m;
  RESIDU_V2D();
  // The scalar recurrence of the scheme.
  double u = u0, v = 0.0, a = -k * u0 / m;
  const double a0 = 1 / (0.25 * dt * dt), a2 = 1 / (0.25 * dt), a3 = 1 / (2 * 0.25) - 1;
  const double theta = 2 * std::atan(omega * dt / 2);
  std::vector<double> crossings;  // downward zero crossings, one per period
  double prev = u0;
  for (int n = 1; n <= 60; ++n) {
    ctl->IINCS = n + 1;
    ctl->IITER = 1;
    EQFOR0_V2D();
    BASE5O_V2D(1);
    const double rhs = elm->ELOAD(5, 1);
    RIGI_V2D(1, 1);
    mdl.ASDIS.fill(0.0);
    mdl.ASDIS(d) = rhs / elm->ESTIF(5, 5);
    UPDAT_V2D(1);
    RESIDU_V2D();
    EQFOR1_V2D();
    BASE5O_V2D(1);
    EXPECT_NEAR(elm->TLOAD(5) - elm->ELOAD(5, 1), 0.0, 1e-9 * k * u0) << n;
    const double un = (m * (a0 * u + a2 * v + a3 * a)) / (k + a0 * m);
    const double an = a0 * (un - u) - a2 * v - a3 * a;
    v += dt * 0.5 * (a + an);
    u = un;
    a = an;
    const double got = mdl.TDISP(d, 1);
    EXPECT_NEAR(got, u, 1e-9 * u0) << n;
    EXPECT_NEAR(got, u0 * std::cos(n * theta), 1e-9 * u0) << n;
    if (prev > 0 && got <= 0) crossings.push_back((n - 1 + prev / (prev - got)) * dt);
    prev = got;
  }
  // The scheme lengthens the period by (omega dt)^2 / 12 to leading order.
  ASSERT_EQ(crossings.size(), 2u);
  const double elongation = (crossings[1] - crossings[0]) / T - 1.0;
  EXPECT_GT(elongation, 0.0);
  EXPECT_LT(elongation, std::pow(omega * dt, 2) / 12 * 1.2);
}

// A straight 2-node side of length L under film coefficient h: two points
// give h L / 3 and h L / 6, one point h L / 4 everywhere; the nodes off the
// side get nothing. The heat capacity moves the mass into the damping.
TEST_F(Elements2D, ConvectionOfOneSideAndHeatCapacity) {
  const Kind square{"square", 4, 2, 1, {0.0, 0.0, 3.0, 0.0, 3.0, 2.0, 0.0, 2.0}};
  for (int ngaus : {2, 1}) {
    resetAll();
    Kind k = square;
    k.ngaus = ngaus;
    model(k, 3);
    const double h = 5.0, L = 2.0;
    mdl.PROPS(1, 57) = h;
    mdl.ICONVE.allocate(1, 5);
    mdl.ICONVE(1, 1) = 1;
    mdl.ICONVE(1, 2) = 3;  // side 3-2, listed backwards
    mdl.ICONVE(1, 3) = 2;
    elm->ESTIF.fill(0.0);
    CONVEC_V2D(1, 1);
    const double diag = ngaus == 2 ? h * L / 3 : h * L / 4, off = ngaus == 2 ? h * L / 6 : h * L / 4;
    EXPECT_NEAR(elm->ESTIF(2, 2), diag, 1e-12);
    EXPECT_NEAR(elm->ESTIF(3, 3), diag, 1e-12);
    EXPECT_NEAR(elm->ESTIF(2, 3), off, 1e-12);
    EXPECT_EQ(elm->ESTIF(1, 1), 0.0);
    EXPECT_EQ(elm->ESTIF(4, 2), 0.0);
  }
  mdl.PROPS(1, 58) = 0.9;
  elm->EMASA.fill(2.0);
  TERMECD_V2D();
  EXPECT_DOUBLE_EQ(elm->EDAMP(3, 2), 1.8);
  EXPECT_EQ(elm->EMASA(3, 2), 0.0);
}

// The three rotation matrices are the tensor rotations: a uniaxial stress
// rotated by -theta has the components of the rotated tensor, and the two
// strain matrices undo each other.
TEST(OutsidePath2D, RotationsAndNodeAnglesAgainstGeometry) {
  const double th = 0.4, c = std::cos(th), s = std::sin(th);
  double TS[16], TE[16], TEI[16];
  TRANSF_V2D(th, TS, TE, TEI);
  // sigma = e1 e1^T seen in axes turned by theta: (c^2, s^2, -cs).
  EXPECT_NEAR(TS[0], c * c, 1e-15);
  EXPECT_NEAR(TS[2], c * s, 1e-15);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double p = 0.0;
      for (int k = 0; k < 3; ++k) p += TE[i + 4 * k] * TEI[k + 4 * j];
      EXPECT_NEAR(p, i == j ? 1.0 : 0.0, 1e-14);
    }
  resetPlaneState();
  elm->ELCOD.allocate(2, 3);
  elm->ANGUI.allocate(3);
  ctl->NNODE = 2;
  struct Case {
    double x, y, angle;
  };
  for (const Case& k : {Case{1, 1, M_PI / 4}, Case{-1, 1, 3 * M_PI / 4}, Case{-1, -1, 5 * M_PI / 4},
                        Case{1, -1, 7 * M_PI / 4}, Case{0, 2, M_PI / 2}}) {
    elm->ELCOD(1, 2) = k.x;
    elm->ELCOD(2, 2) = k.y;
    ANGUINI_V2D();
    EXPECT_NEAR(elm->ANGUI(1), k.angle, 1e-14) << k.x << " " << k.y;
  }
}

// The crack report of a plane-stress element (the type its entry once
// turned away) with one cracked point: principal plastic strains 2e-3
// and -1e-3 crack it normal to the first; the opening across that crack
// is 2e-3 times the element's length (the card's, else the square root
// of its area times det F), the closing one is held at 0 with its flag 2
// where the point had a flag, and both flags go back into the record. The
// crack axes see the principal strains and stresses (10 along the crack,
// 20 across it) whichever way they lie: along y (90 degrees), or at 30
// degrees, where the strains carry an engineering shear.
TEST_F(Elements2D, CrackReportOfACrackedPoint) {
  struct Case {
    double cardLength, detF, length, phi;
  };
  for (const Case& c : {Case{0.0, 1.21, 2.2, 90.0}, Case{0.25, 1.0, 0.25, 90.0}, Case{0.0, 1.0, 2.0, 30.0}}) {
    SCOPED_TRACE(std::to_string(c.cardLength) + " " + std::to_string(c.phi));
    resetAll();
    model(kinds()[2], 3);
    BASE5O_V2D(1);
    c2d.VOLEL = 4.0;
    m2d.VAREL(1) = c.cardLength;
    BASE5I_V2D(1);
    ctl->DETF = c.detF;
    c2d.DISIPT = 12.5;
    if (!mdl.NOUTP.allocated()) mdl.NOUTP.allocate(4);
    mdl.NOUTP(2) = 4;
    db2d.VB1_V2D.fill(0.0);
    // Principal values a across the crack (direction phi) and b along it.
    const double co = std::cos(c.phi * M_PI / 180), si = std::sin(c.phi * M_PI / 180);
    auto axes = [&](double a, double b, bool engineering) {
      return std::array<double, 3>{a * co * co + b * si * si, a * si * si + b * co * co,
                                   (engineering ? 2 : 1) * (a - b) * si * co};
    };
    const auto s3 = axes(20.0, 10.0, false), p3 = axes(2e-3, -1e-3, true);
    const double S[4] = {s3[0], s3[1], s3[2], 5.0}, P[4] = {p3[0], p3[1], p3[2], 0.0};
    for (int k = 0; k < 4; ++k) db2d.VB1_V2D(1 + k) = S[k], db2d.VB1_V2D(9 + k) = P[k];
    db2d.VB1_V2D(13) = 1.0;
    db2d.VB1_V2D(15) = 1.0;
    BASE1_V2D(1, 1, 1, 0, 1, 1);
    FISURA_V2D();

    BASE1_V2D(1, 1, 1, 0, 1, 2);
    EXPECT_EQ(db2d.VB1_V2D(15), 2.0);
    EXPECT_EQ(db2d.VB1_V2D(16), 1.0);
    const std::string l = listing();
    EXPECT_NE(l.find("- Nro. de elementos     fisurados:     1\n"), std::string::npos) << l;
    const std::size_t at = l.find(" ELEMENTO:     1\n");
    ASSERT_NE(at, std::string::npos) << l;
    const std::string point = l.substr(l.find('\n', at) + 1, 5 + 11 * 12 + 2 * 9);
    std::vector<double> v;
    for (int k = 0; k < 11; ++k) v.push_back(std::stod(point.substr(5 + 12 * k, 12)));
    const double want[11] = {c.phi + 90, c.length, 10 * -1e-3 + 20 * 2e-3, -1e-3, 2e-3, 0.0, 10, 20,
                             0,          0,        2e-3 * c.length};
    // Four printed digits of each group's scale (the crack axes stand off
    // y by the single-precision pi / 2, 4e-8).
    const double scale[11] = {180, c.length,        0.03,           2e-3, 2e-3, 2e-3, 20, 20,
                              20,  2e-3 * c.length, 2e-3 * c.length};
    for (int k = 0; k < 11; ++k) EXPECT_NEAR(v[k], want[k], 1e-4 * scale[k]) << "value " << k;
    EXPECT_EQ(point.substr(5 + 11 * 12), "  C.Fi: 2  C.Fi: 1");
    EXPECT_NE(l.find("ENERGIA TOTAL DISIPADA -SOLIDO- :   0.125000E+02\n " + std::string(78, '-')),
              std::string::npos);
  }
}

// A clockwise element has a negative Jacobian and a bar has no plane
// matrices: both end the run naming what is wrong.
TEST_F(Elements2D, ClockwiseElementThermalTypeAndBarWithoutSectionEndTheRun) {
  Kind k = kinds()[2];
  std::swap(k.xy[2], k.xy[6]);
  std::swap(k.xy[3], k.xy[7]);
  model(k, 4);
  std::string msg;
  EXPECT_NE(test2d::runEnds([] { RIGI_V2D(1, 1); }, &msg), 0);
  EXPECT_NE(listing().find(" AREA CERO O NEGATIVA "), std::string::npos);
  EXPECT_NE(listing().find(" ELEMENTO NUMER     1"), std::string::npos);
  resetAll();
  model(kinds()[2], 4);
  BASE5O_V2D(1);
  m2d.VAREL(2) = 6;  // the thermal type has no matrices of its own
  BASE5I_V2D(1);
  EXPECT_NE(test2d::runEnds([] { RIGI_V2D(1, 1); }, &msg), 0);
  EXPECT_EQ(msg, "UNKNOWN ELEMENT, SUBROUTINE : RIGI");
  // A bar of a material without a cross-section names what it lacks.
  BASE5O_V2D(1);
  m2d.VAREL(2) = 2;
  m2d.VAREL(3) = 2;
  BASE5I_V2D(1);
  EXPECT_NE(test2d::runEnds([] { RIGI_V2D(1, 1); }, &msg), 0);
  EXPECT_NE(msg.find("BAR ELEMENT WITHOUT CROSS-SECTION AREA"), std::string::npos) << msg;
}

// A zero time step or a zero Newmark beta would make the step's constants
// infinite: the Newmark loads and the effective stiffness end the run
// with their message instead.
TEST_F(Elements2D, ZeroTimeStepOrBetaEndsTheRun) {
  model(kinds()[2], 4);
  ctl->IDINA = 1;
  c2d.INERT = 1;
  ctl->GAMMN = 0.5;
  struct Case {
    double dt, beta;
    const char* text;
  };
  for (const Case& c : {Case{0.0, 0.25, "DTIME=0.0"}, Case{0.1, 0.0, "BETA=0.0"}}) {
    ctl->DTIME = c.dt;
    ctl->BETAN = c.beta;
    std::string msg;
    EXPECT_NE(test2d::runEnds([] { EQFOR0_V2D(); }, &msg), 0);
    EXPECT_NE(msg.find(c.text), std::string::npos) << msg;
    EXPECT_NE(test2d::runEnds([] { RIGI_V2D(1, 1); }, &msg), 0);
    EXPECT_NE(msg.find(c.text), std::string::npos) << msg;
  }
}

TEST(Transforms2D, PushForwardPullBackClosedForms) {
  ctl->IELEM = 1;
  const double F[9] = {2, 0, 0, 0, 3, 0, 0, 0, 1};
  double e[4] = {0, 0, 2, 0};
  PFB_STR_V2D(e, F, 4);
  EXPECT_DOUBLE_EQ(e[2], 12.0);
  double e3[4] = {0, 0, 2, 0};
  PFB_STR_V2D(e3, F, 3);
  EXPECT_DOUBLE_EQ(e3[2], 1.0 / 3);
  const double shear[9] = {1, 0, 0, 0.5, 1, 0, 0, 0, 1};  // F(1,2) = 0.5
  double s[4] = {0, 0, 1, 0};
  PFB_STR_V2D(s, shear, 1);
  EXPECT_DOUBLE_EQ(s[0], 1.0);
  EXPECT_DOUBLE_EQ(s[2], 1.0);
  double C[16] = {};
  for (int i = 0; i < 4; ++i) C[5 * i] = 1.0;
  PFB_C_V2D(C, F, 1);
  const double diag[4] = {16, 81, 36, 1};
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(C[5 * i], diag[i]);
  PFB_C_V2D(C, F, 2);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(C[i], i % 5 == 0 ? 1.0 : 0.0, 1e-14);
  const double M[16] = {1, 3, 0, 0, 2, 4, 0, 0};
  double v1[2] = {1, 2}, v2[2] = {1, 2};
  PROVEC_V2D(M, v1, 1, 2);
  PROVEC_V2D(M, v2, 2, 2);
  EXPECT_DOUBLE_EQ(v1[0], 5);
  EXPECT_DOUBLE_EQ(v1[1], 11);
  EXPECT_DOUBLE_EQ(v2[0], 3);
  EXPECT_DOUBLE_EQ(v2[1], 14);
}

}  // namespace
}  // namespace zelk

namespace zelk {
namespace {

// A cubic segment is the Taylor form of its cubic about the segment's
// origin: any segment of the table gives the cubic's own value.
TEST(OutsidePath2D, CubicSegmentIsTheTaylorFormOfItsCubic) {
  auto p = [](double x) { return 1.0 - 2.0 * x + 0.5 * x * x + 3.0 * x * x * x; };
  const double x0 = 0.7;
  double coef[4 * 20];
  for (double& c : coef) c = 99.0;
  for (int seg : {1, 7, 20}) {
    double* c = coef + 4 * (seg - 1);
    c[0] = p(x0);
    c[1] = -2.0 + x0 + 9.0 * x0 * x0;
    c[2] = (1.0 + 18.0 * x0) / 2.0;
    c[3] = 3.0;
    for (double x : {-1.0, 0.7, 2.5}) EXPECT_NEAR(YVAL(x, coef, seg, x0), p(x), 1e-12) << seg << " " << x;
    for (int k = 0; k < 4; ++k) c[k] = 99.0;
  }
}

// Two rectangles side by side, 2 x 1 and 3 x 1, of the plane-stress steel
// card (thickness 0.5, density 7.8).
class WholeMesh2D : public Elements2D {
 protected:
  void twoRectangles() {
    const Kind quad{"quad4", 4, 2, 1, {}};
    mesh(quad, {{1, 2, 5, 6}, {2, 3, 4, 5}}, {0, 0, 2, 0, 5, 0, 5, 1, 2, 1, 0, 1}, 3);
  }
};

// The thermal strain of a component is its expansion times the rise over
// the reference temperature at the point, interpolated from the nodes.
TEST_F(WholeMesh2D, ThermalStrainOfTheComponentAtThePoint) {
  twoRectangles();
  BASE5O_V2D(2);
  for (int i = 1; i <= 4; ++i) elm->SHAPEN(i) = 0.25;  // the centre, x = 3.5
  if (!mdl.TDISPT.allocated()) mdl.TDISPT.allocate(2 * ctl->NPOIN, 3);
  for (int n = 1; n <= ctl->NPOIN; ++n) mdl.TDISPT(n, 1) = 20.0 + 4.0 * mdl.COORD(n, 1);
  ctl->IMAT = 1;
  mdl.PROPS(1, 61) = 1e-5;
  mdl.PROPS(1, 62) = 2e-5;
  mdl.PROPS(1, 63) = 3e-5;
  mdl.PROPS(1, 64) = 10.0;
  const double F[9] = {};
  double e[4] = {0, 0, 0, 0};
  DEFOAL_V2D(F, e);
  const double rise = 20.0 + 4.0 * 3.5 - 10.0;
  EXPECT_NEAR(e[0], 1e-5 * rise, 1e-18);
  EXPECT_NEAR(e[1], 2e-5 * rise, 1e-18);
  EXPECT_EQ(e[2], 0.0);  // no thermal shear
  EXPECT_NEAR(e[3], 3e-5 * rise, 1e-18);
}

// The whole-mesh passes: the matrix step forms every element in turn and
// stores each one's record (its area), nothing when no reassembly is asked;
// the stiffness and mass left in the work arrays are the last element's:
// a uniform strain eps_xx gives nodal forces sigma times half a side times
// the thickness, and the mass is rho t A.
TEST_F(WholeMesh2D, MatrixStepStoresEveryElementAndLeavesTheLast) {
  twoRectangles();
  const double t = 0.5, eps = 1e-3, sxx = kE / (1 - kNu * kNu) * eps, syy = kNu * sxx;
  auto storedArea = [](int e) {
    BASE5O_V2D(e);
    return c2d.VOLEL;
  };
  for (int e = 1; e <= 2; ++e) {
    BASE5O_V2D(e);
    c2d.VOLEL = 0.0;
    BASE5I_V2D(e);
  }
  ctl->IREAS = 0;
  CALMAT1_V2D();
  EXPECT_EQ(storedArea(1) + storedArea(2), 0.0);

  ctl->IREAS = 1;
  CALMAT1_V2D();
  EXPECT_NEAR(storedArea(1), 2.0, 1e-12);
  EXPECT_NEAR(storedArea(2), 3.0, 1e-12);  // fetches element 2's nodes; the work matrix stays
  std::vector<double> f(8, 0.0);
  for (int i = 1; i <= 8; ++i)
    for (int j = 1; j <= 4; ++j) f[i - 1] += elm->ESTIF(i, 2 * j - 1) * eps * mdl.COORD(elm->LNODS(j), 1);
  const double fx = sxx * 1.0 * t / 2, fy = syy * 3.0 * t / 2;
  // local nodes: lower left, lower right, upper right, upper left
  const double want[8] = {-fx, -fy, fx, -fy, fx, fy, -fx, fy};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(f[i], want[i], 1e-9 * fx) << "entry " << i;

  ctl->IMASS = 1;
  MASMAT1_V2D();
  double dir1 = 0.0;
  for (int i = 1; i <= 8; i += 2)
    for (int j = 1; j <= 8; j += 2) dir1 += elm->EMASA(i, j);
  EXPECT_NEAR(dir1, 7.8 * t * 3.0, 1e-12);
}

// A node's DOF count is the largest of the elements holding it: a node
// shared with a Timoshenko bar (3) gets 3, a node of no element none; a
// mesh of one type takes element 1's count without searching.
TEST_F(WholeMesh2D, NodeDofCountIsTheLargestOfItsElements) {
  const Kind quad{"quad4", 4, 2, 1, {}};
  mesh(quad, {{1, 2, 5, 6}, {2, 3, 4, 5}}, {0, 0, 2, 0, 5, 0, 5, 1, 2, 1, 0, 1, 9, 9}, 3);
  db2d.VBAS5(c2d.KVAREL + 2, 1) = 1.0;  // element 1 becomes a bar, as the thermal switch rewrites types
  ctl->ISAME = 0;
  struct Case {
    int node, dofs;
  };
  for (const Case& c : {Case{1, 3}, Case{2, 3}, Case{3, 2}, Case{6, 3}, Case{7, 0}}) {
    NGLIB1_V2D(c.node);
    EXPECT_EQ(c2d.NDFNOD, c.dofs) << "node " << c.node;
    EXPECT_EQ(ctl->IELEM, 3);
  }
  ctl->ISAME = 1;
  NGLIB1_V2D(7);
  EXPECT_EQ(c2d.NDFNOD, 3);

  // Clearing the element records leaves the node records.
  const double leq = db2d.VBAS6(2, 4);
  BASE0_V2D();
  double left = 0.0;
  for (int e = 1; e <= 2; ++e)
    for (int k = 1; k <= ctl->LREC5; ++k) left += std::abs(db2d.VBAS5(k, e));
  EXPECT_EQ(left, 0.0);
  EXPECT_EQ(db2d.VBAS6(2, 4), leq);
  EXPECT_GT(leq, 0.0);
}

// The thermal switch turns every element to the conduction type, keeping
// the mechanical types, and renumbers; the switch back restores the types,
// every node record and the equation count. A node of no element takes no
// equation and keeps the total of the node before it.
TEST_F(WholeMesh2D, ThermalSwitchAndBackRestoreTypesAndEquations) {
  const Kind quad{"quad4", 4, 2, 1, {}};
  mesh(quad, {{1, 2, 5, 6}, {2, 3, 4, 5}}, {0, 0, 2, 0, 5, 0, 5, 1, 2, 1, 0, 1, 9, 9}, 3);
  db2d.VBAS5(c2d.KVAREL + 2, 1) = 1.0;  // element 1 a bar of 3 DOFs a node
  ctl->ISAME = 0;
  if (!m2d.IPRTYP.allocated()) m2d.IPRTYP.allocate(ctl->NELEM);
  m2d.IPRTYP(1) = 1.0;
  m2d.IPRTYP(2) = 3.0;
  c2d.ITYPSW = 2;
  PROBLEM_V2D();  // the mechanical numbering of these types
  const rt::Array<double> nodes = db2d.VBAS6;
  const int neqns = ctl->NEQNS;
  EXPECT_EQ(neqns, 3 * 4 + 2 * 2);  // nodes 1, 2, 5, 6 of the bar; 3, 4 plane only
  EXPECT_EQ(db2d.VBAS6(2, 7), db2d.VBAS6(2, 6));
  EXPECT_EQ(db2d.VBAS6(1, 7), 0.0);
  m2d.IPRTYP.fill(0.0);
  db2d.VBAS5(c2d.KVAREL + 2, 1) = 1.0;
  db2d.VBAS5(c2d.KVAREL + 2, 2) = 3.0;
  c2d.ITYPSW = 1;
  PROBLEM_V2D();
  EXPECT_EQ(db2d.VBAS5(c2d.KVAREL + 2, 1), 6.0);
  EXPECT_EQ(db2d.VBAS5(c2d.KVAREL + 2, 2), 6.0);
  EXPECT_EQ(m2d.IPRTYP(1), 1.0);
  EXPECT_EQ(m2d.IPRTYP(2), 3.0);
  c2d.ITYPSW = 2;
  PROBLEM_V2D();
  EXPECT_EQ(db2d.VBAS5(c2d.KVAREL + 2, 1), 1.0);
  EXPECT_EQ(db2d.VBAS5(c2d.KVAREL + 2, 2), 3.0);
  EXPECT_EQ(ctl->NEQNS, neqns);
  for (int n = 1; n <= ctl->NPOIN; ++n)
    for (int k = 1; k <= 2; ++k) EXPECT_EQ(db2d.VBAS6(k, n), nodes(k, n)) << "node " << n;
}

// The conduction gradient matrix: its rows times the nodal temperatures of
// a linear field give the field's gradient; a node whose first DOF is
// released leaves its column zero.
TEST_F(WholeMesh2D, ConductionGradientOfALinearField) {
  twoRectangles();
  BASE5O_V2D(1);  // [0, 2] x [0, 1], centre point
  const double dx[4] = {-0.25, 0.25, 0.25, -0.25}, dy[4] = {-0.5, -0.5, 0.5, 0.5};
  for (int k = 1; k <= 4; ++k) {
    elm->CARTD(1, k) = dx[k - 1];
    elm->CARTD(2, k) = dy[k - 1];
  }
  auto T = [](int k) { return 3.0 + 4.0 * mdl.COORD(elm->LNODS(k), 1) - 2.0 * mdl.COORD(elm->LNODS(k), 2); };
  if (!mdl.IFLIB.allocated()) mdl.IFLIB.allocate(2 * ctl->NPOIN);
  mdl.IFLIB.fill(0);
  double B[72];
  for (double& v : B) v = 7.0;
  BMATT(B);
  double g[2] = {};
  for (int r = 0; r < 2; ++r)
    for (int k = 1; k <= 4; ++k) g[r] += B[r + 4 * (k - 1)] * T(k);
  EXPECT_NEAR(g[0], 4.0, 1e-12);
  EXPECT_NEAR(g[1], -2.0, 1e-12);
  double rest = 0.0;
  for (int i = 16; i < 72; ++i) rest += std::abs(B[i]);
  EXPECT_EQ(rest, 0.0);

  BASE6O_V2D(elm->LNODS(2));
  mdl.IFLIB(c2d.LEQNOD - c2d.NDFNOD + 1) = 1;
  BMATT(B);
  EXPECT_EQ(B[4] + B[5], 0.0);
  EXPECT_EQ(B[0], -0.25);
  EXPECT_EQ(B[13], 0.5);
}

// The Newmark effective stiffness of the work matrices: K + M / (beta dt^2)
// + gamma C / (beta dt), with the Rayleigh damping alpha M + beta_K K.
TEST_F(WholeMesh2D, DampingAndEffectiveStiffnessOfTheWorkMatrices) {
  twoRectangles();
  ctl->NELEM = 1;  // the work matrices are one element's
  const int n = ctl->NEVAB;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      elm->EMASA(i, j) = i == j ? 2.0 : 0.0;
      elm->ESTIF(i, j) = i == j ? 50.0 : (std::abs(i - j) == 1 ? -10.0 : 0.0);
      elm->EDAMP(i, j) = 0.0;
    }
  ctl->RAYLM = 0.1;
  ctl->RAYLK = 0.01;
  DAMPM1_V2D();
  ctl->BETAN = 0.25;
  ctl->GAMMN = 0.5;
  ctl->DTIME = 0.1;
  EQSTIF1_V2D();
  EXPECT_DOUBLE_EQ(ctl->AZERO, 1.0 / (0.25 * 0.01));
  EXPECT_DOUBLE_EQ(ctl->AONE, 0.5 / (0.25 * 0.1));
  struct Case {
    int i, j;
    double k, m;
  };
  for (const Case& c : {Case{3, 3, 50.0, 2.0}, Case{3, 4, -10.0, 0.0}, Case{1, 5, 0.0, 0.0}}) {
    const double damp = 0.1 * c.m + 0.01 * c.k;
    EXPECT_NEAR(elm->EDAMP(c.i, c.j), damp, 1e-12);
    EXPECT_NEAR(elm->ESTIF(c.i, c.j), c.k + c.m / (0.25 * 0.01) + 0.5 * damp / (0.25 * 0.1), 1e-9);
  }
}

}  // namespace
}  // namespace zelk
