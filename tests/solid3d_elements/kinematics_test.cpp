// Kinematics of the 3D solids checked against closed forms: partition of
// unity, exact integration, affine maps, patch tests, rigid rotations.
#include "solid3d/elements/kinematics.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/channels.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "support/scratch_dir.h"

namespace zelk {
namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<double, 9>;  // column-major

// Work arrays are dimensioned for 20 nodes in each test, so a B matrix has 6 x 60 entries, and for
// smaller elements the columns past NNODE can be checked as well.
constexpr int kNnodm = 20;

// Reference positions of the nodes in the element's local order.
std::vector<Vec3> referenceNodes(int nnode) {
  // The four corners come first, so the resize for a 4-node tetrahedron just drops the six
  // mid-edge nodes.
  if (nnode == 4 || nnode == 10) {
    std::vector<Vec3> t = {{0, 0, 0},     {1, 0, 0},   {0, 1, 0},   {0, 0, 1},     {0.5, 0, 0},
                           {0.5, 0.5, 0}, {0, 0.5, 0}, {0, 0, 0.5}, {0.5, 0, 0.5}, {0, 0.5, 0.5}};
    t.resize(nnode);
    return t;
  }
  // Corners of the lower face, corners of the upper face, then mid-edges at Z = -1, 0 and 1. The
  // first 8 entries are thus the 8-node hexahedron. The tables hold 20 entries, so nnode must not
  // exceed that.
  const double a[20] = {-1, 1, 1, -1, -1, 1, 1, -1, 0, 1, 0, -1, -1, 1, 1, -1, 0, 1, 0, -1};
  const double b[20] = {-1, -1, 1, 1, -1, -1, 1, 1, -1, 0, 1, 0, -1, -1, 1, 1, -1, 0, 1, 0};
  const double c[20] = {-1, -1, -1, -1, 1, 1, 1, 1, -1, -1, -1, -1, 0, 0, 0, 0, 1, 1, 1, 1};
  std::vector<Vec3> h;
  for (int k = 0; k < nnode; ++k) h.push_back({a[k], b[k], c[k]});
  return h;
}

bool isTet(int nnode) { return nnode == 4 || nnode == 10; }

// A point strictly inside the reference element.
Vec3 randomInside(int nnode, std::mt19937& g) {
  std::uniform_real_distribution<double> u(0.02, 0.98);
  // The unit tetrahedron also needs x + y + z < 1. A triple with a larger sum is scaled back to
  // 0.95: (0.9, 0.9, 0.9) sums to 2.7 and becomes about 0.317 in each coordinate, still positive.
  if (isTet(nnode)) {
    Vec3 p{u(g), u(g), u(g)};
    const double s = p[0] + p[1] + p[2];
    if (s > 0.95)
      for (double& x : p) x *= 0.95 / s;
    return p;
  }
  // Maps 0.02 .. 0.98 to -0.96 .. 0.96, which keeps the point off the faces of the hexahedron.
  return {2 * u(g) - 1, 2 * u(g) - 1, 2 * u(g) - 1};
}

using testsupport::readFile;

// Current element in a fresh temporary directory, so that a run end writes
// its listing there.
struct Element3D : ::testing::Test {
  // As a member, the directory exists before SetUp and is removed only after TearDown has reset
  // the channels.
  testsupport::ScratchDir dir{"zelk-kin"};
  void SetUp() override {
    // The routines work on global state (ctl, mdl, db3d, the channels). It is reset before and
    // after each test so that no test depends on the order in which they run.
    rt::resetChannels();
    ctl->reset();
    mdl.reset();
    db3d.reset();
  }
  void TearDown() override {
    rt::resetChannels();
    ctl->reset();
    mdl.reset();
    db3d.reset();
  }

