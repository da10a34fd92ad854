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
  int ILAYR = 1;        // layer of the current composite
  int KCOMP = 1;        // component of the current composite (position in its layer)
  int KGASP = 0;        // Gauss points visited in the current residual pass
  int KGAUSE = 0;       // Gauss point of the current element
  double TEMFAC = 1.0;  // temperature factor of strength
  double DYNSW = 0.0;   // dynamic-data switch of the load case
  // Work vectors of the dispatcher, kept between calls (index 1..4).
  std::array<double, 5> SIGMA{}, PRESG{}, SGTOT{}, DEEPP{};
  std::array<double, 5> STRESAUXI{}, SIGMAAUXI{}, SGTOTAUXI{};

  void reset() { *this = LawState2D{}; }
};

inline LawState2D law2d;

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
void PLPDXV_V2D(const double* DMATX, const double* V, double* DV);
void PLFLOW_V2D(const double* VECTF, double& BETA, const double* DMATX, double AHARD, const double* VECTG,
                double* DVECT, double STRFAC);
void CALCQ_V2D(const double* DERVECTF, const double* DMATX, double DLAMB, double* CQ);

}  // namespace zelk
