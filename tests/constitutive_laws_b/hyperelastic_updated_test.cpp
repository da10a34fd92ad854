// Neo-Hookean law 22 and Ogden law 17: stresses against closed forms and the
// derivative of the strain energy, tangents against a central difference of
// the stress that leaves the component driver (S and dS/dE, the updated
// Lagrangian results pulled back with F^-1 as the driver does).
#include <array>
#include <cmath>
#include <vector>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/laws/laws.h"
#include "law_point.h"

using namespace zelk;
using namespace zelk::lawtest;

namespace {

using M3 = std::array<double, 9>;  // column-major

constexpr int KF[6] = {0, 1, 0, 2, 0, 1}, LF[6] = {0, 1, 1, 2, 2, 2};

M3 mul(const M3& A, const M3& B) {
  M3 C{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) C[i + 3 * j] += A[i + 3 * k] * B[k + 3 * j];
  return C;
}
M3 tr(const M3& A) {
  M3 T;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) T[i + 3 * j] = A[j + 3 * i];
  return T;
}
double det(const M3& A) {
  return A[0] * (A[4] * A[8] - A[7] * A[5]) - A[3] * (A[1] * A[8] - A[7] * A[2]) +
         A[6] * (A[1] * A[5] - A[4] * A[2]);
}
M3 inv(const M3& A) {
  const double d = det(A);
  M3 I;
  I[0] = (A[4] * A[8] - A[5] * A[7]) / d;
  I[3] = (A[6] * A[5] - A[3] * A[8]) / d;
  I[6] = (A[3] * A[7] - A[6] * A[4]) / d;
  I[1] = (A[7] * A[2] - A[1] * A[8]) / d;
  I[4] = (A[0] * A[8] - A[6] * A[2]) / d;
  I[7] = (A[6] * A[1] - A[0] * A[7]) / d;
  I[2] = (A[1] * A[5] - A[4] * A[2]) / d;
  I[5] = (A[3] * A[2] - A[0] * A[5]) / d;
  I[8] = (A[0] * A[4] - A[3] * A[1]) / d;
  return I;
}
M3 diag(double a, double b, double c) { return {a, 0, 0, 0, b, 0, 0, 0, c}; }

enum Law { NEO, OGDEN };

struct Hyper : LawPoint {
  Law law = NEO;
  void material(Law l, int nlarg) {
    law = l;
    cmod->LARGE = 1;
    cmod->NLARG = nlarg;
    if (l == NEO) {
      setElementType(6);
      prop(1) = 1000.0;
      prop(2) = 0.3;
    } else {
      setElementType(8);
      const double mu[3] = {300.0, 10.0, -5.0}, al[3] = {1.3, 5.0, -2.0};
      for (int r = 0; r < 3; ++r) {
        prop(81 + r) = mu[r];
        prop(84 + r) = al[r];
      }
      cmod->PRESEL = 25.0;
    }
  }
  // Stress vector as the law returns it, and its tangent (column-major).
  void call(M3 F, double* s, double* D = nullptr) {
    double J = det(F), strat[6] = {}, flag = 1.0;
    double* tb = tangentBlock();
    if (law == NEO)
      ECUAK(F.data(), J, strat, s, tb, flag);
    else
      OGDENIZQ(F.data(), J, s, tb, flag);
    EXPECT_EQ(flag, 0.0);
    if (D)
      for (int p = 0; p < 6; ++p)
        for (int q = 0; q < 6; ++q) D[p + 6 * q] = tb[p * 6 + q];
  }
  // Second Piola-Kirchhoff stress and dS/dE as the component driver hands
  // them on.
  void material(M3 F, double* S, double* D = nullptr) {
    call(F, S, D);
    if (cmod->NLARG != 2) return;
    M3 tau;
    for (int p = 0; p < 6; ++p) tau[KF[p] + 3 * LF[p]] = tau[LF[p] + 3 * KF[p]] = S[p];
    const M3 Fi = inv(F);
    const M3 Sm = mul(mul(Fi, tau), tr(Fi));
    for (int p = 0; p < 6; ++p) S[p] = Sm[KF[p] + 3 * LF[p]];
    if (D) PFB_C(D, F.data(), 2);
  }
  // F moved by h along the Voigt strain direction q: dE is the unit strain
  // (engineering shear), dF = F^-T dE.
  static M3 moved(const M3& F, int q, double h) {
    M3 dE{};
    const double v = KF[q] == LF[q] ? 1.0 : 0.5;
    dE[KF[q] + 3 * LF[q]] = dE[LF[q] + 3 * KF[q]] = v;
    const M3 dF = mul(tr(inv(F)), dE);
    M3 G;
    for (int i = 0; i < 9; ++i) G[i] = F[i] + h * dF[i];
    return G;
  }
  // Strain energy of the material, written from its definition.
  double energy(const M3& F) const {
    const M3 C = mul(tr(F), F);
    const double J = det(F);
    if (law == NEO) {
      const double E = 1000.0, nu = 0.3, lam = E * nu / ((1 + nu) * (1 - 2 * nu)), mu = E / (2 * (1 + nu));
      return mu / 2 * (C[0] + C[4] + C[8] - 3) - mu * std::log(J) + lam / 2 * std::log(J) * std::log(J);
    }
    M3 V = C;
    double W[3];
    SYMEIG3(V.data(), W);
    double psi = -cmod->PRESEL * J;  // the element's pressure is held fixed
    for (int r = 0; r < 3; ++r) {
      const double mu = prop(81 + r), al = prop(84 + r);
      double sum = 0.0;
      for (double x : W) sum += std::pow(std::pow(J, -1.0 / 3.0) * std::sqrt(x), al);
      psi += mu / al * (sum - 3.0);
    }
    return psi;
  }
};