  // Work arrays sized for 20 nodes whatever the element, as when element 1
  // of the model is a 20-node hexahedron.
  void makeCurrent(int nnode, int ntype = 6, int ngaus = 2) {
    // Sets the control values for one element and allocates the arrays the kinematics share. Tests
    // that need another value of IELEM, LARGE, NSTR1 or VARELEM must set it after this call, which
    // would overwrite several of them. Coordinates are not set here: placeNodes or the test itself
    // fills ELCOD.
    ctl->NNODM = kNnodm;
    ctl->NNODE = nnode;
    ctl->NTYPE = ntype;
    ctl->IELEM = 1;
    ctl->MDOFN = 3;
    ctl->MSTRE = 6;
    ctl->NSTR1 = 6;
    elm->SHAPEN.allocate(kNnodm);
    elm->DERIV.allocate(3, kNnodm);
    elm->CARTD.allocate(3, kNnodm);
    elm->ELCOD.allocate(3, kNnodm);
    elm->LNODS.allocate(kNnodm);
    // POSIPI receives just an element number and a point number, so the type, node count and
    // integration order of element 1 are also stored here and not only in ctl.
    mdl.VARELEM.allocate(7, 1);
    mdl.VARELEM(3, 1) = ntype;
    mdl.VARELEM(4, 1) = 1;
    mdl.VARELEM(5, 1) = nnode;
    mdl.VARELEM(6, 1) = ngaus;
    mdl.VARELEM(7, 1) = 1;
    mdl.ACTIV.allocate(1);
    mdl.ACTIV(1) = 1;
    // Node k has three DOFs, equations 3k-2 .. 3k.
    ctl->NPOS6[1] = 1;
    db3d.VBAS6.allocate(2, nnode);
    for (int k = 1; k <= nnode; ++k) {
      elm->LNODS(k) = k;
      db3d.VBAS6(1, k) = 3;
      db3d.VBAS6(2, k) = 3 * k;
    }
  }
  // Node coordinates x = A xi + c of the reference positions, plus an
  // optional perturbation of each node.
  void placeNodes(const Mat3& A, const Vec3& c, double wobble = 0.0) {
    const std::vector<Vec3> ref = referenceNodes(ctl->NNODE);
    for (int k = 0; k < ctl->NNODE; ++k)
      for (int i = 0; i < 3; ++i) {
        // A is column-major, so A[i + 3 * j] is row i, column j: for kAffine, x = 1.2 S + 0.3 T +
        // 0.05 Z + c[0].
        double x = c[i];
        for (int j = 0; j < 3; ++j) x += A[i + 3 * j] * ref[k][j];
        // The perturbation is a fixed sine pattern, at most wobble in each coordinate. The element
        // is distorted, but in the same way on each run.
        elm->ELCOD(i + 1, k + 1) = x + wobble * std::sin(1.3 * k + 2.1 * i);
      }
  }
  // Gauss point g of element 1: shape functions, Jacobian; returns weight*det.
  double atPoint(int g, Mat3& xjacm) {
    // The order matters: POSIPI gives the point, SFR3D leaves the shape functions and their
    // reference derivatives in elm, and JACOB3D combines those with ELCOD into CARTD. GRADEF_V3D
    // and BMATSOL_V3D then depend on CARTD, so the nodes must be placed before this call.
    double p[3], w = 0.0, det = 0.0;
    POSIPI(1, g, p, w);
    SFR3D(p[0], p[1], p[2]);
    JACOB3D(xjacm.data(), det);
    return w * det;
  }
};

const int kFamilies[] = {4, 10, 8, 20};
// Written by columns, this is the matrix with first row 1.2, 0.3, 0.05. Its determinant is 1.1915,
// so elements mapped by it keep their orientation.
const Mat3 kAffine = {1.2, 0.1, -0.2, 0.3, 0.9, 0.1, 0.05, -0.15, 1.1};  // det > 0

// For tetrahedra the order selects a rule of 1 or 4 points. For hexahedra it counts points per
// direction: 2 gives 8 and 3 gives 27.
int pointsOfRule(int nnode, int ngaus) {
  if (isTet(nnode)) return ngaus == 1 ? 1 : 4;
  return ngaus * ngaus * ngaus;
}

TEST_F(Element3D, ShapeFunctionsArePartitionOfUnityWithExactDerivatives) {
  // A fixed seed, so a failing point comes back on the next run. The generator is shared by the
  // families, so reordering kFamilies changes the points each one gets.
  std::mt19937 g(7);
  for (int nnode : kFamilies) {
    SCOPED_TRACE(nnode);
    makeCurrent(nnode);
    const std::vector<Vec3> ref = referenceNodes(nnode);
    // Kronecker property at the nodes.
    for (int k = 0; k < nnode; ++k) {
      SFR3D(ref[k][0], ref[k][1], ref[k][2]);
      for (int m = 1; m <= nnode; ++m) EXPECT_NEAR(elm->SHAPEN(m), m == k + 1 ? 1.0 : 0.0, 1e-15);
    }
    for (int trial = 0; trial < 20; ++trial) {
      // Stale values past NNODE must be cleared.
      elm->SHAPEN.fill(7.0);
      elm->DERIV.fill(7.0);
      const Vec3 p = randomInside(nnode, g);
      SFR3D(p[0], p[1], p[2]);
      double sum = 0.0, dsum[3] = {0, 0, 0};
      // The derivatives are copied out because the SFR3D calls of the difference quotient below
      // overwrite the shared arrays.
      std::vector<double> n0(nnode), d0(3 * nnode);
      for (int m = 1; m <= nnode; ++m) {
        sum += elm->SHAPEN(m);
        n0[m - 1] = elm->SHAPEN(m);
        for (int i = 1; i <= 3; ++i) {
          dsum[i - 1] += elm->DERIV(i, m);
          d0[3 * (m - 1) + i - 1] = elm->DERIV(i, m);
        }
      }
      EXPECT_NEAR(sum, 1.0, 1e-14);
      for (double d : dsum) EXPECT_NEAR(d, 0.0, 1e-13);
      for (int m = nnode + 1; m <= kNnodm; ++m) {
        EXPECT_EQ(elm->SHAPEN(m), 0.0);
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(elm->DERIV(i, m), 0.0);
      }
      // Each derivative against a central difference of the functions
      // (quadratics: the difference is exact up to rounding).
      const double h = 1e-5;
      // Rounding of about 1e-16 divided by 2h = 2e-5 leaves an error near 1e-11, far below the
      // tolerance of 1e-8. The values at p + h are copied before the second call replaces them.
      for (int i = 0; i < 3; ++i) {
        Vec3 pp = p, pm = p;
        pp[i] += h;
        pm[i] -= h;
        SFR3D(pp[0], pp[1], pp[2]);
        std::vector<double> np(elm->SHAPEN.begin(), elm->SHAPEN.begin() + nnode);
        SFR3D(pm[0], pm[1], pm[2]);
        for (int m = 0; m < nnode; ++m)
          EXPECT_NEAR((np[m] - elm->SHAPEN(m + 1)) / (2 * h), d0[3 * m + i], 1e-8) << "node " << m + 1;
      }
    }
  }
}

TEST_F(Element3D, UnknownNodeCountStopsTheRun) {
  // Six is not one of the node counts in kFamilies, while the arrays are still sized for 20, so
  // the stop comes from the count and not from a short array.
  makeCurrent(6);
  std::ostringstream console;
  rt::setConsole(&console, nullptr);
  EXPECT_THROW(SFR3D(0.1, 0.1, 0.1), rt::RunStop);
  // The stream is a local of this test, so the console must let go of it before the test returns.
  rt::setConsole(nullptr, nullptr);
  EXPECT_NE(console.str().find("INCORRECT NNODE"), std::string::npos);
  EXPECT_NE(console.str().find("SFR3D"), std::string::npos);
}

// Exact integral of S^p T^q Z^r over the reference element.
double exactMonomial(bool tet, int p, int q, int r) {
  auto fact = [](int n) {
    double f = 1;
    for (int k = 2; k <= n; ++k) f *= k;
    return f;
  };
  // The factorial formula p! q! r! / (p + q + r + 3)! gives 1/6, the volume, for the constant and
  // 1/24 for S alone.
  if (tet) return fact(p) * fact(q) * fact(r) / fact(p + q + r + 3);
  // Over -1 .. 1 an odd power integrates to 0 and an even one to 2 / (e + 1), so the constant
  // gives 2 * 2 * 2 = 8.
  auto line = [](int e) { return e % 2 ? 0.0 : 2.0 / (e + 1); };
  return line(p) * line(q) * line(r);
}

TEST_F(Element3D, GaussRulesIntegrateTheirPolynomialsExactly) {
  struct Case {
    int nnode, ngaus, degree;  // tetrahedra: total degree; hexahedra: per direction
    double tol;                // the tetrahedral constants are single precision
  };
  // An n-point Gauss rule is exact to degree 2n - 1 in each direction, hence 3 for order 2 and 5
  // for order 3. The tetrahedral rules are held to total degree 1 with one point and 2 with four.
  const Case cases[] = {{4, 1, 1, 1e-7},  {10, 1, 1, 1e-7},  {4, 2, 2, 2e-7},  {10, 2, 2, 2e-7},
                        {8, 2, 3, 1e-14}, {20, 2, 3, 1e-14}, {20, 3, 5, 1e-14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nnode << " nodes, order " << c.ngaus);
    makeCurrent(c.nnode, 6, c.ngaus);
    const bool tet = isTet(c.nnode);
    const int npts = pointsOfRule(c.nnode, c.ngaus);
    for (int p = 0; p <= c.degree; ++p)
      for (int q = 0; q <= c.degree; ++q)
        for (int r = 0; r <= c.degree; ++r) {
          // Hexahedra are tested with the full product up to the degree, such as S^3 T^3 Z^3, but
          // a tetrahedral rule of degree 2 need not integrate S T Z.
          if (tet && p + q + r > c.degree) continue;
          double sum = 0.0;
          for (int gp = 1; gp <= npts; ++gp) {
            double x[3], w;
            POSIPI(1, gp, x, w);
            // The 3-point rule has points with a zero coordinate. std::pow(0, 0) is 1, so the
            // constant factor is still counted there.
            sum += w * std::pow(x[0], p) * std::pow(x[1], q) * std::pow(x[2], r);
          }
          EXPECT_NEAR(sum, exactMonomial(tet, p, q, r), c.tol) << p << q << r;
        }
  }
}

TEST_F(Element3D, GaussRuleRefusalsEndTheRun) {
  struct Bad {
    const char* what;
    int ntype, nnode, ngaus, ninte, igaus;
  };
  // The points are numbered from 1: order 2 on a hexahedron has 8, so point 9 is refused, and so
  // is point 0.
  const Bad cases[] = {{"hex8 with 3 points", 6, 8, 3, 1, 1},  {"not a solid", 30, 8, 2, 1, 1},
                       {"rule type 2", 6, 20, 2, 2, 1},        {"six nodes", 6, 6, 2, 1, 1},
                       {"point past the rule", 8, 8, 2, 1, 9}, {"point zero", 8, 4, 1, 1, 0}};
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.what);
    makeCurrent(c.nnode, c.ntype, c.ngaus);
    // Must follow makeCurrent, which sets this entry to 1.
    mdl.VARELEM(7, 1) = c.ninte;
    double x[3], w;
    try {
      POSIPI(1, c.igaus, x, w);
      ADD_FAILURE() << "no stop";
    } catch (const rt::RunStop& s) {
      EXPECT_NE(s.status, 0);
    }
    // The same text is expected for each refusal, so it does not tell which of the conditions was
    // met. SCOPED_TRACE names the case on a failure.
    EXPECT_EQ(ctl->STOP_TEXT, rt::fpad("  >Elemento no implementado aun", 64));
    // SetUp runs once for the whole test, so the channels are reset here between the cases.
    rt::resetChannels();
  }
}

