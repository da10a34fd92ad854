// The corotational element tangent as the derivative of the element's
// internal force: against central differences at states far from the start
// (large rigid rotations about skew axes on top of membrane and bending
// strains, warped quadrilateral pairs, an unsymmetric anisotropic laminate),
// and Newton's iteration at its quadratic rate on a cantilever and a plate
// twisted and bent through large rotations.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "shell/corotational/corotational.h"
#include "shell/tensors/shell_tensors.h"
#include "shell_corot/elastica.h"
#include "support/scratch_dir.h"
#include "support/shell_model.h"
#include "support/shell_solve.h"

namespace zelk {
namespace {

using namespace testsupport;

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<double, 9>;  // column-major

Mat3 rotationAbout(Vec3 axis, double degrees) {
  const double n = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  for (double& a : axis) a /= n;
  const double t = degrees * M_PI / 180.0, c = std::cos(t), s = std::sin(t);
  Mat3 R;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) R[i + 3 * j] = (1 - c) * axis[i] * axis[j] + (i == j ? c : 0.0);
  R[1] += s * axis[2], R[3] -= s * axis[2];
  R[2] -= s * axis[1], R[6] += s * axis[1];
  R[5] += s * axis[0], R[7] -= s * axis[0];
  return R;
}

Mat3 mul(const Mat3& A, const Mat3& B) {
  Mat3 C{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) C[i + 3 * j] += A[i + 3 * k] * B[k + 3 * j];
  return C;
}

Vec3 times(const Mat3& A, const Vec3& v) {
  Vec3 r{};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) r[i] += A[i + 3 * k] * v[k];
  return r;
}

// Element e's tangent K and the central difference FD (step h) of its
// internal force (the negated right-hand side), each DOF moved as the
// iteration moves it: translations shift the node, rotations turn its
// triads by the Cayley map of a small spin.
void tangentAndDifference(int e, double h, double* K, double* FD) {
  int en[3];
  double R0[18];
  DKTOPT_COROTATIONAL_SCHEME_GET_LHS_RHS(e, en, K, R0);
  const auto coords = shl.COORD_ITERATED;
  const auto triads = shl.mTs;
  for (int j = 0; j < 18; ++j) {
    double Rp[18], Rm[18], K2[324];
    for (double s : {h, -h}) {
      shl.ASDIS.fill(0.0);
      shl.ASDIS(6 * (en[j / 6] - 1) + j % 6 + 1) = s;
      DKTOPT_COROTATIONAL_SCHEME_UPDATECURRENTBASES();
      DKTOPT_COROTATIONAL_SCHEME_GET_LHS_RHS(e, en, K2, s > 0 ? Rp : Rm);
      shl.COORD_ITERATED = coords;
      shl.mTs = triads;
    }
    for (int i = 0; i < 18; ++i) FD[i + 18 * j] = -(Rp[i] - Rm[i]) / (2 * h);
  }
}

struct TangentCase {
  const char* name;
  double degrees;  // rigid rotation on top of the deformation
  Vec3 axis;
  double warp;    // height of the fourth node of the pair out of the plane of the first three
  bool laminate;  // two orthotropic plies at 0 and 50 degrees, of unequal thickness
};

void PrintTo(const TangentCase& c, std::ostream* os) { *os << c.name; }

class CorotationalTangent : public ::testing::TestWithParam<TangentCase> {
 protected:
  ScratchDir dir{"zelk-shell-corot-tangent"};

