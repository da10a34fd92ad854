// Constitutive laws of the plane program: the material-point dispatcher, the
// elastic and visco-elastic laws and the plasticity kit they share.
//
// Conventions: vectors hold 4 components xx, yy, xy, zz (engineering shear
// strain); matrices are 4 x 4 column-major (entry (i, j) at (i-1) + 4(j-1));
// a matrix travelling in a record (DMATP) is row by row over NSTRE. Only the
// first NSTRE rows and columns enter the laws (3 for plane stress).
// All indices in the routine bodies are 1-based through the helpers below.
#pragma once

#include <array>

namespace zelk {

// Current point of the plane laws beside the shared control variables.
struct LawState2D {
  int ILAYR = 1;                  // layer of the current composite
  int KCOMP = 1;                  // component of the current composite (position in its layer)
  int KGASP = 0;                  // Gauss points visited in the current residual pass
  int KGAUSE = 0;                 // Gauss point of the current element
  double TEMFAC = 1.0;            // temperature factor of strength
  bool planeStressSolid = false;  // a plane-stress point integrated as a solid
  bool spatialTangent = false;    // the dispatcher completes the law's tangent (push-forward path)
  bool closestPoint = false;      // an explicit law taking the closest-point return
  bool fixedFlow = false;         // fixedFlowTangent holds the return's tangent at the trial's flow
  // The point's return took two faces of a Tresca or Mohr-Coulomb edge: its
  // tangent stands for the numerical one, which would measure the edge's
  // zero stiffness against splitting the two stresses.
  bool onEdge = false;
  // A plane-stress point of laws 1, 9 and 14 tries the principal return of
  // a Tresca or Mohr-Coulomb face in its own components first (edgeFirst);
  // edgeMissed says that it did not serve and the law wrote no result.
  bool edgeFirst = false, edgeMissed = false;
  std::array<double, 16> fixedFlowTangent{};
  // Work vectors of the dispatcher, kept between calls (index 1..4).
  std::array<double, 5> SIGMA{}, PRESG{}, SGTOT{}, DEEPP{};
  std::array<double, 5> STRESAUXI{}, SIGMAAUXI{}, SGTOTAUXI{};

