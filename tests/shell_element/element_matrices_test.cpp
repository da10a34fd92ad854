// The DKT/OPT triangle against closed forms: exact constant strain and
// curvature, six rigid modes, patch tests on a skewed mesh, a cantilever in
// in-plane bending and a plate strip in cylindrical bending.
#include "shell/element/element_matrices.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "shell/element/shell_math.h"
#include "shell_element/shell_element_support.h"

namespace zelk::testsupport {
namespace {

// A skewed triangle, counter-clockwise.
const ShXY kSkew = triangle(0.3, -0.2, 2.1, 0.4, 0.7, 1.6);

TEST(ShellTriangle, DktCurvatureIsExactForQuadraticDeflections) {
  const ShXY& xy = kSkew;
  struct Field {
    const char* name;
    std::function<double(double, double)> w, wx, wy;
    std::array<double, 3> kappa;
  };
  const std::vector<Field> fields = {
      {"w = x^2/2",
       [](double x, double) { return x * x / 2; },
       [](double x, double) { return x; },
       [](double, double) { return 0.0; },
       {-1, 0, 0}},
      {"w = y^2/2",
       [](double, double y) { return y * y / 2; },
       [](double, double) { return 0.0; },
       [](double, double y) { return y; },
       {0, -1, 0}},
      {"w = xy",
       [](double x, double y) { return x * y; },
       [](double, double y) { return y; },
       [](double x, double) { return x; },
       {0, 0, -2}},
      {"rigid",
       [](double x, double y) { return 0.4 + 0.7 * x - 1.3 * y; },
       [](double, double) { return 0.7; },
       [](double, double) { return -1.3; },
       {0, 0, 0}},
  };
  const double X12 = xy(1, 1) - xy(2, 1), X23 = xy(2, 1) - xy(3, 1), X31 = xy(3, 1) - xy(1, 1);
  const double Y12 = xy(1, 2) - xy(2, 2), Y23 = xy(2, 2) - xy(3, 2), Y31 = xy(3, 2) - xy(1, 2);
  for (const Field& f : fields) {
    double U[9];
    for (int a = 0; a < 3; ++a) {
      const double x = xy(a + 1, 1), y = xy(a + 1, 2);
      U[3 * a] = f.w(x, y), U[3 * a + 1] = f.wy(x, y), U[3 * a + 2] = -f.wx(x, y);
    }
    for (auto [xi, eta] : {std::pair{0.5, 0.0}, {0.5, 0.5}, {0.0, 0.5}, {1.0 / 3, 1.0 / 3}}) {
      ShMat<9, 3> BB;
      DKTOPT_COROTATIONAL_SCHEME_BMAT(xi, eta, X12, X23, X31, Y12, Y23, Y31, BB);
      for (int c = 1; c <= 3; ++c) {
        double k = 0;
        for (int i = 1; i <= 9; ++i) k += BB(i, c) * U[i - 1];
        EXPECT_NEAR(k, f.kappa[c - 1], 1e-13) << f.name << " at " << xi << "," << eta;
      }
    }
  }
  // The hierarchical form at the centroid is the same matrix.
  ShMat<2, 6> dn;
  double A;
  ShVec<3> sl;
  ShMat<2, 3> sd;
  SHAP2H(xy, dn, A, sl, sd);
  ShMat<3, 9> Bh;
  DKTBMAT(dn, sd, sl, Bh);
  ShMat<9, 3> BB;
  DKTOPT_COROTATIONAL_SCHEME_BMAT(1.0 / 3, 1.0 / 3, X12, X23, X31, Y12, Y23, Y31, BB);
  for (int c = 1; c <= 3; ++c)
    for (int k = 1; k <= 9; ++k) EXPECT_NEAR(Bh(c, k), BB(k, c), 1e-13) << c << "," << k;
}

TEST(ShellTriangle, OptMembraneStrainsAndBeta0) {
  // beta0 = (1 - 4 nu^2) / 2 for isotropy, floored at 0.01.
  for (auto [nu, b] : {std::pair{0.0, 0.5}, {0.25, 0.375}, {0.3, 0.32}, {0.45, 0.095}, {0.5, 0.01}}) {
    double beta0 = 0;
    OPTFINDBOPARAMETER(isotropic(1000.0, nu, 1.0).A, beta0);
    EXPECT_NEAR(beta0, b, 1e-13) << nu;
  }
  const Laminate lam = isotropic(1.0, 0.3, 1.0);
  ShMat<3, 36> BM;
  OPTBMAT(kSkew, lam.A, BM);
  // Constant strain with the drilling rotation of the field: exact through
  // the basic block, nothing through the higher-order blocks.
  struct Field {
    double ux, uy, vx, vy;
  };
  for (const Field& f :
       {Field{1, 0, 0, 0}, {0, 0, 0, 1}, {0, 1, 0, 0}, {0.3, -0.7, 1.1, 0.2}, {0, -1, 1, 0}}) {
    double U[9];
    for (int a = 0; a < 3; ++a) {
      const double x = kSkew(a + 1, 1), y = kSkew(a + 1, 2);
      U[3 * a] = f.ux * x + f.uy * y, U[3 * a + 1] = f.vx * x + f.vy * y, U[3 * a + 2] = 0.5 * (f.vx - f.uy);
    }
    const double e[3] = {f.ux, f.vy, f.uy + f.vx};
    for (int blk = 0; blk < 4; ++blk)
      for (int i = 1; i <= 3; ++i) {
        double s = 0;
        for (int k = 1; k <= 9; ++k) s += BM(i, 9 * blk + k) * U[k - 1];
        EXPECT_NEAR(s, blk == 0 ? e[i - 1] : 0.0, 1e-13) << blk << "," << i;
      }
  }
}

// The stiffness of one element, in any of the three forms that must agree
// for the elastic laminate.
std::vector<double> full(const ShMat18& KE) { return std::vector<double>(KE.a.begin(), KE.a.end()); }

TEST(ShellTriangle, OneElementHasExactlySixRigidModes) {
  const Laminate lam = isotropic(210000.0, 0.3, 0.1);
  ShMat18 KE, KT, KC;
  DKTOPTKMAT(kSkew, 0.1, lam.A, lam.D, lam.zero, KE);
  // Generalized tangent equal to the laminate, and the corotated form with
  // the triangle's own side projections: the same matrix.
  TSM_DKTOPTKMAT(kSkew, 0.1, lam.A, lam.A, lam.D, lam.zero, lam.zero, KT);
  const ShXY& xy = kSkew;
  DKTOPT_COROTATIONAL_SCHEME_DKTOPTKMAT(kSkew, 0.1, lam.A, lam.D, lam.zero, xy(1, 1) - xy(2, 1),
                                        xy(2, 1) - xy(3, 1), xy(3, 1) - xy(1, 1), xy(1, 2) - xy(2, 2),
                                        xy(2, 2) - xy(3, 2), xy(3, 2) - xy(1, 2), KC);
  const double scale = std::fabs(KE(1, 1)) + std::fabs(KE(10, 10));
  for (int i = 1; i <= 18; ++i)
    for (int j = 1; j <= 18; ++j) {
      EXPECT_NEAR(KT(i, j), KE(i, j), 1e-12 * scale);
      EXPECT_NEAR(KC(i, j), KE(i, j), 1e-12 * scale);
    }
  for (const ShMat18* K : {&KE, &KT}) {
    const std::vector<double> w = eigenvalues(full(*K), 18);
    // Membrane and bending blocks have their own scales: count modes below
    // 1e-10 of the largest eigenvalue of each block's order.
    int zero = 0;
    for (double v : w) zero += std::fabs(v) < 1e-12 * w.back();
    EXPECT_EQ(zero, 6);
    EXPECT_GT(w[0], -1e-12 * w.back());
  }
  // Rigid motions in nodal order: translations, rotations about each axis.
  DKTOPTEXPANSTIFFMAT(KE);
  for (int m = 0; m < 6; ++m) {
    double U[18] = {};
    for (int a = 0; a < 3; ++a) {
      const double x = xy(a + 1, 1), y = xy(a + 1, 2);
      double* u = U + 6 * a;
      if (m < 3) u[m] = 1.0;
      if (m == 3) u[2] = y, u[3] = 1.0;   // rotation about x: w = y, thx = 1
      if (m == 4) u[2] = -x, u[4] = 1.0;  // rotation about y: w = -x, thy = 1
      if (m == 5) u[0] = -y, u[1] = x, u[5] = 1.0;
    }
    for (int i = 1; i <= 18; ++i) {
      double f = 0;
      for (int j = 1; j <= 18; ++j) f += KE(i, j) * U[j - 1];
      EXPECT_NEAR(f, 0.0, 1e-10 * scale) << m << "," << i;
    }
  }
}

// Patch of five skewed triangles around one interior node: boundary nodes
// take the exact field, the interior node must come out exact.
struct Patch {
  std::vector<std::array<double, 2>> nodes = {{0, 0},      {2.2, -0.1}, {2.4, 1.7},
                                              {-0.2, 2.0}, {0.9, 0.6},  {1.1, 2.3}};
  std::vector<std::array<int, 3>> elems = {{0, 1, 4}, {1, 2, 4}, {2, 5, 4}, {5, 3, 4}, {3, 0, 4}};
};

TEST(ShellTriangle, MembraneAndBendingPatchTestsAreExact) {
  const Patch p;
  const Laminate lam = isotropic(70000.0, 0.3, 0.05);
  const std::vector<double> K = assemble(p.nodes, p.elems, lam, 0.05);
  const int n = 6 * static_cast<int>(p.nodes.size());
  using FieldFn = std::function<std::array<double, 6>(double, double)>;
  const std::vector<std::pair<const char*, FieldFn>> fields = {
      {"membrane",
       [](double x, double y) {
         const double ux = 1e-3, uy = 2e-3, vx = -0.5e-3, vy = 1.5e-3;
         return std::array<double, 6>{ux * x + uy * y, vx * x + vy * y, 0, 0, 0, 0.5 * (vx - uy)};
       }},
      {"bending",
       [](double x, double y) {
         const double a = 1e-3, b = -2e-3, c = 0.7e-3;  // w = a x^2/2 + b y^2/2 + c x y
         const double wx = a * x + c * y, wy = b * y + c * x;
         return std::array<double, 6>{0, 0, a * x * x / 2 + b * y * y / 2 + c * x * y, wy, -wx, 0};
       }},
  };
  for (const auto& [name, field] : fields) {
    std::vector<double> u(n, 0.0), f(n, 0.0);
    std::vector<bool> fixed(n, true);
    for (std::size_t a = 0; a < p.nodes.size(); ++a) {
      const auto v = field(p.nodes[a][0], p.nodes[a][1]);
      for (int i = 0; i < 6; ++i) u[6 * a + i] = a == 4 ? 0.0 : v[i];
    }
    for (int i = 0; i < 6; ++i) fixed[6 * 4 + i] = false;
    const std::vector<double> sol = solveWithPrescribed(K, u, f, fixed);
    const auto exact = field(p.nodes[4][0], p.nodes[4][1]);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(sol[6 * 4 + i], exact[i], 1e-14) << name << " dof " << i + 1;
  }
}

// A cantilever strip clamped at x = 0: in-plane tip shear, out-of-plane tip
// line load (cylindrical bending, rotations about x held), both against
// beam theory; a tip moment in bending is exact.
struct Strip {
  int nx = 16;
  double L = 10.0, b = 1.0;
  std::vector<std::array<double, 2>> nodes;
  std::vector<std::array<int, 3>> elems;
  Strip() {
    for (int i = 0; i <= nx; ++i) {
      nodes.push_back({L * i / nx, 0.0});
      nodes.push_back({L * i / nx, b});
    }
    for (int i = 0; i < nx; ++i) {
      const int a = 2 * i, c = 2 * i + 2;
      elems.push_back({a, c, c + 1});
      elems.push_back({a, c + 1, a + 1});
    }
  }
};

TEST(ShellTriangle, CantileverStripAgainstBeamTheory) {
  const Strip s;
  const double E = 1000.0, nu = 0.3, t = 0.1;
  const Laminate lam = isotropic(E, nu, t);
  const std::vector<double> K = assemble(s.nodes, s.elems, lam, t);
  const int n = 6 * static_cast<int>(s.nodes.size()), tipA = 2 * s.nx, tipB = tipA + 1;
  auto run = [&](int dof, double P, bool holdThx, double M) {
    std::vector<double> u(n, 0.0), f(n, 0.0);
    std::vector<bool> fixed(n, false);
    for (int a = 0; a < static_cast<int>(s.nodes.size()); ++a) {
      if (a < 2)
        for (int i = 0; i < 6; ++i) fixed[6 * a + i] = true;
      if (holdThx) fixed[6 * a + 3] = true;
    }
    f[6 * tipA + dof] = f[6 * tipB + dof] = P / 2;
    f[6 * tipA + 4] = f[6 * tipB + 4] = M / 2;
    const std::vector<double> x = solveWithPrescribed(K, u, f, fixed);
    return 0.5 * (x[6 * tipA + dof] + x[6 * tipB + dof]);
  };
  // Out of plane, cylindrical bending: D = E t^3 / (12 (1 - nu^2)) per width.
  const double D = E * t * t * t / (12.0 * (1.0 - nu * nu)) * s.b;
  const double P = 1e-3;
  EXPECT_NEAR(run(2, P, true, 0.0) / (P * std::pow(s.L, 3) / (3.0 * D)), 1.0, 2e-3);
  // A tip moment about y (w'' = -M / D): exact.
  const double M = 1e-3;
  EXPECT_NEAR(run(2, 0.0, true, M) / (-M * s.L * s.L / (2.0 * D)), 1.0, 1e-9);
  // In plane: EI of the strip's depth b; shear adds (P L) / (kappa G A).
  const double I = t * std::pow(s.b, 3) / 12.0, G = E / (2 * (1 + nu));
  const double exact = P * std::pow(s.L, 3) / (3.0 * E * I) + P * s.L / (5.0 / 6.0 * G * t * s.b);
  EXPECT_NEAR(run(1, P, false, 0.0) / exact, 1.0, 0.02);
}

// The optimal membrane is exact in pure in-plane bending of a rectangle
// split in two, whatever its aspect ratio and Poisson's ratio.
TEST(ShellTriangle, PureInPlaneBendingOfARectanglePairIsExact) {
  const double k = 1e-3, b = 1.0, t = 1.0, E = 1.0;
  for (double nu : {0.0, 0.3, 0.45})
    for (double a : {0.25, 1.0, 4.0}) {
      const std::vector<std::array<double, 2>> nodes = {{0, -b / 2}, {a, -b / 2}, {a, b / 2}, {0, b / 2}};
      const std::vector<double> K = assemble(nodes, {{0, 1, 2}, {0, 2, 3}}, isotropic(E, nu, t), t);
      // u = -k x y, v = k x^2/2 + nu k y^2/2, thz = (v,x - u,y)/2 = k x.
      std::vector<double> U(24, 0.0);
      for (int i = 0; i < 4; ++i) {
        const double x = nodes[i][0], y = nodes[i][1];
        U[6 * i] = -k * x * y, U[6 * i + 1] = k * x * x / 2 + nu * k * y * y / 2, U[6 * i + 5] = k * x;
      }
      double energy = 0;
      for (int i = 0; i < 24; ++i)
        for (int j = 0; j < 24; ++j) energy += 0.5 * U[i] * K[i + 24 * j] * U[j];
      EXPECT_NEAR(energy / (0.5 * E * k * k * t * b * b * b / 12 * a), 1.0, 1e-12) << nu << " " << a;
    }
}

TEST(ShellTriangle, NodalOrderAndTransformation) {
  const Laminate lam = isotropic(1.0, 0.2, 0.3);
  ShMat18 K0, K;
  DKTOPTKMAT(kSkew, 0.3, lam.A, lam.D, lam.zero, K0);
  K = K0;
  DKTOPTEXPANSTIFFMAT(K);
  EXPECT_EQ(K(3, 3), K0(10, 10));
  EXPECT_EQ(K(6, 18), K0(3, 9));
  EXPECT_EQ(K(13, 5), K0(7, 11));
  ShMat3 R;
  ShVec<3> ang;
  ang(1) = 0.3, ang(2) = 1.1, ang(3) = -0.4;
  EULERANGLE(R, ang, 2);
  ShMat18 L, LT;
  DKTOPTCONST_L_MAT(R, L, LT, 1);
  for (int i = 1; i <= 18; ++i)
    for (int j = 1; j <= 18; ++j) {
      EXPECT_EQ(LT(i, j), L(j, i));
      EXPECT_EQ(L(i, j), (i - 1) / 3 == (j - 1) / 3 ? R((i - 1) % 3 + 1, (j - 1) % 3 + 1) : 0.0);
    }
}

}  // namespace
}  // namespace zelk::testsupport
