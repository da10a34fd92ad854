// Elasto-plastic component laws of a beam section point: the implicit
// return mapping with its consistent tangent (law 8) and the iterative
// explicit corrections (laws 1 and 14).
#include <algorithm>
#include <cmath>
#include <string>

#include "beam/laws/laws_b3d.h"
#include "beam/model/tables_b3d.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/records.h"

namespace zelk {

namespace {
constexpr int M = 6;
// Each plastic step rewinds this channel before its first correction, so a failure listing starts
// with the passes of the point that failed.
constexpr int kTrace = 15;  // correction trace of the plastic laws
// Bounds the correction loops and the number of trace records read back after a failure, so
// raising it lengthens both together.
constexpr int kPasses = 60;
// Reads the row of the material in `lb3.NUMAT`, which has to be set before a law is entered.
double prop(int k) { return mdl.PROPS(lb3.NUMAT, k); }
bool traceOn() { return mdl.NOUTP.size() >= 4 && mdl.NOUTP(4) == 1; }

// The field order and widths, one 32-bit integer and four doubles, must match the reads in
// failPlastic; a change here needs the same change there.
void traceRecord(int c, double t, double q, double f, double r) {
  rt::RecordOut rec;
  rec.put(std::int32_t(c)).put(t).put(q).put(f).put(r);
  rt::writeRecord(kTrace, rec);
}

// A law whose corrections do not meet the yield condition: the listing block
// with the last values, the trace when it was kept, and the run end.
[[noreturn]] void failPlastic(const char* stopText, const char* law, double f, double r) {
  rt::write(2,
            "('## NO HAY CONVERGENCIA - INTEGRA. ECUA. CONSTITUTIVA'/'   YIELD =',E14.6/'   TENEQ =',E14.6)",
            {f, r});
  if (traceOn()) {
    rt::rewind(kTrace);
    for (int k = 0; k < kPasses; ++k) {
      rt::RecordIn rec;
      const auto st = rt::readRecord(kTrace, rec);
      if (st == rt::ReadStatus::End) break;
      // A record that cannot be read, or that breaks off in one of its fields, is skipped, so the
      // listing goes on with the remaining passes.
      if (st != rt::ReadStatus::Ok) continue;
      std::int32_t c = 0;
      double t = 0, q = 0, y = 0, s = 0;
      if (rec.get(c) != rt::ReadStatus::Ok || rec.get(t) != rt::ReadStatus::Ok ||
          rec.get(q) != rt::ReadStatus::Ok || rec.get(y) != rt::ReadStatus::Ok ||
          rec.get(s) != rt::ReadStatus::Ok)
        continue;
      rt::write(
          2,
          "(' NKONT=',I3,1X,' COECO=',E14.6,1X,' F(S)-C(X)=',E14.6,1X,' F(S)=',E14.6,1X,' C(X)=',E14.6,1X)",
          {c, t, q, y, s});
    }
  }
  stopB3D(stopText, ctl->IELEM, ctl->KGPNT,
          std::string("the ") + law + " of element " + std::to_string(ctl->IELEM) +
              " found no stress on the yield" + " surface in " + std::to_string(kPasses) +
              " corrections: yield value " + numberText(f) + ", threshold " + numberText(r));
}

// Elastic tangent of an elastic step: under the updated formulation with
// its initial-strain terms, then plus DMATX.
void elasticLarge(const double* STRAT, const double* DMATX, double* DL) {
  // DL must arrive cleared, because DMATX is added to whatever it holds. The initial-strain part
  // goes in first, and only when LARGE is not 0 and both KLAR1 and KLAR2 are 2; otherwise DL ends
  // up equal to DMATX.
  const int n1 = ctl->NSTR1;
  if (ctl->LARGE != 0 && ctl->KLAR2 == 2 && ctl->KLAR1 == 2) PLRIGIL_B3D(DL, STRAT);
  for (int j = 0; j < n1; ++j)
    for (int i = 0; i < n1; ++i) DL[i + j * M] += DMATX[i + j * M];
}

// Energy sums of the point and the plastic strain of the step.
void closePlasticStep(const double* SGTOT, const double* DEEPP, const double* EBASE, double DVOLU,
                      double* STRAP, bool denominator) {
  // Comes last in a law: the evaluations and the tangent routine read STRAP as it stood at the
  // start of the step, and adding DEEPP earlier would count the step twice. After an elastic step
  // DEEPP is zero, so the dissipation and STRAP stay as they are while the damage sums still grow.
  const double J = lb3.DETF;
  for (int i = 0; i < ctl->NSTR1; ++i) lb3.DISIP += J * DVOLU * SGTOT[i] * DEEPP[i];
  // EBASE[0] is the weight of the volume. With J = 1, DVOLU = 2 and EBASE[0] = 0.25 the numerator
  // grows by 0.5 and, where the flag is set, the denominator by 2, a ratio of 0.25.
  lb3.DAMNU += J * EBASE[0] * DVOLU;
  if (denominator && EBASE[0] > 0.0) lb3.DAMDE += J * DVOLU;
  for (int i = 0; i < ctl->NSTR1; ++i) STRAP[i] += DEEPP[i];
}
}  // namespace

namespace {
// The implicit return mapping of laws 8 and 10: Newton passes on the stress
// residual with the second derivatives of the potential, in closed form
// (law 8) or by differences (law 10).
void implicitReturn(bool numerical, const double* SIGMA, double* STRAP, double* EBASE, double& TANFLG,
                    const double* DMATX, double* SGTOT, double DVOLU, double* DMATP, double* DEEPP,
                    const double* AEMX, const double* ASMT, const double* ASMTI, const double* STRAT,
                    const double* FDEF) {
  const int ns = ctl->NSTRE, n1 = ctl->NSTR1;
  double VECTF[M] = {}, VECTG[M] = {}, DVECT[M] = {}, DP[M] = {}, R[M] = {}, AQ[M] = {}, QR[M] = {},
         QCA[M] = {}, DEVIA[M] = {}, WORK[M] = {};
  // The Hessian block is cleared once: every entry the products read is set.
  double DERVECTF[M * M] = {}, QINV[M * M] = {}, RQC[M * M] = {}, DPLAS[M * M] = {};
  double PM = 0, J2 = 0, J3 = 0, SMAX = 0, TH = 0, DFDC = 0, DFDPHI = 0, f = 0, A = 0;
  for (int i = 0; i < n1; ++i) DEEPP[i] = DP[i] = 0.0;
  // Kept from before the first evaluation, since the evaluations receive EBASE as writable. It
  // goes along with DP, which in this mapping holds the plastic strain of the whole step and not
  // that of one pass.
  const double e1 = EBASE[0];
  const double HKIN = prop(32), tol = ctl->TOLER;
  const int flow = mdl.NFLUG(lb3.NUMAT);
  auto evaluate = [&](const double* S, int kflow, int mode) {
    MODAUX_B3D(S, EBASE, DMATX, VECTF, VECTG, DVECT, DEVIA, DP, PM, J2, J3, SMAX, TH, DFDC, DFDPHI, f, A,
               kflow, mode, HKIN, STRAP, AEMX, ASMT, WORK, e1, FDEF);
  };
  // Separate from f because the difference routine overwrites its YIELD argument with values at
  // perturbed stresses; passing f itself would spoil the yield value the loop works with.
  double tauH = 0.0;  // the equivalent stress the difference quotients leave
  // Expects VECTG to belong to the stress S, so an evaluation at S must come just before it.
  auto hessian = [&](const double* S) {
    if (numerical) {
      PLY2DENU_B3D(tauH, VECTG, DERVECTF, S, EBASE);
    } else {
      PLY2DERI_B3D(f, VECTG, DERVECTF);
      tauH = f;
    }
  };
  evaluate(SIGMA, 2, 1);
  double q = f - std::fabs(EBASE[3]);
  // The test is one-sided: any stress inside the surface passes, and outside it only a thin band
  // does. With TOLER = 1 and a threshold of 200 the band is 0.02, so 200.01 counts as elastic and
  // 200.05 is corrected. A NaN never satisfies the comparison and runs on to the pass limit.
  if (std::fabs(tol * 1.0E-4 * EBASE[3]) > q) {
    TANFLG = 1.0;
    if (numerical && ctl->NTYPE >= 3 && ctl->NTYPE <= 6) {
      double DL[M * M] = {};
      elasticLarge(STRAT, DMATX, DL);
      ELRIGI_B3D(DL, DMATP, AEMX, ASMTI, TANFLG, FDEF);
    }
    for (int i = 0; i < ns; ++i) SGTOT[i] = SIGMA[i];
  } else {
    if (traceOn()) rt::rewind(kTrace);
    // First estimate of the multiplier, from the excess at the trial stress and the factor A of
    // the evaluation there; it is kept from going negative.
    double lam = std::max(0.0, q * A);
    TANFLG = 0.0;
    int c = 1;
    // Replaces the DVECT left by the evaluation with the elastic image of the flow direction
    // VECTG, which is what the stress has to move along.
    PROVEC1_B3D(VECTG, DMATX, DVECT, 1, ns);
    // For this type the zz entry is taken out of the correction, so the passes do not move zz
    // along the flow direction.
    if (ctl->NTYPE == 3) DVECT[3] = 0.0;
    for (int i = 0; i < n1; ++i) {
      // SGTOT has to come in holding the stress to be corrected: this branch only subtracts from
      // it, and SIGMA is copied into it in the elastic branch alone.
      SGTOT[i] -= lam * DVECT[i];
      DP[i] = lam * VECTG[i];
      DEEPP[i] = DP[i];
    }
    double r = 0.0, H = 0.0;
    // Rereads threshold and hardening slope after each evaluation, as hardening may have moved
    // them. A threshold below about 4.0E-5 is replaced by 0.1 with zero slope, so that the passes
    // aim at a small finite stress. With a threshold of 0 and f = 0.08, q becomes -0.02 and the
    // step is accepted.
    auto reference = [&] {
      r = std::fabs(EBASE[3]);
      H = EBASE[4];
      if (std::fabs(EBASE[3]) / 400.0 < 1.0000000116860974E-7) {
        r = 0.10000000149011612;
        H = 0.0;
      }
      q = f - r;
    };
    evaluate(SGTOT, flow, 2);
    reference();
    // The predictor counts as pass 1 and its result is not tested, so at least one Newton pass
    // runs and the trace starts at 2.
    for (;;) {
      ++c;
      PROVEC1_B3D(VECTG, DMATX, DVECT, 1, ns);
      if (ctl->NTYPE == 3) DVECT[3] = 0.0;
      // Residual of the implicit equation: the stress must equal the trial stress SIGMA less lam
      // times the elastic image of the flow direction, taken at the final stress and not at the
      // trial one.
      for (int i = 0; i < n1; ++i) R[i] = SGTOT[i] - SIGMA[i] + lam * DVECT[i];
      hessian(SGTOT);
      CALCQ_B3D(DERVECTF, DMATX, lam, QINV);
      PROVEC1_B3D(VECTF, QINV, AQ, 1, ns);
      if (ctl->NTYPE == 3) AQ[3] = 0.0;
      double s1 = 0.0, s2 = 0.0;
      for (int i = 0; i < n1; ++i) {
        s1 += AQ[i] * R[i];
        s2 += AQ[i] * DVECT[i];
      }
      // Solves the linearised residual and yield condition together. With q = 10, s1 = 0, H = 50
      // and s2 = 150, dlam is 0.05: to first order the equivalent stress falls by 7.5 and the
      // threshold rises by 2.5, which closes the excess of 10. Unlike the predictor it is not
      // clamped, so a pass can take back part of an overshoot.
      const double dlam = (q - s1) / (H + s2);
      for (int i = 0; i < M; ++i) QR[i] = QCA[i] = 0.0;
      for (int i = 0; i < ns; ++i)
        for (int j = 0; j < ns; ++j) {
          QR[i] += QINV[i + j * M] * R[j];
          QCA[i] += QINV[i + j * M] * DVECT[j];
        }
      // Both parts of the stress change are needed: QR removes the residual of the mapping, and
      // dlam times QCA moves the stress with the new multiplier.
      for (int i = 0; i < n1; ++i) SGTOT[i] -= QR[i] + dlam * QCA[i];
      lam += dlam;
      for (int i = 0; i < n1; ++i) {
        // Rebuilt from the total multiplier and not accumulated, because the flow direction
        // changes from pass to pass and the implicit rule uses a single one for the step.
        DP[i] = lam * VECTG[i];
        DEEPP[i] = DP[i];
      }
      evaluate(SGTOT, flow, 2);
      reference();
      const double t = std::fabs(tol * 1.0E-4 * EBASE[3]);
      // The band is taken from EBASE[3] itself, not from the replaced threshold r, so a threshold
      // of 0 asks for q strictly below 0.
      if (traceOn()) traceRecord(c, t, q, f, EBASE[3]);
      if (t > q) break;
      if (c >= kPasses)
        failPlastic(numerical ? "  >>>>  >>>>  DETENIDO EN -ECUAF- " : "  >>>>  >>>>  DETENIDO EN -ECUAD- ",
                    "return mapping", f, EBASE[3]);
    }
    if (ctl->KRESL > 1) {
      // With NMATX = 1 the tangent is built on DMATX with the vectors and the factor of the last
      // evaluation. Otherwise it is made consistent with the return mapping: DMATX is
      // premultiplied by QINV at the converged stress, and DVECT and the factor are formed anew
      // from that product.
      const bool continuum = mdl.NMATX(lb3.NUMAT) == 1;
      double factor = A, tauT = f;
      const double* base = DMATX;
      if (!continuum) {
        hessian(SGTOT);
        tauT = tauH;
        CALCQ_B3D(DERVECTF, DMATX, lam, QINV);
        for (int i = 0; i < n1; ++i)
          for (int j = 0; j < n1; ++j) {
            double s = 0.0;
            for (int k = 0; k < n1; ++k) s += QINV[i + k * M] * DMATX[k + j * M];
            RQC[i + j * M] = s;
          }
        PROVEC1_B3D(VECTF, RQC, DVECT, 1, ns);
        if (ctl->NTYPE == 3) DVECT[3] = 0.0;
        // The denominator pairs the hardening slope with VECTG times the reduced matrix times
        // VECTF, so the factor fits RQC; the factor A of the evaluation belongs to DMATX.
        double s = H;
        for (int i = 0; i < ns; ++i) s += VECTG[i] * DVECT[i];
        factor = 1.0 / s;
        base = RQC;
      }
      PLRIGI_B3D(factor, VECTG, VECTF, DVECT, base, DMATP, EBASE, DPLAS, AEMX, ASMTI, STRAT, STRAP, tauT,
                 FDEF, SGTOT);
      // The beam element types take the tangent into the record here: the
      // tangent routine stores it only for the solid types.
      if (ctl->NTYPE < 3 || ctl->NTYPE > 6) {
        double T[M * M] = {};
        for (int j = 0; j < ns; ++j)
          for (int i = 0; i < ns; ++i) T[i + j * M] = base[i + j * M] - DPLAS[i + j * M];
        ANISOT_B3D(T, AEMX, ASMTI, DMATP);
      }
    }
  }
  closePlasticStep(SGTOT, DEEPP, EBASE, DVOLU, STRAP, false);
}
}  // namespace

// Takes the second derivatives of the potential in closed form. Its elastic branch leaves DMATP
// untouched and only sets TANFLG to 1.
void ECUAD_B3D(const double* SIGMA, double* STRAP, double* EBASE, double& TANFLG, const double* DMATX,
               double* SGTOT, double DVOLU, double* DMATP, double* DEEPP, const double* AEMX,
               const double* ASMT, const double* ASMTI, const double* STRAT, const double* FDEF) {
  implicitReturn(false, SIGMA, STRAP, EBASE, TANFLG, DMATX, SGTOT, DVOLU, DMATP, DEEPP, AEMX, ASMT, ASMTI,
                 STRAT, FDEF);
}

// Takes the second derivatives by differences, at the cost of six more evaluations for each
// Hessian. Its elastic branch also fills DMATP for NTYPE 3 to 6.
void ECUAF_B3D(const double* SIGMA, double* STRAP, double* EBASE, double& TANFLG, const double* DMATX,
               double* SGTOT, double DVOLU, double* DMATP, double* DEEPP, const double* AEMX,
               const double* ASMT, const double* ASMTI, const double* STRAT, const double* FDEF) {
  implicitReturn(true, SIGMA, STRAP, EBASE, TANFLG, DMATX, SGTOT, DVOLU, DMATP, DEEPP, AEMX, ASMT, ASMTI,
                 STRAT, FDEF);
}

// Forward differences of the potential vector, one stress component at a time. VECTG must be the
// vector at the unperturbed SGTOT. On return YIELD belongs to the last perturbed stress, not to
// SGTOT.
void PLY2DENU_B3D(double& YIELD, const double* VECTG, double* DERVECTF, const double* SGTOT, double* EBASE) {
  const int ns = ctl->NSTRE;
  double DERVAUX[M * M] = {};
  for (int k = 0; k < M * M; ++k) DERVECTF[k] = 0.0;
  for (int i = 0; i < M; ++i) {
    double S[M], VF[M] = {}, VG[M] = {}, DEV[M] = {}, STRAP[M] = {};
    for (int j = 0; j < M; ++j) S[j] = SGTOT[j];
    // The step follows the size of the component, with a floor for small ones: 200 gives 0.04, and
    // 0 gives 2.0E-6 where a purely relative step would vanish and lead to a division by zero.
    const double h = std::max(std::fabs(S[i]), 0.01) * 2.0E-4;
    S[i] += h;
    // The difference actually stored after rounding, which can deviate slightly from h; dividing
    // by it keeps the quotient consistent with the stress that was evaluated.
    const double step = S[i] - SGTOT[i];
    double PM = 0, J2 = 0, J3 = 0, SMAX = 0, TH = 0, DFDC = 0, DFDPHI = 0;
    // The potential vector is formed on every call, whatever the flow code.
    MODAUX_R_B3D(S, EBASE, VF, VG, DEV, PM, J2, J3, SMAX, TH, DFDC, DFDPHI, YIELD, 2, 0.0, STRAP);
    for (int j = 0; j < ns; ++j) DERVAUX[j + i * M] = (VG[j] - VECTG[j]) / step;
  }
  // Averages the quotient matrix with its transpose, since second derivatives are symmetric and
  // one-sided differences are not exactly so. Entries beyond NSTRE stay zero.
  for (int i = 0; i < ns; ++i)
    for (int j = 0; j < ns; ++j) DERVECTF[i + j * M] = 0.5 * (DERVAUX[i + j * M] + DERVAUX[j + i * M]);
}

namespace {
// Explicit corrections of laws 1 and 9: each moves the stress back along
// the elastic image of the flow direction by the multiplier of the latest
// excess, until the excess is within the band.
void explicitCorrections(bool law9, double* SIGMA, double* DESIG, const double* STRAT, double* STRAP,
                         double* EBASE, double& TANFLG, const double* DMATX, double* SGTOT, double DVOLU,
                         double* DMATP, double* DEEPP, const double* AEMX, const double* ASMT,
                         const double* ASMTI, const double* FDEF) {
  const int ns = ctl->NSTRE, n1 = ctl->NSTR1;
  double VECTF[M] = {}, VECTG[M] = {}, DVECT[M] = {}, DP[M] = {}, DS[M] = {}, DEVIA[M] = {}, WORK[M] = {};
  double DPLAS[M * M] = {};
  double PM = 0, J2 = 0, J3 = 0, SMAX = 0, TH = 0, DFDC = 0, DFDPHI = 0, tau = 0, AB = 0, kappo = 0;
  for (int i = 0; i < n1; ++i) DEEPP[i] = DP[i] = 0.0;
  // Outside law 9 the yy and zz stresses are held at zero: here in the caller's trial stress, and
  // again in SGTOT after each correction.
  if (!law9) SIGMA[1] = SIGMA[3] = 0.0;
  const double HKIN = prop(32), tol = ctl->TOLER;
  auto evaluate = [&](const double* S, int kflow, int mode) {
    MODAUX_B3D(S, EBASE, DMATX, VECTF, VECTG, DVECT, DEVIA, DP, PM, J2, J3, SMAX, TH, DFDC, DFDPHI, tau, AB,
               kflow, mode, HKIN, STRAP, AEMX, ASMT, WORK, kappo, FDEF);
  };
  evaluate(SIGMA, 2, 1);
  double E = tau - std::fabs(EBASE[3]), T = std::fabs(tol * 1.0E-4 * EBASE[3]);
  // The same one-sided band as in the implicit mapping, but without a replacement for a vanishing
  // threshold.
  if (T > E) {
    TANFLG = 1.0;
    double DL[M * M] = {};
    elasticLarge(STRAT, DMATX, DL);
    const int t = ctl->NTYPE;
    // DMATP is filled in an elastic step only for these element types; for the others TANFLG = 1
    // is all this branch reports about the tangent.
    if (law9 ? (t >= 3 && t <= 6) : (t == 1 || t == 2)) ELRIGI_B3D(DL, DMATP, AEMX, ASMTI, TANFLG, FDEF);
    for (int i = 0; i < ns; ++i) SGTOT[i] = SIGMA[i];
  } else {
    if (traceOn()) rt::rewind(kTrace);
    TANFLG = 0.0;
    for (int k = 1;; ++k) {
      // Excess and factor both come from the latest evaluation. An excess of 30 with AB = 0.002
      // gives 0.06, and DP[0] is then 0.06 where VECTG[0] is 1.
      const double lam = std::max(0.0, E * AB);
      if (law9) {
        PROVEC1_B3D(VECTG, DMATX, DVECT, 1, ns);
        if (ctl->NTYPE == 3) DVECT[3] = 0.0;
        for (int i = 0; i < ns; ++i) SGTOT[i] -= lam * DVECT[i];
        for (int i = 0; i < n1; ++i) {
          DP[i] = lam * VECTG[i];
          // DP is the increment of this pass, which the next evaluation receives, while DEEPP
          // gathers the whole step. Handing over DEEPP instead would count the earlier passes
          // again.
          DEEPP[i] += DP[i];
        }
      } else {
        for (int i = 0; i < n1; ++i) {
          DP[i] = lam * VECTG[i];
          DEEPP[i] += DP[i];
        }
        for (int i = 0; i < ns; ++i) {
          DS[i] = 0.0;
          for (int j = 0; j < ns; ++j) DS[i] += DMATX[i + j * M] * DP[j];
        }
        for (int i = 0; i < ns; ++i) {
          // The stress increment is corrected along with the stress to keep the two in step. DESIG
          // is null under law 9, so it may be used in this branch only.
          DESIG[i] -= DS[i];
          SGTOT[i] -= DS[i];
        }
        SGTOT[1] = SGTOT[3] = 0.0;
      }
      evaluate(SGTOT, mdl.NFLUG(lb3.NUMAT), 2);
      // Read after the evaluation, because hardening may have changed EBASE[3]; band and excess
      // must refer to the same threshold.
      E = tau - std::fabs(EBASE[3]);
      T = std::fabs(tol * 1.0E-4 * EBASE[3]);
      if (traceOn()) traceRecord(k, T, E, tau, EBASE[3]);
      if (T > E) break;
      if (k >= kPasses)
        failPlastic(law9 ? "  >>>>  >>>>  DETENIDO EN -ECUAE- " : "  >>>>  >>>>  DETENIDO EN -ECUAA- ",
                    "explicit plastic correction", tau, EBASE[3]);
    }
    // Uses the vectors of the last evaluation, which belong to the accepted stress, and DMATX
    // without the QINV reduction of the implicit mapping.
    if (ctl->KRESL >= 2)
      PLRIGI_B3D(AB, VECTG, VECTF, DVECT, DMATX, DMATP, EBASE, DPLAS, AEMX, ASMTI, STRAT, STRAP, tau, FDEF,
                 SGTOT);
  }
  closePlasticStep(SGTOT, DEEPP, EBASE, DVOLU, STRAP, !law9);
}
}  // namespace

void ECUAA_B3D(double* SIGMA, double* DESIG, const double* STRAT, double* STRAP, double* EBASE,
               double& TANFLG, const double* DMATX, double* SGTOT, double DVOLU, double* DMATP, double* DEEPP,
               const double* AEMX, const double* ASMT, const double* ASMTI, const double* FDEF) {
  explicitCorrections(false, SIGMA, DESIG, STRAT, STRAP, EBASE, TANFLG, DMATX, SGTOT, DVOLU, DMATP, DEEPP,
                      AEMX, ASMT, ASMTI, FDEF);
}

void ECUAE_B3D(double* SIGMA, double* STRAP, double* EBASE, double& TANFLG, const double* DMATX,
               double* SGTOT, double DVOLU, double* DMATP, double* DEEPP, const double* AEMX,
               const double* ASMT, const double* ASMTI, const double* STRAT, const double* FDEF) {
  explicitCorrections(true, SIGMA, nullptr, STRAT, STRAP, EBASE, TANFLG, DMATX, SGTOT, DVOLU, DMATP, DEEPP,
                      AEMX, ASMT, ASMTI, FDEF);
}

// Runs the corrections of law 1 unchanged, so any change there, including the zero yy and zz
// stresses, applies to this law too.
void ECUAI_B3D(double* SIGMA, double* DESIG, const double* STRAT, double* STRAP, double* EBASE,
               double& TANFLG, const double* DMATX, double* SGTOT, double DVOLU, double* DMATP, double* DEEPP,
               const double* AEMX, const double* ASMT, const double* ASMTI, const double* FDEF) {
  ECUAA_B3D(SIGMA, DESIG, STRAT, STRAP, EBASE, TANFLG, DMATX, SGTOT, DVOLU, DMATP, DEEPP, AEMX, ASMT, ASMTI,
            FDEF);
}

}  // namespace zelk