TEST_F(Element3D, JacobianOfAnAffineMapIsTheMap) {
  std::mt19937 g(11);
  double detA;
  DETERM3D(kAffine.data(), 3, detA);
  for (int nnode : kFamilies) {
    SCOPED_TRACE(nnode);
    makeCurrent(nnode);
    // The mid-edge nodes are mapped by the same affine function as the corners, so the Jacobian is
    // constant over the element and any interior point will do. The shift must drop out because
    // the derivatives sum to zero.
    placeNodes(kAffine, {5.0, -2.0, 1.0});
    for (int trial = 0; trial < 5; ++trial) {
      const Vec3 p = randomInside(nnode, g);
      Mat3 J;
      double det;
      SFR3D(p[0], p[1], p[2]);
      JACOB3D(J.data(), det);
      // J is the transpose of the map: its row is the reference direction and its column the
      // coordinate. J(1,2) is dy/dS = 0.1, which kAffine holds in row 2, column 1.
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(J[i + 3 * j], kAffine[j + 3 * i], 1e-13);
      EXPECT_NEAR(det, detA, 1e-13);
      // Cartesian derivatives reproduce the gradient of the coordinates.
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
          // Summing dN_k/dx_j times coordinate i of node k gives dx_i/dx_j, the identity. This
          // ties CARTD to the inverse of the Jacobian and not only to its determinant.
          double s = 0.0;
          for (int k = 1; k <= nnode; ++k) s += elm->CARTD(j, k) * elm->ELCOD(i, k);
          EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-12);
        }
    }
  }
}

TEST_F(Element3D, InvertedElementStopsWithTheListingBlock) {
  makeCurrent(4);
  // Set after makeCurrent, which makes the element number 1. The listing block must show this one.
  ctl->IELEM = 37;
  ASSERT_TRUE(rt::open(2, "run.mec.sal", {rt::Status::Replace}));
  placeNodes({1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0});
  std::swap(elm->ELCOD(1, 2), elm->ELCOD(1, 3));  // nodes 2 and 3 exchanged
  std::swap(elm->ELCOD(2, 2), elm->ELCOD(2, 3));
  Mat3 J;
  double det = 0.0;
  // On a 4-node tetrahedron the Jacobian is the same everywhere, so the choice of point does not
  // affect the determinant.
  SFR3D(0.25, 0.25, 0.25);
  EXPECT_THROW(JACOB3D(J.data(), det), rt::RunStop);
  // The determinant reaches the caller's variable before the run end is thrown: exchanging two
  // nodes of the unit tetrahedron turns 1 into -1.
  EXPECT_EQ(det, -1.0);
  // The listing is closed before it is read back, so that its text is complete on disk.
  rt::closeAll();
  EXPECT_EQ(readFile("run.mec.sal"),
            "\n\n PROGRAMA DETENIDO EN LA SUBROUTINA JACOB3D\n            AREA CERO O NEGATIVA \n"
            "           ELEMENTO NUMER    37\n");
}