  void build(const TangentCase& c) {
    ShellModelSpec s;
    s.large = 2;
    if (c.laminate) {
      s.materials = {orthotropicLamina(1.4e4, 1.0e3, 0.3, 6.0e2)};
      s.composites = {{{"P", 0.02, 0.0, {{1, 1.0}}, {}}, {"P", 0.035, 50.0, {{1, 1.0}}, {}}}};
    } else {
      s.materials = {isotropicShellMaterial(1.0e4, 0.3)};
      s.composites = {{{"P", 0.05, 0.0, {{1, 1.0}}, {}}}};
    }
    s.nodes = {{0.0, 0.0, 0.0}, {1.2, 0.1, 0.0}, {1.1, 0.9, c.warp}, {-0.1, 1.0, 0.0}};
    s.elements = {{1, 2, 3}, {1, 3, 4}};
    buildShellModel(s);
    DKTOPT_EVAL_CONSTITUTIVE_TENSORS();
    DKTOPT_COROTATIONAL_SCHEME_SETSINITIALBASES();
    // The deformed state: an in-plane stretch and shear, a bending of the
    // surface, nodal rotations of their own, then the rigid turn.
    const Mat3 R = rotationAbout(c.axis, c.degrees);
    const Mat3 F = {1.04, -0.01, 0.0, 0.03, 0.97, 0.0, 0.0, 0.0, 1.0};
    for (int n = 1; n <= 4; ++n) {
      const double X = shl.COORD(1, n), Y = shl.COORD(2, n);
      Vec3 p = times(F, {X, Y, shl.COORD(3, n)});
      p[2] += 0.08 * X * X - 0.05 * Y * Y + 0.03 * X * Y;
      p = times(R, p);
      for (int i = 0; i < 3; ++i) shl.COORD_ITERATED(i + 1, n) = p[i] + 0.3 * (i + 1);
    }
    for (int e = 1; e <= 2; ++e)
      for (int a = 0; a < 3; ++a) {
        const int n = shl.VBAS5SH(e).ENOD(a + 1);
        const double X = shl.COORD(1, n), Y = shl.COORD(2, n);
        const double psi[3] = {0.1 * Y - 0.03 * X, -0.16 * X + 0.04 * Y, 0.02 + 0.05 * X * Y};
        double C[9];
        cayleyRotation(psi, C);
        const Mat3 T = mul(R, {C[0], C[1], C[2], C[3], C[4], C[5], C[6], C[7], C[8]});
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) shl.mTs(9 * a + 3 * i + j + 1, e) = T[i + 3 * j];
      }
  }

  // The worst column's largest error over the column's largest entry.
  double worstColumnError(int e) {
    double K[324], FD[324];
    tangentAndDifference(e, 1e-5, K, FD);
    double worst = 0.0;
    for (int j = 0; j < 18; ++j) {
      double err = 0.0, scale = 0.0;
      for (int i = 0; i < 18; ++i) {
        err = std::max(err, std::abs(K[i + 18 * j] - FD[i + 18 * j]));
        scale = std::max({scale, std::abs(FD[i + 18 * j]), std::abs(K[i + 18 * j])});
      }
      worst = std::max(worst, err / scale);
    }
    return worst;
  }
};

TEST_P(CorotationalTangent, MatchesCentralDifferenceOfInternalForce) {
  build(GetParam());
  for (int e = 1; e <= 2; ++e) EXPECT_LE(worstColumnError(e), 1e-6) << "element " << e;
}

INSTANTIATE_TEST_SUITE_P(FarStates, CorotationalTangent,
                         ::testing::Values(TangentCase{"Flat30", 30.0, {1.0, 2.0, 3.0}, 0.0, false},
                                           TangentCase{"Flat90", 90.0, {-2.0, 1.0, 0.5}, 0.0, false},
                                           TangentCase{"Flat180", 180.0, {0.3, -1.0, 2.0}, 0.0, false},
                                           TangentCase{"Warped90", 90.0, {1.0, 1.0, -1.0}, 0.15, false},
                                           TangentCase{"Warped180", 180.0, {2.0, 0.5, 1.0}, -0.2, false},
                                           TangentCase{"Laminate30", 30.0, {0.0, 1.0, 1.0}, 0.1, true},
                                           TangentCase{"Laminate180", 180.0, {1.0, -3.0, 1.0}, 0.0, true}),
                         [](const ::testing::TestParamInfo<TangentCase>& i) {
                           return std::string(i.param.name);
                         });

// The largest error of an entry of element e's tangent, on the scale
// sqrt(|K_ii K_jj|) of its own row and column.
double entryError(int e) {
  double K[324], FD[324];
  tangentAndDifference(e, 1e-6, K, FD);
  double worst = 0.0;
  for (int j = 0; j < 18; ++j)
    for (int i = 0; i < 18; ++i)
      worst = std::max(worst, std::abs(K[i + 18 * j] - FD[i + 18 * j]) /
                                  std::sqrt(std::abs(K[19 * i]) * std::abs(K[19 * j])));
  return worst;
}

