// The principal return of a Lubliner-Oller point (R 10, alpha 0.12, gamma 3:
// beta 7.68) built backwards: a stress s on the surface at a face, the fold,
// the corner or where they meet, a plastic strain in the normal cone there,
// and the trial s + D ep in turned axes. The closest-point return of a
// convex surface is unique, so it must give s and ep back; its tangent is
// checked against a difference of the return.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "constitutive/plasticity/plasticity_detail.h"
#include "fixture.h"

using namespace zelk;
using namespace zelk::test;

namespace {

constexpr double ALPHA = 0.12, GAMMA = 3.0, BETA = (1 - ALPHA) * 10 - 1 - ALPHA;

// Lubliner-Oller value of principal stresses (any order), written out.
double value(const double* s) {
  const double p = (s[0] + s[1] + s[2]) / 3, smax = std::max({s[0], s[1], s[2]});
  double j2 = 0;
  for (int i = 0; i < 3; ++i) j2 += (s[i] - p) * (s[i] - p) / 2;
  return (3 * ALPHA * p + std::sqrt(3 * j2) + (smax > 0 ? BETA : GAMMA) * smax) / (1 - ALPHA);
}

// Axes turned about z by 0.4 and about x by 0.7.
struct Axes {
  double m[3][3];
  Axes() {
    const double a = 0.4, b = 0.7, ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    const double r[3][3] = {{ca, -sa * cb, sa * sb}, {sa, ca * cb, -ca * sb}, {0, sb, cb}};
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) m[i][k] = r[k][i];  // m[i] is axis i
  }
  // Components (xx yy xy zz xz yz) of a principal tensor; shears doubled
  // where asked.
  Vec6 voigt(const double* v, bool engineering) const {
    const int row[6] = {0, 1, 0, 2, 0, 1}, col[6] = {0, 1, 1, 2, 2, 2};
    Vec6 out{};
    for (int k = 0; k < 6; ++k) {
      for (int i = 0; i < 3; ++i) out[k] += v[i] * m[i][row[k]] * m[i][col[k]];
      if (engineering && row[k] != col[k]) out[k] *= 2;
    }
    return out;
  }
};

struct Case {
  const char* name;
  double dir[3];  // the stress's direction, scaled onto the surface
  double mix[3];  // the plastic strain per unit multiplier is (alpha 1 + dq + a e1 + b e2)/(1 - alpha) x {a,
                  // b}, mu
  int mode;       // 0 face, 1 fold, 2 corner, 3 fold and corner
};

TEST(FoldReturn, GivesBackTheStressAndStrainOfItsTrialWithTheTangentOfTheReturn) {
  const Case cases[] = {
      {"face in tension", {1, -0.5, -3}, {BETA, 0, 2e-4}, 0},
      {"face in compression", {-1, -2, -6}, {GAMMA, 0, 2e-4}, 0},
      {"fold", {0, -1, -3}, {0.5 * (BETA + GAMMA), 0, 2e-4}, 1},
      {"corner in tension", {1, 1, -4}, {0.3 * BETA, 0.7 * BETA, 2e-4}, 2},
      {"corner in compression", {-1, -1, -5}, {0.4 * GAMMA, 0.6 * GAMMA, 2e-4}, 2},
      {"fold and corner (uniaxial compression)", {0, 0, -1}, {2.0, 2.5, 2e-4}, 3},
  };
  const Axes ax;
  for (double nu : {0.0, 0.2})
    for (double H : {0.0, 3000.0})
      for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", nu " << nu << ", H " << H);
        const double E = 1e4, G = E / (2 * (1 + nu)), K = E / (3 * (1 - 2 * nu)), mu = c.mix[2];
        const double K0 = 100, Kend = K0 + H * mu, f = value(c.dir);
        double s[3], ep[3];
        for (int i = 0; i < 3; ++i) s[i] = Kend * c.dir[i] / f;
        const double p = (s[0] + s[1] + s[2]) / 3;
        double q = 0;
        for (int i = 0; i < 3; ++i) q += 1.5 * (s[i] - p) * (s[i] - p);
        q = std::sqrt(q);
        for (int i = 0; i < 3; ++i)
          ep[i] = mu *
                  (ALPHA + 1.5 * (s[i] - p) / q +
                   (i == 0   ? c.mix[0]
                    : i == 1 ? c.mix[1]
                             : 0)) /
                  (1 - ALPHA);
        const Mat6 D = isotropic(E, nu);
        const Vec6 want = ax.voigt(s, false), wantEp = ax.voigt(ep, true);
        Vec6 trial = want;
        for (int i = 0; i < 6; ++i)
          for (int j = 0; j < 6; ++j) trial[i] += D[i + 6 * j] * wantEp[j];
        const plast::FoldSurface lo{ALPHA, BETA, GAMMA};
        auto ret = [&](const Vec6& t, Vec6& sg, Vec6& e, Mat6& T, int& mode) {
          return plast::foldReturn(6, t.data(), G, K, lo, lo, 1.0, K0, H, true, sg.data(), e.data(), T.data(),
                                   &mode);
        };
        Vec6 sg, e;
        Mat6 T;
        int mode = -1;
        ASSERT_TRUE(ret(trial, sg, e, T, mode));
        EXPECT_EQ(mode, c.mode);
        for (int i = 0; i < 6; ++i) {
          EXPECT_NEAR(sg[i], want[i], 1e-9 * K0) << i;
          EXPECT_NEAR(e[i], wantEp[i], 1e-12) << i;
        }
        // The tangent: the stress of a strain moved by h, over h (central).
        const double h = 1e-9;
        for (int j = 0; j < 6; ++j) {
          Vec6 ta = trial, tb = trial, sa, sb, x;
          Mat6 Tx;
          int ma, mb;
          for (int i = 0; i < 6; ++i) ta[i] += D[i + 6 * j] * h, tb[i] -= D[i + 6 * j] * h;
          ASSERT_TRUE(ret(ta, sa, x, Tx, ma));
          ASSERT_TRUE(ret(tb, sb, x, Tx, mb));
          for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(T[i + 6 * j], (sa[i] - sb[i]) / (2 * h), 1e-5 * E) << i << " " << j;
        }
      }
}

}  // namespace