TEST_F(Element3D, SmallMatrixInverse) {
  // Column-major for the rows (1, 2) and (3, 4), with determinant -2. The inverse has rows (-2, 1)
  // and (1.5, -0.5), again stored by columns.
  double a2[4] = {1, 3, 2, 4}, i2[4], w2[4];
  INVERT3D(2, a2, i2, w2);
  EXPECT_DOUBLE_EQ(i2[0], -2.0);
  EXPECT_DOUBLE_EQ(i2[1], 1.5);
  EXPECT_DOUBLE_EQ(i2[2], 1.0);
  EXPECT_DOUBLE_EQ(i2[3], -0.5);
  for (int n : {3, 6}) {
    SCOPED_TRACE(n);
    std::vector<double> a(n * n), inv(n * n, 0.0), work(n * n);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) a[i + n * j] = (i == j ? n + 1.0 : 0.0) + 1.0 / (1 + i + 2 * j);
    const std::vector<double> a0 = a;
    INVERT3D(n, a.data(), inv.data(), work.data());
    // INVERT3D must leave its input as it was; the work array is there to be overwritten.
    EXPECT_EQ(a, a0);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        double s = 0.0;
        for (int k = 0; k < n; ++k) s += a0[i + n * k] * inv[k + n * j];
        EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-13);
      }
  }
  // For a singular matrix INVERT3D returns without a stop and leaves the output untouched. The
  // caller therefore keeps whatever the output array held before.
  double sing[9] = {1, 1, 2, 2, 2, 3, 3, 3, 4}, keep[9] = {9, 9, 9, 9, 9, 9, 9, 9, 9}, w[9];
  INVERT3D(3, sing, keep, w);  // rows 1 and 2 equal
  for (double v : keep) EXPECT_EQ(v, 9.0);
}

// Voigt vector (xx, yy, xy, zz, xz, yz), engineering shears, of the tensor E.
std::array<double, 6> voigtStrain(const Mat3& E) {
  // Each shear is the sum of both off-diagonal entries, so a symmetric tensor with Exy = 0.001
  // gives 0.002. The zz component sits fourth, ahead of xz and yz.
  return {E[0], E[4], E[3] + E[1], E[8], E[6] + E[2], E[7] + E[5]};
}

// Fills ELDIS (3 x NNODM) with u = G x + u0 at the nodes.
std::vector<double> linearField(const Mat3& G, const Vec3& u0) {
  // Entries past NNODE stay zero. The field is evaluated at the coordinates in ELCOD, so the nodes
  // must have been placed first.
  std::vector<double> eldis(3 * kNnodm, 0.0);
  for (int k = 1; k <= ctl->NNODE; ++k)
    for (int i = 0; i < 3; ++i) {
      double u = u0[i];
      for (int j = 0; j < 3; ++j) u += G[i + 3 * j] * elm->ELCOD(j + 1, k);
      eldis[i + 3 * (k - 1)] = u;
    }
  return eldis;
}

TEST_F(Element3D, LinearDisplacementGivesItsConstantStrainOnDistortedElements) {
  const Mat3 G = {0.010, -0.004, 0.002, 0.006, -0.003, 0.005, -0.001, 0.007, 0.004};
  Mat3 Esmall;
  // The symmetric part of G is the small strain. In Voigt form it is 0.010, -0.003, 0.002, 0.004,
  // 0.001, 0.012; the yz entry, for instance, is 0.007 + 0.005.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) Esmall[i + 3 * j] = 0.5 * (G[i + 3 * j] + G[j + 3 * i]);
  const auto expected = voigtStrain(Esmall);
  for (int nnode : kFamilies) {
    SCOPED_TRACE(nnode);
    makeCurrent(nnode, 6, 2);
    placeNodes(kAffine, {1, 2, 3}, 0.03);  // isoparametric: linear fields stay exact
    const std::vector<double> eldis = linearField(G, {0.1, -0.2, 0.05});
    std::vector<double> B(6 * 3 * kNnodm);
    for (int gp = 1; gp <= pointsOfRule(nnode, 2); ++gp) {
      Mat3 J, F;
      atPoint(gp, J);
      GRADEF_V3D(F.data(), eldis.data());
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(F[i + 3 * j], (i == j) + G[i + 3 * j], 1e-13);
      // The determinant of I + G is about 1.011, yet DETF must be exactly 1 because LARGE has not
      // been switched on here.
      EXPECT_EQ(ctl->DETF, 1.0);
      BMATSOL_V3D(B.data(), F.data());
      double stran[6], strat[6] = {}, strfas[6] = {};
      DEFO3D(F.data(), stran, strat, strfas);
      for (int r = 0; r < 6; ++r) {
        // The strain is found in two ways, as B times the nodal displacements and directly from F
        // by DEFO3D, and both must give the same closed form at each Gauss point.
        double bu = 0.0;
        for (int c = 0; c < 3 * kNnodm; ++c) bu += B[r + 6 * c] * eldis[c];
        EXPECT_NEAR(bu, expected[r], 1e-13) << "row " << r + 1;
        EXPECT_NEAR(stran[r], expected[r], 1e-15) << "row " << r + 1;
      }
      for (std::size_t c = 6 * 3 * nnode; c < B.size(); ++c) EXPECT_EQ(B[c], 0.0);
    }
  }
}

