// Corotational road of the shell program: element frames and nodal triads,
// pure deformational displacements and projector, stress stiffness, the
// projected iteration, convergence, prescribed motion, reactions and the
// corotated strain output. Matrices are column-major (18 x 18 in nodal
// order: u, v, w, thx, thy, thz per node); TE0 and mTs rows are stored row
// by row as their records keep them.
//
// The balance is total: frames, triads and reference coordinates are those
// of the start of the analysis, the deformational displacements are
// measured from the initial configuration, and each iteration balances the
// whole load applied so far against the elements' total forces.
#pragma once

#include <functional>
#include <string_view>

namespace zelk {

// Frames and bases.
void DKTOPT_COROTATIONAL_SCHEME_SETSINITIALBASES();
void DKTOPT_COROTATIONAL_SCHEME_INITIALPARAMETERS(int IELEM, double& x12, double& x23, double& x31,
                                                  double& y12, double& y23, double& y31, double* E1,
                                                  double* E2, double* E3, double& AREA, double& THICK,
                                                  double* TE, double* TS, double* REF_COORDS,
                                                  double* CUR_COORDS);
void DKTOPT_COROTATIONAL_SCHEME_UPDATECURRENTBASES();
void DKTOPT_COROTATIONAL_SCHEME_UPDATEREFERENCECOORDS();
// R (3 x 3) := Cayley rotation of the rotation vector TH.
void cayleyRotation(const double* TH, double* R);

// Pure deformational displacements (18) and projector P (18 x 18).
void DKTOPT_COROTATIONAL_SCHEME_EVALPUREDISPLACEMENTS(const double* X, const double* x, const double* E1,
                                                      const double* E2, const double* E3, const double* MTS_I,
                                                      const double* TE, double* PURE_DISPL);
void DKTOPT_COROTATIONAL_SCHEME_EVALPROJECTIONMATRIX(double x12, double x31, double y31, double* P);
// S (18 x 3): the nodal motion of a small turn of the element about node 1
// (P = I - S G).
void corotationalRotationModes(double x12, double x31, double y31, double* S);
// G (3 x 18): the rigid spin of the element frame from its nodal displacements.
void corotationalSpinGradient(double x12, double x31, double y31, double* G);

// Stress stiffness.
void DKTOPTKEVALSTRESSSTIFFNESS(const double* UD, double x12, double x23, double x31, double y12, double y23,
                                double y31, double AREA, double THICK, const double* DMEM, double* KS);
void DKTOPT_COROTATIONAL_SCHEME_STRESTIFF_GP(double* KP, const double* DMEM, double WA, double THICK,
                                             double L1, double L2, double L3, double x12, double x23,
                                             double x31, double y12, double y23, double y31,
                                             const double* UM);
void DKTOPT_COROTATIONAL_SCHEME_EVALMEMBRANEB(const double* PAR, double L1, double L2, double L3, double x12,
                                              double x23, double x31, double y12, double y23, double y31,
                                              double* B);
void DKTOPT_COROTATIONAL_SCHEME_STRESTIFF_SHAPEDERIV(double AB, double L1, double L2, double L3, double x12,
                                                     double x23, double x31, double y12, double y23,
                                                     double y31, double* DU, double* DV, double* DW);

// The iteration.
// The iterations of one increment of load factor DFACT (NCONV := 1 once the
// last step converged), afterIteration called after each. Where a step
// fails (corotationalStepFails, a singular system, the iteration limit
// reached unconverged), the step's start is restored and the step halved,
// down to 1/64 of the increment; a step that went through lets the next
// grow back. At 1/64 a failure ends the run as without the cuts.
void corotationalIncrementIterations(int& NCONV, const std::function<void()>& afterIteration);
// The step in hand failed (why: for the console line): thrown to the step
// loop while the step may still be halved, otherwise returns and the caller
// ends the run.
void corotationalStepFails(std::string_view why);
void DKTOPT_COROTATIONAL_SCHEME_ASSEMBLEANDSOLVEPOJECTEDSYSTEM();
void DKTOPT_COROTATIONAL_SCHEME_GET_LHS_RHS(int IELEM, int* ENOD, double* KE, double* RE);
void DKTOPT_COROTATIONAL_SCHEME_ASSEMBLEGLOBPROJMAT(const int* ENOD, const double* KE, const double* RE,
                                                    int NNODE, int NDOFN);
void DKTOPT_COROTATIONAL_SCHEME_GET_DISPL_RHS();
void DKTOPT_COROTATIONAL_SCHEME_SEEK_CONVERGENCE(int IITER, int& CONVERGED);
void TRY_EVAL_REACTIONS();
// Elements' internal forces of the current configuration into J_LHS (plus the
// tangent times the last correction when asked), with the reactions.
void corotationalInternalForces(bool addCorrection);
// Console and listing line of an increment accepted at its iteration limit.
void reportAcceptedWithoutConvergence(int IITER);

// Output of the accepted increment.
void SWEETOUTPUT_COROTATIONAL_STRAINS();
void DKTOPT_COROTATIONAL_SCHEME_STRAIN_STRESS(const double* UD, const double* XL, double THICK, double x12,
                                              double x23, double x31, double y12, double y23, double y31,
                                              const double* A, const double* D, const double* B, double* GS,
                                              double* GN);
void DKTOPT_COROTATIONAL_EVALLAYERSTRAINS();
void DKTOPT_COROTATIONAL_EVALLAYERSTRAINS_P(int IELEM, int ILAY);
void DKTOPT_COROTATIONAL_EVALLAYERSTRAINS_SP(int IELEM, int ILAY);
void DKTOPT_COROTATIONAL_SMOOTHBEND();
void DKTOPT_COROTATIONAL_EVALMOMENDERIVATIVE(const int* ENOD, const double* B, const double* MXL,
                                             const double* MYL, const double* MXYL, double& QX, double& QY);

}  // namespace zelk
