// Tensor utilities: storage, inversion, fatal exit, rotations, eigen-pairs,
// temperature tables and large-strain transforms, checked against closed
// forms and invariants.
#include "constitutive/elastic/tensor_utils.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "constitutive/elastic/small_products.h"
#include "constitutive/interface/constmod.h"
#include "model_fixture.h"
#include "runtime/channels.h"
#include "runtime/stop.h"

using namespace zelk;

namespace {

std::vector<std::string> readLines(const std::string& f) {
  std::ifstream in(f);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// Isotropic 6x6 elastic matrix (xx, yy, xy, zz, xz, yz; engineering shears).
std::vector<double> isotropic(double E, double nu) {
  std::vector<double> D(36, 0.0);
  const double lam = E * nu / ((1 + nu) * (1 - 2 * nu)), mu = E / (2 * (1 + nu));
  const int normal[3] = {0, 1, 3};
  for (int a : normal)
    for (int b : normal) D[a + 6 * b] = lam + (a == b ? 2 * mu : 0.0);
  for (int s : {2, 4, 5}) D[s + 6 * s] = mu;
  return D;
}

std::vector<double> matVec(const std::vector<double>& D, const double* e) {
  std::vector<double> s(6, 0.0);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) s[i] += D[i + 6 * j] * e[j];
  return s;
}

}  // namespace

TEST(MatrixStorage, PackUnpackAndInverse) {
  // Full form is row by row; symmetric form mirrors the upper triangle.
  double M[4] = {1, 3, 2, 4};  // rows (1,2), (3,4)
  double v[4];
  COMPON(v, M, 4, 1, 2, 2);
  EXPECT_EQ(std::vector<double>(v, v + 4), (std::vector<double>{1, 2, 3, 4}));
  double U[4] = {};
  COMPON(v, U, 3, 0, 1, 2);  // (1, 2, 3) -> [[1,2],[2,3]]
  EXPECT_EQ(std::vector<double>(U, U + 4), (std::vector<double>{1, 2, 2, 3}));

  // Unsymmetric 3x3: A * inv(A) = I.
  double A[9] = {2, 1, 0, -1, 3, 2, 4, 0, 1}, AI[9] = {};
  INVMTX(3, A, AI);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += A[i + 3 * k] * AI[k + 3 * j];
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-14);
    }
  // Elimination path: zero diagonal becomes 1/1e-15 (single precision), input kept.
  double D4[16] = {}, D4I[16] = {};
  D4[0] = 2;
  D4[5] = 4;
  D4[15] = 5;
  INVMTX(4, D4, D4I);
  EXPECT_DOUBLE_EQ(D4I[0], 0.5);
  EXPECT_DOUBLE_EQ(D4I[10], 999999996372506.2);
  EXPECT_EQ(D4[10], 0.0);
  // A singular 3x3 leaves the result untouched.
  double S[9] = {1, 2, 3, 2, 4, 6, 0, 1, 1}, SI[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
  INVMTX(3, S, SI);
  EXPECT_EQ(SI[4], 7.0);
}