Mat3 rotation(double a, double b, double c) {
  // The literals are written by columns. The product is rz * rx * ry, so with b = c = 0 only the
  // turn about z remains.
  const Mat3 rz = {std::cos(a), std::sin(a), 0, -std::sin(a), std::cos(a), 0, 0, 0, 1};
  const Mat3 rx = {1, 0, 0, 0, std::cos(b), std::sin(b), 0, -std::sin(b), std::cos(b)};
  const Mat3 ry = {std::cos(c), 0, -std::sin(c), 0, 1, 0, std::sin(c), 0, std::cos(c)};
  auto mul = [](const Mat3& x, const Mat3& y) {
    Mat3 z{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) z[i + 3 * j] += x[i + 3 * k] * y[k + 3 * j];
    return z;
  };
  return mul(rz, mul(rx, ry));
}

TEST_F(Element3D, RigidRotationGivesNoGreenLagrangeStrain) {
  const Mat3 R = rotation(0.7, -0.4, 1.1);
  Mat3 G = R;
  for (int i = 0; i < 3; ++i) G[4 * i] -= 1.0;  // u = (R - I) x
  for (int nnode : kFamilies) {
    SCOPED_TRACE(nnode);
    makeCurrent(nnode);
    ctl->LARGE = 1;
    placeNodes(kAffine, {0.5, 0.5, 0.5}, 0.02);
    const std::vector<double> eldis = linearField(G, {0.3, 0.1, -0.7});
    Mat3 J, F;
    // Point 2 exists in the order 2 rule of each family, which has 4 or 8 points.
    atPoint(2, J);
    GRADEF_V3D(F.data(), eldis.data());
    EXPECT_NEAR(ctl->DETF, 1.0, 1e-13);
    double stran[6], strat[6] = {}, strfas[6] = {};
    DEFO3D(F.data(), stran, strat, strfas);
    for (double e : stran) EXPECT_NEAR(e, 0.0, 1e-13);
  }
}

// Green-Lagrange strain of u = eldis on the current point (CARTD set).
std::array<double, 6> greenLagrange(const std::vector<double>& eldis) {
  Mat3 F;
  GRADEF_V3D(F.data(), eldis.data());
  // The history arrays start from zero on each call, so the result depends on eldis alone. LARGE
  // must already be 1 for the strain to be the finite one.
  double stran[6], strat[6] = {}, strfas[6] = {};
  DEFO3D(F.data(), stran, strat, strfas);
  return {stran[0], stran[1], stran[2], stran[3], stran[4], stran[5]};
}

TEST_F(Element3D, FiniteStrainBMatrixIsTheDerivativeOfGreenLagrange) {
  std::mt19937 g(3);
  std::uniform_real_distribution<double> u(-0.05, 0.05);
  for (int nnode : kFamilies) {
    SCOPED_TRACE(nnode);
    makeCurrent(nnode);
    ctl->LARGE = 1;
    placeNodes(kAffine, {0, 0, 0}, 0.02);
    std::vector<double> eldis(3 * kNnodm, 0.0), du(3 * kNnodm, 0.0);
    for (int c = 0; c < 3 * nnode; ++c) {
      // The displacements stay within 0.05 on elements at least about 1 wide, because with LARGE
      // on GRADEF_V3D ends the run when det F is negative.
      eldis[c] = u(g);
      du[c] = u(g);
    }
    Mat3 J, F;
    atPoint(1, J);
    // B depends on the deformation as well as on CARTD, so it is built with the F of the
    // unperturbed field, the state about which the difference is taken.
    GRADEF_V3D(F.data(), eldis.data());
    std::vector<double> B(6 * 3 * kNnodm);
    BMATSOL_V3D(B.data(), F.data());
    // E is quadratic in u: the central difference is exact up to rounding.
    const double h = 1e-4;
    std::vector<double> up = eldis, um = eldis;
    for (int c = 0; c < 3 * nnode; ++c) {
      up[c] += h * du[c];
      um[c] -= h * du[c];
    }
    const auto ep = greenLagrange(up), em = greenLagrange(um);
    for (int r = 0; r < 6; ++r) {
      double bdu = 0.0;
      for (int c = 0; c < 3 * kNnodm; ++c) bdu += B[r + 6 * c] * du[c];
      EXPECT_NEAR(bdu, (ep[r] - em[r]) / (2 * h), 1e-9) << "row " << r + 1;
    }
  }
}

TEST_F(Element3D, ReleasedDegreesOfFreedomLeaveTheirColumnsOut) {
  makeCurrent(8);
  placeNodes({1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0});
  mdl.IFLIB.allocate(3 * 8);
  // With three DOFs per node this is entry 8, hence the column 8 expected to be zero below.
  mdl.IFLIB(3 * 3 - 1) = 1;  // y of node 3
  Mat3 J, F = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  atPoint(1, J);
  std::vector<double> free(6 * 3 * kNnodm), rel(6 * 3 * kNnodm);
  // The first matrix is built with IRELE not yet set and serves as the reference. The flag in
  // IFLIB takes effect only in the second call, after IRELE is set to 1.
  BMATSOL_V3D(free.data(), F.data());
  ctl->IRELE = 1;
  BMATSOL_V3D(rel.data(), F.data());
  for (int c = 1; c <= 24; ++c)
    for (int r = 0; r < 6; ++r) EXPECT_EQ(rel[r + 6 * (c - 1)], c == 8 ? 0.0 : free[r + 6 * (c - 1)]) << c;
  // Shows that column 8 was not zero to begin with; otherwise the comparison above would prove
  // nothing about the release.
  double col8 = 0.0;
  for (int r = 0; r < 6; ++r) col8 += std::abs(free[r + 6 * 7]);
  EXPECT_GT(col8, 0.0);
}

