// The corotated triangle's stress stiffness against closed forms: its
// interpolations reproduce the fields they must, the membrane forces of a
// uniform strain acting on a linear (or, for w, quadratic) displacement
// field give the energy area x N_ij g_i g_j, rigid motions give no force,
// and the six-point rule equals a rule of far higher degree.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "shell/corotational/corotational.h"
#include "shell/corotational/element_access.h"

namespace zelk {
namespace {

using Nodal = std::array<double, 18>;  // per node u, v, w, thx, thy, thz
using Mat18 = std::array<double, 324>;

// A triangle in its element frame: side 1-2 along x.
struct Tri {
  const char* name;
  double x[3], y[3];
  double x12() const { return x[0] - x[1]; }
  double x23() const { return x[1] - x[2]; }
  double x31() const { return x[2] - x[0]; }
  double y12() const { return y[0] - y[1]; }
  double y23() const { return y[1] - y[2]; }
  double y31() const { return y[2] - y[0]; }
};

double triArea(const Tri& t) {
  return 0.5 * ((t.x[1] - t.x[0]) * (t.y[2] - t.y[0]) - (t.x[2] - t.x[0]) * (t.y[1] - t.y[0]));
}

const Tri kTris[] = {{"acute", {0.3, 2.3, 1.0}, {-0.2, -0.2, 1.1}},
                     {"obtuse", {0.0, 1.5, 2.2}, {0.0, 0.0, 0.6}}};

// An anisotropic membrane (force per unit length) of a section THICK thick.
constexpr double THICK = 0.1;
const double DMEM[9] = {1000.0, 300.0, 100.0, 300.0, 800.0, -50.0, 100.0, -50.0, 350.0};

// Displacement fields: u, v linear; w quadratic; thz one value at every
// node. The nodal rotations of w are its own: thx = dw/dy, thy = -dw/dx.
struct Field {
  double ua = 0, ub = 0, va = 0, vb = 0;  // u = ua x + ub y, v = va x + vb y
  double w0 = 0, wa = 0, wb = 0;          // w = w0 + wa x + wb y
  double kxx = 0, kxy = 0, kyy = 0;       //   + kxx x^2/2 + kxy x y + kyy y^2/2
  double u0 = 0, v0 = 0, thz = 0;
  std::array<double, 2> gw(double x, double y) const {
    return {wa + kxx * x + kxy * y, wb + kxy * x + kyy * y};
  }
  Nodal at(const Tri& t) const {
    Nodal d{};
    for (int n = 0; n < 3; ++n) {
      const double x = t.x[n], y = t.y[n];
      const auto g = gw(x, y);
      d[6 * n + 0] = u0 + ua * x + ub * y;
      d[6 * n + 1] = v0 + va * x + vb * y;
      d[6 * n + 2] = w0 + wa * x + wb * y + 0.5 * kxx * x * x + kxy * x * y + 0.5 * kyy * y * y;
      d[6 * n + 3] = g[1];
      d[6 * n + 4] = -g[0];
      d[6 * n + 5] = thz;
    }
    return d;
  }
};

// The deformational displacements of a uniform membrane strain (ex, ey,
// engineering gxy) with an in-plane rigid turn om and a translation on top,
// and some bending the stress stiffness must ignore.
Nodal uniformStrain(const Tri& t, double ex, double ey, double gxy, double om) {
  Field f;
  f.ua = ex, f.ub = 0.5 * gxy - om, f.va = 0.5 * gxy + om, f.vb = ey;
  f.u0 = 1e-3, f.v0 = -2e-3, f.thz = om;
  f.w0 = 0.02, f.wa = -0.01, f.kxx = 0.3, f.kxy = -0.1;
  return f.at(t);
}

std::array<double, 3> forces(double ex, double ey, double gxy) {
  std::array<double, 3> N{};
  const double e[3] = {ex, ey, gxy};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) N[i] += DMEM[i + 3 * j] * e[j];
  return N;
}

// g^T Sigma h with Sigma = [[Nx, Nxy], [Nxy, Ny]].
double sig(const std::array<double, 3>& N, const std::array<double, 2>& g, const std::array<double, 2>& h) {
  return N[0] * g[0] * h[0] + N[1] * g[1] * h[1] + N[2] * (g[0] * h[1] + g[1] * h[0]);
}

double sigAbs(const std::array<double, 3>& N, const std::array<double, 2>& g,
              const std::array<double, 2>& h) {
  return std::abs(N[0] * g[0] * h[0]) + std::abs(N[1] * g[1] * h[1]) +
         std::abs(N[2] * (g[0] * h[1] + g[1] * h[0]));
}

Mat18 stressStiffness(const Tri& t, const Nodal& ud) {
  Mat18 K;
  DKTOPTKEVALSTRESSSTIFFNESS(ud.data(), t.x12(), t.x23(), t.x31(), t.y12(), t.y23(), t.y31(), triArea(t),
                             THICK, DMEM, K.data());
  return K;
}

double form(const Mat18& K, const Nodal& a, const Nodal& b) {
  double s = 0.0;
  for (int i = 0; i < 18; ++i)
    for (int j = 0; j < 18; ++j) s += a[i] * K[i + 18 * j] * b[j];
  return s;
}

double maxAbs(const Mat18& K) {
  double m = 0.0;
  for (double k : K) m = std::max(m, std::abs(k));
  return m;
}

// Membrane (u1 v1 thz1 ...) and bending (w1 thx1 thy1 ...) DOFs of a nodal vector.
std::array<double, 9> membraneOf(const Nodal& d) {
  return {d[0], d[1], d[5], d[6], d[7], d[11], d[12], d[13], d[17]};
}
std::array<double, 9> bendingOf(const Nodal& d) {
  return {d[2], d[3], d[4], d[8], d[9], d[10], d[14], d[15], d[16]};
}

// Cartesian gradients at (L2, L3) of u, v, w interpolated from d.
struct Gradients {
  std::array<double, 2> u, v, w;
};
Gradients gradientsAt(const Tri& t, double L2, double L3, const Nodal& d) {
  double DU[18], DV[18], DW[18], PAR[11], C[9];
  for (int i = 0; i < 9; ++i) C[i] = DMEM[i] / THICK;
  shellOptParameters(C, PAR);
  DKTOPT_COROTATIONAL_SCHEME_STRESTIFF_SHAPEDERIV(PAR[0], 1.0 - L2 - L3, L2, L3, t.x12(), t.x23(), t.x31(),
                                                  t.y12(), t.y23(), t.y31(), DU, DV, DW);
  const double J = t.x31() * t.y12() - t.x12() * t.y31();
  auto cart = [&](const double* D, const std::array<double, 9>& q) {
    double d2 = 0.0, d3 = 0.0;
    for (int c = 0; c < 9; ++c) d2 += D[2 * c] * q[c], d3 += D[2 * c + 1] * q[c];
    return std::array<double, 2>{(t.y31() * d2 + t.y12() * d3) / J, (-t.x31() * d2 - t.x12() * d3) / J};
  };
  const auto m = membraneOf(d), b = bendingOf(d);
  return {cart(DU, m), cart(DV, m), cart(DW, b)};
}

const double kPoints[][2] = {{0.2, 0.1}, {0.6, 0.3}, {0.15, 0.7}, {1.0 / 3.0, 1.0 / 3.0}, {0.0, 0.0}};

// u and v are linear in the nodal translations with a drilling part that
// cancels for equal rotations; w is the cubic that holds every quadratic.
TEST(CorotationalStressStiffness, InterpolationsReproduceLinearMembraneAndQuadraticBending) {
  Field f;
  f.ua = 0.7, f.ub = -0.4, f.va = 0.25, f.vb = 1.1, f.u0 = 0.5, f.v0 = -0.3, f.thz = 0.8;
  f.w0 = 0.1, f.wa = -0.6, f.wb = 0.9, f.kxx = 1.3, f.kxy = -0.45, f.kyy = 0.7;
  for (const Tri& t : kTris) {
    const Nodal d = f.at(t);
    for (const auto& p : kPoints) {
      const double L2 = p[0], L3 = p[1], L1 = 1.0 - L2 - L3;
      const double x = L1 * t.x[0] + L2 * t.x[1] + L3 * t.x[2], y = L1 * t.y[0] + L2 * t.y[1] + L3 * t.y[2];
      const Gradients g = gradientsAt(t, L2, L3, d);
      const auto gw = f.gw(x, y);
      const std::string at =
          std::string(t.name) + " at L2 " + std::to_string(L2) + ", L3 " + std::to_string(L3);
      EXPECT_NEAR(g.u[0], f.ua, 1e-13) << at;
      EXPECT_NEAR(g.u[1], f.ub, 1e-13) << at;
      EXPECT_NEAR(g.v[0], f.va, 1e-13) << at;
      EXPECT_NEAR(g.v[1], f.vb, 1e-13) << at;
      EXPECT_NEAR(g.w[0], gw[0], 1e-13) << at;
      EXPECT_NEAR(g.w[1], gw[1], 1e-13) << at;
    }
  }
}

// The drilling part of u, v is the field whose mean strain the membrane
// element's basic strain matrix holds: over the triangle (the gradients are
// linear, so the centroid gives the mean) each drilling rotation strains it
// as the basic matrix's column says. It moves the sides only normal to
// themselves, so no side is stretched along itself.
TEST(CorotationalStressStiffness, DrillingFieldIsTheMembraneElementsOwn) {
  for (const Tri& t : kTris) {
    double C[9], PAR[11], B[27];
    for (int i = 0; i < 9; ++i) C[i] = DMEM[i] / THICK;
    shellOptParameters(C, PAR);
    PAR[1] = 0.0;  // no higher-order part: B is the basic, constant one
    DKTOPT_COROTATIONAL_SCHEME_EVALMEMBRANEB(PAR, 0.2, 0.3, 0.5, t.x12(), t.x23(), t.x31(), t.y12(), t.y23(),
                                             t.y31(), B);
    for (int n = 0; n < 3; ++n) {
      Nodal d{};
      d[6 * n + 5] = 1.0;
      const Gradients g = gradientsAt(t, 1.0 / 3.0, 1.0 / 3.0, d);
      const int col = 3 * n + 2;
      EXPECT_NEAR(g.u[0], B[0 + 3 * col], 1e-13) << t.name << " node " << n + 1 << " exx";
      EXPECT_NEAR(g.v[1], B[1 + 3 * col], 1e-13) << t.name << " node " << n + 1 << " eyy";
      EXPECT_NEAR(g.u[1] + g.v[0], B[2 + 3 * col], 1e-13) << t.name << " node " << n + 1 << " gxy";
      // Alone it is not a rigid motion: the field does deform.
      EXPECT_GT(std::abs(g.u[0]) + std::abs(g.v[1]) + std::abs(g.u[1] + g.v[0]), 1e-3) << t.name;
      for (int side = 0; side < 3; ++side) {
        const int a = side, b = (side + 1) % 3;
        const double tx = t.x[b] - t.x[a], ty = t.y[b] - t.y[a];
        for (const double s : {0.0, 0.3, 0.5, 1.0}) {
          double L[3] = {};
          L[a] = 1.0 - s, L[b] = s;
          const Gradients e = gradientsAt(t, L[1], L[2], d);
          const double ett = tx * (tx * e.u[0] + ty * e.u[1]) + ty * (tx * e.v[0] + ty * e.v[1]);
          EXPECT_NEAR(ett, 0.0, 1e-13)
              << t.name << " node " << n + 1 << ", side " << a + 1 << "-" << b + 1 << " at " << s;
        }
      }
    }
  }
}

// Under a uniform membrane force state N, for fields whose gradients g the
// interpolations hold exactly, a^T K b = integral of N_ij ga_i gb_j over
// the triangle (u, v, w fields summed). Gradients of the quadratic w are
// linear, so the product is quadratic and the mid-side rule is exact.
TEST(CorotationalStressStiffness, EnergyOfFieldsIsAreaTimesForcesOnTheirGradients) {
  struct StressCase {
    const char* name;
    double ex, ey, gxy, om;
  };
  const StressCase stresses[] = {{"stretch x", 2e-3, 0, 0, 0},
                                 {"compression y", 0, -1.5e-3, 0, 0},
                                 {"shear", 0, 0, 1e-3, 0},
                                 {"mixed, turned", 1e-3, -4e-4, 6e-4, 0.3}};
  std::vector<std::pair<const char*, Field>> fields;
  {
    Field f;
    f.ua = 1.0;
    fields.push_back({"du/dx", f});
    f = {}, f.ub = 1.0;
    fields.push_back({"du/dy", f});
    f = {}, f.va = 0.6, f.vb = -1.3;
    fields.push_back({"v linear", f});
    f = {}, f.ub = -0.8, f.va = 0.8, f.thz = 0.8;
    fields.push_back({"in-plane turn", f});
    f = {}, f.wa = 1.0;
    fields.push_back({"w = x", f});
    f = {}, f.wb = -0.7, f.wa = 0.4, f.w0 = 0.3;
    fields.push_back({"w linear", f});
    f = {}, f.kxx = 1.2, f.kxy = 0.5, f.kyy = -0.9, f.wa = 0.2;
    fields.push_back({"w quadratic", f});
    f = {}, f.ua = 0.3, f.vb = 0.5, f.ub = 0.2, f.thz = -0.4, f.wa = -0.5, f.wb = 0.8, f.kyy = 0.6;
    fields.push_back({"all", f});
  }
  for (const Tri& t : kTris) {
    const double A = triArea(t);
    const double mid[3][2] = {{0.5 * (t.x[0] + t.x[1]), 0.5 * (t.y[0] + t.y[1])},
                              {0.5 * (t.x[1] + t.x[2]), 0.5 * (t.y[1] + t.y[2])},
                              {0.5 * (t.x[2] + t.x[0]), 0.5 * (t.y[2] + t.y[0])}};
    for (const auto& s : stresses) {
      const auto N = forces(s.ex, s.ey, s.gxy);
      const Mat18 K = stressStiffness(t, uniformStrain(t, s.ex, s.ey, s.gxy, s.om));
      for (const auto& [na, fa] : fields)
        for (const auto& [nb, fb] : fields) {
          double want = A * (sig(N, {fa.ua, fa.ub}, {fb.ua, fb.ub}) + sig(N, {fa.va, fa.vb}, {fb.va, fb.vb}));
          double size =
              A * (sigAbs(N, {fa.ua, fa.ub}, {fb.ua, fb.ub}) + sigAbs(N, {fa.va, fa.vb}, {fb.va, fb.vb}));
          for (const auto& m : mid) {
            want += A / 3.0 * sig(N, fa.gw(m[0], m[1]), fb.gw(m[0], m[1]));
            size += A / 3.0 * sigAbs(N, fa.gw(m[0], m[1]), fb.gw(m[0], m[1]));
          }
          // The rule's points and weights are single-precision roundings.
          EXPECT_NEAR(form(K, fa.at(t), fb.at(t)), want, 5e-8 * size + 1e-13 * maxAbs(K))
              << t.name << ", " << s.name << ": " << na << " against " << nb;
        }
    }
  }
}

// K is symmetric, couples no membrane DOF with a bending one, exerts no
// force on a rigid translation or an equal drilling turn of the nodes, and
// is zero when the element is only moved rigidly.
TEST(CorotationalStressStiffness, SymmetricUncoupledAndBlindToRigidMotion) {
  for (const Tri& t : kTris) {
    // Unequal drilling rotations: the higher-order strains make N vary.
    Nodal ud = uniformStrain(t, 1e-3, -5e-4, 8e-4, 0.1);
    ud[5] += 2e-3, ud[11] -= 1e-3;
    const Mat18 K = stressStiffness(t, ud);
    const double kmax = maxAbs(K);
    ASSERT_GT(kmax, 0.0);
    auto isBending = [](int i) { return i % 6 >= 2 && i % 6 <= 4; };
    for (int j = 0; j < 18; ++j)
      for (int i = 0; i < 18; ++i) {
        EXPECT_NEAR(K[i + 18 * j], K[j + 18 * i], 1e-14 * kmax) << t.name << " " << i + 1 << "," << j + 1;
        if (isBending(i) != isBending(j)) {
          EXPECT_EQ(K[i + 18 * j], 0.0) << t.name << " " << i + 1 << "," << j + 1;
        }
      }
    for (int dof : {0, 1, 2, 5}) {
      Nodal r{};
      for (int n = 0; n < 3; ++n) r[6 * n + dof] = 1.0;
      for (int i = 0; i < 18; ++i) {
        double f = 0.0;
        for (int j = 0; j < 18; ++j) f += K[i + 18 * j] * r[j];
        EXPECT_NEAR(f, 0.0, 1e-13 * kmax) << t.name << ", rigid DOF " << dof + 1 << ", force " << i + 1;
      }
    }
    // The bending part of u_d does not enter.
    Nodal flat = ud;
    for (int n = 0; n < 3; ++n) flat[6 * n + 2] = flat[6 * n + 3] = flat[6 * n + 4] = 0.0;
    const Mat18 Kf = stressStiffness(t, flat);
    for (int i = 0; i < 324; ++i) EXPECT_EQ(K[i], Kf[i]) << t.name << " entry " << i;
    const Mat18 Kr = stressStiffness(t, uniformStrain(t, 0.0, 0.0, 0.0, 0.4));
    EXPECT_LT(maxAbs(Kr), 1e-12 * kmax) << t.name << ": a rigid turn stresses the element";
  }
}

// The six points integrate exactly what they must: with uniform forces the
// bending block's integrand is of degree 4, and with forces linear over the
// element (unequal drilling rotations) the membrane block's is of degree 3.
// A collapsed Gauss product rule of degree 9 sums the same point terms.
TEST(CorotationalStressStiffness, SixPointRuleIsExactForItsPolynomials) {
  const double gx[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                        0.9061798459386640};
  const double gw[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                        0.2369268850561891};
  for (const Tri& t : kTris) {
    const double A = triArea(t);
    for (const bool linear : {false, true}) {
      Nodal ud = uniformStrain(t, 1e-3, -5e-4, 8e-4, 0.0);
      if (linear) ud[5] += 2e-3, ud[11] -= 1e-3;
      const auto um = membraneOf(ud);
      Mat18 ref{}, KP;
      for (int a = 0; a < 5; ++a)
        for (int b = 0; b < 5; ++b) {
          const double s = 0.5 * (gx[a] + 1.0), e = 0.5 * (gx[b] + 1.0);
          const double L2 = s, L3 = e * (1.0 - s), w = 2.0 * 0.25 * gw[a] * gw[b] * (1.0 - s);
          DKTOPT_COROTATIONAL_SCHEME_STRESTIFF_GP(KP.data(), DMEM, w * A, THICK, 1.0 - L2 - L3, L2, L3,
                                                  t.x12(), t.x23(), t.x31(), t.y12(), t.y23(), t.y31(),
                                                  um.data());
          for (int i = 0; i < 324; ++i) ref[i] += KP[i];
        }
      const Mat18 K = stressStiffness(t, ud);
      // The rule's constants are single-precision roundings.
      const double tol = 2e-7 * maxAbs(ref);
      auto isBending = [](int i) { return i % 6 >= 2 && i % 6 <= 4; };
      for (int j = 0; j < 18; ++j)
        for (int i = 0; i < 18; ++i) {
          if (linear && (isBending(i) || isBending(j))) continue;
          EXPECT_NEAR(K[i + 18 * j], ref[i + 18 * j], tol)
              << t.name << (linear ? ", linear forces " : ", uniform forces ") << i + 1 << "," << j + 1;
        }
    }
  }
}

}  // namespace
}  // namespace zelk