// The order-6 product gives the bits of the plain triple loop from 0.0
// (signed zeros and all), and the product it should be.
TEST(MatrixStorage, OrderSixProductHasTheBitsOfThePlainLoop) {
  std::mt19937_64 gen(3);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int trial = 0; trial < 40; ++trial) {
    double A[36], B[36], C[36], R[36];
    for (int k = 0; k < 36; ++k) {
      A[k] = u(gen);
      B[k] = u(gen);
    }
    // Zeros of both signs and whole zero columns, as the mapped tangents have.
    for (int k = 0; k < 36; k += 5) A[k] = trial % 2 ? -0.0 : 0.0;
    for (int i = 0; i < 6; ++i) B[i + 6 * (trial % 6)] = -0.0;
    for (int j = 0; j < 6; ++j)
      for (int i = 0; i < 6; ++i) {
        double s = 0.0;
        for (int k = 0; k < 6; ++k) s += A[i + 6 * k] * B[k + 6 * j];
        R[i + 6 * j] = s;
      }
    smallMatMat6(A, B, C);
    EXPECT_EQ(std::memcmp(C, R, sizeof C), 0) << "trial " << trial;
    // The product by a vector is the product by one column.
    for (int j = 0; j < 6; ++j) {
      double v[6];
      smallMatVec(A, B + 6 * j, v, 6);
      EXPECT_EQ(std::memcmp(v, R + 6 * j, sizeof v), 0) << "trial " << trial << " column " << j;
    }
  }
  double I[36] = {}, M[36], P[36];
  for (int i = 0; i < 6; ++i) I[i + 6 * i] = 1.0;
  for (int k = 0; k < 36; ++k) M[k] = k + 1.0;
  smallMatMat6(M, I, P);
  for (int k = 0; k < 36; ++k) EXPECT_EQ(P[k], M[k]);
  smallMatMat6(I, M, P);
  for (int k = 0; k < 36; ++k) EXPECT_EQ(P[k], M[k]);
}

// The tangent mapped to the real material has the bits of the two plain
// products, whether the stress mapping is the unit matrix (skipped) or not;
// only the bitwise unit matrix counts as one.
TEST(MatrixStorage, MappedTangentHasTheBitsOfThePlainProducts) {
  cmod->reset();
  cmod->NSTRE = 6;
  std::mt19937_64 gen(5);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  double unit[36] = {};
  for (int i = 0; i < 6; ++i) unit[i + 6 * i] = 1.0;
  double negativeZero[36];
  std::memcpy(negativeZero, unit, sizeof unit);
  negativeZero[1] = -0.0;
  EXPECT_TRUE(isUnitMatrix(unit, 6));
  EXPECT_FALSE(isUnitMatrix(negativeZero, 6));
  for (int trial = 0; trial < 30; ++trial) {
    double D[36], E[36], S[36], T[36], want[36];
    for (int k = 0; k < 36; ++k) {
      D[k] = k % 7 == 0 ? -0.0 : u(gen);
      E[k] = (k % 7 == 0 ? 1.0 : 0.0) + 1e-16 * u(gen);  // a near-unit strain mapping
      S[k] = trial % 3 == 0 ? u(gen) : unit[k];
    }
    for (int j = 0; j < 6; ++j)
      for (int i = 0; i < 6; ++i) {
        double s = 0.0;
        for (int k = 0; k < 6; ++k) s += S[i + 6 * k] * D[k + 6 * j];
        T[i + 6 * j] = s;
      }
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) {
        double s = 0.0;
        for (int k = 0; k < 6; ++k) s += T[i + 6 * k] * E[k + 6 * j];
        want[i * 6 + j] = s;
      }
    double got[36];
    ANISOT(D, E, S, got);
    EXPECT_EQ(std::memcmp(got, want, sizeof got), 0) << "trial " << trial;
  }
}

TEST(FatalExit, SingularEliminationWritesReportAndFails) {
  testsupport::ScratchDir tmp;
  {
    std::ofstream("ErrMsg.dat") << std::string(500, 'x')
                                << "\nold\nold\nold\nold\nold\nold\nold\nold\nold\nold\nold\n";
  }
  double A[16] = {1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, AI[16] = {};
  try {
    INVMTX(4, A, AI);
    FAIL() << "singular matrix did not stop the run";
  } catch (const rt::RunStop& s) {
    EXPECT_NE(s.status, 0);
  }
  const auto l = readLines("ErrMsg.dat");
  ASSERT_EQ(l.size(), 11u);
  std::string stars = "     ";
  for (int i = 0; i < 34; ++i) stars += "* ";
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[2], stars);
  EXPECT_EQ(l[4], std::string(25, ' ') + "AN ERROR HAS BEEN DETECTED :");
  EXPECT_EQ(l[8], stars);
  std::string msg = "  >>>> ERROR EN LA RUTINA DE INVERSION DE MATRICES";
  EXPECT_EQ(l[9], " -->      " + msg + std::string(64 - msg.size(), ' '));
  EXPECT_EQ(l[10], std::string(13, ' ') + "  0.0000E+00" + "   " + "  0.1000E-29");
}