TEST_F(Element3D, StrainIsMeasuredFromTheActivationOfTheGroup) {
  makeCurrent(8);
  // F is handed over directly, so no nodes or shape functions are needed. In small strains F1 has
  // xx = 0.01 and xy = 0.02.
  const Mat3 F1 = {1.01, 0, 0, 0.02, 1, 0, 0, 0, 1};
  const Mat3 F2 = {1.03, 0, 0, 0.02, 1, 0, 0, 0, 0.99};
  double stran[6], strat[6] = {}, strfas[6] = {};
  // While the group is inactive the strains are reported as zero and strfas takes the negative of
  // the current strain. Once active, this offset is added: F1 gives 0.01 - 0.01 = 0, and F2 gives
  // 0.03 - 0.01 = 0.02 in xx. The same strfas must therefore be passed to the later calls.
  mdl.ACTIV(1) = 0;
  DEFO3D(F1.data(), stran, strat, strfas);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(stran[i], 0.0);
    EXPECT_EQ(strat[i], 0.0);
  }
  EXPECT_NEAR(strfas[0], -0.01, 1e-15);
  EXPECT_NEAR(strfas[2], -0.02, 1e-15);
  mdl.ACTIV(1) = 1;
  DEFO3D(F1.data(), stran, strat, strfas);  // no change since activation
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(strat[i], 0.0, 1e-15);
  DEFO3D(F2.data(), stran, strat, strfas);
  EXPECT_NEAR(strat[0], 0.02, 1e-15);
  EXPECT_NEAR(strat[3], -0.01, 1e-15);
  EXPECT_NEAR(strat[2], 0.0, 1e-15);
  EXPECT_NEAR(stran[0], 0.02, 1e-15);
}

TEST_F(Element3D, DeformationGradientDeterminantAndPlaneTypes) {
  makeCurrent(4);
  placeNodes({1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0});
  Mat3 J, F;
  atPoint(1, J);
  // Node 2 pushed through the opposite face: det F = 1 - 2 < 0.
  std::vector<double> eldis(3 * kNnodm, 0.0);
  // Index 3 is the x displacement of node 2. On the unit tetrahedron it makes F11 = 1 - 2 = -1,
  // which passes with LARGE off, where DETF stays 1, and stops the run with LARGE on.
  eldis[3] = -2.0;
  ctl->LARGE = 0;
  GRADEF_V3D(F.data(), eldis.data());
  EXPECT_EQ(ctl->DETF, 1.0);
  ctl->LARGE = 1;
  EXPECT_THROW(GRADEF_V3D(F.data(), eldis.data()), rt::RunStop);
  EXPECT_EQ(ctl->STOP_TEXT, rt::fpad("Det. del gradiente de deformaciones negativo", 64));

  // Axisymmetric: radial displacement u at radius r adds the hoop stretch u/r.
  rt::resetChannels();
  ctl->NNODE = 4;
  ctl->NTYPE = 5;
  const double r0 = 2.0, ur = 0.1;
  // A square of side 1 by 2 would not matter here, only its centre does: the point (0, 0) lies at
  // radius 2, where u = 0.1 gives a hoop stretch of 1.05.
  const double quad[4][2] = {{r0 - 0.5, -1}, {r0 + 0.5, -1}, {r0 + 0.5, 1}, {r0 - 0.5, 1}};
  for (int k = 0; k < 4; ++k) {
    elm->ELCOD(1, k + 1) = quad[k][0];
    elm->ELCOD(2, k + 1) = quad[k][1];
  }
  std::fill(eldis.begin(), eldis.end(), 0.0);
  // The displacement array keeps three entries per node in the axisymmetric case too. A uniform
  // radial shift leaves the in-plane part of F at the identity, so DETF equals the hoop stretch.
  for (int k = 0; k < 4; ++k) eldis[3 * k] = ur;
  ctl->KGPNT = 1;
  double J2[4], det2, gpcod[72];
  SFR2D_V3D(0.0, 0.0);
  JACOB2D_V3D(J2, det2, gpcod);
  GRADEF_V3D(F.data(), eldis.data());
  EXPECT_NEAR(F[8], 1.0 + ur / r0, 1e-15);
  EXPECT_NEAR(ctl->DETF, 1.0 + ur / r0, 1e-15);
}

TEST_F(Element3D, FaceAndEdgeFunctionsArePartitionsOfUnity) {
  struct Face {
    int nnode;
    std::vector<std::array<double, 2>> nodes;  // (S, T) of each node
  };
  // Face nodes run round the boundary with each mid-side node between its corners, unlike the
  // volume elements, which list the corners first. The 9-node face adds the centre last.
  const std::vector<Face> faces = {
      {3, {{0, 0}, {1, 0}, {0, 1}}},
      {6, {{0, 0}, {0.5, 0}, {1, 0}, {0.5, 0.5}, {0, 1}, {0, 0.5}}},
      {4, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}},
      {8, {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}}},
      {9, {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {0, 0}}},
  };
  makeCurrent(4);
  for (const Face& f : faces) {
    SCOPED_TRACE(f.nnode);
    // SFR2D_V3D picks its functions by NNODE, so changing the count is enough; the arrays from
    // makeCurrent already hold 20 nodes.
    ctl->NNODE = f.nnode;
    for (int k = 0; k < f.nnode; ++k) {
      SFR2D_V3D(f.nodes[k][1], f.nodes[k][0]);  // T first
      for (int m = 1; m <= f.nnode; ++m) EXPECT_NEAR(elm->SHAPEN(m), m == k + 1 ? 1.0 : 0.0, 1e-15);
    }
    const double s = 0.21, t = 0.33, h = 1e-6;
    SFR2D_V3D(t, s);
    double sum = 0, ds = 0, dt = 0;
    std::vector<double> n0(f.nnode), d1(f.nnode), d2(f.nnode);
    for (int m = 1; m <= f.nnode; ++m) {
      sum += elm->SHAPEN(m);
      // Row 1 of DERIV is the derivative in S and row 2 in T, although the function takes T as its
      // first argument.
      ds += elm->DERIV(1, m);
      dt += elm->DERIV(2, m);
      n0[m - 1] = elm->SHAPEN(m);
      d1[m - 1] = elm->DERIV(1, m);
      d2[m - 1] = elm->DERIV(2, m);
    }
    EXPECT_NEAR(sum, 1.0, 1e-14);
    EXPECT_NEAR(ds, 0.0, 1e-14);
    EXPECT_NEAR(dt, 0.0, 1e-14);
    SFR2D_V3D(t, s + h);
    // Copied at once, since the next call for t + h writes into the same array.
    const std::vector<double> ps(elm->SHAPEN.begin(), elm->SHAPEN.begin() + f.nnode);
    SFR2D_V3D(t + h, s);
    const std::vector<double> pt(elm->SHAPEN.begin(), elm->SHAPEN.begin() + f.nnode);
    // Forward differences of quadratics: error about h times the curvature.
    for (int m = 0; m < f.nnode; ++m) {
      EXPECT_NEAR((ps[m] - n0[m]) / h, d1[m], 1e-5) << "node " << m + 1;
      EXPECT_NEAR((pt[m] - n0[m]) / h, d2[m], 1e-5) << "node " << m + 1;
    }
  }
  for (int n : {2, 3}) {
    ctl->NNODE = n;
    const double s = 0.37;
    SFR1D_V3D(s);
    double sum = 0, ds = 0;
    for (int m = 1; m <= n; ++m) {
      sum += elm->SHAPEN(m);
      ds += elm->DERIV(1, m);
    }
    EXPECT_NEAR(sum, 1.0, 1e-15);
    EXPECT_NEAR(ds, 0.0, 1e-15);
  }
}

