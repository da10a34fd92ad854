// The plasticity step of the beam component laws: one evaluation of a
// component at a stress (invariants, yield and flow vectors, hardening
// update, flow factor), its reduced form, and the elasto-plastic tangent.
#include <algorithm>
#include <cmath>

#include "beam/laws/laws_b3d.h"
#include "core/numerics/small_matrix.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"

namespace zelk {

namespace {
constexpr int M = 6;
constexpr double ONE_MILLI_F = 0.0010000000474974513;  // 0.001 held in single precision
double prop(int k) { return mdl.PROPS(lb3.NUMAT, k); }
}  // namespace

// Evaluates one component at a stress in a fixed order: invariants and yield value, flow vectors
// if KFLOW is 2, hardening update, then flow factor. With another KFLOW, VECTF and VECTG are used
// as they arrive, so the caller must keep them from an earlier evaluation.
void MODAUX_B3D(const double* SIGMA, double* EBASE, const double* DMATX, double* VECTF, double* VECTG,
                double* DVECT, double* DEVIA, const double* DP, double& PMEAN, double& SJ2, double& SJ3,
                double& SMAX, double& THETA, double& DFDC, double& DFDPHI, double& YIELD, double& ABETA,
                int KFLOW, int ITASK, double HKIN, const double* STRAP, const double* AEMX,
                const double* ASMT, double* WORK, double KAPPO, const double* FDEF) {
  (void)WORK;
  const int m = lb3.NUMAT, n = ctl->NSTR1;
  double SQRJ2 = 0.0, PNORM = 0.0;
  PLINVA_B3D(SIGMA, EBASE[1], EBASE[0], PMEAN, SJ2, SJ3, DEVIA, SQRJ2, SMAX, THETA, DFDC, DFDPHI, YIELD, HKIN,
             STRAP, FDEF);
  lb3.TFACT = 1.0;
  const double w11 = lb3.VB2[10];
  // A factor below 1 raises the equivalent stress: 90 with 0.6 becomes 150. VECTF is divided by
  // the same factor further down, so that it stays the derivative of the scaled value.
  if (w11 < 1.0) YIELD /= w11;
  bool fresh = false;
  if (KFLOW == 2) {
    PLYIEL_B3D(VECTF, EBASE[1], mdl.NCRIT(m), prop(20), prop(23), prop(24), prop(25), SJ2, DEVIA, SQRJ2, SMAX,
               THETA, PNORM, FDEF);
    // When yield and potential share criterion, angle and parameter within the tolerance, the
    // second evaluation is saved. The copy is taken before VECTF is rescaled, so VECTG keeps its
    // unscaled length on both branches.
    if (mdl.NCRIT(m) == mdl.NCRIP(m) && std::fabs(EBASE[1] - EBASE[2]) <= ONE_MILLI_F &&
        std::fabs(prop(20) - prop(26)) <= ONE_MILLI_F) {
      for (int i = 0; i < n; ++i) VECTG[i] = VECTF[i];
    } else {
      PLYIEL_B3D(VECTG, EBASE[2], mdl.NCRIP(m), prop(26), prop(27), prop(28), prop(29), SJ2, DEVIA, SQRJ2,
                 SMAX, THETA, PNORM, FDEF);
    }
    if (w11 < 1.0)
      for (int i = 0; i < n; ++i) VECTF[i] /= w11;
    fresh = true;
  }
  // A re-evaluation without new vectors keeps the mapped direction it has.
  const bool updated = ctl->LARGE != 0 && ctl->KLAR2 == 2 && ctl->NTYPE >= 3 && ctl->NTYPE <= 5;
  if (fresh) {
    // The direction is carried by F^T ( ) F before the anisotropy matrices act on it, and returned
    // by the inverse transform afterwards. The two calls must stay paired around the mappings.
    if (updated) PFB_STR_B3D(VECTG, FDEF, 4);
    PROVEC_B3D(ASMT, VECTG, 2, n);
    PROVEC_B3D(AEMX, VECTG, 1, n);
    if (updated) PFB_STR_B3D(VECTG, FDEF, 3);
    if (ctl->KLAR2 != 3) NORMAL_B3D(VECTG, PNORM);
  }
  // PLVARI_B3D receives the direction twice, the second time as a separate copy.
  double VECTG1[M] = {};
  for (int i = 0; i < n; ++i) VECTG1[i] = VECTG[i];
  const double y = YIELD;
  PLVARI_B3D(EBASE[4], SIGMA, DP, EBASE[0], EBASE[3], VECTG, EBASE[1], EBASE[2], DFDC, DFDPHI, y, ITASK,
             KAPPO, VECTG1);
  // Taken after the hardening update, to which EBASE[3] has been passed, and scaled by the current
  // TFACT.
  EBASE[11] = lb3.TFACT * EBASE[3];
  PLFLOW_B3D(VECTF, ABETA, DMATX, EBASE[4], VECTG, DVECT);
}

// The reduced form stops at the flow vectors: it does no anisotropy mapping, hardening update or
// flow factor, and passes a zero matrix where MODAUX_B3D passes the deformation gradient.
void MODAUX_R_B3D(const double* SIGMA, double* EBASE, double* VECTF, double* VECTG, double* DEVIA,
                  double& PMEAN, double& SJ2, double& SJ3, double& SMAX, double& THETA, double& DFDC,
                  double& DFDPHI, double& YIELD, int KFLOW, double HKIN, const double* STRAP) {
  const int m = lb3.NUMAT, n = ctl->NSTR1;
  const double F0[9] = {};
  double SQRJ2 = 0.0, PNORM = 0.0;
  PLINVA_B3D(SIGMA, EBASE[1], EBASE[0], PMEAN, SJ2, SJ3, DEVIA, SQRJ2, SMAX, THETA, DFDC, DFDPHI, YIELD, HKIN,
             STRAP, F0);
  lb3.TFACT = 1.0;
  YIELD /= lb3.TFACT;
  const double w11 = lb3.VB2[10];
  if (w11 < 1.0) YIELD /= w11;
  // Outside the first iteration, and unless KFLOW is 2, the call ends with the yield value,
  // leaving VECTF and VECTG untouched.
  if (KFLOW != 2 && ctl->IITER != 1) return;
  PLYIEL_B3D(VECTF, EBASE[1], mdl.NCRIT(m), prop(20), prop(23), prop(24), prop(25), SJ2, DEVIA, SQRJ2, SMAX,
             THETA, PNORM, F0);
  if (mdl.NCRIT(m) == mdl.NCRIP(m) && std::fabs(EBASE[1] - EBASE[2]) <= 0.001) {
    for (int i = 0; i < n; ++i) VECTG[i] = VECTF[i];
  } else {
    PLYIEL_B3D(VECTG, EBASE[2], mdl.NCRIP(m), prop(26), prop(27), prop(28), prop(29), SJ2, DEVIA, SQRJ2, SMAX,
               THETA, PNORM, F0);
  }
  if (w11 < 1.0)
    for (int i = 0; i < n; ++i) VECTF[i] /= w11;
}

// Forms the tangent as the elastic matrix minus ABETA times the outer product of a potential-side
// vector DGVEC and a yield-side vector DV, then hands it to ELRIGI_B3D for the mapping. ABETA and
// DVECT must come from a preceding PLFLOW_B3D call.
void PLRIGI_B3D(double ABETA, const double* VECTG, const double* VECTF, const double* DVECT,
                const double* DMATX, double* DMATP, const double* EBASE, double* DPLAS, const double* AEMX,
                const double* ASMTI, const double* STRAT, const double* STRAP, double YIELD,
                const double* FDEF, const double* SGTOT) {
  (void)SGTOT;
  const int m = lb3.NUMAT, ns = ctl->NSTRE, n1 = ctl->NSTR1;
  double DGVEC[M] = {}, DV[M] = {}, DMAT[M * M] = {}, AUXI[M * M] = {};
  // With matching criteria DVECT serves the potential side too; otherwise that side is DMATX times
  // VECTG.
  if (mdl.NCRIT(m) == mdl.NCRIP(m) && std::fabs(EBASE[1] - EBASE[2]) <= 0.001) {
    for (int i = 0; i < n1; ++i) DGVEC[i] = DVECT[i];
  } else {
    PROVEC1_B3D(VECTG, DMATX, DGVEC, 1, ns);
    if (ctl->NTYPE == 3) DGVEC[3] = 0.0;
  }
  const bool updated =
      ctl->LARGE != 0 && ctl->KLAR2 == 2 && ctl->NTYPE >= 3 && ctl->NTYPE <= 5 && ctl->KLAR1 == 2;
  if (updated) {
    double DE[M] = {};
    // The strain-dependent stiffness is evaluated at total minus plastic strain.
    for (int i = 0; i < n1; ++i) DE[i] = STRAT[i] - STRAP[i];
    PLRIGIL_B3D(DMAT, DE);
    for (int i = 0; i < n1; ++i) {
      DV[i] = VECTF[i];
      for (int j = 0; j < n1; ++j) DMAT[i + j * M] += DMATX[i + j * M];
    }
    // DV must be multiplied after DMATX has been added to DMAT, so that it sees the complete
    // stiffness. The size is 4 because PLRIGIL_B3D fills a 4 x 4 block.
    PROVEC_B3D(DMAT, DV, 1, 4);
  } else {
    for (int i = 0; i < n1; ++i) {
      DV[i] = DVECT[i];
      for (int j = 0; j < n1; ++j) DMAT[i + j * M] = DMATX[i + j * M];
    }
  }
  // The Lagrangian von Mises form: the derivative of its equivalent stress
  // with respect to the right Cauchy-Green tensor at the stress in hand, by
  // forward differences.
  double VECTPHI[M] = {};
  if (ctl->LARGE != 0 && ctl->KLAR2 == 3) {
    const double h = 1.0000000116860974e-07;
    double C[9];
    PROMATT_B3D(C, FDEF, FDEF, 3, 3, 3);
    // The order follows the stress vector: 11, 22, 12, 33.
    const double CV[4] = {C[0], C[4], C[3], C[8]};
    for (int i = 0; i < n1; ++i) {
      double cv[M] = {};
      for (int k = 0; k < std::min(n1, 4); ++k) cv[k] = CV[k];
      // One component is disturbed per pass, starting from a fresh copy. For the shear, both
      // off-diagonal entries of Mm move together, which keeps the tensor symmetric.
      cv[i] += h;
      double Mm[9] = {cv[0], cv[2], 0.0, cv[2], cv[1], 0.0, 0.0, 0.0, cv[3]}, Mc[9], N[9] = {}, work[9];
      // INVERT3D works on a copy because Mm itself is needed again for the trace and the norm.
      for (int k = 0; k < 9; ++k) Mc[k] = Mm[k];
      INVERT3D(3, Mc, N, work);
      // The mean stress is one third of S : C, with the shear counted twice; the deviator then
      // subtracts it times the inverse of C.
      const double p =
          (Mm[0] * SGTOT[0] + Mm[4] * SGTOT[1] + Mm[8] * SGTOT[3] + 2.0 * Mm[3] * SGTOT[2]) / 3.0;
      const double d[4] = {SGTOT[0] - N[0] * p, SGTOT[1] - N[4] * p, SGTOT[2] - N[1] * p,
                           SGTOT[3] - N[8] * p};
      const double T[9] = {d[0], d[2], 0.0, d[2], d[1], 0.0, 0.0, 0.0, d[3]};
      double S = 0.0;
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l)
          for (int m2 = 0; m2 < 3; ++m2)
            for (int n = 0; n < 3; ++n) S += T[k + 3 * l] * Mm[k + 3 * m2] * T[m2 + 3 * n] * Mm[l + 3 * n];
      VECTPHI[i] = (std::sqrt(0.5 * S) * 1.7320508075688772 - YIELD) / h;
    }
  }
  for (int i = 0; i < ns; ++i)
    for (int j = 0; j < ns; ++j) {
      // The factor 2 turns a derivative by C into one by the Green strain, as C = 2E + I. VECTPHI
      // stays zero outside the KLAR2 = 3 form.
      DPLAS[j + i * M] = ABETA * DGVEC[j] * (2.0 * VECTPHI[i] + DV[i]);
      AUXI[j + i * M] = DMAT[j + i * M] - DPLAS[j + i * M];
    }
  // Other element types leave DMATP as the caller passed it, with DPLAS still computed. The local
  // flag keeps ELRIGI_B3D from clearing the caller's TANFLG.
  if (ctl->NTYPE >= 3 && ctl->NTYPE <= 6) {
    double flag = 0.0;
    ELRIGI_B3D(AUXI, DMATP, AEMX, ASMTI, flag, FDEF);
  }
}

}  // namespace zelk
