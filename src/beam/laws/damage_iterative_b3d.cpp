// Iterative damage of a beam component (law 5) with its threshold curves
// and dissipation capacity, and the laws that couple damage and plasticity
// (laws 12 and 13).
#include <cmath>
#include <string>

#include "beam/laws/laws_b3d.h"
#include "beam/model/tables_b3d.h"
#include "constitutive/plasticity/plasticity_detail.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/channels.h"
#include "runtime/text.h"

namespace zelk {

namespace {
// Solves for a damage whose threshold depends on the damage itself, and couples damage with
// plasticity. DEGRAB_B3D repeats DAVARI_B3D, in which DECAPA_B3D advances the history variable
// kappa and DAEQUI_B3D reads the threshold off the tension and compression curves, until the
// threshold settles. ECUAG_B3D and ECUAH_B3D each chain a damage law with ECUAD_B3D, in different
// ways. The laws share the component record (EBASE, or lb3.VB2): word 3 is the threshold, 4 its
// slope, 5 the damage, 8 the tangent flag, and the tangent starts at word 12.
constexpr int M = 6;
constexpr double MICRO_F = 9.999999974752427e-7;  // 1e-6 held in single precision
constexpr int kThresholdPasses = 600;
double prop(int k) { return mdl.PROPS(lb3.NUMAT, k); }
}  // namespace

void DAEQF1_B3D(double DHIST, double& DCURV, double& SCURV, double SIGMA0, double QEXPO, double GFRAC,
                int IAUTO, double HSLOPE) {
  (void)GFRAC;
  // With IAUTO = 0 the curve falls from SIGMA0 at kappa = 0 to zero at kappa = 1. For SIGMA0 = 30,
  // Q = 2 and kappa = 0.5 the value is 22.5 and the slope -30.
  const double K = IAUTO == 0 ? -SIGMA0 : HSLOPE;
  if (QEXPO <= 0.0) {
    ctl->DIAG_TEXT = rt::fpad("*** EXPONENTE Q DEBE SER MAYOR A CERO", 64);
    rt::writeRecord(2, " -->" + ctl->DIAG_TEXT);
    stopB3D("  >>>> DETENIDO EN LA RUTINA PLEQS1_EP", 0.0, 0.0,
            "exponent " + numberText(QEXPO) + " of the damage curve of material " +
                std::to_string(lb3.NUMAT) + " is not above 0");
  }
  SCURV = K * std::pow(DHIST, QEXPO) + SIGMA0;
  // The slope of the curve (K is the coefficient of kappa^Q); at kappa = 0 a
  // power below 1 has no finite slope and the coefficient stands in.
  if (DHIST > 0.0)
    DCURV = K * QEXPO * std::pow(DHIST, QEXPO - 1.0);
  else
    DCURV = QEXPO == 1.0 || QEXPO < 1.0 ? K : 0.0;
}

void DACURV_B3D(int NINDI, double& SCURV, double& DCURV, double DHIST, double GFRAC, double SIGMA0,
                double QEXPO, double HSLOPE, int IAUTO) {
  // Indices 1 to 3 share one curve. Any other index leaves SCURV and DCURV as they were.
  if (NINDI >= 1 && NINDI <= 3) DAEQF1_B3D(DHIST, DCURV, SCURV, SIGMA0, QEXPO, GFRAC, IAUTO, HSLOPE);
}

void DAEQUI_B3D(double& SEQUI, double& DSEQU, double RTENS, double RCOMP, double DHIST) {
  // First property slot of each curve, tension then compression: index, and at offsets 2 to 5 the
  // exponent, slope, IAUTO and fracture energy. The energies are thus slots 13 and 19, as
  // DECAPA_B3D reads them.
  const int k0[2] = {8, 14};
  // prop(7) is the compressive strength and prop(20) its ratio to the tensile one: 30 and 10 give
  // a tensile start of 3.
  const double s0[2] = {prop(7) / prop(20), prop(7)};
  for (int i = 0; i < 2; ++i)
    DACURV_B3D(static_cast<int>(prop(k0[i])), lb3.SCURVD[i], lb3.DCURVD[i], DHIST, prop(k0[i] + 5), s0[i],
               prop(k0[i] + 2), prop(k0[i] + 3), static_cast<int>(prop(k0[i] + 4)));
  SEQUI = lb3.SCURVD[0] * RTENS + lb3.SCURVD[1] * RCOMP;
  DSEQU = lb3.DCURVD[0] * RTENS + lb3.DCURVD[1] * RCOMP;  // the derivative of the blend
}

void DECAPA_B3D(double RTENS, double RCOMP, double SUMT, double SUMC, double& DHIST, double& DKAPA,
                double& GCAPT, double& GCAPC, double YIELD, double WSTRN, double DDAMA) {
  DKAPA = 0.0;
  double L = 0.0;
  if (ctl->NTYPE == 1 || ctl->NTYPE == 2)
    L = lb3.ELMEAS;
  else
    L = lb3.VAREL1 != 0.0 ? lb3.VAREL1 : std::sqrt(lb3.ELMEAS * lb3.DETF);
  const double gt = prop(13) / L, gc = prop(19) / L;
  if (prop(19) > 0.0) {
    const double limit = plast::softeningLengthLimit(prop(1), prop(19), prop(7));
    if (L >= limit)
      stopB3D("  >>>> LONG. CARCTERISTICA DEL ELEMENTO MAYOR QUE EL LIMITE", L, limit,
              "element " + std::to_string(ctl->IELEM) + " of characteristic length " + numberText(L) +
                  " cannot soften without snap-back: the fracture energy of material " +
                  std::to_string(lb3.NUMAT) + " asks for a length below " + numberText(limit));
  }
  if (YIELD != 0.0) {
    // The factor brings the tensile sum to the compression scale of YIELD. With SUMT = 3, YIELD =
    // 30 and prop(20) = 10 it is 1, and the full gt applies. A zero YIELD takes the other branch
    // to avoid the division.
    GCAPT = gt * prop(20) * (SUMT / std::fabs(YIELD));
    GCAPC = gc * (SUMC / std::fabs(YIELD));
  } else {
    GCAPT = gt;
    GCAPC = gc;
  }
  // A capacity at or below MICRO_F adds nothing, which avoids dividing by almost zero.
  const double f = (GCAPT > MICRO_F ? RTENS / GCAPT : 0.0) + (GCAPC > MICRO_F ? RCOMP / GCAPC : 0.0);
  // kappa grows by energy released over capacity and stops at 1. With f = 2, WSTRN = 0.01 and
  // DDAMA = 0.2 it gains 0.004.
  DHIST = std::min(1.0, DHIST + f * WSTRN * DDAMA);
}

void DAVARI_B3D(double& HARDS, const double* SGTOT, double& DHIST, double& SEQUI, const double* VECTG,
                double DFDC, double DFDPHI, double YIELD, double WSTRN, double DDAMA) {
  double P[M] = {};
  PRINSI_B3D(SGTOT, P);
  const plast::Fractions f = plast::fractions(P);
  double dk = 0.0, DSEQU = 0.0;
  DECAPA_B3D(f.RTENS, f.RCOMP, f.SUMSB, f.SUMSC, DHIST, dk, lb3.GCAPD[0], lb3.GCAPD[1], YIELD, WSTRN, DDAMA);
  DAEQUI_B3D(SEQUI, DSEQU, f.RTENS, f.RCOMP, DHIST);
  const double zero[M] = {};
  PLHARD_B3D(HARDS, DFDC, DFDPHI, zero, DSEQU, 0.0, VECTG);
}

// SGTOT must hold the trial stress on entry: the passes take their tension and compression
// fractions from it, and it is overwritten only at the end. SIGMA stays undamaged throughout.
void DEGRAB_B3D(const double* SIGMA, const double* STRAP, double* EBASE, double& TANFLG, double& DHIST,
                double* DMATX, double* SGTOT, double* DMATP, const double* AEMX, const double* ASMTI,
                const double* STRAT, const double* FDEF) {
  const int n1 = ctl->NSTR1;
  TANFLG = 1.0;
  const double d0 = EBASE[5], tauOld = EBASE[7];
  double W = 0.0;
  for (int i = 0; i < n1; ++i) W += STRAT[i] * SIGMA[i];
  double VECTF[M] = {}, VECTG[M] = {}, DEVIA[M] = {};
  double PM = 0, J2 = 0, J3 = 0, SMAX = 0, TH = 0, DFDC = 0, DFDPHI = 0, tau = 0;
  MODAUX_R_B3D(SIGMA, EBASE, VECTF, VECTG, DEVIA, PM, J2, J3, SMAX, TH, DFDC, DFDPHI, tau, 2, 0.0, STRAP);
  double d = d0, tauNew = tauOld;
  // The damaged point carries (1 - d) tau: its damage resumes only past the
  // equivalent stress r / (1 - d) it had reached; below it the point unloads
  // and reloads along its secant. A broken point stays broken.
  const double r0 = EBASE[3], h0 = EBASE[4];
  const bool broken = !(d0 < 1.0);
  // With r0 = 20 and d0 = 0.2, tr is 25: a tau of 24 keeps the old damage, while one of 40 goes on
  // to the iteration. A broken point skips the division by zero.
  const double tr = broken ? 0.0 : r0 / (1.0 - d0);
  if (broken || std::fabs(ctl->TOLER * 1.0E-4 * tr) > tau - std::fabs(tr)) {
    if (ctl->LARGE != 0 && ctl->KLAR2 == 2 && ctl->NTYPE >= 3 && ctl->NTYPE <= 5)
      pullBackTangent(DMATX, FDEF);
    // Below the threshold the tangent is the damaged secant, as the stress is.
    DARIGI_B3D(DMATX, DMATP, d0, ASMTI, AEMX, FDEF, 0.0, SIGMA, VECTF);
  } else {
    double rPrev = EBASE[3];
    // First guess from the old threshold: r = 20, tau = 40 and d0 = 0.2 give dd = 0.5 - 0.2 = 0.3.
    double dd = (1.0 - rPrev / tau) - d0, dt = 0.0, h = DHIST;
    tauNew = tau;
    for (int k = 1;;) {
      // Each pass restarts from the kappa stored at entry, because dd is the whole damage
      // increment of the step. Carrying h over would count the increment again in every pass.
      h = DHIST;
      DAVARI_B3D(EBASE[4], SGTOT, h, EBASE[3], VECTG, DFDC, DFDPHI, tau, W, dd);
      ++k;
      dt = 1.0 - EBASE[3] / tau;
      dd = dt - d0;
      if (k > kThresholdPasses)
        stopB3D("  >>>>  >>>>  DETENIDO EN -DEGRAB- ", ctl->IELEM, ctl->KGPNT,
                "the damage threshold of element " + std::to_string(ctl->IELEM) + " did not settle in " +
                    std::to_string(kThresholdPasses) + " evaluations: last " + numberText(EBASE[3]));
      if (std::fabs(EBASE[3] - rPrev) > ctl->TOLER) {
        rPrev = EBASE[3];
        continue;
      }
      break;
    }
    // Only here do the new damage and kappa replace the old ones; the passes worked on h and dt.
    if (dd > 0.0 && dt <= 1.0) {
      d = dt, DHIST = h;
    } else {
      // A step that takes no damage dissipates nothing: the threshold, its
      // slope and kappa stay where the last damage left them.
      EBASE[3] = r0, EBASE[4] = h0, tauNew = tauOld;
    }
    if (ctl->KRESL > 1) {
      TANFLG = 0.0;
      // d = 1 - r / tau: its slope at the converged threshold, against the
      // criterion's gradient taken into strain space.
      const double r = EBASE[3], dalph = d == d0 && dd <= 0.0 ? 0.0 : r / (tau * tau);
      PROVEC_B3D(DMATX, VECTF, 1, M);
      DARIGI_B3D(DMATX, DMATP, d, ASMTI, AEMX, FDEF, dalph, SIGMA, VECTF);
    } else {
      ANISOT_B3D(DMATX, AEMX, ASMTI, DMATP);
    }
  }
  for (int i = 0; i < n1; ++i) SGTOT[i] = (1.0 - d) * SIGMA[i];
  EBASE[5] = d;
  EBASE[7] = tauNew;
}

void ECUAG_B3D(double* SIGMA, const double* STRES, double* STRAP, double* DMATX, double* SGTOT, double DVOLU,
               double* DEEPP, const double* AEMX, const double* ASMT, const double* ASMTI,
               const double* STRAT, const double* FDEF) {
  const int n1 = ctl->NSTR1;
  double* VB2 = lb3.VB2.data();
  double S1[M] = {}, S2[M] = {}, ELAS[M] = {};
  for (int i = 0; i < M; ++i) {
    // Copies made before DEGRAA_B3D, which overwrites SIGMA with the damaged stress. ECUAD_B3D
    // needs the undamaged one.
    S1[i] = S2[i] = SIGMA[i];
    // Damage is driven by the elastic strain: a total of 0.003 with 0.001 plastic leaves 0.002.
    ELAS[i] = i < n1 ? STRAT[i] - STRAP[i] : STRAT[i];
  }
  DEGRAA_B3D(SIGMA, STRES, STRAP, VB2, VB2[8], DMATX, SGTOT, VB2 + 12, ELAS, DVOLU, ASMTI, AEMX, FDEF);
  ECUAD_B3D(S1, STRAP, VB2, VB2[8], DMATX, S2, DVOLU, VB2 + 12, DEEPP, AEMX, ASMT, ASMTI, STRAT, FDEF);
  // Plasticity worked on the undamaged stress, so the damage factor is applied once, at the end.
  for (int i = 0; i < n1; ++i) SGTOT[i] = (1.0 - VB2[5]) * S2[i];
}

void ECUAH_B3D(double* SIGMA, double* STRAP, double* DMATX, double* SGTOT, double DVOLU, double* DEEPP,
               const double* AEMX, const double* ASMT, const double* ASMTI, const double* STRAT,
               const double* DMANX) {
  (void)DMANX;
  const int n1 = ctl->NSTR1;
  double* VB2 = lb3.VB2.data();
  const double F0[9] = {};
  // The reverse of ECUAG_B3D: damage comes first, and plasticity then sees the damaged stress and
  // stiffness.
  DEGRAB_B3D(SIGMA, STRAP, VB2, VB2[8], VB2[9], DMATX, SGTOT, VB2 + 12, AEMX, ASMTI, STRAT, F0);
  const double d = VB2[5];
  double S2[M] = {}, D1[M * M] = {};
  for (int i = 0; i < n1; ++i) {
    // DEGRAB_B3D leaves SIGMA undamaged, so it is scaled here. S2 therefore already carries the
    // damage, and the final copy must not apply it again.
    SIGMA[i] *= 1.0 - d;
    S2[i] = SIGMA[i];
    for (int j = 0; j < n1; ++j) D1[i + j * M] = (1.0 - d) * DMATX[i + j * M];
  }
  ECUAD_B3D(SIGMA, STRAP, VB2, VB2[8], D1, S2, DVOLU, VB2 + 12, DEEPP, AEMX, ASMT, ASMTI, STRAT, F0);
  for (int i = 0; i < n1; ++i) SGTOT[i] = S2[i];
}

}  // namespace zelk