  void reset() { *this = LawState2D{}; }
};

inline LawState2D law2d;

// Finite strains of the push-forward formulation: the laws see Kirchhoff
// stress and the spatial strains (plane stress, plane strain, axisymmetry).
bool spatialLaws2D();

// 1-based access to a 4-vector and a 4 x 4 column-major matrix.
inline double& v4(double* v, int i) { return v[i - 1]; }
inline double v4(const double* v, int i) { return v[i - 1]; }
inline double& m4(double* m, int i, int j) { return m[(i - 1) + 4 * (j - 1)]; }
inline double m4(const double* m, int i, int j) { return m[(i - 1) + 4 * (j - 1)]; }

// ---- dispatcher ----
// Integrates the law of component IMAT at one Gauss point; stores the
// current-iteration record of the component.
void MODULP_V2D(double* STRSG, double* STRES, double* STRAP, const double* STRANT, double* DMATX,
                double DVOLU, double& SCALA, double& SCALB, double* STRAT, double* STRAN, const double* AEMX,
                const double* ASMT, double* DMANX, const double* ROTM3, const double* ASMTI,
                const double* VSTRAN, const double* VSTRAT, const double* FGRAD, int& NUMTAN, double S,
                double T, int IGAUS, int JGAUS);

// ---- material-point helpers ----
void ELRIGI_V2D(double* DMATX, double* DMATP, const double* AEMX, const double* ASMTI, double& MARKER,
                const double* FGRAD);
void ANISOT_V2D(const double* A, const double* T1, const double* T2, double* DMATP);
void MATTEMP1_V2D(double T, double S, int IPROP);
// A := B^T C with A, B of leading dimension L and C of leading dimension M.
void PROMATT_V2D(double* A, const double* B, const double* C, int L, int M, int N);
void CALTEN_V2D(const double* DMATX, double* STRES, const double* STRAT);
void PRINSI_V2D(double SXX, double SYY, double SXY, double& S1, double& S2, double& ANGLE);

// ---- elastic, null and visco-elastic laws ----
void ECUA0_V2D(const double* SIGMA, double* SGTOT, double* DMATX, double* DMATP, const double* AEMX,
               const double* ASMTI, double& MARKER, const double* FGRAD);
void VISCOE_V2D(const double* STRSG, double& MARKER, const double* DMATX, double* SGTOT, const double* STRAT,
                const double* STRAN);
// The relaxation of laws 6 and 11 over the step DTIME: the decay
// h = exp(-DTIME/theta) (a relaxation time that is not positive ends the
// run) and the weight of the strain term for the modulus Ev of the parallel
// spring.
double relaxationFactor2D(double theta);
double relaxationWeight2D(double Ev, double E, double h);
void VISCOK_V2D(double& MARKER, const double* DMATX, double* SGTOT, double DVOLU, const double* STRAT,
                const double* VSTRAN, const double* VSTRAT);
[[noreturn]] void ECUAJ_V2D();

// ---- invariants, yield and potential functions ----
// PROPV: the four property values R, alpha, gamma, delta of the criterion.
void PLINVA_V2D(const double* SIGMA, double PHI, double& PMEAN, double& J2, double& J3, double* DEVIA,
                double& SQRJ2, double& SIGMX, double& THETA, double& DFDSY, double& DFDPH, double& YIELD,
                double HKIN, const double* BACK, const double* FGRAD);
void PLYIEL_V2D(double* AVECT, double PHI, int KCRIT, const double* PROPV, double J2, const double* DEVIA,
                double SQRJ2, double SIGMX, double THETA, double& ALENG, const double* FGRAD);
void NORMAL(double* V, double& P);
// DXVEC := DMATX VECTO over the first N components.
void PLPDXV_V2D(const double* VECTO, const double* DMATX, double* DXVEC, int N);
// STRFAC: the strength factor (word 11 of the record).
void PLFLOW_V2D(const double* VECTF, double& BETA, const double* DMATX, double AHARD, const double* VECTG,
                double* DVECT, double STRFAC);
void CALCQ_V2D(const double* DERVECTF, const double* DMATX, double DLAMB, double* CQ);

// Full evaluation of a plastic state at SIGMA: invariants, yield value,
// gradients (recomputed when NFLUX is 2), hardening update, multiplier
// factor. ALENG keeps the squared length of the potential gradient with the
// gradients between calls.
void MODAUX_V2D(const double* SIGMA, double* EBASE, const double* DMATX, double DVOLU, double* VECTF,
                double* VECTG, double* DVECT, double* DEVIA, const double* DP, double& PMEAN, double& J2,
                double& J3, double& SIGMX, double& THETA, double& DFDSY, double& DFDPH, double& YIELD,
                double& BETA, int NFLUX, int KSTAGE, double HKIN, const double* BACK, const double* AEMX,
                const double* ASMT, const double* ROTM3, double KAPPA0, const double* FGRAD, double T,
                double S, double& ALENG);
// Potential gradient to the material axes (fibre axes for the fibre
// potential), through the reference configuration under finite strains.
void turnPotentialGradient2D(double* VECTG, const double* ROTM3, const double* ASMT, const double* AEMX,
                             const double* FGRAD);
// Elasto-plastic tangent D - beta (D g)(D f)^T into DMATP (global axes),
// with the finite-strain corrections of the updated and of the metric form.
void PLRIGI_V2D(double BETA, const double* VECTG, const double* VECTF, const double* DVECT,
                const double* DMATX, double* DMATP, const double* EBASE, double* DPLAS, const double* AEMX,
                const double* ASMTI, const double* STRAT, const double* STRAP, double YIELD,
                const double* FGRAD, const double* SIGMA);
// Stress-dependent correction of the elastic tangent for the elastic strain DE.
void PLRIGIL_V2D(double* DMATLARGE, const double* DE);
// Push-forward path: the law's tangent T (DMATP, pulled back, row by row over
// NSTRE) becomes dS/dE, with D the reference elastic matrix, S the returned
// second Piola-Kirchhoff stress, DEP the step's plastic strain (reference)
// and F the deformation gradient.
// With P (packed as DMATP), the law's stress moves by P, not by DMATP, under a
// change of the pushed matrix: its flow is the trial stress's.
void spatialPlasticTangent2D(double* DMATP, const double* D, const double* S, const double* DEP,
                             const double* F, const double* P = nullptr);
// Tangent of an elastic step of a plastic law (for NTYPE 3 to lastType):
// DMATX with the finite-strain correction of STRAT, packed into DMATP.
void elasticTangent2D(const double* DMATX, const double* STRAT, double* DMATP, const double* AEMX,
                      const double* ASMTI, double& MARKER, const double* FGRAD, int lastType);
// Inverse of a metric C (3 x 3) and J2 = tr(S C S C) / 2 of the deviator d
// (xx, yy, xy, zz) measured in it.
void inverseMetric2D(const double* C, double* Ci);
double metricJ2_2D(const double* d, const double* C);

// ---- iteration history (channel 15) and tangent trace (channel 401) ----
void lawHistoryStart();
void lawHistoryRecord(int pass, double tol, double excess, double F, double C);
void lawHistoryReplay(int attempts);
void tangentTrace2D(const double* AUXI);
// Strain and stress turns (AEMX, ASMT; null for none) that are the identity
// to round-off: the material axes are the element's.
bool identityTurns2D(const double* AEMX, const double* ASMT);
// Tresca and Mohr-Coulomb points of isotropic elasticity in plane strain or
// axisymmetry whose closest-point return lands on an edge of the prism (two
// faces active): SGTOT, DEEPP and the tangent AUXI (4 x 4, consistent or
// continuum) of that return, or of the return to the apex of a
// Mohr-Coulomb or Drucker-Prager cone pulled past it; false, writing
// nothing, for a one-face return or a point it does not serve.
bool edgeReturn2D(const double* SIGMA, const double* EBASE, const double* DMATX, const double* AEMX,
                  const double* ASMT, bool consistent, double* SGTOT, double* DEEPP, double* AUXI);
// The tangent of an edge return into DMATP, as the plastic tangent goes.
void edgeTangent2D(double* AUXI, double* DMATP, const double* AEMX, const double* ASMTI, const double* FGRAD);

// ---- explicit elasto-plastic laws ----
void ECUAA_V2D(const double* SIGMA, double* DESIG, const double* STRAT, double* STRAP, double* EBASE,
               double& MARKER, const double* DMATX, double* SGTOT, double DVOLU, double* DMATP, double* DEEPP,
               const double* AEMX, const double* ASMT, const double* ROTM3, const double* ASMTI,
               const double* FGRAD, double S, double T);
void ECUAB_V2D(const double* SIGMA, const double* DESIG, const double* STRAT, double* STRAP,
               const double* PRESG, double* EBASE, double& MARKER, const double* DMATX, double* SGTOT,
               double DVOLU, double* DMATP, double& SCALA, double* DEEPP, const double* AEMX,
               const double* ASMT, const double* ROTM3, const double* ASMTI, const double* FGRAD, double S,
               double T);

void ECUAC_V2D(double* SIGMA, double* DESIG, double* STRAP, const double* PRESG, double* EBASE,
               double& MARKER, const double* DMATX, double* SGTOT, double DVOLU, double* DMATP, double* DEEPP,
               const double* STRAT, const double* STRAN, const double* AEMX, const double* ASMT,
               const double* ROTM3, const double* ASMTI, const double* FGRAD, double S, double T);
void ECUAE_V2D(const double* SIGMA, double* STRAP, double* EBASE, double& MARKER, const double* DMATX,
               double* SGTOT, double DVOLU, double* DMATP, double* DEEPP, const double* AEMX,
               const double* ASMT, const double* ROTM3, const double* ASMTI, const double* STRAT,
               const double* FGRAD, double S, double T);

// ---- damage kit and isotropic damage laws ----
// Equivalent stress of the principal stresses weighted by the tensile share
// (n the ratio of compressive to tensile strength); 0 for a zero stress.
double principalEquivalent2D(const double* SIGMA, double n);
// Damage of the exponential and of the linear softening at the equivalent
// stress TAU beyond the initial threshold R0 (g: energy per unit volume).
double expSoftening2D(double TAU, double R0, double n, double E, double g);
double linSoftening2D(double TAU, double R0, double n, double E, double g);
// Ends the run when the element is too long for the softening branch to
// dissipate the energy G per unit area (tensile strength R0 / n).
void dampLengthLimit2D(double L, double G, double R0, double n, const char* text);
// Undamaged tangent of an elastic step (pulled back on a work copy under
// finite strains; DMATX stays as handed in).
void undamagedTangent2D(const double* DMATX, double* DMATP, const double* AEMX, const double* ASMTI,
                        const double* FGRAD);
void DARIGI_V2D(const double* DMATX, double* DMATP, double D, const double* ASMTI, const double* AEMX,
                const double* FGRAD);
void DEGRAA_V2D(double* SIGMA, const double* STRES, const double* STRAP, double* EBASE, double& MARKER,
                const double* DMATX, double* SGTOT, double* DMATP, const double* STRAT, double DVOLU,
                const double* ASMTI, const double* AEMX, const double* FGRAD, double S, double T);

// Reduced evaluation: invariants, yield value and (when NFLUX is 2 or in the
// first iteration) both raw gradients; no hardening update.
void MODAUX_R_V2D(const double* SIGMA, const double* EBASE, double* VECTF, double* VECTG, double* DEVIA,
                  double& PMEAN, double& J2, double& J3, double& SIGMX, double& THETA, double& DFDSY,
                  double& DFDPH, double& YIELD, int NFLUX, double HKIN, const double* BACK, double T,
                  double S);
void DAVARI_V2D(double& AHARD, const double* SIGMA, double& KAPPA, double& PREYS, const double* VECTG,
                double DFDSY, double DFDPH, double YIELD, double ENERG, double DDAMA);
void DECAPA_V2D(double RT, double RC, double ST, double SC, double& KAPPA, double& ZERO, double& GT,
                double& GC, double YIELD, double ENERG, double DDAMA);
void DAEQUI_V2D(double& PREYS, double& HARD, double RT, double RC, double KAPPA);
// COEF returns the curve's slope at KAPPA (the coefficient itself when Q = 1).
void DAEQF1_V2D(double KAPPA, double& COEF, double& VALUE, double BASE, double QEXP, double ENERGY, int KSWIT,
                double ACOEF);
void DEGRAB_V2D(const double* SIGMA, const double* STRAP, double* EBASE, double& MARKER, double& KAPPA,
                const double* DMATX, double* SGTOT, double* DMATP, const double* AEMX, const double* ASMTI,
                const double* STRAT, double S, double T, const double* FGRAD);

// ---- implicit elasto-plastic law ----
// Hessian of the von Mises function at yield value F with gradient VECTG.
void PLY2DERI_V2D(double F, const double* VECTG, double* DERVECTF);
// VOUT := M VA (plane strain, axisymmetry) or M^T VA over 3 (plane stress).
void PLPDXV_1_V2D(const double* VA, const double* M, double* VOUT);
// Numerical second derivatives: symmetrised central differences of the
// potential gradient of the reduced evaluation (VECTG is not read); F
// returns the last perturbed value.
void PLY2DENU_V2D(double& F, const double* VECTG, double* DERVECTF, const double* SIGMA, const double* EBASE,
                  double T, double S);
void ECUAF_V2D(const double* SIGMA, double* STRAP, double* EBASE, double& MARKER, const double* DMATX,
               double* SGTOT, double DVOLU, double* DMATP, double* DEEPP, const double* AEMX,
               const double* ASMT, const double* ROTM3, const double* ASMTI, const double* STRAT,
               const double* FGRAD, double S, double T);
void ECUAD_V2D(const double* SIGMA, double* STRAP, double* EBASE, double& MARKER, const double* DMATX,
               double* SGTOT, double DVOLU, double* DMATP, double* DEEPP, const double* AEMX,
               const double* ASMT, const double* ROTM3, const double* ASMTI, const double* STRAT,
               const double* FGRAD, double S, double T);

// ---- coupled damage-plasticity laws ----
void ECUAG_V2D(double* SIGMA, const double* STRES, double* STRAP, const double* DMATX, double* SGTOT,
               double DVOLU, double* DEEPP, const double* AEMX, const double* ASMT, const double* ROTM3,
               const double* ASMTI, const double* STRAT, const double* FGRAD, double S, double T,
               double* EBASE, double* DMATP);
void ECUAH_V2D(double* SIGMA, double* STRAP, const double* DMATX, double* SGTOT, double DVOLU, double* DEEPP,
               const double* AEMX, const double* ASMT, const double* ROTM3, const double* ASMTI,
               const double* STRAT, double S, double T, const double* FGRAD, double* EBASE, double* DMATP);

void DEGRAM_V2D(double* SIGMA, const double* STRES, const double* STRAP, double* EBASE, double& MARKER,
                const double* DMATX, double* SGTOT, double* DMATP, const double* STRAT, double DVOLU,
                const double* ASMTI, const double* AEMX, const double* FGRAD, double S, double T);
void VISDAM_V2D(double* SIGMA, const double* STRES, const double* PRESG, const double* STRAP, double* EBASE,
                double& MARKER, const double* DMATX, double* SGTOT, double DVOLU, const double* STRAT,
                const double* STRAN, const double* FGRAD, double S, double T);

// ---- plastic internal variables and hardening curves ----
// EBASE: the point's record from word 1 (1 kappa, 2 phi, 3 psi, 4 threshold,
// 5 hardening modulus, 11 strength factor).
void PLVARI_V2D(double& AHARD, double DVOLU, const double* SIGMA, const double* DP, double* EBASE,
                double& PREYS, const double* VECTG, double& PHI, double& PSI, double& DFDSY, double& DFDPH,
                double YIELD, int KSTAGE, double KAPPA0, const double* VECTG1);
void PLHARD_V2D(double& AHARD, double DFDSY, double DFDPH, const double* HCAPA, double DCDK, double DPHDK,
                const double* VECTG);
void PLANFI_V2D(double& PHI, const double* EBASE, double& DPHDK);
void PLANSI_V2D(double& PSI, double PHI);
// Characteristic length of a Gauss point (scheme 1) and of the element.
double pointLength2D(double DVOLU);
double elementLength2D();
// Scheme 1: threshold of the tensile and compressive curves mixed by r, s.
void PLEQUI_V2D(double& PREYS, const double* EBASE, double& DCDK, const double* GSPEC, double R, double S);
void PLCURV_V2D(int NINDI, double& F, double& D, const double* EBASE, double G, double S0, double SP,
                double KP, double& H, int KSWIT);
// Scheme 2.
void PLEQUI_E_V2D(double& PREYS, double& DCDK, double R, double S, const double* EBASE);
void PLCURV_E_V2D(int NINDI, double& F, double& D, const double* EBASE, double G, double S0, double B2,
                  double KP, double H, int KSWIT);
// Scheme 3 (XAXIS, YAXIS: the material's table row, N points).
void PLEQS1_V2D(double& F, const double* EBASE, double& D);
void PLEQS2_V2D(double& F, const double* EBASE, double& D);
void PLEQS3_V2D(double& F, double X, double& D, int N, const double* XAXIS, const double* YAXIS);

}  // namespace zelk
