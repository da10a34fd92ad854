// Elasto-plastic law 3: combined kinematic and isotropic hardening with a
// yield threshold that follows the temperature of the point.
#include <cmath>
#include <string>

#include "beam/laws/laws_b3d.h"
#include "beam/model/tables_b3d.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"

namespace zelk {

namespace {
constexpr int M = 6;
constexpr double Q_TOL_F = 9.999999747378752E-5;  // 1e-4 held in single precision
// The limit is tested before the correction, so at most 999 corrections are made.
constexpr int kPasses = 1000;
double prop(int k) { return mdl.PROPS(lb3.NUMAT, k); }
}  // namespace

// Shape functions come first, then the temperature they interpolate, then the property found from
// the table at that temperature. The ratio multiplies TFACT, so the caller must reset it to 1
// beforehand. A table value of 180 against a reference of 240 gives 0.75, and a stress of 90 then
// counts as 120.
void MATTEMP1_B3D(double EXISP, double ETASP, int KPROP) {
  SFR2D_B3D(ETASP, EXISP);
  double t = 0.0, y = 0.0, slope = 0.0;
  GAUSSPVAR_B3D(t);
  PLEQS3_B3D(y, t, slope, static_cast<int>(prop(66)), lb3.XTEMP, lb3.YTEMP);
  lb3.TFACT = lb3.TFACT * y / prop(KPROP);
}

// Starts from the trial stress in SIGMA and repeats plastic corrections until a residual measure
// is small enough. The residual compares the deviatoric stress change with the elastic and plastic
// parts of the strain increment, and the threshold change with its hardening. An elastic step has
// zero residual and leaves on the first pass without a correction.
void ECUAC_B3D(double* SIGMA, double* DESIG, double* STRAP, const double* PRESG, double* EBASE,
               double& TANFLG, const double* DMATX, double* SGTOT, double DVOLU, double* DMATP, double* DEEPP,
               const double* STRAT, const double* STRAN, const double* AEMX, const double* ASMT,
               const double* TRAN3, const double* ASMTI, const double* FDEF, double ETASP, double EXISP) {
  const int ns = ctl->NSTRE, n1 = ctl->NSTR1, m = lb3.NUMAT;
  TANFLG = 0.0;
  // r0 keeps the threshold at entry, since EBASE[3] changes with each correction while the
  // residual needs the change over the whole step.
  const double G = prop(1) * 0.5 / (prop(2) + 1.0), r0 = EBASE[3], s0 = prop(7), HKIN = prop(32),
               eta = prop(34);
  double DEPRE[M] = {}, DELTE[M] = {}, OMEGA[M] = {}, DS[M] = {}, VECTF[M] = {}, VECTG[M] = {}, DVECT[M] = {},
         DEVIA[M] = {}, DPLAS[M * M] = {}, UMATX[M * M] = {};
  // PRESG is reduced to its deviator, to be compared with that of SIGMA.
  const double p0 = (PRESG[0] + PRESG[1] + PRESG[3]) / 3.0;
  DEPRE[0] = PRESG[0] - p0;
  DEPRE[1] = PRESG[1] - p0;
  DEPRE[2] = PRESG[2];
  DEPRE[3] = PRESG[3] - p0;
  for (int i = 0; i < n1; ++i) {
    DEEPP[i] = 0.0;
    UMATX[i + M * i] = 1.0;
  }
  // Halves the engineering shear, so that 2G times the halved value is the shear stress G * gamma.
  UMATX[2 + M * 2] = 0.5;
  double YIELD = 0.0, ANORM = 0.0, PM = 0, J2 = 0, J3 = 0, SQ = 0, SMAX = 0, TH = 0, DFDC = 0, DFDPHI = 0;
  bool corrected = false;
  for (int pass = 1;; ++pass) {
    PLINVA_B3D(SIGMA, EBASE[1], EBASE[0], PM, J2, J3, DEVIA, SQ, SMAX, TH, DFDC, DFDPHI, YIELD, HKIN, STRAP,
               FDEF);
    // The reset belongs inside the loop: MATTEMP1_B3D multiplies TFACT, and without it the ratio
    // would pile up from pass to pass.
    lb3.TFACT = 1.0;
    if (static_cast<int>(prop(66)) != 0 && ctl->ICOUP == 2) MATTEMP1_B3D(EXISP, ETASP, 7);
    YIELD /= lb3.TFACT;
    // phi is the excess over the threshold divided by the total hardening modulus. H is read again
    // on each pass because the correction rescales EBASE[4].
    const double H = EBASE[4], Hs = HKIN + H, phi = (YIELD - EBASE[3]) / Hs;
    // c / phi, finite at phi = 0 where c itself is 0. Below the threshold
    // the plastic terms vanish as the correction does: otherwise an elastic
    // step keeps a residual that only the corrections' rescaling of the
    // hardening modulus wears down.
    const double cOverPhi = phi > 0.0 ? 1.0 / ((eta * Hs / (3.0 * G) + phi) * YIELD) : 0.0,
                 c = phi * cOverPhi;
    const double pe = (STRAN[0] + STRAN[1] + STRAN[3]) / 3.0;
    DELTE[0] = STRAN[0] - pe;
    DELTE[1] = STRAN[1] - pe;
    DELTE[2] = STRAN[2];
    DELTE[3] = STRAN[3] - pe;
    double w = 0.0;
    for (int i = 0; i < n1; ++i) w += DEVIA[i] * DELTE[i];
    // Both terms vanish below the threshold, where c and cOverPhi are zero.
    const double a = 3.0 * G * cOverPhi * w, rh = EBASE[3] - r0 - c * w;
    const double p = (SIGMA[0] + SIGMA[1] + SIGMA[3]) / 3.0;
    OMEGA[0] = SIGMA[0] - p - DEPRE[0] + a * DEVIA[0];
    OMEGA[1] = SIGMA[1] - p - DEPRE[1] + a * DEVIA[1];
    OMEGA[2] = SIGMA[2] - DEPRE[2] + a * DEVIA[2];
    OMEGA[3] = SIGMA[3] - p - DEPRE[3] + a * DEVIA[3];
    for (int i = 0; i < n1; ++i) {
      double s = 0.0;
      for (int j = 0; j < n1; ++j) s += UMATX[i + M * j] * DELTE[j];
      OMEGA[i] -= 2.0 * G * s;
    }
    // The measure joins the hardening and stress residuals and is compared with an absolute
    // tolerance, so its strictness depends on the units of stress.
    double Q = G * rh * rh;
    for (int i = 0; i < n1; ++i)
      for (int j = 0; j < n1; ++j) Q += OMEGA[i] * UMATX[i + M * j] * OMEGA[j];
    if (Q <= Q_TOL_F) break;
    if (pass >= kPasses)
      stopB3D("  >>>>  >>>>  DETENIDO EN -ECUAC- ", ctl->IELEM, ctl->KGPNT,
              "law 3 of element " + std::to_string(ctl->IELEM) + " found no stress meeting its residual in " +
                  std::to_string(kPasses) + " passes (measure " + numberText(Q) + ")");
    PLYIEL_B3D(VECTF, EBASE[1], mdl.NCRIT(m), prop(20), prop(23), prop(24), prop(25), J2, DEVIA, SQ, SMAX, TH,
               ANORM, FDEF);
    for (int i = 0; i < n1; ++i) VECTG[i] = VECTF[i];
    // For potential criterion 6 the direction is first transformed as a strain with the inverse of
    // TRAN3.
    if (mdl.NCRIP(m) == 6) PFB_STR_B3D(VECTG, TRAN3, 3);
    PROVEC_B3D(ASMT, VECTG, 2, n1);
    PROVEC_B3D(AEMX, VECTG, 1, n1);
    NORMAL_B3D(VECTG, ANORM);
    double v = 0.0;
    for (int i = 0; i < ns; ++i) v += DEVIA[i] * DESIG[i];
    // No plastic strain arises below the threshold or when DESIG points against the deviator. With
    // YIELD = 300, eta * Hs = 1000, phi = 0.01 and v = 30000, k is 2.5e-8 * 300 = 7.5e-6.
    const double k = 9.0 / (4.0 * YIELD * YIELD * eta * Hs) * std::max(0.0, phi) * std::max(0.0, v);
    double sq = 0.0, gf = 0.0;
    for (int i = 0; i < n1; ++i) {
      DEEPP[i] = k * DEVIA[i];
      STRAP[i] += DEEPP[i];
      sq += STRAP[i] * STRAP[i];
      gf += VECTG[i] * VECTF[i];
    }
    // Recomputed from the accumulated plastic strain rather than summed by increments.
    EBASE[0] = std::sqrt(2.0 * sq / 3.0);
    // Uses the modulus read at the start of the pass; the next line replaces it. A base of 240, H
    // = 1000 and an equivalent strain of 0.01 give 250.
    EBASE[3] = s0 + H * EBASE[0];
    EBASE[4] = -DFDC * H * std::sqrt(2.0 * gf / 3.0);
    for (int i = 0; i < ns; ++i) {
      DS[i] = 0.0;
      for (int j = 0; j < ns; ++j) DS[i] += DMATX[i + M * j] * DEEPP[j];
    }
    for (int i = 0; i < ns; ++i) {
      // The same correction leaves both vectors, so their difference stays fixed during the
      // iteration.
      DESIG[i] -= DS[i];
      SIGMA[i] -= DS[i];
    }
    corrected = true;
  }
  EBASE[11] = lb3.TFACT * EBASE[3];
  for (int i = 0; i < n1; ++i) SGTOT[i] = SIGMA[i];
  // A call that made no correction has no flow vectors of its own: the
  // record keeps the tangent it has.
  if (ctl->KRESL > 1 && corrected) {
    double AB = 0.0;
    // PLFLOW_B3D must run first, since it supplies the AB and DVECT that the tangent uses.
    PLFLOW_B3D(VECTF, AB, DMATX, EBASE[4], VECTG, DVECT);
    PLRIGI_B3D(AB, VECTG, VECTF, DVECT, DMATX, DMATP, EBASE, DPLAS, AEMX, ASMTI, STRAT, STRAP, YIELD, FDEF,
               SGTOT);
  }
  const double J = lb3.DETF;
  for (int i = 0; i < n1; ++i) lb3.DISIP += J * DVOLU * SGTOT[i] * DEEPP[i];
  // DAMNU gathers EBASE[0] weighted by deformed volume, and DAMDE the volume of the points where
  // it is positive. Both add to what other points have left there.
  lb3.DAMNU += J * EBASE[0] * DVOLU;
  if (EBASE[0] > 0.0) lb3.DAMDE += J * DVOLU;
}

}  // namespace zelk
