// The plane-stress return of Tresca and Mohr-Coulomb (30 degrees, strength
// ratio 3) at the edge a uniaxial stress sits on (E 2e5, nu 0.25 and 0.45,
// yield stress 100, perfectly plastic or hardening), its trial along x or
// turned by 30 degrees in the plane: the stress on the edge, and the tangent
// against central differences of the return, which it matches but for the
// thousandth of the elastic matrix in the principal normal block that gives
// the lateral strain its pivot (the derivative has none there: the material
// leaves a bar's width anywhere between the two faces' flows).
#include <gtest/gtest.h>

#include <cmath>

#include "constitutive/plasticity/plasticity_detail.h"

using namespace zelk;

namespace {

constexpr double E = 2e5, S0 = 100.0;

struct Edge {
  double f[3], nu, H;
  bool ret(const double* trial, double* s, double* T) const {
    double ep[4];
    bool two = false;
    return plast::planeStressEdgeReturn(trial, E, nu, f, f, S0, H, true, s, ep, T, true, &two) && two;
  }
};

TEST(PlaneStressEdgeReturn, TangentIsTheReturnsDerivativeButForAThousandthOfTheElasticMatrix) {
  double mc[3];
  ASSERT_TRUE(plast::principalCoefficients(3, std::atan(1.0) * 4 / 6, 3.0, mc));
  for (int crit : {1, 3})
    for (double nu : {0.25, 0.45})
      for (double H : {0.0, 2e4})
        for (double sign : {1.0, -1.0})
          for (double turn : {0.0, 30.0}) {
            SCOPED_TRACE(testing::Message() << "criterion " << crit << " nu " << nu << " H " << H << " sign "
                                            << sign << " turn " << turn);
            Edge e{{1, 0, -1}, nu, H};
            if (crit == 3)
              for (int i = 0; i < 3; ++i) e.f[i] = mc[i];
            // Strength along the stress: 100 in Tresca, 100 / 3 in
            // Mohr-Coulomb's tension, 100 in its compression.
            const double fs = sign > 0 ? e.f[0] : -e.f[2], t = turn * std::atan(1.0) / 45;
            const double c = std::cos(t), sn = std::sin(t), u = 1.6 * S0 / fs * sign;
            const double trial[4] = {u * c * c, u * sn * sn, u * sn * c, 0.0};
            double s[4], T[16];
            // Mohr-Coulomb's tension edge at nu 0.45 is reached by a
            // narrower bar than the elastic one (a face's return here).
            if (crit == 3 && nu == 0.45 && sign > 0) {
              EXPECT_FALSE(e.ret(trial, s, T));
              continue;
            }
            ASSERT_TRUE(e.ret(trial, s, T));
            // On the edge: uniaxial along the trial's axis, at the strength
            // grown by H times the multipliers.
            const double sx = s[0] * c * c + s[1] * sn * sn + 2 * s[2] * sn * c;
            const double sy = s[0] * sn * sn + s[1] * c * c - 2 * s[2] * sn * c;
            EXPECT_NEAR(sy, 0.0, 1e-10 * S0);
            EXPECT_EQ(s[3], 0.0);
            if (H == 0.0) {
              EXPECT_NEAR(sx * fs * sign, S0, 1e-10 * S0);
            }
            // Central differences of the stress under a strain de: the trial
            // moves by the plane-stress elastic matrix times de.
            const double d = E / (1 - nu * nu),
                         De[3][3] = {{d, nu * d, 0}, {nu * d, d, 0}, {0, 0, d * (1 - nu) / 2}};
            // The regularisation: 1e-3 of the normal block in the
            // principal axes (along the trial and across it).
            const double m[2][2] = {{c, sn}, {-sn, c}};
            for (int col = 0; col < 3; ++col) {
              const double h = 1e-7 * S0 / E;
              double sp[4], sm[4], tp[4], tm[4], W[16];
              for (int k = 0; k < 4; ++k) tp[k] = tm[k] = trial[k];
              for (int k = 0; k < 3; ++k) tp[k] += De[k][col] * h, tm[k] -= De[k][col] * h;
              ASSERT_TRUE(e.ret(tp, sp, W));
              ASSERT_TRUE(e.ret(tm, sm, W));
              // Normal strains of the unit strain col along the axes.
              const double g[3][2] = {{1, 0}, {0, 1}, {0.5, 0.5}};
              double en[2];
              for (int i = 0; i < 2; ++i)
                en[i] = col < 2 ? m[i][col] * m[i][col] : 2 * g[2][0] * m[i][0] * m[i][1];
              double reg[3] = {};
              for (int i = 0; i < 2; ++i) {
                const double ds = 1e-3 * (d * en[i] + nu * d * en[1 - i]);
                reg[0] += ds * m[i][0] * m[i][0], reg[1] += ds * m[i][1] * m[i][1],
                    reg[2] += ds * m[i][0] * m[i][1];
              }
              for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(T[k + 4 * col], (sp[k] - sm[k]) / (2 * h) + reg[k], 1e-6 * E) << k << " " << col;
            }
          }
}

}  // namespace
