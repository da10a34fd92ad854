// Neo-Hookean (16) and Ogden (23) laws: stresses against the closed-form
// incompressible uniaxial and equibiaxial answers, tangents of both
// formulations against central differences of the second Piola-Kirchhoff
// stress, and the stops.
#include <gtest/gtest.h>

#include <cmath>

#include "constitutive/laws/laws.h"
#include "law_fixture.h"

using namespace zelk;
using namespace zelk::test;

namespace {

constexpr int PAIR[6][2] = {{0, 0}, {1, 1}, {0, 1}, {2, 2}, {0, 2}, {1, 2}};

struct M3 {
  double v[9] = {};
  double& operator()(int i, int j) { return v[i + 3 * j]; }
  double operator()(int i, int j) const { return v[i + 3 * j]; }
};

M3 mul(const M3& a, const M3& b) {
  M3 c;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c(i, j) += a(i, k) * b(k, j);
  return c;
}

M3 diag(double a, double b, double c) {
  M3 m;
  m(0, 0) = a;
  m(1, 1) = b;
  m(2, 2) = c;
  return m;
}

double det(const M3& a) {
  double d = 0.0;
  DETERM(a.v, 3, d);
  return d;
}

// A fixed rotation, so that b and C differ.
M3 rotation() {
  const double t = 0.4, s = 0.3;
  M3 rz = diag(1, 1, 1), rx = diag(1, 1, 1);
  rz(0, 0) = rz(1, 1) = std::cos(t);
  rz(1, 0) = std::sin(t);
  rz(0, 1) = -std::sin(t);
  rx(1, 1) = rx(2, 2) = std::cos(s);
  rx(2, 1) = std::sin(s);
  rx(1, 2) = -std::sin(s);
  return mul(rz, rx);
}

// F = R sqrt(C) with C = I + 2E of the Green-Lagrange strain e (engineering shears).
M3 gradientOf(const Vec& e, const M3& R) {
  M3 C = diag(1 + 2 * e[0], 1 + 2 * e[1], 1 + 2 * e[3]);
  C(0, 1) = C(1, 0) = e[2];
  C(0, 2) = C(2, 0) = e[4];
  C(1, 2) = C(2, 1) = e[5];
  double W[3];
  M3 V = C;
  SYMEIG3(V.v, W);
  M3 U;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int a = 0; a < 3; ++a) U(i, j) += V(i, a) * std::sqrt(W[a]) * V(j, a);
  return mul(R, U);
}

Vec strainOf(const M3& F) {
  M3 Ft;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) Ft(i, j) = F(j, i);
  const M3 C = mul(Ft, F);
  return {0.5 * (C(0, 0) - 1), 0.5 * (C(1, 1) - 1), C(0, 1), 0.5 * (C(2, 2) - 1), C(0, 2), C(1, 2)};
}

enum Law { NEO = 16, OGDEN = 23 };

void setupLaw(Law law, int nlarg) {
  setupPoint(6, law == NEO ? 8 : 6);
  cmod->LARGE = 1;
  cmod->NLARG = nlarg;
  if (law == NEO) {
    prop(81) = 1.5;      // half the shear modulus
    cmod->PRESEL = 2.0;  // element pressure, of the size of the shear stress
  } else {
    // Treloar's rubber, scaled, with a bulk modulus a hundred times the shear one.
    prop(80) = 100.0;
    prop(81) = 6.3, prop(82) = 0.012, prop(83) = -0.1;
    prop(84) = 1.3, prop(85) = 5.0, prop(86) = -2.0;
  }
}

// Stress and tangent of the law at F (J = det F).
void callLaw(Law law, const M3& F, Vec& S, Mat& D) {
  M3 f = F;
  double J = det(F);
  Vec strat = strainOf(F);
  double flag = 1.0;
  if (law == NEO)
    NHOOK(f.v, J, S.data(), tangentBlock(), flag);
  else
    ECUAL(f.v, J, strat.data(), S.data(), tangentBlock(), flag);
  EXPECT_EQ(flag, 0.0);
  D = blockMatrix(tangentBlock(), 6);
}

