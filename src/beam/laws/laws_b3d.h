// Inelastic laws of the components of a beam section point and their
// helpers: a library beside the beam analysis (which uses its linear section
// law), with its own inputs and state.
//
// Conventions. Vectors have MSTRE (6) entries in the order xx, yy, xy, zz,
// xz, yz; stresses hold tensor shears, strains engineering shears, gradient
// vectors doubled shear entries. Matrices are MSTRE x MSTRE, column-major
// with leading dimension MSTRE. A matrix slot (DMATP, words 13 onward of the
// component record) holds NSTRE x NSTRE entries row by row. The control
// values come from `ctl` (NSTRE, NSTR1, MSTRE, NTYPE, IELEM, KRESL, TOLER,
// LARGE, KLAR1, KLAR2, IDINA, DTIME, IITER, ICOUP, KGPNT, STOP_TEXT) and the
// material tables from `mdl` (PROPS, NCRIT, NCRIP, NTINT, NFLUG, NHARD,
// NMATX, LCPRO, XEPS, YSIG, NOUTP); what only this family keeps is in `lb3`.
#pragma once

#include <array>
#include <functional>

#include "runtime/array.h"

namespace zelk {

// Words of a component record: 12 state words and the 6 x 6 tangent slot.
constexpr int kLawRecord = 48;

struct LawsB3D {
  // --- the point in hand (set by the caller of the composite law) ---
  int NUMAT = 0;        // material of the component in hand
  int ICOMP = 0;        // component index in hand
  int NCOMP = 0;        // number of components of the composite
  int IQUAD = 0;        // quadrilateral of the section holding the point
  int ISECC = 0;        // cross section of the element
  double DETF = 1.0;    // determinant of the deformation gradient (point-volume factor)
  double ELMEAS = 0.0;  // measure of the element in hand
  double VAREL1 = 0.0;  // characteristic length of the element card (0 = none)
  // --- shared factors ---
  double TFACT = 1.0;             // strength factor (temperature, fatigue)
  double TFACSW = 0.0;            // when not 0 the gradients are divided by TFACT
  double FACTE = 0.0;             // tension/compression factor of one strain-hardening update
  double GCAP[2] = {0.0, 0.0};    // capacities of the last dissipation update
  double GCAPD[2] = {0.0, 0.0};   // capacities of the last damage update
  double SCURVD[2] = {0.0, 0.0};  // damage threshold curves at the last update
  double DCURVD[2] = {0.0, 0.0};  // and their slopes
  // --- fatigue of the run ---
  struct Fatigue {
    double RCARD = 0.0;  // stress ratio of the load case (magnitude 9999: from the history)
    int MODE = 0;        // 1: the direct mode
    double NCYCL = 0.0;  // accumulated number of cycles
    double SMAX = 0.0, R = 0.0, K = 0.0;
    int FAILED = 0;
    double PEAK = 0.0, VALLEY = 0.0, X1 = 0.0, X2 = 0.0;
  } FAT;
  // Stresses per quadrilateral of the current section: rows 2, 3 and 4 of
  // column i hold the normal and the two shear stresses of quadrilateral i.
  rt::Array<double> V;
  // Temperature curves of the materials (NMATS x 100): temperatures and the
  // values of the property the curve describes.
  rt::Array<double> XTEMP, YTEMP;
  // --- energy sums of one residual evaluation ---
  double DISIP = 0.0;  // step dissipation
  double DAMNU = 0.0;  // damage-index numerator (damage-weighted volume)
  double DAMDE = 0.0;  // damage-index denominator (damaged volume)
  // --- the component record in hand (module work vector VB2) ---
  std::array<double, kLawRecord> VB2{};
  // Moves VB2 between the table and the work vector: (IELEM, IGAUS, IQUAD,
  // ICOMP, ISTAT, ITASK), ITASK 1 stores, any other value fetches.
  std::function<void(int, int, int, int, int, int)> BASE2;
  // The stress record in hand (module work vector VB3): six vectors of 6
  // words, stress, total strain, plastic strain, stress increment, second
  // strain vector, strain rate; moved as BASE2 moves VB2.
  std::array<double, 36> VB3{};
  std::function<void(int, int, int, int, int, int)> BASE3;
  void reset() { *this = LawsB3D{}; }
};

inline LawsB3D lb3;

// ---- small products ----
void PROVEC_B3D(const double* EMATR, double* EVECT, int ITASK, int N);
void PROVEC1_B3D(const double* EVECT, const double* EMATR, double* RVECT, int ITASK, int N);
void PRODOT_B3D(double& DOT, const double* B, const double* C, int N);
void PROMATT_B3D(double* A, const double* B, const double* C, int N1, int N2, int N3);
void PROMAD_B3D(double* A, const double* B, const double* C, int N1, int N2, int N3);

// ---- principal values ----
void PRINSI_B3D(const double* S, double* D);
void PSTRE3_B3D(const double* STRES, double* PSTRE);
void PSTRE2_B3D(double SXX, double SYY, double SXY, double& S1, double& S2, double& PRANG);

// ---- elastic tangent, anisotropy mapping, return-mapping inverse ----
void ANISOT_B3D(const double* DMATX, const double* AEMX, const double* ASMTI, double* DMATP);
void ELRIGI_B3D(double* DMATX, double* DMATP, const double* AEMX, const double* ASMTI, double& TANFLG,
                const double* FDEF);
// DMATX pulled back with the deformation gradient (fourth-order transform).
void pullBackTangent(double* DMATX, const double* FDEF);
void PLRIGIL_B3D(double* DMATLARGE, const double* DE);
void CALCQ_B3D(const double* DERVECTF, const double* DMATX, double DLAMB, double* QINV);
void INGAUS_B3D(double* A, double* B, int N);

// ---- invariants and gradients ----
void PLINVA_B3D(const double* SIGMA, double PHI, double KAPPA, double& PMEAN, double& SJ2, double& SJ3,
                double* DEVIA, double& SQRJ2, double& SMAX, double& THETA, double& DFDC, double& DFDPHI,
                double& YIELD, double HKIN, const double* STRAP, const double* FDEF);
void PLYIEL_B3D(double* AVECT, double ANGLE, int NCODE, double RCT, double ALPHA, double GAMMA, double DELTA,
                double SJ2, const double* DEVIA, double SQRJ2, double SMAX, double THETA, double& ANORM,
                const double* FDEF);
void PLFLOW_B3D(const double* VECTF, double& ABETA, const double* DMATX, double HARDS, const double* VECTG,
                double* DVECT);
void NORMAL_B3D(double* VECTG, double& PNORM);
void PLY2DERI_B3D(double YIELD, const double* VECTG, double* DERVECTF);

// ---- plasticity step ----
void MODAUX_B3D(const double* SIGMA, double* EBASE, const double* DMATX, double* VECTF, double* VECTG,
                double* DVECT, double* DEVIA, const double* DP, double& PMEAN, double& SJ2, double& SJ3,
                double& SMAX, double& THETA, double& DFDC, double& DFDPHI, double& YIELD, double& ABETA,
                int KFLOW, int ITASK, double HKIN, const double* STRAP, const double* AEMX,
                const double* ASMT, double* WORK, double KAPPO, const double* FDEF);
void MODAUX_R_B3D(const double* SIGMA, double* EBASE, double* VECTF, double* VECTG, double* DEVIA,
                  double& PMEAN, double& SJ2, double& SJ3, double& SMAX, double& THETA, double& DFDC,
                  double& DFDPHI, double& YIELD, int KFLOW, double HKIN, const double* STRAP);
void PLRIGI_B3D(double ABETA, const double* VECTG, const double* VECTF, const double* DVECT,
                const double* DMATX, double* DMATP, const double* EBASE, double* DPLAS, const double* AEMX,
                const double* ASMTI, const double* STRAT, const double* STRAP, double YIELD,
                const double* FDEF, const double* SGTOT);

// ---- hardening ----
void PLVARI_B3D(double& HARDS, const double* SIGMA, const double* DP, double& KAPPA, double& SEQUI,
                const double* VECTG, double& PHI, double& PSI, double& DFDC, double& DFDPHI, double YIELD,
                int ITASK, double KAPPO, const double* VECTG1);
void PLHARD_B3D(double& HARDS, double DFDC, double DFDPHI, const double* HCAPA, double DSEQU, double DPHI,
                const double* VECT);
void PLANFI_B3D(double& PHI, double KAPPA, double& DPHI);
void PLANSI_B3D(double& PSI, double& DPSI, double PHI, double DPHI);
void PLEQUI_B3D(double& SEQUI, double KAPPA, double& DSEQU, const double* GCAP, double RTENS, double RCOMP);
void PLCURV_B3D(int NINDI, double& SCURV, double& DCURV, double KAPPA, double GCAP, double SIGMA0,
                double SPEAK, double KPEAK, double& HSLOPE, int IAUTO);
void PLEQF1_B3D(double KAPPA, double& DCURV, double& SCURV, double SIGMA0);
void PLEQF2_B3D(double KAPPA, double& DCURV, double& SCURV, double SIGMA0, double SPEAK, double KPEAK);
void PLEQF3_B3D(double KAPPA, double& DCURV, double& SCURV, double SIGMA0, double SPEAK, double KPEAK);
void PLEQF4_B3D(double KAPPA, double& DCURV, double& SCURV, double SIGMA0, double& HSLOPE, int IAUTO,
                double GCAP);
void PLEQUI_E_B3D(double& SEQUI, double& DSEQU, double RTENS, double RCOMP, double EPS);
void PLCURV_E_B3D(int NINDI, double& SCURV, double& DCURV, double EPS, double GFRAC, double SIGMA0, double P2,
                  double P1, double P3, int IAUTO);
void PLEQS1_E_B3D(double EPS, double& DCURV, double& SCURV, double SIGMA0, double QEXP, double GFRAC,
                  int IAUTO, double HSLOPE);
void PLEQS2_E_B3D(double EPS, double& DCURV, double& SCURV, double SIGMA0, double GFRAC, int IAUTO);
void PLEQS3_E_B3D(double EPS, double& DCURV, double& SCURV, double SIGMA0, double GFRAC, int IAUTO,
                  double EPEAK, double SPEAK);
void PLEQS1_B3D(double& SEQUI, double EPS, double& DSEQU);
void PLEQS2_B3D(double& SEQUI, double EPS, double& DSEQU);
void PLEQS3_B3D(double& SEQUI, double EPS, double& DSEQU, int NTABP, const rt::Array<double>& XAXIS,
                const rt::Array<double>& YAXIS);
void PLCAPA_B3D(double RTENS, double RCOMP, double SUMT, double SUMC, const double* SIGMA, const double* DP,
                double* HCAPA, double& KAPPA, double& DKAPA, double& GCAPT, double& GCAPC, double YIELD,
                int ITASK);
void PLCAPA_B_B3D(double RTENS, double RCOMP, double SUMA, const double* SIGMA, const double* DP,
                  double* HCAPA, double& KAPPA, double& DKAPA, double YIELD, int ITASK);
void PLCAPA_E_B3D(double RTENS, double RCOMP, double SUMT, double SUMC, double& DKAPA, double& GCAPT,
                  double& GCAPC, double YIELD);
void PLEPSI_E_B3D(const double* SIGMA, const double* DP, double* HCAPA, double& EPS, double& DEPS,
                  double YIELD, int ITASK);
void PLEPSI_B3D(const double* SIGMA, const double* DP, double* HCAPA, double& EPS, double& DEPS, double YIELD,
                double EPSOLD);

// ---- damage helpers ----
void DARIGI_B3D(const double* DMATX, double* DMATP, double DAMAG, const double* ASMTI, const double* AEMX,
                const double* FDEF, double DALPH, const double* SIGMA, const double* VECTF);
void DARINU_B3D(const double* DMATX, double* DMATP, const double* EBASE, double DAMAG, const double* ASMTI,
                const double* AEMX, const double* FDEF, const double* SIGMA, const double* STRAT,
                double GFRAC);

void DAVARI_B3D(double& HARDS, const double* SGTOT, double& DHIST, double& SEQUI, const double* VECTG,
                double DFDC, double DFDPHI, double YIELD, double WSTRN, double DDAMA);
void DECAPA_B3D(double RTENS, double RCOMP, double SUMT, double SUMC, double& DHIST, double& DKAPA,
                double& GCAPT, double& GCAPC, double YIELD, double WSTRN, double DDAMA);
void DAEQUI_B3D(double& SEQUI, double& DSEQU, double RTENS, double RCOMP, double DHIST);
void DACURV_B3D(int NINDI, double& SCURV, double& DCURV, double DHIST, double GFRAC, double SIGMA0,
                double QEXPO, double HSLOPE, int IAUTO);
void DAEQF1_B3D(double DHIST, double& DCURV, double& SCURV, double SIGMA0, double QEXPO, double GFRAC,
                int IAUTO, double HSLOPE);

// ---- laws ----
void MODULP_B3D(int IGAUS, double* STRSG, double* STRES, double* STRAP, const double* STRANT, double* DMATX,
                double DVOLU, double& SEQPR, double& EBAS2, double* STRAT, double* STRAN, const double* AEMX,
                const double* ASMT, const double* DMANX, const double* TRAN3, const double* ASMTI,
                const double* VSTRAN, const double* VSTRAT, const double* FDEF, const double* STRAPM,
                double& IFLAG, double& ETASP, double& EXISP);
void ECUAD_B3D(const double* SIGMA, double* STRAP, double* EBASE, double& TANFLG, const double* DMATX,
               double* SGTOT, double DVOLU, double* DMATP, double* DEEPP, const double* AEMX,
               const double* ASMT, const double* ASMTI, const double* STRAT, const double* FDEF);
void ECUAF_B3D(const double* SIGMA, double* STRAP, double* EBASE, double& TANFLG, const double* DMATX,
               double* SGTOT, double DVOLU, double* DMATP, double* DEEPP, const double* AEMX,
               const double* ASMT, const double* ASMTI, const double* STRAT, const double* FDEF);
void PLY2DENU_B3D(double& YIELD, const double* VECTG, double* DERVECTF, const double* SGTOT, double* EBASE);
void ECUAA_B3D(double* SIGMA, double* DESIG, const double* STRAT, double* STRAP, double* EBASE,
               double& TANFLG, const double* DMATX, double* SGTOT, double DVOLU, double* DMATP, double* DEEPP,
               const double* AEMX, const double* ASMT, const double* ASMTI, const double* FDEF);
void ECUAB_B3D(const double* SIGMA, const double* DESIG, const double* STRAT, double* STRAP,
               const double* PRESG, double* EBASE, double& TANFLG, const double* DMATX, double* SGTOT,
               double DVOLU, double* DMATP, double& SEQPR, double* DEEPP, const double* AEMX,
               const double* ASMT, const double* ASMTI, const double* FDEF);
void ECUAE_B3D(double* SIGMA, double* STRAP, double* EBASE, double& TANFLG, const double* DMATX,
               double* SGTOT, double DVOLU, double* DMATP, double* DEEPP, const double* AEMX,
               const double* ASMT, const double* ASMTI, const double* STRAT, const double* FDEF);
void ECUAI_B3D(double* SIGMA, double* DESIG, const double* STRAT, double* STRAP, double* EBASE,
               double& TANFLG, const double* DMATX, double* SGTOT, double DVOLU, double* DMATP, double* DEEPP,
               const double* AEMX, const double* ASMT, const double* ASMTI, const double* FDEF);
void DEGRAA_B3D(double* SIGMA, const double* STRES, const double* STRAP, double* EBASE, double& TANFLG,
                double* DMATX, double* SGTOT, double* DMATP, const double* STRAT, double DVOLU,
                const double* ASMTI, const double* AEMX, const double* FDEF);
void DEGRAB_B3D(const double* SIGMA, const double* STRAP, double* EBASE, double& TANFLG, double& DHIST,
                double* DMATX, double* SGTOT, double* DMATP, const double* AEMX, const double* ASMTI,
                const double* STRAT, const double* FDEF);
void ECUAG_B3D(double* SIGMA, const double* STRES, double* STRAP, double* DMATX, double* SGTOT, double DVOLU,
               double* DEEPP, const double* AEMX, const double* ASMT, const double* ASMTI,
               const double* STRAT, const double* FDEF);
void ECUAH_B3D(double* SIGMA, double* STRAP, double* DMATX, double* SGTOT, double DVOLU, double* DEEPP,
               const double* AEMX, const double* ASMT, const double* ASMTI, const double* STRAT,
               const double* DMANX);
void VISCOK_B3D(double& TANFLG, const double* DMATX, double* SGTOT, double DVOLU, const double* STRAT,
                const double* VSTRAN, const double* VSTRAT);
void VISCOE_B3D(const double* STRSG, double& TANFLG, const double* DMATX, double* SGTOT, const double* STRAT,
                const double* STRAN);
void VISDAM_B3D(double* SIGMA, const double* STRES, const double* STRSG, const double* STRAP, double* EBASE,
                double& TANFLG, const double* DMATX, double* SGTOT, double DVOLU, const double* STRAT,
                const double* STRAN, const double* FDEF);
void EQUA_DISIP_B3D(const double* SIGMA, double* SGTOT, double* STRAP, const double* EBASE, double DVOLU);
void EQUA_REINF_B3D(const double* SIGMA, double* SGTOT, double* STRAP, const double* EBASE, double DVOLU);

// ---- shape functions, point temperature, large-strain transforms ----
void SFR2D_B3D(double ETASP, double EXISP);
void GAUSSPVAR_B3D(double& TGAUS);
void PFB_STR_B3D(double* SVE, const double* F, int ITASK);
void P_FB_2_B3D(double* SVE, const double* F1, const double* F2);

void MATTEMP1_B3D(double EXISP, double ETASP, int KPROP);
void ECUAC_B3D(double* SIGMA, double* DESIG, double* STRAP, const double* PRESG, double* EBASE,
               double& TANFLG, const double* DMATX, double* SGTOT, double DVOLU, double* DMATP, double* DEEPP,
               const double* STRAT, const double* STRAN, const double* AEMX, const double* ASMT,
               const double* TRAN3, const double* ASMTI, const double* FDEF, double ETASP, double EXISP);

// ---- the section point ----
void MODUCO_B3D(int IGAUS, double* STRSG, double* STRAP, const double* STRAT, const double* STRAN,
                double& SEQPRM, double& EBAS2M, double& POISC, const double* AUXI, double DVOLU,
                const double* VSTRAT, const double* VSTRAN, const double* FDEF, double ETASP, double EXISP);
void TRANDI_B3D(int IGAUS, double* STRSA, const double* STREA, double* STRAA, double CONTY, double CONTZ,
                double* STRAL, const double* STRAT, double* STRAD, const double* STRAN, const double* VSTRAN,
                const double* VSTRAT, double* VSTRAL, double* VSTRAD, double YSECP, double ZSECP,
                double& SHEFY, double& SHEFZ);

// ---- stand-alone routines ----
void TRANESF(double* STRSG);
double WOHLER_B3D(double FU);
void STRFAT_B3D(double SLIM, double& S, double FU, double SREF);
void FUNFLUE(double& F, const double* SIGMA, double* EBASE);
void EQUAP_B3D();

}  // namespace zelk