TEST(Rotations, KnownTurnsAndRoundTrips) {
  const double z90[3] = {90, 0, 0};
  double s[6] = {1, 0, 0, 0, 0, 0};
  ROTV(s, z90, 6, 2, 2);  // back from the rotated axes: x becomes y
  EXPECT_NEAR(s[0], 0.0, 1e-15);
  EXPECT_NEAR(s[1], 1.0, 1e-15);
  // Engineering shear of 45 degrees turns into normal strains of half its size.
  const double z45[3] = {45, 0, 0};
  double g[6] = {0, 0, 1e-3, 0, 0, 0};
  ROTV(g, z45, 6, 1, 1);
  EXPECT_NEAR(g[0], 0.5e-3, 1e-18);
  EXPECT_NEAR(g[1], -0.5e-3, 1e-18);
  EXPECT_NEAR(g[2], 0.0, 1e-18);

  const double ang[3] = {30, 50, -20};
  // Anisotropic (orthotropic-like, symmetric) stiffness and a general strain.
  std::vector<double> D = isotropic(100, 0.2);
  D[0] += 50;
  D[2 + 6 * 2] += 7;
  D[0 + 6 * 3] = D[3 + 6 * 0] = 31;
  const double eps[6] = {1e-3, -2e-4, 3e-4, 5e-4, -1e-4, 2e-4};
  std::vector<double> sig = matVec(D, eps);
  double energy = 0;
  for (int i = 0; i < 6; ++i) energy += sig[i] * eps[i];

  // The four-component form is exact only for turns about z.
  const double zOnly[3] = {30, 0, 0};
  for (int N : {4, 6}) {
    const double* a = (N == 4) ? zOnly : ang;
    std::vector<double> v(sig.begin(), sig.begin() + N), w = v;
    ROTV(w.data(), a, N, 1, 2);
    ROTV(w.data(), a, N, 2, 2);
    for (int i = 0; i < N; ++i) EXPECT_NEAR(w[i], v[i], 1e-12) << "N=" << N;
  }
  // Matrix, stress and strain rotated together stay consistent and keep the energy.
  std::vector<double> Dr = D;
  double er[6], sr[6];
  std::copy(eps, eps + 6, er);
  std::copy(sig.begin(), sig.end(), sr);
  ROTM(Dr.data(), ang, 6, 1);
  ROTV(er, ang, 6, 1, 1);
  ROTV(sr, ang, 6, 1, 2);
  std::vector<double> s2 = matVec(Dr, er);
  double e2 = 0;
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(s2[i], sr[i], 1e-12);
    e2 += sr[i] * er[i];
  }
  EXPECT_NEAR(e2, energy, 1e-15);
  ROTM(Dr.data(), ang, 6, 2);
  for (int i = 0; i < 36; ++i) EXPECT_NEAR(Dr[i], D[i], 1e-11);
  // An isotropic matrix is the same in every axes.
  std::vector<double> I = isotropic(100, 0.3), Ir = I;
  ROTM(Ir.data(), ang, 6, 1);
  for (int i = 0; i < 36; ++i) EXPECT_NEAR(Ir[i], I[i], 1e-12);
}