// The first ring of the slit annular plate of 6 x 30 cells (inner radius 6,
// thickness 0.03: its triangles' bending entries are 1e-4 of their membrane
// ones), its cell turned through orientations of the ring's cells, sides
// along the axes among them, in the state of the first predictor of its
// load: lifted along the ring, every side stretched by the square of its
// slope, the triads turned by the slopes. Every entry of the tangent
// against central differences (a column's largest entry, a membrane one,
// would hide the bending entries).
TEST(ThinRingCell, TangentMatchesCentralDifferenceEntryByEntry) {
  for (double turn : {0.0, 12.0, 90.0, 168.0, 180.0, 270.0, 348.0}) {
    ScratchDir dir{"zelk-shell-corot-ring"};
    ShellModelSpec s;
    s.large = 2;
    s.materials = {isotropicShellMaterial(21e6, 0.0)};
    s.composites = {{{"P", 0.03, 0.0, {{1, 1.0}}, {}}}};
    const double deg = M_PI / 180.0;
    auto at = [&](double r, double a) {
      return std::array<double, 3>{r * std::cos((a + turn) * deg), r * std::sin((a + turn) * deg), 0.0};
    };
    s.nodes = {at(6.0, 0.0), at(6.0 + 2.0 / 3.0, 0.0), at(6.0 + 2.0 / 3.0, 12.0), at(6.0, 12.0)};
    s.elements = {{1, 2, 3}, {1, 3, 4}};
    buildShellModel(s);
    DKTOPT_EVAL_CONSTITUTIVE_TENSORS();
    DKTOPT_COROTATIONAL_SCHEME_SETSINITIALBASES();
    const double c = std::cos(turn * deg), sn = std::sin(turn * deg);
    const double lift[4] = {0.0, 0.004, 0.085, 0.08},
                 slope[3] = {0.06 * c + 0.01 * sn, 0.06 * sn - 0.01 * c, 0.0};
    for (int n = 1; n <= 4; ++n) shl.COORD_ITERATED(3, n) = lift[n - 1];
    double C[9];
    cayleyRotation(slope, C);
    for (int e = 1; e <= 2; ++e)
      for (int a = 0; a < 3; ++a)
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) shl.mTs(9 * a + 3 * i + j + 1, e) = C[i + 3 * j];
    // Rounding leaves 1e-9 (central differences of a step of 1e-6).
    for (int e = 1; e <= 2; ++e) EXPECT_LE(entryError(e), 1e-6) << "turned " << turn << ", element " << e;
  }
}

// A plate of nx x ny cells of two triangles, L along X and W along Y,
// clamped along X = 0; loads go on the nodes of the free end X = L.
class ClampedPlate : public ::testing::Test {
 protected:
  ScratchDir dir{"zelk-shell-corot-newton"};
  static constexpr double L = 10.0, E = 1.2e6;
  double T = 0.1, NU = 0.3;
  int nx = 0, ny = 0;
  double W = 0.0;

  void build(int cellsX, int cellsY, double width) {
    nx = cellsX, ny = cellsY, W = width;
    ShellModelSpec s;
    s.large = 2;
    s.materials = {isotropicShellMaterial(E, NU)};
    s.composites = {{{"P", T, 0.0, {{1, 1.0}}, {}}}};
    for (int i = 0; i <= nx; ++i)
      for (int j = 0; j <= ny; ++j) s.nodes.push_back({L * i / nx, W * j / ny, 0.0});
    for (int i = 0; i < nx; ++i)
      for (int j = 0; j < ny; ++j) {
        // Diagonals alternate, so that neither direction of twist is favoured.
        const int a = node(i, j), b = node(i + 1, j), c = node(i + 1, j + 1), d = node(i, j + 1);
        if ((i + j) % 2 == 0) {
          s.elements.push_back({a, b, c});
          s.elements.push_back({a, c, d});
        } else {
          s.elements.push_back({a, b, d});
          s.elements.push_back({b, c, d});
        }
      }
    buildShellModel(s);
    DKTOPT_EVAL_CONSTITUTIVE_TENSORS();
    std::vector<int> restrained(6 * ctl->NPOIN, 0);
    for (int j = 0; j <= ny; ++j)
      for (int d = 0; d < 6; ++d) restrained[6 * (node(0, j) - 1) + d] = 1;
    numberShellEquations(restrained);
  }
  int node(int i, int j) const { return 1 + (ny + 1) * i + j; }
  // A total end load in direction d (1..6) shared out as the consistent load
  // of a uniform edge traction on the linear edge: halves at the corners.
  void endLoad(int d, double total) {
    for (int j = 0; j <= ny; ++j)
      shl.J_RHS(6 * (node(nx, j) - 1) + d) += total / ny * ((j == 0 || j == ny) ? 0.5 : 1.0);
  }
  double tipMean(int d) const {
    double s = 0.0;
    for (int j = 0; j <= ny; ++j) s += shl.TDISP(6 * (node(nx, j) - 1) + d, 1);
    return s / (ny + 1);
  }
};