// Push-forward of a material tangent (vector form) with F.
Mat pushForward(const Mat& Cm, const M3& F) {
  double CC[3][3][3][3];
  auto comp = [](int i, int j) {
    for (int m = 0; m < 6; ++m)
      if ((PAIR[m][0] == i && PAIR[m][1] == j) || (PAIR[m][0] == j && PAIR[m][1] == i)) return m;
    return -1;
  };
  for (int I = 0; I < 3; ++I)
    for (int J = 0; J < 3; ++J)
      for (int K = 0; K < 3; ++K)
        for (int L = 0; L < 3; ++L) CC[I][J][K][L] = Cm[comp(I, J) + 6 * comp(K, L)];
  Mat c{};
  for (int m = 0; m < 6; ++m)
    for (int n = 0; n < 6; ++n) {
      const int i = PAIR[m][0], j = PAIR[m][1], k = PAIR[n][0], l = PAIR[n][1];
      double s = 0.0;
      for (int I = 0; I < 3; ++I)
        for (int J = 0; J < 3; ++J)
          for (int K = 0; K < 3; ++K)
            for (int L = 0; L < 3; ++L) s += F(i, I) * F(j, J) * F(k, K) * F(l, L) * CC[I][J][K][L];
      c[m + 6 * n] = s;
    }
  return c;
}

Vec pushStress(const Vec& S, const M3& F) {
  M3 s;
  for (int m = 0; m < 6; ++m) s(PAIR[m][0], PAIR[m][1]) = s(PAIR[m][1], PAIR[m][0]) = S[m];
  M3 Ft;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) Ft(i, j) = F(j, i);
  const M3 t = mul(mul(F, s), Ft);
  Vec out;
  for (int m = 0; m < 6; ++m) out[m] = t(PAIR[m][0], PAIR[m][1]);
  return out;
}

struct TangentCase {
  const char* name;
  Law law;
  Vec strain;  // Green-Lagrange strain of the state
};

// The material tangent must be dS/dE; the spatial one its push-forward.
// Relative tolerance 1e-5: the laws' single-precision exponents make the
// tangent consistent to about 1e-7, the difference step adds 1e-9.
TEST(HyperelasticTangent, BothFormulationsMatchCentralDifference) {
  const TangentCase cases[] = {
      {"neo-Hookean, general state", NEO, {0.12, -0.05, 0.08, 0.03, -0.04, 0.06}},
      {"neo-Hookean, identity", NEO, {0, 0, 0, 0, 0, 0}},
      {"Ogden, general state", OGDEN, {0.12, -0.05, 0.08, 0.03, -0.04, 0.06}},
      {"Ogden, identity", OGDEN, {0, 0, 0, 0, 0, 0}},
      {"Ogden, distinct principal stretches", OGDEN, {0.2, -0.06, 0, 0.05, 0, 0}},
      {"Ogden, two equal stretches", OGDEN, {0.2, 0, 0, 0, 0, 0}},
      {"Ogden, pure volume change", OGDEN, {0.05, 0.05, 0, 0.05, 0, 0}},
  };
  const M3 R = rotation();
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    setupLaw(tc.law, 1);
    auto S = [&](const Vec& e) {
      Vec s;
      Mat d;
      callLaw(tc.law, gradientOf(e, R), s, d);
      return s;
    };
    const Mat fd = centralDifference(S, tc.strain, 6, 1e-6);
    Vec S0;
    Mat material;
    const M3 F = gradientOf(tc.strain, R);
    callLaw(tc.law, F, S0, material);
    EXPECT_LT(relGap(material.data(), fd.data(), 36), 1e-5) << "material tangent";

    setupLaw(tc.law, 2);
    Vec tau;
    Mat spatial;
    callLaw(tc.law, F, tau, spatial);
    const Vec tauRef = pushStress(S0, F);
    for (int m = 0; m < 6; ++m) EXPECT_NEAR(tau[m], tauRef[m], 1e-9) << "Kirchhoff stress is F S F^T";
    const Mat cRef = pushForward(fd, F);
    EXPECT_LT(relGap(spatial.data(), cRef.data(), 36), 1e-5) << "spatial tangent";
  }
}