TEST_F(Element3D, PlaneJacobianOfASquareAndItsInversion) {
  makeCurrent(4, 4);
  ASSERT_TRUE(rt::open(2, "run.mec.sal", {rt::Status::Replace}));
  // A side of 2 equals that of the reference square, so the Jacobian is the identity with
  // determinant 1, and the Cartesian derivatives equal the reference ones.
  const double sq[4][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  for (int k = 0; k < 4; ++k) {
    elm->ELCOD(1, k + 1) = sq[k][0];
    elm->ELCOD(2, k + 1) = sq[k][1];
  }
  // The point number selects the column of gpcod, two coordinates each: point 3 goes to entries 4
  // and 5, here the centre (1, 1).
  ctl->KGPNT = 3;
  double J[4], det, gpcod[72];
  SFR2D_V3D(0.0, 0.0);
  JACOB2D_V3D(J, det, gpcod);
  EXPECT_EQ(det, 1.0);
  EXPECT_EQ(gpcod[4], 1.0);
  EXPECT_EQ(gpcod[5], 1.0);
  EXPECT_EQ(gpcod[0], 0.0);
  const double a[4] = {-1, 1, 1, -1}, b[4] = {-1, -1, 1, 1};
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(elm->CARTD(1, k), 0.25 * a[k - 1]);
    EXPECT_EQ(elm->CARTD(2, k), 0.25 * b[k - 1]);
  }
  // Exchanging nodes 2 and 4 reverses the circuit of the square, which makes the determinant -1.
  std::swap(elm->ELCOD(1, 2), elm->ELCOD(1, 4));  // clockwise
  std::swap(elm->ELCOD(2, 2), elm->ELCOD(2, 4));
  ctl->IELEM = 5;
  SFR2D_V3D(0.0, 0.0);
  try {
    JACOB2D_V3D(J, det, gpcod);
    ADD_FAILURE() << "the run did not stop";
  } catch (const rt::RunStop& s) {
    EXPECT_NE(s.status, 0);
    // The console is told too, not only the listing.
    EXPECT_NE(s.message.find("Jacobian determinant in element 5"), std::string::npos) << s.message;
  }
  rt::closeAll();
  EXPECT_EQ(readFile("run.mec.sal"),
            "\n\n PROGRAMA DETENIDO EN LA SUBROUTINA JACOB2D\n            AREA CERO O NEGATIVA \n"
            "           ELEMENTO NUMER     5\n");
}

// The second-order kernel F1 S F2 with F1 a rotation R about z and F2 its
// transpose turns a uniaxial stress along x into the same stress along R x:
// (c^2, s^2, c s) in xx, yy, xy and nothing out of the plane.
TEST_F(Element3D, SecondOrderKernelTurnsAUniaxialStress) {
  makeCurrent(8, 6);
  const double t = 0.6, c = std::cos(t), s = std::sin(t), sigma = 5.0;
  const Mat3 R = {c, s, 0, -s, c, 0, 0, 0, 1};  // column-major: R e1 = (c, s, 0)
  // The kernel takes F2 as given and does not transpose it, so the transpose is passed explicitly.
  const Mat3 Rt = {c, -s, 0, s, c, 0, 0, 0, 1};
  double v[6] = {sigma, 0, 0, 0, 0, 0};  // xx, yy, xy, zz, xz, yz
  P_FB_2_V3D(v, R.data(), Rt.data());
  // With t = 0.6 and a stress of 5 this is about 3.406, 1.594 and 2.330. The first two add up to
  // 5, as a rotation keeps the trace.
  const double expect[6] = {sigma * c * c, sigma * s * s, sigma * c * s, 0, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(v[i], expect[i], 1e-14) << i;
}

TEST_F(Element3D, PushForwardThenPullBackReturnsTheInput) {
  makeCurrent(8, 6);
  const Mat3 F = {1.1, 0.2, -0.1, 0.05, 0.95, 0.3, 0.15, -0.05, 1.2};
  const double v0[6] = {1.0, -2.0, 0.5, 3.0, -0.7, 1.3};
  // The codes come in pairs, an odd one for the push-forward and the next for its inverse, so push
  // + 1 must undo push.
  for (int push : {1, 3}) {
    SCOPED_TRACE(push);
    double v[6];
    std::copy(v0, v0 + 6, v);
    PFB_STR_V3D(v, F.data(), push);
    PFB_STR_V3D(v, F.data(), push + 1);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(v[i], v0[i], 1e-13);
  }
  // Green-Lagrange pushed forward is the Almansi strain 0.5 (I - (F F^T)^-1).
  Mat3 C{}, B{}, Binv, w;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) {
        // C is F^T F and B is F F^T. The first gives the Green-Lagrange strain, the second through
        // its inverse the Almansi strain.
        C[i + 3 * j] += F[k + 3 * i] * F[k + 3 * j];
        B[i + 3 * j] += F[i + 3 * k] * F[j + 3 * k];
      }
  Mat3 E, e, b = B;
  INVERT3D(3, b.data(), Binv.data(), w.data());
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      E[i + 3 * j] = 0.5 * (C[i + 3 * j] - (i == j));
      e[i + 3 * j] = 0.5 * ((i == j) - Binv[i + 3 * j]);
    }
  auto v = voigtStrain(E);
  const auto almansi = voigtStrain(e);
  // Code 3 is the strain transform: its input and output both carry engineering shears, as
  // voigtStrain builds them.
  PFB_STR_V3D(v.data(), F.data(), 3);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(v[i], almansi[i], 1e-14);
}