struct Setting {
  Law law;
  int nlarg;
};
const Setting kSettings[] = {{NEO, 1}, {NEO, 2}, {OGDEN, 1}, {OGDEN, 2}};

// A general gradient with three distinct stretches and a rotation.
const M3 kF = {1.2, -0.08, 0.03, 0.1, 0.9, -0.06, 0.05, 0.12, 1.1};

// Rotation by angle t about the unit axis (x, y, z), times diag(a, b, c):
// two equal stretches in directions off the axes.
M3 rotatedStretch(double a, double b, double c) {
  const double x = 1 / std::sqrt(3.0), y = x, z = x, t = 0.7, co = std::cos(t), si = std::sin(t), v = 1 - co;
  const M3 R = {co + x * x * v,     y * x * v + z * si, z * x * v - y * si,
                x * y * v - z * si, co + y * y * v,     z * y * v + x * si,
                x * z * v + y * si, y * z * v - x * si, co + z * z * v};
  return mul(R, mul(diag(a, b, c), tr(R)));
}

TEST_F(Hyper, StressIsTheDerivativeOfTheStrainEnergy) {
  for (const Setting& st : kSettings) {
    material(st.law, st.nlarg);
    double S[6];
    material(kF, S);
    const double h = 1e-6;
    for (int q = 0; q < 6; ++q) {
      const double dpsi = (energy(moved(kF, q, h)) - energy(moved(kF, q, -h))) / (2 * h);
      EXPECT_NEAR(S[q], dpsi, 1e-6 * maxAbs(S, 6) + 1e-7)
          << "law " << st.law << " NLARG " << st.nlarg << " q " << q;
    }
  }
}

TEST_F(Hyper, TangentIsTheCentralDifferenceOfTheStress) {
  for (const Setting& st : kSettings) {
    // Distinct stretches, then two and three coincident ones.
    for (const M3& F : {kF, diag(1.3, 0.95, 0.8), diag(1.1, 1.1, 0.9), rotatedStretch(1.2, 1.2, 0.9),
                        rotatedStretch(1.05, 1.05, 1.05), diag(1, 1, 1)}) {
      material(st.law, st.nlarg);
      double S[6], D[36];
      material(F, S, D);
      const double h = 1e-6;
      for (int q = 0; q < 6; ++q) {
        double Sp[6], Sm[6];
        material(moved(F, q, h), Sp);
        material(moved(F, q, -h), Sm);
        for (int p = 0; p < 6; ++p)
          EXPECT_NEAR(D[p + 6 * q], (Sp[p] - Sm[p]) / (2 * h), 1e-6 * maxAbs(D, 36))
              << "law " << st.law << " NLARG " << st.nlarg << " entry " << p << "," << q;
      }
    }
  }
}

