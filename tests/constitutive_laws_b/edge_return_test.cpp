// Tresca and Mohr-Coulomb solid points driven from a face of the prism onto
// an edge (two principal stresses equal after the return): every law lands
// on both faces, and the consistent tangent of laws 8 and 10 is the central
// difference of the stress update there, principal axes turning with the
// shear components included.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/laws/laws.h"
#include "law_point.h"

using namespace zelk;
using namespace zelk::lawtest;

namespace {

constexpr double E = 1000.0, NU = 0.25, S0 = 2.0, EY = S0 / E;
constexpr double kPi = 3.14159265358979323846;

using Law = void (*)(double*, double*, double*, double&, double&, double*, double*, double*, double*, double&,
                     double&, double*, double*, double&);

// Law 1 has the argument list of the explicit laws.
void law1(double* SIGMA, double* STRAP, double* F, double& DETF, double& DVOLU, double* DMATX, double* AEMX,
          double* ASMT, double* ASMTI, double& DAMNUM, double& DISINC, double* SGTOT, double* DMATP,
          double& FLAG) {
  double strat[6] = {}, s3 = 0.0;
  ECUAA(SIGMA, strat, STRAP, F, DVOLU, DETF, DMATX, AEMX, AEMX, ASMT, ASMTI, DAMNUM, DISINC, s3, SGTOT, DMATP,
        FLAG);
}

struct LawCase {
  const char* name;
  Law law;
  bool consistent;
};
const LawCase kLaws[] = {{"1", law1, false}, {"9", ECUAE, false}, {"8", ECUAD, true}, {"10", ECUAF, true}};

// Principal stresses, largest first.
std::vector<double> principal(const std::vector<double>& s) {
  double A[9] = {s[0], s[2], s[4], s[2], s[1], s[5], s[4], s[5], s[3]}, W[3];
  SYMEIG3(A, W);
  return {W[2], W[1], W[0]};
}

struct EdgePoint : LawPoint {
  double D[36], I6[36] = {}, F[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double strap[6] = {}, tangent[36] = {}, damnum = 0, disinc = 0, detf = 1.0, dvolu = 1.0;
  double phi = 0.0;

  // Criterion crit (1 Tresca, 3 Mohr-Coulomb of friction angle phiDeg and
  // the classical strength ratio), associated, linear hardening h.
  void material(int crit, double phiDeg, double h) {
    LawPoint::SetUp();
    isotropicD(E, NU, D);
    for (int i = 0; i < 6; ++i) I6[i + 6 * i] = 1.0, strap[i] = 0.0;
    damnum = disinc = 0.0;
    cmod->FLXCRIT(1) = cmod->POTSCH(1) = crit;
    cmod->HARTYP(1) = 3;
    cmod->TYPEFLUX(1) = 2;
    cmod->NMATX_M(1) = 2;
    cmod->KRESL = 2;
    cmod->TOLER = 1e-4;
    prop(1) = E, prop(2) = NU, prop(7) = S0;
    prop(8) = prop(9) = prop(10) = 1;  // power law of exponent 1: s0 + h kappa
    prop(11) = h;
    prop(12) = 1;
    phi = phiDeg * kPi / 180.0;
    const double t = std::tan(kPi / 4 + phi / 2);
    prop(20) = prop(26) = t * t;
    cmod->INTVAR(2) = cmod->INTVAR(3) = phi;
    cmod->INTVAR(4) = S0;
    cmod->INTVAR(11) = 1.0;
  }
  std::vector<double> at(Law law, const double* eps) {
    double trial[6] = {}, sg[6];
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) trial[i] += D[i + 6 * j] * (eps[j] - strap[j]);
    std::copy(trial, trial + 6, sg);
    law(trial, strap, F, detf, dvolu, D, I6, I6, I6, damnum, disinc, sg, tangent, cmod->INTVAR(9));
    return std::vector<double>(sg, sg + 6);
  }
  // The equivalent stress of the principal stresses: the strength on the
  // surface (Mohr-Coulomb scaled to the compressive strength).
  double yieldOf(const std::vector<double>& s) const {
    const std::vector<double> p = principal(s);
    const double sp = std::sin(phi);
    return ((p[0] - p[2]) + (p[0] + p[2]) * sp) / (1 - sp);
  }
};

// First a step onto a face (sigma_xx - sigma_yy shear, the third principal
// stress in between), then a step whose trial stress lies beyond an edge:
// an axisymmetric extension with shears that turn the principal axes.
const double kFace[6] = {1.0, -1.0, 0.0, 0.0, 0.0, 0.0};
const double kEdge[6] = {3.0, -1.2, 0.6, -1.5, 0.4, -0.3};

TEST_F(EdgePoint, ReturnLandsOnBothFacesOfTheEdge) {
  struct Case {
    int crit;
    double phiDeg, h;
  };
  for (const Case c : {Case{1, 0.0, 0.0}, Case{1, 0.0, 100.0}, Case{3, 20.0, 0.0}})
    for (const LawCase& lc : kLaws) {
      const std::string what = std::string("law ") + lc.name + " criterion " + std::to_string(c.crit) +
                               " h " + std::to_string(c.h);
      material(c.crit, c.phiDeg, c.h);
      double e1[6], e2[6];
      for (int i = 0; i < 6; ++i) e1[i] = 1.5 * EY * kFace[i], e2[i] = 1.5 * EY * kEdge[i];
      at(lc.law, e1);
      ASSERT_EQ(cmod->INTVAR(9), 0.0) << what;
      const std::vector<double> s = at(lc.law, e2);
      const std::vector<double> p = principal(s);
      // Two principal stresses meet: an edge.
      EXPECT_NEAR(std::min(p[0] - p[1], p[1] - p[2]), 0.0, 1e-6 * S0) << what;
      const double threshold = cmod->INTVAR(4);
      EXPECT_NEAR(yieldOf(s), threshold, 1e-6 * S0) << what;
      // Hardening on the plastic work per unit strength.
      if (c.h != 0.0) {
        EXPECT_NEAR(threshold, S0 + c.h * cmod->INTVAR(1), 1e-9 * S0) << what;
      }
      // The plastic strain is isochoric for Tresca, dilatant by the
      // Mohr-Coulomb potential otherwise, and spans both faces' normals.
      const double vol = strap[0] + strap[1] + strap[3];
      if (c.crit == 1) {
        EXPECT_NEAR(vol, 0.0, 1e-12) << what;
      } else {
        EXPECT_GT(vol, 0.0) << what;
      }
    }
}

TEST_F(EdgePoint, ConsistentTangentIsTheDifferenceOfTheUpdateAtTheEdge) {
  for (int crit : {1, 3})
    for (const LawCase& lc : kLaws) {
      if (!lc.consistent) continue;
      material(crit, crit == 3 ? 20.0 : 0.0, 50.0);
      double e1[6], e2[6];
      for (int i = 0; i < 6; ++i) e1[i] = 1.5 * EY * kFace[i], e2[i] = 1.5 * EY * kEdge[i];
      at(lc.law, e1);
      const std::vector<double> iv(cmod->INTVAR.data(), cmod->INTVAR.data() + NINT + 36);
      const std::vector<double> sp(strap, strap + 6);
      auto restore = [&] {
        std::copy(iv.begin(), iv.end(), cmod->INTVAR.data());
        std::copy(sp.begin(), sp.end(), strap);
      };
      const std::vector<double> se = at(lc.law, e2);
      double T[36];
      std::copy(tangent, tangent + 36, T);
      // The split of the two equal principal stresses (their normal
      // difference and the shear of their axes), as engineering strains.
      double A[9] = {se[0], se[2], se[4], se[2], se[1], se[5], se[4], se[5], se[3]}, W[3];
      SYMEIG3(A, W);
      const int p = W[1] - W[0] < W[2] - W[1] ? 0 : 1, q = p + 1;
      const double *ma = A + 3 * p, *mb = A + 3 * q;
      auto voigt = [](auto tensor) {
        return std::vector<double>{tensor(0, 0), tensor(1, 1),     2 * tensor(0, 1),
                                   tensor(2, 2), 2 * tensor(0, 2), 2 * tensor(1, 2)};
      };
      const std::vector<std::vector<double>> splits = {
          voigt([&](int r, int c) { return (ma[r] * ma[c] - mb[r] * mb[c]) / std::sqrt(2.0); }),
          voigt([&](int r, int c) { return (ma[r] * mb[c] + mb[r] * ma[c]) / std::sqrt(2.0); })};
      // Tensor inner product of two engineering strain vectors.
      auto dot = [](const std::vector<double>& u, const std::vector<double>& v) {
        double s = 0.0;
        for (int i = 0; i < 6; ++i) s += u[i] * v[i] * (i == 2 || i >= 4 ? 0.5 : 1.0);
        return s;
      };
      const double h = 1e-7 * EY;
      auto difference = [&](const std::vector<double>& w) {
        double ep[6], em[6];
        for (int i = 0; i < 6; ++i) ep[i] = e2[i] + h * w[i], em[i] = e2[i] - h * w[i];
        restore();
        const std::vector<double> s1 = at(lc.law, ep);
        restore();
        const std::vector<double> s2 = at(lc.law, em);
        std::vector<double> d(6);
        for (int i = 0; i < 6; ++i) d[i] = (s1[i] - s2[i]) / (2 * h);
        return d;
      };
      auto times = [&](const std::vector<double>& w) {
        std::vector<double> d(6, 0.0);
        for (int i = 0; i < 6; ++i)
          for (int j = 0; j < 6; ++j) d[i] += T[i * 6 + j] * w[j];
        return d;
      };
      const std::string what = std::string("law ") + lc.name + " criterion " + std::to_string(crit);
      // Every strain that keeps the split: the tangent is the difference.
      for (int j = 0; j < 6; ++j) {
        std::vector<double> w(6, 0.0);
        w[j] = 1.0;
        for (const auto& v : splits) {
          const double c = dot(w, v) / dot(v, v);
          for (int i = 0; i < 6; ++i) w[i] -= c * v[i];
        }
        const std::vector<double> fd = difference(w), t = times(w);
        for (int i = 0; i < 6; ++i)
          EXPECT_NEAR(t[i], fd[i], 1e-6 * E) << what << " row " << i << " column " << j;
      }
      // The split itself leaves the stress on the edge (no stiffness), where
      // the tangent keeps a millionth of a face's, so that a body wholly on
      // the edge has a pivot and Newton its rate.
      for (const auto& v : splits) {
        const std::vector<double> fd = difference(v), t = times(v);
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(fd[i], 0.0, 1e-6 * E) << what;
        EXPECT_GT(dot(t, v), 0.0) << what;
        EXPECT_LT(dot(t, v), 1e-5 * E * dot(v, v)) << what;
      }
    }
}

}  // namespace