TEST(Eigen, JacobiAndLapackKnownPairs) {
  const double v[6] = {1, 2, 0.5, 3, 0.2, -0.4};
  double d[3] = {}, P[9] = {};
  JACOBIEIGEN(v, 3, d, P);
  EXPECT_NEAR(d[0], 0.741020, 1e-6);
  EXPECT_NEAR(d[1], 2.118386, 1e-6);
  EXPECT_NEAR(d[2], 3.140594, 1e-6);
  const double one[6] = {1, 1, 1, 0, 0, 0};
  JACOBIEIGEN(one, 3, d, P);
  EXPECT_NEAR(d[0], 0.0, 1e-15);
  EXPECT_NEAR(d[1], 2.0, 1e-15);
  EXPECT_NEAR(d[2], 0.0, 1e-15);

  // Tensor Q diag(1, 4, 9) Q^T with Q a rotation about z of 30 degrees.
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  const double Q[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
  const double lam[3] = {1, 4, 9};
  double A[9] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) A[i + 3 * j] += Q[i + 3 * k] * lam[k] * Q[j + 3 * k];
  double W[3];
  ASSERT_EQ(SYMEIG3(A, W), 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(W[k], lam[k], 1e-13);
    const double dot =
        A[0 + 3 * k] * Q[0 + 3 * k] + A[1 + 3 * k] * Q[1 + 3 * k] + A[2 + 3 * k] * Q[2 + 3 * k];
    EXPECT_NEAR(std::fabs(dot), 1.0, 1e-13);  // same direction up to sign
  }
}

TEST(TemperatureTables, InterpolationAndExtrapolation) {
  struct Case {
    std::vector<double> x, y;
    double T, expect;
  } cases[] = {
      {{100, 200}, {10, 20}, 50, 5},
      {{100, 200}, {10, 20}, 300, 30},
      {{0, 100, 200}, {0, 10, 40}, 100, 10},
      {{0, 100, 200}, {0, 10, 40}, 150, 25},
      {{0, 100, 100, 200}, {1, 1, 2, 2}, 100, 2},  // step: the value above it
  };
  for (const Case& k : cases) {
    double v = -1;
    CAMBIOPORTEMP(k.T, k.x.data(), k.y.data(), static_cast<int>(k.x.size()), v);
    EXPECT_DOUBLE_EQ(v, k.expect) << "T=" << k.T;
  }
}

TEST(LargeStrain, StretchesAndConsistentPushForward) {
  cmod->reset();
  cmod->NSTRE = 6;
  cmod->NTYPEL = 6;
  const double F2[9] = {2, 0, 0, 0, 1, 0, 0, 0, 1};
  double s1[6] = {1, 0, 0, 0, 0, 0}, s2[6] = {1, 0, 0, 0, 0, 0};
  PFB_STR(s1, F2, 1);
  PFB_STR(s2, F2, 2);
  EXPECT_DOUBLE_EQ(s1[0], 4.0);
  EXPECT_DOUBLE_EQ(s2[0], 0.25);
  double g3[6] = {0, 0, 1, 0, 0, 0}, g4[6] = {0, 0, 1, 0, 0, 0};
  PFB_STR(g3, F2, 3);
  PFB_STR(g4, F2, 4);
  EXPECT_DOUBLE_EQ(g3[2], 0.5);
  EXPECT_DOUBLE_EQ(g4[2], 2.0);

  // With S = C:E in the reference configuration, tau = F S F^T and
  // e = F^-T E F^-1, the pushed tangent must give tau = c:e.
  const double F[9] = {1.1, 0.05, -0.02, 0.1, 0.95, 0.03, 0.04, -0.06, 1.02};
  std::vector<double> C = isotropic(100, 0.25);
  C[0] += 40;
  C[1 + 6 * 0] = C[0 + 6 * 1] = 37;
  double E[6] = {2e-3, -1e-3, 1.5e-3, 4e-4, -6e-4, 8e-4};
  std::vector<double> S = matVec(C, E);
  double tau[6], e[6];
  std::copy(S.begin(), S.end(), tau);
  std::copy(E, E + 6, e);
  PFB_STR(tau, F, 1);
  PFB_STR(e, F, 3);
  std::vector<double> c = C;
  PFB_C(c.data(), F, 1);
  std::vector<double> t2 = matVec(c, e);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(t2[i], tau[i], 1e-12);
  // Back again.
  PFB_C(c.data(), F, 2);
  PFB_STR(tau, F, 2);
  PFB_STR(e, F, 4);
  for (int i = 0; i < 36; ++i) EXPECT_NEAR(c[i], C[i], 1e-11);
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(tau[i], S[i], 1e-13);
    EXPECT_NEAR(e[i], E[i], 1e-16);
  }
  cmod->reset();
}
