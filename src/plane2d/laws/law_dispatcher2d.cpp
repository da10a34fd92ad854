// Material-point dispatcher of the plane program: elastic predictor, turn to
// the material axes, fetch of the converged record, the law of the
// component, store of the current-iteration record.
#include <algorithm>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/driver/runend2d.h"
#include "plane2d/elements/elements2d.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/laws/plane_stress_return2d.h"
#include "plane2d/state2d.h"

namespace zelk {

namespace {

constexpr int KDMATP = 17;

double& word(int k) { return db2d.VB2_V2D(k); }

int slotOf(int k) { return mdl.LOCMA(ctl->IMATC, law2d.ILAYR, k); }

// The strength factor of a fibre-potential component never exceeds the
// ratio of the smallest threshold of the active components to its own.
void limitStrengthFactor(int IELEM, int IGAUS, int JGAUS, double* STRES) {
  if (ctl->NTYPE == 3) v4(STRES, 4) = 0.0;
  double Y = 1e20;
  for (int k = 1; k <= mdl.NUCOM(ctl->IMATC); ++k) {
    BASE2_V2D(IELEM, IGAUS, JGAUS, slotOf(k), 1, 2);
    const double w1 = word(1), w4 = word(4), w6 = word(6), w8 = word(8);
    const bool active = ((w6 > 0.0 && w6 != 0.95) || w1 != 0.0) && (w8 <= w4 / (1.0 - w6) || w1 != 0.0);
    if (active && w4 < Y) Y = w4;
  }
  BASE2_V2D(IELEM, IGAUS, JGAUS, slotOf(law2d.KCOMP), 1, 2);
  if (word(11) > Y / word(4)) word(11) = Y / word(4);
}

// Elasto-plastic laws whose stress is the elastic matrix times the elastic
// strain, so that their tangent is completed in the reference configuration.
bool spatialTangentLaw(int code) {
  return code == 1 || code == 2 || code == 8 || code == 9 || code == 10 || code == 14;
}

}  // namespace

void MODULP_V2D(double* STRSG, double* STRES, double* STRAP, const double* STRANT, double* DMATX,
                double DVOLU, double& SCALA, double& SCALB, double* STRAT, double* STRAN, const double* AEMX,
                const double* ASMT, double* DMANX, const double* ROTM3, const double* ASMTI,
                const double* VSTRAN, const double* VSTRAT, const double* FGRAD, int& NUMTAN, double S,
                double T, int IGAUS, int JGAUS) {
  const int nstre = ctl->NSTRE, nstr1 = ctl->NSTR1, imat = ctl->IMAT;
  double* SIGMA = law2d.SIGMA.data() + 1;
  double* PRESG = law2d.PRESG.data() + 1;
  double* SGTOT = law2d.SGTOT.data() + 1;
  double* DEEPP = law2d.DEEPP.data() + 1;

  law2d.onEdge = false;
  // 1. Predictor.
  for (int i = 1; i <= nstre; ++i)
    for (int j = 1; j <= nstre; ++j) v4(STRES, i) -= m4(DMANX, i, j) * (v4(STRAP, j) + v4(STRANT, j));
  if (ctl->NTYPE == 3) v4(STRES, 4) = 0.0;
  // 2. Trial state: SIGMA the trial stress, STRES its increment.
  for (int i = 1; i <= 4; ++i) v4(SIGMA, i) = v4(PRESG, i) = v4(SGTOT, i) = 0.0;
  for (int i = 1; i <= nstre; ++i) {
    v4(PRESG, i) = v4(STRSG, i);
    v4(STRES, i) -= v4(PRESG, i);
    v4(SIGMA, i) = v4(PRESG, i) + v4(STRES, i);
    v4(SGTOT, i) = v4(SIGMA, i);
  }
  // 3. Material axes.
  for (double* v : {STRES, SIGMA, PRESG, SGTOT}) PROVEC_V2D(ASMT, v, 1, nstr1);
  for (double* v : {STRAP, STRAT, STRAN}) PROVEC_V2D(AEMX, v, 1, nstr1);
  // 4. Finite strains: the law integrates Kirchhoff stress and the pushed
  // strains in the current configuration.
  const bool spatial = spatialLaws2D();
  // The plastic laws' tangent at a fixed metric, completed below to the
  // derivative of the point's stress; the elastic matrix and the plastic
  // strain of the converged state in the reference configuration.
  const int code = mdl.NTINT(imat);
  law2d.spatialTangent = spatial && ctl->KRESL > 1 && spatialTangentLaw(code) && identityTurns2D(AEMX, ASMT);
  double Dref[16], Ep0[4];
  if (law2d.spatialTangent) std::copy(DMATX, DMATX + 16, Dref), std::copy(STRAP, STRAP + 4, Ep0);
  if (spatial) {
    for (double* v : {STRES, STRSG, SIGMA, SGTOT, PRESG}) PFB_STR_V2D(v, FGRAD, 1);
    for (double* v : {STRAT, STRAP}) PFB_STR_V2D(v, FGRAD, 3);
    PFB_C_V2D(DMANX, FGRAD, 1);
    PFB_C_V2D(DMATX, FGRAD, 1);
  }
  // 5. Converged record of the component.
  const int IELEM = ctl->IELEM;
  BASE2_V2D(IELEM, IGAUS, JGAUS, slotOf(law2d.KCOMP), 1, 2);
  // 6.
  if (mdl.NCRIP(imat) == 6 && mdl.NTINT(imat) == 14) limitStrengthFactor(IELEM, IGAUS, JGAUS, STRES);
  // 7.
  double* DMATP = &word(KDMATP + 1);
  for (int i = 1; i <= nstre; ++i)
    for (int j = 1; j <= nstre; ++j) DMATP[(i - 1) * nstre + (j - 1)] = m4(DMATX, i, j);
  // 8. Shear-only potential: the law sees the shear component alone.
  const bool shearOnly = mdl.NCRIP(imat) == 7;
  if (shearOnly) {
    law2d.STRESAUXI.fill(0.0), law2d.SIGMAAUXI.fill(0.0), law2d.SGTOTAUXI.fill(0.0);
    for (int i = 1; i <= nstre; ++i)
      law2d.STRESAUXI[i] = v4(STRES, i), law2d.SIGMAAUXI[i] = v4(SIGMA, i), law2d.SGTOTAUXI[i] = v4(SGTOT, i);
    for (int i : {1, 2, 4}) v4(STRES, i) = v4(SIGMA, i) = v4(SGTOT, i) = 0.0;
  }
  // 9.
  // The explicit elasto-plastic laws, with D the elastic matrix they
  // integrate with.
  auto plastic = [&](const double* D) {
    switch (code) {
      case 1:
      case 14:
        return ECUAA_V2D(SIGMA, STRES, STRAT, STRAP, &word(1), word(9), D, SGTOT, DVOLU, DMATP, DEEPP, AEMX,
                         ASMT, ROTM3, ASMTI, FGRAD, S, T);
      case 2:
        return ECUAB_V2D(SIGMA, STRES, STRAT, STRAP, PRESG, &word(1), word(9), D, SGTOT, DVOLU, DMATP, SCALA,
                         DEEPP, AEMX, ASMT, ROTM3, ASMTI, FGRAD, S, T);
      default:
        return ECUAE_V2D(SIGMA, STRAP, &word(1), word(9), D, SGTOT, DVOLU, DMATP, DEEPP, AEMX, ASMT, ROTM3,
                         ASMTI, STRAT, FGRAD, S, T);
    }
  };
  switch (code) {
    case 0:
      ECUA0_V2D(SIGMA, SGTOT, DMATX, DMATP, AEMX, ASMTI, word(9), FGRAD);
      break;
    case 6:
      VISCOE_V2D(PRESG, word(9), DMATX, SGTOT, STRAT, STRAN);
      break;
    case 7:
      if (ctl->IDINA != 1) stop2D(" >>> ERROR !!- Este modelo no anda en prob.estaticos", 0.0, 0.0);
      VISCOK_V2D(word(9), DMATX, SGTOT, DVOLU, STRAT, VSTRAN, VSTRAT);
      break;
    case 1:
    case 14:
    case 2:
    case 9:
      // The pushed-forward elastic matrix is not isotropic: corrections along
      // D g turn the flow from pass to pass, and from a trial some yield
      // stresses out the step's plastic strain follows the trial's flow, not
      // the returned stress's (a plane-strain bar held half its yield force).
      // There the laws that correct by passes take the closest-point return.
      if (spatial && code != 2) {
        {
          // A run end inside the return leaves the flag down.
          struct ClosestPoint {
            ClosestPoint() { law2d.closestPoint = true; }
            ~ClosestPoint() { law2d.closestPoint = false; }
          } scope;
          ECUAD_V2D(SIGMA, STRAP, &word(1), word(9), DMATX, SGTOT, DVOLU, DMATP, DEEPP, AEMX, ASMT, ROTM3,
                    ASMTI, STRAT, FGRAD, S, T);
        }
        if (code != 9 && word(1) > 0.0) ctl->DAMDEN += ctl->DETF * DVOLU;
        break;
      }
      // A plane-stress Tresca or Mohr-Coulomb point of the laws that take
      // the principal return (not law 2's sub-steps) takes it with its
      // thickness stress held at zero, as law 8 does: on the solid's
      // components the secant on the thickness strain met the stress where
      // that strain turns the faces, and stopped.
      if (!shearOnly && ctl->NTYPE == 3 && code != 2 && (mdl.NCRIT(imat) == 1 || mdl.NCRIT(imat) == 3)) {
        struct EdgeFirst {
          EdgeFirst() { law2d.edgeFirst = true, law2d.edgeMissed = false; }
          ~EdgeFirst() { law2d.edgeFirst = false; }
        } scope;
        plastic(DMATX);
        if (!law2d.edgeMissed) break;
      }
      // The explicit corrections of a plane-stress point run on the solid's
      // components (the implicit return is exact on the in-plane ones).
      if (shearOnly || !planeStressReturn2D(DMATX, {SIGMA, STRES, SGTOT, STRAP, &word(1), &SCALA}, plastic))
        plastic(DMATX);
      break;
    case 3:
      ECUAC_V2D(SIGMA, STRES, STRAP, PRESG, &word(1), word(9), DMATX, SGTOT, DVOLU, DMATP, DEEPP, STRAT,
                STRAN, AEMX, ASMT, ROTM3, ASMTI, FGRAD, S, T);
      break;
    case 4:
      DEGRAA_V2D(SIGMA, STRES, STRAP, &word(1), word(9), DMATX, SGTOT, DMATP, STRAT, DVOLU, ASMTI, AEMX,
                 FGRAD, S, T);
      break;
    case 5:
      DEGRAB_V2D(SIGMA, STRAP, &word(1), word(9), word(10), DMATX, SGTOT, DMATP, AEMX, ASMTI, STRAT, S, T,
                 FGRAD);
      // Its damage counts in the global damage index as law 4's does.
      ctl->DAMNUM += word(6) * ctl->DETF * DVOLU;
      if (word(6) > 0.0) ctl->DAMDEN += ctl->DETF * DVOLU;
      break;
    case 8:
      ECUAD_V2D(SIGMA, STRAP, &word(1), word(9), DMATX, SGTOT, DVOLU, DMATP, DEEPP, AEMX, ASMT, ROTM3, ASMTI,
                STRAT, FGRAD, S, T);
      break;
    case 10:
      ECUAF_V2D(SIGMA, STRAP, &word(1), word(9), DMATX, SGTOT, DVOLU, DMATP, DEEPP, AEMX, ASMT, ROTM3, ASMTI,
                STRAT, FGRAD, S, T);
      break;
    case 11:
      VISDAM_V2D(SIGMA, STRES, PRESG, STRAP, &word(1), word(9), DMATX, SGTOT, DVOLU, STRAT, STRAN, FGRAD, S,
                 T);
      break;
    case 12:
      ECUAG_V2D(SIGMA, STRES, STRAP, DMATX, SGTOT, DVOLU, DEEPP, AEMX, ASMT, ROTM3, ASMTI, STRAT, FGRAD, S, T,
                &word(1), DMATP);
      break;
    case 13:
      ECUAH_V2D(SIGMA, STRAP, DMATX, SGTOT, DVOLU, DEEPP, AEMX, ASMT, ROTM3, ASMTI, STRAT, S, T, FGRAD,
                &word(1), DMATP);
      break;
    case 21:
      DEGRAM_V2D(SIGMA, STRES, STRAP, &word(1), word(9), DMATX, SGTOT, DMATP, STRAT, DVOLU, ASMTI, AEMX,
                 FGRAD, S, T);
      break;
    case 15:
      ECUAJ_V2D();
    default:
      break;  // no law: the trial state stands
  }
  SCALB = word(1);
  // 10.
  if (shearOnly)
    for (int i : {1, 2, 4})
      v4(STRES, i) = law2d.STRESAUXI[i], v4(SIGMA, i) = law2d.SIGMAAUXI[i], v4(SGTOT, i) = law2d.SGTOTAUXI[i];
  // 11-13. Tangent out; stresses and strains back to the reference.
  for (int i = 1; i <= nstre; ++i)
    for (int j = 1; j <= nstre; ++j) m4(DMATX, i, j) = DMATP[(i - 1) * nstre + (j - 1)];
  if (spatial) {
    for (double* v : {STRES, STRSG, SGTOT}) PFB_STR_V2D(v, FGRAD, 2);
    for (double* v : {STRAT, STRAP}) PFB_STR_V2D(v, FGRAD, 4);
    // The caller composes the point's plastic strain with it, against the
    // reference strain.
    PFB_C_V2D(DMANX, FGRAD, 2);
  }
  if (law2d.spatialTangent) {
    double dEp[4];
    for (int i = 0; i < 4; ++i) dEp[i] = STRAP[i] - Ep0[i];
    spatialPlasticTangent2D(DMATP, Dref, SGTOT, dEp, FGRAD,
                            law2d.fixedFlow ? law2d.fixedFlowTangent.data() : nullptr);
    law2d.fixedFlow = false;
    for (int i = 1; i <= nstre; ++i)
      for (int j = 1; j <= nstre; ++j) m4(DMATX, i, j) = DMATP[(i - 1) * nstre + (j - 1)];
    law2d.spatialTangent = false;
  }
  // 14-15.
  for (int i = 1; i <= nstr1; ++i) v4(STRSG, i) = v4(SGTOT, i);
  BASE2_V2D(IELEM, IGAUS, JGAUS, slotOf(law2d.KCOMP), 2, 1);
  // 16.
  if (word(9) == 0.0 && !law2d.onEdge) NUMTAN = 1;
}

}  // namespace zelk