// Past P L^2 / EI = 4 the cantilever under a fixed-direction end shear is
// far from its start (its tip turned by more than 60 degrees); there every
// ratio below 1e-2 is followed by one of at most a small multiple of its
// square, down to the rounding of the forces. (A tangent that misses terms
// of the size of the forces converges at a fixed rate instead: 1e-2 each
// iteration on this strip.)
TEST_F(ClampedPlate, NewtonConvergesQuadraticallyOnCantilever) {
  T = 0.25, NU = 0.0;  // a strip without anticlastic stiffening: the elastica holds
  build(20, 1, 1.0);
  const double EI = E * W * T * T * T / 12.0 / (1.0 - NU * NU);
  const double alpha = 6.0;
  endLoad(3, alpha * EI / (L * L));
  const int steps = 16;
  int quadraticPairs = 0;
  for (int s = 1; s <= steps; ++s) {
    std::vector<double> r;
    EXPECT_LE(corotationalIncrement(1.0 / steps, 1e-13, 30, &r), 30) << "increment " << s;
    if (s * alpha / steps <= 4.0) continue;
    for (std::size_t k = 1; k < r.size(); ++k) {
      if (r[k - 1] >= 1e-2 || r[k] < 1e-12) continue;
      EXPECT_LE(r[k], 100.0 * r[k - 1] * r[k - 1]) << "increment " << s << " iteration " << k + 1;
      ++quadraticPairs;
    }
  }
  EXPECT_GE(quadraticPairs, 5);
  EXPECT_NEAR(tipMean(3) / L, elastica(alpha).second, 0.01);
}

// The assembled system of a small clamped plate, at a state far from
// balance (three iterations into an increment three tenths of a load that
// bends, twists and shears it), against central differences of the
// assembled internal forces, every free DOF moved as the iteration moves it.
// The elements' forces are not in balance with one another there, so a
// tangent term that is exact only at equilibrium shows.
TEST_F(ClampedPlate, AssembledTangentMatchesCentralDifferenceAwayFromBalance) {
  build(3, 2, 2.0);
  const double EI = E * W * T * T * T / 12.0 / (1.0 - NU * NU);
  const double GJ = E / (2.0 * (1.0 + NU)) * W * T * T * T / 3.0;
  endLoad(5, -M_PI * EI / L);
  endLoad(4, 2.0 * M_PI * GJ / L);
  endLoad(3, 0.3 * EI / (L * L));
  ctl->DFACT = 0.3;
  ctl->TOLER = 1e-8;
  ctl->MITER = 100;
  ctl->IINCS = 1;
  DKTOPT_COROTATIONAL_SCHEME_SETSINITIALBASES();
  int conv = 0;
  for (ctl->IITER = 1; ctl->IITER <= 4; ++ctl->IITER) {
    DKTOPT_COROTATIONAL_SCHEME_ASSEMBLEANDSOLVEPOJECTEDSYSTEM();
    if (ctl->IITER == 4) break;  // the system of this state is kept
    DKTOPT_COROTATIONAL_SCHEME_SEEK_CONVERGENCE(ctl->IITER, conv);
    DKTOPT_COROTATIONAL_SCHEME_UPDATECURRENTBASES();
  }
  ASSERT_EQ(conv, 0);
  ASSERT_GT(ctl->RATIO, 1.0);  // far from balance: the corrections still grow
  const int n = slv.N_PARD, ND = 6 * ctl->NPOIN;
  std::vector<double> A(static_cast<std::size_t>(n) * n, 0.0);
  for (int r = 1; r <= n; ++r)
    for (long q = slv.IA_PARD(r); q < slv.IA_PARD(r + 1); ++q)
      A[(r - 1) + static_cast<std::size_t>(n) * (slv.JA_PARD(q) - 1)] = slv.A_PARD(q);
  std::vector<int> dof(n + 1, 0);
  for (int m = 1; m <= ND; ++m)
    if (shl.IPERM(m) != 0) dof[shl.IPERM(m)] = m;
  const auto coords = shl.COORD_ITERATED;
  const auto triads = shl.mTs;
  const double h = 1e-6;
  double worst = 0.0;
  for (int c = 1; c <= n; ++c) {
    std::vector<double> f[2];
    for (int side = 0; side < 2; ++side) {
      shl.ASDIS.fill(0.0);
      shl.ASDIS(dof[c]) = side == 0 ? h : -h;
      DKTOPT_COROTATIONAL_SCHEME_UPDATECURRENTBASES();
      corotationalInternalForces(false);
      f[side].assign(ND + 1, 0.0);
      for (int m = 1; m <= ND; ++m) f[side][m] = shl.J_LHS(m);
      shl.COORD_ITERATED = coords;
      shl.mTs = triads;
    }
    double err = 0.0, scale = 0.0;
    for (int r = 1; r <= n; ++r) {
      const double fd = (f[0][dof[r]] - f[1][dof[r]]) / (2 * h);
      err = std::max(err, std::abs(fd - A[(r - 1) + static_cast<std::size_t>(n) * (c - 1)]));
      scale = std::max(scale, std::abs(fd));
    }
    worst = std::max(worst, err / scale);
  }
  EXPECT_LE(worst, 1e-5);
}

