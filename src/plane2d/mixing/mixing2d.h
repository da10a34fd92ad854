// Composite mixing of the plane program: elastic matrices of a load case,
// fibre-axis rotations and products, and the fibre micro-buckling geometry.
//
// Matrices are column-major with leading dimension N (4 for the plane
// program, component order xx, yy, xy, zz, engineering shear strain); a
// matrix in a record is packed row by row. The current composite, layer,
// component and material are ctl->IMATC, law2d.ILAYR, law2d.KCOMP, ctl->IMAT.
#pragma once

namespace zelk {

// ---- small matrix services ----
// ITASK 1 unpacks VECT into the leading MSTRE block of DMAT, 2 packs it;
// NONSYM 0 is the upper triangle row by row, any other value all entries.
void COMPON_V2D(double* VECT, double* DMAT, int N, int NONSYM, int ITASK);
// ADINV := AD^-1 (order N) leaving AD as it was; ADOLD is scratch.
void INVERT_V2D(int N, double* AD, double* ADINV, double* ADOLD);

// ---- fibre-axis rotations and products (N = 4 or 6) ----
// NEWA := component transformation of the 3 x 3 axes matrix OLDA.
void NEW_ROTM(const double* OLDA, double* NEWA, int N);
// IDIR 1 global -> fibre axes, other values back; IKIND 1 strain, 2 stress.
void ROTV_SP(double* V, const double* AXES, int N, int IDIR, int IKIND);
void ROTM_SP(double* D, const double* AXES, int N, int IDIR);
void MVPROD(const double* A, const double* B, int N, double* C);  // C = A B
void VMPROD(const double* A, const double* B, int N, double* C);  // C = A^T B

// ---- serial/parallel layer kernels (fibre axes, component 1 parallel) ----
// Matrix strain (fibre axes) that balances the serial stresses of the two
// linearised components for the new layer strain NEWSTRAT.
void STRAPRED_SP2D(const double* NEWSTRAT, double* MSTRA0, double* FSTRA0, double* MSTRAT, const double* CMAT,
                   const double* CFIB, double VOLMAT, double VOLFIB, const double* AXES);
// Compatibility of the serial stresses (stresses in global axes).
void CONVER_SP2D(int& ICONV, const double* STRAIN, const double* CMAT, const double* MSTRSG,
                 const double* CFIB, const double* FSTRSG, double* MFSTRE, const double* AXES, double& RES,
                 double& TOL);

// A converged layer's share of the point record: state values, elastic
// flag and the composite tangent (tangents in fibre axes, ROT the layer's).
void AZEDB2_SP2D(double VM, const double* CMAT, double VF, const double* CFIB, const double* ROT, int N,
                 int IGAUS, int JGAUS);

// ---- elastic matrices of a load case ----
void MODAN_V2D(double* VMAT, double* VMATT, int N, int ISYM, double E1, double V12, double V21, double E2,
               double V13, double V31, double E3, double V23, double V32, double G12, double K1, double K2);
void CALRMA_V2D(double ANGLE, double* R);
void MODPS_V2D(double* DMANX, double* DMANXI, double* DMANT, double* RMAT3);
void MODCO_V2D(double* DMANX, double* CVISC, double* DMANXI, double* DMANT, double& DENS);
void CLAY_SP2D(double* CCOMP, double* CVISCO, double* CCOMPT, double& DENS);
void MODCO_SP2D(double* DMANX, double* CVISC, double* DMANXI, double* DMANT, double& DENS);
void CALCIN_V2D();

// ---- fibre micro-buckling geometry ----
void AFF_MATRX(double& F, double& D, double& W, double& V);
void FRAC_LEN(double& L, double& A, double& W);
void NEWFIBSHAPE(double L0, double EPS, double K, double EF, double AF, double& A, double& W, double& N);
// LU solution without exchanges: B := A^-1 B, A destroyed.
void SOLSYS(double* A, double* B, int N);
// Two message lines of the buckling model on channel 72.
void BUCK_MESSAGE(const char* text, int width);
// Constants of the arc on its foundation for the axial load P.
void INTCON(double P, int MODE);
// Apparent stiffness K and arc strain D of a wavy fibre under STRAIN (fibre axes).
void CUBEF(double r, double A, double W, double EM, double XNUM, double EF, double& K, double* WORK,
           const double* STRAIN, double* PAIR, double& D);
// Stiffness reduction RHO of the current layer's wavy fibre; FSTRAN is
// turned into the fibre axes in place, A and W follow the strain.
void PREV_CUBEF(double DM, double* FSTRAN, const double* RMAT3, double& RHO, double DF, double* WORK,
                double& A, double& W);
// Buckling state of the current layer: L (when >= 0) into the matrix's
// current record, A, W, RHO into the fibre's converged record.
void BUCK_SAVE_DB2(double A, double W, double RHO, double L, int IGAUS, int JGAUS);
// The current layer's fibres become straight again.
void STRAI_CONV(int IGAUS, int JGAUS);
// Straight fibre of the current layer: buckles when its axial force reaches
// the critical force of a beam on the matrix foundation.
void BUCK_STRAI(const double* CFIB, const double* CFIBI, const double* RMAT3, const double* STRAT,
                const double* STRAN, double* STRES, double DM, double* CFIB_T, double R, double& A, double& W,
                double& RHO, double DF, int IGAUS, int JGAUS);
// Curved fibre of the current layer under compression; CRV_BUCKLING tests
// whether it buckles into a more strongly curved shape.
void CRV_BUCKLING(const double* STRAT, const double* STRAN, double* STRESS, double DM, const double* CFIB,
                  const double* CFIBI, double* CFIB_T, const double* RMAT3, double& A, double& W, double& RHO,
                  double DF, double* WORK, double& L);
// A variant of CRV_BUCKLING that no path calls: the straight fibre's
// criterion with the undamaged fibre; a buckled fibre takes a new shape
// from a straight one.
void CRV_BUCKLING_NO(const double* STRAT, const double* STRAN, double* STRESS, double DM, const double* CFIB,
                     const double* CFIBI, double* CFIB_T, const double* RMAT3, double& A, double& W,
                     double& RHO, double DF, double* WORK, double& L);
void BUCK_CURVED(const double* STRAT, const double* STRAN, double* STRES, double DM, const double* CFIB,
                 const double* CFIBI, double* CFIB_T, const double* RMAT3, double& A, double& W, double& RHO,
                 double DF, int IGAUS, int JGAUS);
// Entry of the fibre micro-buckling model for the fibre of the current layer.
void FIBRE_BUCKLING(const double* CFIB, const double* CFIBI, const double* RMAT3, const double* STRAT,
                    const double* STRAN, double* STRES, double DM, double* CFIB_T, double R, double& A,
                    double& W, double& RHO, double DF, int IGAUS, int JGAUS);
// Post-buckling state of a fibre that reached the critical force PCR.
void HASBUCKLED(double PCR, double LAMBDA, double* LSTRES, const double* STRAT, const double* STRAN,
                const double* RMAT3, const double* CFIB, const double* CFIBI, double DM, double AF, double EF,
                double EM, double* CFIB_T, double& A, double& W, double& RHO, double DF, double* WORK);

// Mixing theory: parallel and serial/parallel mixing at one Gauss point.
void MODUCO_V2D(int IELEM, double* STRSG, double* STRAP, double* STRAT, double* STRAN, double& S14,
                double& S13, const double* DINV, double DVOLU, double* VSTRAT, double* VSTRAN, double* F,
                double T, double S, int IGAUS, int JGAUS);
void SP_MNGER_V2D(int IELEM, double* STRSG, double* STRAT, double& S14, double& S13, double DVOLU,
                  double* VSTRAT, double* VSTRAN, double* F, double T, double S, int IGAUS, int JGAUS);

}  // namespace zelk