namespace {

// Trials in every direction beyond the surface, in the principal axes: the
// return lands on the surface, and no point of the surface near it is
// closer to the trial in the elastic energy (the closest point of a convex
// surface), whichever mode it took.
TEST(FoldReturn, EveryTrialReturnsToItsClosestPointOnTheSurface) {
  const double E = 1e4, K0 = 100;
  unsigned seed = 12345;
  auto uniform = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return ((seed >> 8) & 0xFFFF) / 65535.0 * 2.0 - 1.0;
  };
  const plast::FoldSurface lo{ALPHA, BETA, GAMMA};
  int modes[4] = {};
  for (double nu : {0.0, 0.2, 0.45}) {
    const double G = E / (2 * (1 + nu)), K = E / (3 * (1 - 2 * nu)), L = K - 2 * G / 3;
    // Energy distance (t - y)^T D^-1 (t - y) of principal stresses.
    auto energy = [&](const double* t, const double* y) {
      const double d[3] = {t[0] - y[0], t[1] - y[1], t[2] - y[2]}, tr = d[0] + d[1] + d[2];
      double e = 0;
      for (int i = 0; i < 3; ++i) e += d[i] * (d[i] - L / (2 * G + 3 * L) * tr) / (2 * G);
      return e;
    };
    for (int k = 0; k < 400; ++k) {
      double t[3] = {uniform(), uniform(), uniform()};
      if (k % 4 == 0) t[1] = t[0];              // on the corner
      if (k % 8 == 1) t[0] = t[1] = 0.0;        // uniaxial
      if (k % 8 == 3) t[0] = 0.01 * uniform();  // near the fold
      std::sort(t, t + 3, [](double a, double b) { return a > b; });
      const double f = value(t);
      if (!(f > 0)) continue;
      const double scale = K0 * (1.05 + 2.0 * (uniform() + 1.0)) / f;
      for (double& x : t) x *= scale;
      const Vec6 trial{t[0], t[1], 0, t[2], 0, 0};
      Vec6 sg, ep;
      Mat6 T;
      int mode = -1;
      if (!plast::foldReturn(6, trial.data(), G, K, lo, lo, 1.0, K0, 0.0, true, sg.data(), ep.data(),
                             T.data(), &mode))
        continue;  // the apex in tension: left to the general return
      ++modes[mode];
      const double s[3] = {sg[0], sg[1], sg[3]};
      SCOPED_TRACE(testing::Message()
                   << "nu " << nu << " trial " << t[0] << " " << t[1] << " " << t[2] << " mode " << mode);
      ASSERT_NEAR(value(s), K0, 1e-9 * K0);
      const double best = energy(t, s);
      for (int j = 0; j < 60; ++j) {
        double y[3];
        for (int i = 0; i < 3; ++i) y[i] = s[i] + 2.0 * uniform();
        const double fy = value(y);
        if (!(fy > 0)) continue;
        for (double& x : y) x *= K0 / fy;
        EXPECT_GE(energy(t, y), best * (1 - 1e-12) - 1e-15);
      }
    }
  }
  // Faces and corners both (the fold alone, a line on the surface, is the
  // test above's).
  EXPECT_GT(modes[0], 100);
  EXPECT_GT(modes[2], 100);
}

}  // namespace