TEST_F(Element3D, ConstitutiveMatrixTransforms) {
  makeCurrent(8, 6);
  // Isotropic tensor in Voigt tensor components: invariant under rotation.
  const double lam = 1.3, mu = 0.7;
  double D[36] = {};
  // The index pairs follow the Voigt order xx, yy, xy, zz, xz, yz. With these constants the xxxx
  // entry is 1.3 + 2 * 0.7 = 2.7 and the xyxy entry is 0.7.
  const int kk[6] = {0, 1, 0, 2, 0, 1}, ll[6] = {0, 1, 1, 2, 2, 2};
  for (int I = 0; I < 6; ++I)
    for (int K = 0; K < 6; ++K) {
      auto d = [](int a, int b) { return a == b ? 1.0 : 0.0; };
      const int i = kk[I], j = ll[I], k = kk[K], l = ll[K];
      D[I + 6 * K] = lam * d(i, j) * d(k, l) + mu * (d(i, k) * d(j, l) + d(i, l) * d(j, k));
    }
  const Mat3 Q = rotation(0.3, 1.2, -0.8);
  double Dq[36];
  std::copy(D, D + 36, Dq);
  PFB_C_V3D(Dq, Q.data(), 1);
  for (int k = 0; k < 36; ++k) EXPECT_NEAR(Dq[k], D[k], 1e-13);
  // Push-forward then pull-back with a general F returns the input.
  const Mat3 F = {1.1, 0.2, -0.1, 0.05, 0.95, 0.3, 0.15, -0.05, 1.2};
  double A[36];
  // The matrix is deliberately unsymmetric, and every seventh entry, the diagonal, is raised by 3.
  // The round trip must therefore hold without relying on symmetry of the matrix.
  for (int k = 0; k < 36; ++k) A[k] = std::sin(1.0 + k) + (k % 7 == 0 ? 3.0 : 0.0);
  double T[36];
  std::copy(A, A + 36, T);
  PFB_C_V3D(T, F.data(), 1);
  PFB_C_V3D(T, F.data(), 2);
  for (int k = 0; k < 36; ++k) EXPECT_NEAR(T[k], A[k], 1e-12);
}

// With fewer components than the matrix's order (NSTR1 4 of MSTRE 6) only the
// leading block is transformed, read and written with the matrix's leading
// dimension; the entries outside it keep their values.
TEST_F(Element3D, FourthOrderTransformOfTheLeadingBlockOnly) {
  makeCurrent(8, 6);
  // Set after makeCurrent, which makes it 6. MSTRE stays 6 and remains the distance between
  // columns.
  ctl->NSTR1 = 4;
  auto fill = [](double* D, double inside) {
    // Each entry outside the block gets its own value, 11 at row 5 of column 1 for example. Code
    // that packed the block with a stride of 4 would hit such entries and be noticed.
    for (int K = 0; K < 6; ++K)
      for (int I = 0; I < 6; ++I) D[I + 6 * K] = (I < 4 && K < 4) ? inside : 7.0 + I + 6 * K;
  };
  auto outsideKept = [](const double* D) {
    for (int K = 0; K < 6; ++K)
      for (int I = 0; I < 6; ++I)
        if (I >= 4 || K >= 4) {
          EXPECT_EQ(D[I + 6 * K], 7.0 + I + 6 * K) << I << "," << K;
        }
  };
  // Stretch by 2 along x: C'xxxx = 2^4 Cxxxx, every other entry of the block 0.
  const Mat3 S = {2, 0, 0, 0, 1, 0, 0, 0, 1};
  double D[36];
  fill(D, 0.0);
  D[0] = 1.0;
  P_FB_4_V3D(D, S.data(), S.data(), S.data(), S.data());
  // Exact comparison is possible because the stretch factors are 1 and 2 and the other entries of
  // the block are zero.
  for (int K = 0; K < 4; ++K)
    for (int I = 0; I < 4; ++I) EXPECT_EQ(D[I + 6 * K], I == 0 && K == 0 ? 16.0 : 0.0) << I << "," << K;
  outsideKept(D);
  // An isotropic block is unchanged by a rotation about z, which keeps zz apart.
  const double lam = 1.3, mu = 0.7;
  const int kk[4] = {0, 1, 0, 2}, ll[4] = {0, 1, 1, 2};
  auto d = [](int a, int b) { return a == b ? 1.0 : 0.0; };
  double iso[36];
  fill(iso, 0.0);
  for (int K = 0; K < 4; ++K)
    for (int I = 0; I < 4; ++I) {
      const int i = kk[I], j = ll[I], k = kk[K], l = ll[K];
      iso[I + 6 * K] = lam * d(i, j) * d(k, l) + mu * (d(i, k) * d(j, l) + d(i, l) * d(j, k));
    }
  double R[36];
  std::copy(iso, iso + 36, R);
  // Only a turn about z fits the four-component block: the others would bring in the xz and yz
  // components, which it leaves out.
  const Mat3 Q = rotation(0.7, 0.0, 0.0);
  P_FB_4_V3D(R, Q.data(), Q.data(), Q.data(), Q.data());
  for (int K = 0; K < 4; ++K)
    for (int I = 0; I < 4; ++I) EXPECT_NEAR(R[I + 6 * K], iso[I + 6 * K], 1e-14) << I << "," << K;
  outsideKept(R);
}

}  // namespace
}  // namespace zelk