// A coarse plate bent by an end moment and twisted by an end torque (fixed
// in direction) in equal increments until its tip has turned past 90
// degrees: every increment converges in at most 8 iterations. (With the
// forces' stiffness of a small-strain theory in the tangent, the counts climb
// with the rotation instead: to 10 on the first, to 17 on the second.)
struct TwistCase {
  double bend, twist;  // end moment over pi EI / L, torque over pi GJ / L
  int increments;
};

void PrintTo(const TwistCase& c, std::ostream* os) {
  *os << "bend " << c.bend << " twist " << c.twist << " in " << c.increments;
}

class TwistedPlate : public ClampedPlate, public ::testing::WithParamInterface<TwistCase> {};

TEST_P(TwistedPlate, BentPastRightAngleConvergesEveryIncrement) {
  const TwistCase c = GetParam();
  build(12, 3, 2.0);
  const double EI = E * W * T * T * T / 12.0 / (1.0 - NU * NU);
  const double GJ = E / (2.0 * (1.0 + NU)) * W * T * T * T / 3.0;
  endLoad(5, -c.bend * M_PI * EI / L);
  endLoad(4, c.twist * M_PI * GJ / L);
  for (int s = 1; s <= c.increments; ++s)
    EXPECT_LE(corotationalIncrement(1.0 / c.increments, 1e-8, 60), 8) << "increment " << s;
  // The tip's last cell points back towards the root.
  const int a = 6 * (node(nx, 0) - 1) + 1, b = 6 * (node(nx - 1, 0) - 1) + 1;
  EXPECT_LT(L / nx + shl.TDISP(a, 1) - shl.TDISP(b, 1), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Coarse, TwistedPlate,
                         ::testing::Values(TwistCase{0.75, 1.0, 40}, TwistCase{1.0, 2.0, 80}));

// The projector takes out the rigid rotations of the triangle and nothing
// else: P r = 0 for every infinitesimal rigid rotation, P s = s for a pure
// stretch, and P P = P.
TEST(CorotationalProjector, RemovesRigidRotationsAndKeepsStretch) {
  const double l = 2.0, k = 0.7, h = 1.3;  // nodes (0,0), (l,0), (k,h)
  double P[324];
  DKTOPT_COROTATIONAL_SCHEME_EVALPROJECTIONMATRIX(-l, k, h, P);
  const double xy[3][2] = {{0, 0}, {l, 0}, {k, h}};
  auto apply = [&](const double* v, double* out) {
    for (int i = 0; i < 18; ++i) {
      out[i] = 0.0;
      for (int j = 0; j < 18; ++j) out[i] += P[i + 18 * j] * v[j];
    }
  };
  const double omegas[3][3] = {{1, 0, 0}, {0, 1, 0}, {0.3, -0.8, 0.5}};
  for (const auto& w : omegas) {
    double r[18], Pr[18];
    for (int a = 0; a < 3; ++a) {
      const double x = xy[a][0], y = xy[a][1];
      r[6 * a + 0] = -w[2] * y;
      r[6 * a + 1] = w[2] * x;
      r[6 * a + 2] = w[0] * y - w[1] * x;
      for (int c = 0; c < 3; ++c) r[6 * a + 3 + c] = w[c];
    }
    apply(r, Pr);
    for (int i = 0; i < 18; ++i) EXPECT_NEAR(Pr[i], 0.0, 1e-13) << "rotation mode, DOF " << i + 1;
  }
  double st[18] = {}, Ps[18];
  for (int a = 0; a < 3; ++a) st[6 * a] = 0.01 * xy[a][0];
  apply(st, Ps);
  for (int i = 0; i < 18; ++i) EXPECT_NEAR(Ps[i], st[i], 1e-15) << "stretch, DOF " << i + 1;
  for (int j = 0; j < 18; ++j)
    for (int i = 0; i < 18; ++i) {
      double pp = 0.0;
      for (int m = 0; m < 18; ++m) pp += P[i + 18 * m] * P[m + 18 * j];
      EXPECT_NEAR(pp, P[i + 18 * j], 1e-13) << i + 1 << ", " << j + 1;
    }
}

}  // namespace
}  // namespace zelk