// Incompressible uniaxial (F = diag(l, l^-1/2, l^-1/2)) and equibiaxial
// (F = diag(l, l, l^-2)) stretch: the nominal stress of the loaded direction
// is (tau_11 - tau_lateral) / l whatever the pressure.
TEST(HyperelasticStress, IncompressibleNominalStressInClosedForm) {
  struct Case {
    Law law;
    bool biaxial;
    double stretch;
  };
  const Case cases[] = {{NEO, false, 1.6},   {NEO, false, 0.7},   {NEO, true, 1.3},
                        {OGDEN, false, 1.6}, {OGDEN, false, 0.7}, {OGDEN, true, 1.3}};
  for (const auto& c : cases)
    for (int nlarg : {1, 2}) {
      SCOPED_TRACE(std::string(c.law == NEO ? "neo-Hookean" : "Ogden") +
                   (c.biaxial ? " biaxial " : " uniaxial ") + std::to_string(c.stretch) + " formulation " +
                   std::to_string(nlarg));
      setupLaw(c.law, nlarg);
      const double l = c.stretch;
      const M3 F = c.biaxial ? diag(l, l, 1 / (l * l)) : diag(l, 1 / std::sqrt(l), 1 / std::sqrt(l));
      Vec S;
      Mat D;
      callLaw(c.law, F, S, D);
      const Vec tau = nlarg == 2 ? S : pushStress(S, F);
      const double lateral = c.biaxial ? tau[3] : tau[1];
      double expected = 0.0;
      if (c.law == NEO) {
        const double mu = 2 * prop(81);
        expected = c.biaxial ? mu * (l - std::pow(l, -5)) : mu * (l - std::pow(l, -2));
      } else {
        for (int p = 0; p < 3; ++p) {
          const double m = prop(81 + p), a = prop(84 + p);
          expected += c.biaxial ? m * (std::pow(l, a - 1) - std::pow(l, -2 * a - 1))
                                : m * (std::pow(l, a - 1) - std::pow(l, -a / 2 - 1));
        }
      }
      // 1e-6: the single-precision exponent of J^-2/3 at J = 1.
      EXPECT_NEAR((tau[0] - lateral) / l, expected, 1e-6 * std::fabs(expected));
      EXPECT_NEAR(tau[c.biaxial ? 0 : 1], tau[c.biaxial ? 1 : 3], 1e-9);  // the two equal directions
      EXPECT_NEAR(tau[2], 0.0, 1e-9);
    }
}

// Total formulation with the numerical tangent: C and J come from the strain
// the caller perturbs, the tangent block is left to the caller.
TEST(HyperelasticStress, OgdenTotalFormulationFromStrainWhenTangentIsNumerical) {
  const M3 F = gradientOf({0.12, -0.05, 0.08, 0.03, -0.04, 0.06}, rotation());
  setupLaw(OGDEN, 1);
  Vec fromF;
  Mat D;
  callLaw(OGDEN, F, fromF, D);
  cmod->NMATX_M(1) = 3;
  std::fill(tangentBlock(), tangentBlock() + 36, -7.0);
  M3 wrong = diag(1, 1, 1);  // F must not be used on this path
  double J = 1.0, flag = 1.0;
  Vec strat = strainOf(F), S;
  ECUAL(wrong.v, J, strat.data(), S.data(), tangentBlock(), flag);
  EXPECT_LT(relGap(S.data(), fromF.data(), 6), 1e-12);
  EXPECT_EQ(flag, 0.0);
  EXPECT_EQ(tangentBlock()[17], -7.0);
}

TEST(HyperelasticStops, RefusedSettingsEndTheRun) {
  struct Case {
    Law law;
    int kind, large, nlarg, nmatx;
    const char* text;
  };
  const Case cases[] = {
      {NEO, 6, 1, 2, 1, ">>DETENIDO EN -NEOHOOK- Requiere grandes def 3D-HIBRIDOS"},
      {NEO, 8, 0, 2, 1, ">>DETENIDO EN -NEOHOOK- Requiere grandes def 3D-HIBRIDOS"},
      {NEO, 8, 1, 2, 3, ">>MATRIZ TANGENTE POR PERT. NO IMPLEMENTADA EN NEOHOOKE CON U.L."},
      {NEO, 8, 1, 1, 3,
       ">>MATRIZ TANGENTE POR PERT. NO IMPLEMENTADA CON ELEM.H\xCD"
       "BRIDOS"},
      {NEO, 8, 1, 3, 1, "  >>>> DETENIDO EN -NEOHOOK- (NLARG INCORRECTO)"},
      {OGDEN, 8, 1, 2, 1, ">>DETENIDO EN -ECUAL- Requiere grandes def 3D"},
      {OGDEN, 6, 0, 2, 1, ">>DETENIDO EN -ECUAL- Requiere grandes def 3D"},
      {OGDEN, 6, 1, 2, 3, ">>MATRIZ TANGENTE POR PERT. NO IMPLEMENTADA EN OGDEN CON U.L."},
      {OGDEN, 6, 1, 0, 1, "  >>>> DETENIDO EN -ECUAL- (NLARG INCORRECTO)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    setupLaw(c.law, c.nlarg);
    cmod->ELVAR(3) = c.kind;
    cmod->LARGE = c.large;
    cmod->NMATX_M(1) = c.nmatx;
    const std::string msg = stopMessage([&] {
      Vec S;
      Mat D;
      callLaw(c.law, diag(1.1, 1, 1), S, D);
    });
    EXPECT_NE(msg.find(c.text), std::string::npos) << msg;
    EXPECT_NE(msg.find("0.7000E+01"), std::string::npos) << "element number";
  }
}

}  // namespace