namespace zelk {

// Law 2: the part of the increment beyond the yield surface in equal
// explicit sub-increments, then a scaling back onto the surface.
void ECUAB_B3D(const double* SIGMA, const double* DESIG, const double* STRAT, double* STRAP,
               const double* PRESG, double* EBASE, double& TANFLG, const double* DMATX, double* SGTOT,
               double DVOLU, double* DMATP, double& SEQPR, double* DEEPP, const double* AEMX,
               const double* ASMT, const double* ASMTI, const double* FDEF) {
  const int ns = ctl->NSTRE, n1 = ctl->NSTR1;
  double STRES[M] = {}, VECTF[M] = {}, VECTG[M] = {}, DVECT[M] = {}, DP[M] = {}, DS[M] = {}, DEVIA[M] = {},
         WORK[M] = {};
  double DPLAS[M * M] = {};
  for (int i = 0; i < n1; ++i) {
    // Starts as the full stress increment and is later cut down to one sub-increment.
    STRES[i] = DESIG[i];
    DEEPP[i] = DP[i] = 0.0;
  }
  const double HKIN = prop(32);
  double PM = 0, J2 = 0, J3 = 0, SQ = 0, SMAX = 0, TH = 0, DFDC = 0, DFDPHI = 0, tau = 0, AB = 0, kappo = 0;
  PLINVA_B3D(SIGMA, EBASE[1], EBASE[0], PM, J2, J3, DEVIA, SQ, SMAX, TH, DFDC, DFDPHI, tau, HKIN, STRAP,
             FDEF);
  lb3.TFACT = 1.0;
  tau /= lb3.TFACT;
  const double r = EBASE[3], T = std::fabs(1.0E-4 * ctl->TOLER * r);
  double E = 0.0, L = 1.0;
  bool elastic = false;
  // SEQPR is the equivalent stress left by the previous call. At or above the threshold the point
  // already lies on the surface, so the excess is measured from SEQPR and the whole increment is
  // plastic (L = 1), unless the equivalent stress has not risen beyond the band.
  if (SEQPR - r >= 0.0) {
    E = tau - std::fabs(SEQPR);
    elastic = T > E;
  } else {
    E = tau - std::fabs(r);
    elastic = T > E;
    // Share of the increment beyond the surface, by linear interpolation of the equivalent stress.
    // From SEQPR = 150 to tau = 250 with r = 200, E is 50 and L is 0.5.
    if (!elastic) L = E / (tau - SEQPR);
  }
  if (elastic) {
    TANFLG = 1.0;
    double DL[M * M] = {};
    elasticLarge(STRAT, DMATX, DL);
    if (ctl->NTYPE >= 3 && ctl->NTYPE <= 5) ELRIGI_B3D(DL, DMATP, AEMX, ASMTI, TANFLG, FDEF);
    for (int i = 0; i < n1; ++i) SGTOT[i] = SIGMA[i];
    SEQPR = std::fabs(tau);
  } else {
    TANFLG = 0.0;
    // none when r = 0: the count would not be finite
    const int n = r != 0.0 ? static_cast<int>(E * 8.0 / r + 1.0) : 0;
    for (int i = 0; i < n1; ++i) {
      // Moves the stress elastically to the estimated contact point, then splits the rest evenly.
      // With E = 50 and r = 200 the count is int(2 + 1) = 3, so for L = 0.5 each part is a sixth
      // of DESIG. The stress must be set before STRES is overwritten.
      SGTOT[i] = (1.0 - L) * STRES[i] + PRESG[i];
      if (n >= 1) STRES[i] = L * STRES[i] / n;
    }
    auto evaluate = [&](int mode) {
      MODAUX_B3D(SGTOT, EBASE, DMATX, VECTF, VECTG, DVECT, DEVIA, DP, PM, J2, J3, SMAX, TH, DFDC, DFDPHI, tau,
                 AB, 2, mode, HKIN, STRAP, AEMX, ASMT, WORK, kappo, FDEF);
    };
    // Supplies the gradients and the factor at the contact point, which the first sub-increment
    // needs; each later one uses those left by the evaluation before it.
    evaluate(1);
    for (int K = 1; K <= n; ++K) {
      double w = 0.0;
      for (int i = 0; i < n1; ++i) w += VECTF[i] * STRES[i];
      // Projects the elastic sub-increment on the yield gradient. A negative product means
      // unloading, and the clamp then makes the part purely elastic.
      const double lam = std::max(0.0, AB * w);
      for (int i = 0; i < n1; ++i) {
        DP[i] = lam * VECTG[i];
        DEEPP[i] += DP[i];
      }
      for (int i = 0; i < M; ++i) DS[i] = 0.0;
      for (int i = 0; i < ns; ++i)
        for (int j = 0; j < ns; ++j) DS[i] += DMATX[i + j * M] * DP[j];
      for (int i = 0; i < n1; ++i) SGTOT[i] += STRES[i] - DS[i];
      // The zz stress is reset before the evaluation so that the gradients of the next part see
      // it: zero for type 3, and tied to xx and yy through property 2 for type 4.
      if (ctl->NTYPE == 3) SGTOT[3] = 0.0;
      if (ctl->NTYPE == 4) SGTOT[3] = (SGTOT[0] + SGTOT[1]) * prop(2);
      evaluate(2);
    }
    // Explicit parts can drift off the surface, so the stress is scaled back in proportion, and
    // never upwards. With tau = 210 and a threshold of 200, P is about 0.952 and SEQPR becomes
    // 200, the value the next call compares with the threshold.
    double P = 1.0;
    if (std::fabs(tau) - std::fabs(EBASE[3]) > 0.0) P = EBASE[3] / std::fabs(tau);
    for (int i = 0; i < n1; ++i) SGTOT[i] *= P;
    SEQPR = std::fabs(tau) * P;
    if (ctl->KRESL >= 2)
      PLRIGI_B3D(AB, VECTG, VECTF, DVECT, DMATX, DMATP, EBASE, DPLAS, AEMX, ASMTI, STRAT, STRAP, tau, FDEF,
                 SGTOT);
  }
  closePlasticStep(SGTOT, DEEPP, EBASE, DVOLU, STRAP, true);
}

}  // namespace zelk