// Uniaxial and equibiaxial stretch, principal Kirchhoff stresses in closed
// form; the total Lagrangian result is S_ii = tau_ii / a_i^2.
TEST_F(Hyper, PrincipalStretchesGiveTheClosedFormStresses) {
  const double E = 1000.0, nu = 0.3, lam = E * nu / ((1 + nu) * (1 - 2 * nu)), mu = E / (2 * (1 + nu));
  auto neo = [&](double a1, double a2, double a3) {
    const double lnJ = std::log(a1 * a2 * a3);
    return std::array<double, 3>{mu * (a1 * a1 - 1) + lam * lnJ, mu * (a2 * a2 - 1) + lam * lnJ,
                                 mu * (a3 * a3 - 1) + lam * lnJ};
  };
  // Isochoric stretches (J = 1): the deviator of sum mu_r a^alpha_r, less p.
  const double p = 25.0;
  auto ogdenUniaxial = [&](double s) {
    double d = 0.0;
    for (int r = 0; r < 3; ++r)
      d += prop(81 + r) * (std::pow(s, prop(84 + r)) - std::pow(s, -prop(84 + r) / 2));
    return std::array<double, 3>{2 * d / 3 - p, -d / 3 - p, -d / 3 - p};
  };
  auto ogdenEquibiaxial = [&](double s) {
    double d = 0.0;
    for (int r = 0; r < 3; ++r)
      d += prop(81 + r) * (std::pow(s, prop(84 + r)) - std::pow(s, -2 * prop(84 + r)));
    return std::array<double, 3>{d / 3 - p, d / 3 - p, -2 * d / 3 - p};
  };
  for (int nlarg : {1, 2}) {
    struct Case {
      Law law;
      std::array<double, 3> a;
    };
    const Case cases[] = {{NEO, {1.3, 1.0, 1.0}},
                          {NEO, {1.2, 1.2, 1.0}},
                          {OGDEN, {1.4, 1 / std::sqrt(1.4), 1 / std::sqrt(1.4)}},
                          {OGDEN, {1.25, 1.25, 1 / (1.25 * 1.25)}}};
    for (const Case& cs : cases) {
      material(cs.law, nlarg);
      const auto& a = cs.a;
      const std::array<double, 3> tau = cs.law == NEO  ? neo(a[0], a[1], a[2])
                                        : a[0] == a[1] ? ogdenEquibiaxial(a[0])
                                                       : ogdenUniaxial(a[0]);
      double s[6];
      call(diag(a[0], a[1], a[2]), s);
      const int pos[3] = {0, 1, 3};
      for (int i = 0; i < 3; ++i) {
        const double want = nlarg == 2 ? tau[i] : tau[i] / (a[i] * a[i]);
        EXPECT_NEAR(s[pos[i]], want, 1e-9 * std::fabs(tau[0]) + 1e-6) << "NLARG " << nlarg << " i " << i;
      }
      for (int q : {2, 4, 5}) EXPECT_NEAR(s[q], 0.0, 1e-9);
    }
  }
}

// At rest the Ogden material is linear elastic with the shear modulus
// (1/2) sum mu_r alpha_r; the held pressure adds p to every shear entry.
TEST_F(Hyper, OgdenAtRestHasTheSmallStrainShearModulus) {
  for (int nlarg : {1, 2}) {
    material(OGDEN, nlarg);
    double s[6], D[36];
    call(diag(1, 1, 1), s, D);
    const double p = cmod->PRESEL, mu0 = 0.5 * (300 * 1.3 + 10 * 5.0 - 5 * -2.0);
    for (int q : {0, 1, 3}) EXPECT_NEAR(s[q], -p, 1e-12);
    for (int q : {0, 1, 3}) EXPECT_NEAR(D[q + 6 * q], 4 * mu0 / 3 + p, 1e-6);
    EXPECT_NEAR(D[0 + 6 * 1], -2 * mu0 / 3 - p, 1e-6);
    for (int q : {2, 4, 5}) EXPECT_NEAR(D[q + 6 * q], mu0 + p, 1e-6) << "NLARG " << nlarg;
  }
}

