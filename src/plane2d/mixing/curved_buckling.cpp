// Curved (misaligned) fibres of a serial/parallel layer: stiffness loss as
// the waves deepen, buckling into a more strongly curved shape, and the
// driver that picks the case from the amplitude and the fibre strain.
#include <algorithm>
#include <cmath>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/mixing/mixing2d.h"
#include "plane2d/state2d.h"

namespace zelk {

// Reduces the stress and tangent of compressed fibres that are wavy or buckle, and updates their
// wave. FIBRE_BUCKLING turns the strain to the fibre axes and picks the branch. A compressed wave
// goes to BUCK_CURVED, which moves the shape on through PREV_CUBEF, scales the first stress and
// tangent terms by 1 - RHO and, if the fibre had not buckled before, lets CRV_BUCKLING look for a
// sharper shape. The sign of RHO carries that history: negative means buckled.
void CRV_BUCKLING(const double* STRAT, const double* STRAN, double* STRESS, double DM, const double* CFIB,
                  const double* CFIBI, double* CFIB_T, const double* RMAT3, double& A, double& W, double& RHO,
                  double DF, double* WORK, double& L) {
  const int ic = ctl->IMATC, il = law2d.ILAYR, N = ctl->MSTRE;
  const double Em = (1 - DM) * mdl.PROPS(mdl.LCPRO(ic, il, 1), 1);
  const double r = m2d.FIBUCK(ic, il, 1), Af = 3.141592653589793 * r * r;
  const double I = r * r * r * r * 0.7853981633974483;
  const double Ef = mdl.PROPS(mdl.LCPRO(ic, il, 2), 1);
  // W/4 is the half chord and A the rise of a circular arc: A = 1, W = 8 give R = (1 + 4)/2 = 2.5
  // and sin(th) = 0.8. A must not be zero here; BUCK_CURVED tests it before the call.
  const double R = (A * A + (W / 4) * (W / 4)) / (2 * A), th = std::asin(W / (4 * R));
  const double q = th * th / 9.869604401089358, a0 = Em * R * R, a1 = Ef * I / (R * R);
  auto P = [&](int n) {
    const double t = 1.0 - n * n / q;
    return -(a0 + a1 * t * t) * q / ((a1 / a0 + 1.0) * n * n);
  };
  int n = 2;
  double Pmin = P(2);
  // |P| has a single minimum over n, so the first rise ends the search; if P(3) already exceeds
  // P(2) in size, n stops at 3 and P(2) is kept.
  for (;;) {
    ++n;
    const double p = P(n);
    if (std::abs(p) > std::abs(Pmin)) break;
    Pmin = p;
  }
  if (std::abs(Af * STRESS[0]) <= std::abs(Pmin)) return;
  double S2[6], CT2[36];
  for (int i = 0; i < N; ++i) S2[i] = STRESS[i] / (1 - RHO);
  std::copy(CFIB_T, CFIB_T + N * N, CT2);
  CT2[0] /= (1 - RHO);
  // Seeded with the stopping mode n, one past the minimising one.
  const double lambda = 0.5 * W / n;
  double A2 = 0.0, W2 = 0.0, R2 = RHO;
  HASBUCKLED(Pmin, lambda, S2, STRAT, STRAN, RMAT3, CFIB, CFIBI, DM, Af, Ef, Em, CT2, A2, W2, R2, DF, WORK);
  // The trial shape counts only if it is steeper than the present one: A/W falling from 1/20 to
  // 1/25 is rejected, and STRESS, CFIB_T, A, W and RHO stay as they came. The negated test also
  // rejects a NaN ratio.
  if (!(A2 / W2 > A / W)) return;
  BUCK_MESSAGE("Curved fibres have buckled", 37);
  A = A2, W = W2, RHO = R2;
  std::copy(S2, S2 + N, STRESS);
  std::copy(CT2, CT2 + N * N, CFIB_T);
  m2d.FIBUCK(ic, il, 2) = m2d.FIBUCK(ic, il, 3) = 0.0;
  FRAC_LEN(L, A, W);
}

void CRV_BUCKLING_NO(const double* STRAT, const double* STRAN, double* STRESS, double DM, const double* CFIB,
                     const double* CFIBI, double* CFIB_T, const double* RMAT3, double& A, double& W,
                     double& RHO, double DF, double* WORK, double& L) {
  (void)L;
  const int ic = ctl->IMATC, il = law2d.ILAYR;
  const double pi = 3.141592653589793;
  const double Em = (1 - DM) * mdl.PROPS(mdl.LCPRO(ic, il, 1), 1);
  const double r = m2d.FIBUCK(ic, il, 1), Af = pi * r * r, I = 0.25 * pi * r * r * r * r;
  const double Ef = mdl.PROPS(mdl.LCPRO(ic, il, 2), 1);  // undamaged
  // The straight fibre's criterion and half-wavelength, whatever the waves.
  const double lambda = pi * std::sqrt(std::sqrt(Ef * I / Em));
  const double Pcr = -2.0 * std::sqrt(Em * Ef * I);
  const double force = Af * STRESS[0];
  // Compression is negative: with Em = 1 and Ef I = 16, Pcr is -8, so a force of -8 buckles the
  // fibre and -7 does not.
  if (!(force < 0.0 && force <= Pcr)) return;
  A = W = 0.0;
  HASBUCKLED(Pcr, lambda, STRESS, STRAT, STRAN, RMAT3, CFIB, CFIBI, DM, Af, Ef, Em, CFIB_T, A, W, RHO, DF,
             WORK);
  m2d.FIBUCK(ic, il, 2) = m2d.FIBUCK(ic, il, 3) = 0.0;
}

void BUCK_CURVED(const double* STRAT, const double* STRAN, double* STRES, double DM, const double* CFIB,
                 const double* CFIBI, double* CFIB_T, const double* RMAT3, double& A, double& W, double& RHO,
                 double DF, int IGAUS, int JGAUS) {
  static double work[3];
  const int ic = ctl->IMATC, il = law2d.ILAYR, N = ctl->MSTRE;
  double L = -1.0;
  // The sign has to be read before PREV_CUBEF, which overwrites RHO with a new, unsigned loss.
  const bool buckled = RHO < 0.0;
  if (buckled) RHO = -RHO;
  double LSTRES[6], inc[6];
  std::copy(STRES, STRES + N, LSTRES);
  ROTV_SP(LSTRES, RMAT3, N, 1, 2);
  // PREV_CUBEF turns its strain argument in place, so it gets a copy; CRV_BUCKLING still needs
  // STRAN in the original axes.
  std::copy(STRAN, STRAN + N, inc);
  PREV_CUBEF(DM, inc, RMAT3, RHO, DF, work, A, W);
  if (A <= 0.0) RHO = A = W = 0.0;  // straightened
  LSTRES[0] *= (1 - RHO);
  // Word 6 is the fibre's first stiffness term in the layer axes, left there by CLAY_SP2D, so the
  // elastic matrices must have been formed first. With 100 stored, DF = 0.2 and RHO = 0.25 this
  // gives 60.
  CFIB_T[0] = (1 - DF) * m2d.FIBUCK(ic, il, 6) * (1 - RHO);
  // Restores the buckled mark. A straightened fibre loses it, because RHO = 0 becomes -0.0, which
  // does not test as below zero.
  if (buckled)
    RHO = -RHO;
  else if (A != 0.0)
    CRV_BUCKLING(STRAT, STRAN, LSTRES, DM, CFIB, CFIBI, CFIB_T, RMAT3, A, W, RHO, DF, work, L);
  ROTV_SP(LSTRES, RMAT3, N, 2, 2);
  std::copy(LSTRES, LSTRES + N, STRES);
  BUCK_SAVE_DB2(A, W, RHO, L, IGAUS, JGAUS);
}

void FIBRE_BUCKLING(const double* CFIB, const double* CFIBI, const double* RMAT3, const double* STRAT,
                    const double* STRAN, double* STRES, double DM, double* CFIB_T, double R, double& A,
                    double& W, double& RHO, double DF, int IGAUS, int JGAUS) {
  double LSTRAT[6];
  std::copy(STRAT, STRAT + ctl->MSTRE, LSTRAT);
  ROTV_SP(LSTRAT, RMAT3, ctl->MSTRE, 1, 1);
  if (A != 0.0 || std::isnan(A)) {
    if (LSTRAT[0] >= 0.0)
      STRAI_CONV(IGAUS, JGAUS);
    else
      BUCK_CURVED(STRAT, STRAN, STRES, DM, CFIB, CFIBI, CFIB_T, RMAT3, A, W, RHO, DF, IGAUS, JGAUS);
  } else if (LSTRAT[0] < 0.0) {
    // A straight fibre is examined only in compression; at zero or tensile strain STRES and CFIB_T
    // are left as given.
    BUCK_STRAI(CFIB, CFIBI, RMAT3, STRAT, STRAN, STRES, DM, CFIB_T, R, A, W, RHO, DF, IGAUS, JGAUS);
  }
}

}  // namespace zelk