TEST_F(Hyper, OgdenUniaxialStretchOfTheOneTermMaterial) {
  // mu = 1, alpha = 2, s = 1.2, J = 1: tau = (s^2 - m, 1/s - m, 1/s - m).
  material(OGDEN, 2);
  prop(81) = 1.0, prop(84) = 2.0, prop(82) = prop(83) = 0.0;
  cmod->PRESEL = 0.0;
  const double s = 1.2, m = (s * s + 2 / s) / 3;
  double t[6];
  call(diag(s, 1 / std::sqrt(s), 1 / std::sqrt(s)), t);
  EXPECT_NEAR(t[0], s * s - m, 1e-9);
  EXPECT_NEAR(t[0], 0.4044444444, 1e-9);
  EXPECT_NEAR(t[1], 1 / s - m, 1e-9);
  EXPECT_NEAR(t[3], 1 / s - m, 1e-9);
}

TEST_F(Hyper, NeoHookeanPerturbationTangentTakesTheStressFromTheStrainVector) {
  material(NEO, 1);
  cmod->NMATX_M(1) = 3;
  double* tb = tangentBlock();
  for (int i = 0; i < 36; ++i) tb[i] = 7.0;  // stands for the elastic matrix
  const M3 C = mul(tr(kF), kF);
  double strat[6];
  for (int p = 0; p < 6; ++p) strat[p] = (KF[p] == LF[p]) ? 0.5 * (C[KF[p] * 4] - 1.0) : C[KF[p] + 3 * LF[p]];
  double s[6], ref[6], flag = 1.0;
  M3 junk = diag(2.0, 2.0, 2.0);  // F is not read on this path
  double J = det(junk);
  ECUAK(junk.data(), J, strat, s, tb, flag);
  EXPECT_EQ(flag, 0.0);
  for (int i = 0; i < 36; ++i) EXPECT_EQ(tb[i], 7.0);
  cmod->NMATX_M(1) = 1;
  call(kF, ref);
  for (int p = 0; p < 6; ++p) EXPECT_NEAR(s[p], ref[p], 1e-10 * maxAbs(ref, 6));
}

TEST_F(Hyper, RefusedSettingsStopTheRunWithTheirMessage) {
  struct Case {
    Law law;
    int type, large, nlarg, nmatx;
    const char* text;
  };
  const Case cases[] = {
      {NEO, 8, 1, 1, 1, ">>DETENIDO EN -ECUAK- Requiere grandes def 3D"},
      {NEO, 6, 0, 1, 1, ">>DETENIDO EN -ECUAK- Requiere grandes def 3D"},
      {NEO, 6, 1, 2, 3, ">>MATRIZ TANGENTE POR PERT. NO IMPLEMENTADA EN NEOHOOKE CON U.L."},
      {NEO, 6, 1, 3, 1, "  >>>> DETENIDO EN -ECUAK- (NLARG INCORRECTO)"},
      {OGDEN, 6, 1, 1, 1, ">>DETENIDO EN -OGDENizq- Requiere grandes def 3D-HIBRIDOS"},
      {OGDEN, 8, 1, 2, 3, ">>MATRIZ TANGENTE POR PERT. NO IMPLEMENTADA EN OGDEN CON U.L."},
      {OGDEN, 8, 1, 1, 3,
       ">>MATRIZ TANGENTE POR PERT. NO IMPLEMENTADA CON ELEM.H\xCD"
       "BRIDOS"},
      {OGDEN, 8, 1, 0, 1, "  >>>> DETENIDO EN -OGDENizq- (NLARG INCORRECTO) "},
  };
  for (const Case& cs : cases) {
    material(cs.law, 1);
    setElementType(cs.type);
    cmod->LARGE = cs.large;
    cmod->NLARG = cs.nlarg;
    cmod->NMATX_M(1) = cs.nmatx;
    double s[6];
    const std::string report = expectStop([&] { call(diag(1, 1, 1), s); });
    EXPECT_NE(report.find(std::string(" -->      ") + cs.text), std::string::npos) << cs.text << "\n"
                                                                                   << report;
    EXPECT_NE(report.find("0.1700E+02"), std::string::npos) << report;  // the element number
  }
}

}  // namespace
