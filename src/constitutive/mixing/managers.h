// Layer managers of the mixing theory. Argument list (all in layer axes):
// layer stress (out), layer plastic stress (out), total strain, strain
// increment (not for SP), point volume, velocity-field strain, its change,
// F, the three layer record arrays, N, volume ratio, the three energy
// accumulators, temperature. Record shapes: VB1 (LREC1,2,NC+1),
// VB2 (LREC2L,2,NC+1), VB4 (LREC4,NC+1); column NC+1 is the layer itself.
#pragma once

#include <string>

#include "runtime/array.h"

namespace zelk {

void P_MNGER_V3D(double* LSTRSG, double* LSTRPL, double* STRAT, double* STRAN, double DVOLU, double* VSTRAT,
                 double* VSTRAN, double* FGRAD, double* VB1_V3DL, double* VB2_V3DL, double* VB4_V3DL,
                 int MSTRE, double DETF, double& DAMNUM, double& DISINC, double& DAMDEN, double TEMPL);
void SP_MNGER_V3D(double* LSTRSG, double* LSTRPL, double* STRAT, double DVOLU, double* VSTRAT, double* VSTRAN,
                  double* FGRAD, double* VB1_V3DL, double* VB2_V3DL, double* VB4_V3DL, int MSTRE, double DETF,
                  double& DAMNUM, double& DISINC, double& DAMDEN, double TEMPL);
void NT_MNGER_V3D(double* LSTRSG, double* LSTRPL, double* STRAT, double* STRAN, double DVOLU, double* VSTRAT,
                  double* VSTRAN, double* FGRAD, double* VB1_V3DL, double* VB2_V3DL, double* VB4_V3DL,
                  int MSTRE, double DETF, double& DAMNUM, double& DISINC, double& DAMDEN, double TEMPL);

// Initial elastic tensors of one "SP" / "NT" layer (IL) of composite IC:
// stiffness D (6x6, layer axes), viscous matrix V (6x6, zero) and density.
void CLAY_SP(const rt::Array<double>& PROPS, const rt::Array<int>& NTINT, const rt::Array<int>& LCPRO,
             const rt::Array<double>& PARTV, const rt::Array<int>& SPDFLAG, const rt::Array<double>& MAEULER,
             int IC, int IL, int NMATS, int NMATC, int MLAYR, const rt::Array<double>& BAS4_V3D, double* D,
             double* V, double& DENS);
void CLAY_NT(const rt::Array<double>& PROPS, const rt::Array<int>& NTINT, const rt::Array<int>& LCPRO,
             const rt::Array<double>& PARTV, const rt::Array<double>& MAEULER, const double* NTDATA, int IC,
             int IL, int NMATS, int NMATC, int MLAYR, const rt::Array<double>& BAS4_V3D, double* D, double* V,
             double& DENS);

// Serial/parallel composite of two component matrices (matrix material
// first, fibre second) with component 1 parallel and the others serial.
void CCOMP_SP(double F1, const double* C1, double F2, const double* C2, int N, double* RESULT);

// --- serial/parallel layers: matrix = component 1, fibre = component 2 ---
// Projectors (column-major, integer): PP (NPAR x N) picks the parallel
// components, PS (N x NSER) the serial ones, both in increasing order.
void LAYPAR_SP3D(double& VOLMAT, double& VOLFIB, double* MSTRA0, double* FSTRA0, double* CMAT, double* CFIB,
                 const double* VB1_V3DL, const double* VB2_V3DL, const double* VB4_V3DL, int MSTRE);
void STRAPRED_SP3D(const double* NEWSTRAT, const double* MSTRA0, const double* FSTRA0, double* MSTRAT,
                   const double* CMAT, const double* CFIB, double VOLMAT, double VOLFIB, const int* PP,
                   const int* PS, int MSTRE, int NPAR);
void CONVER_SP3D(int& ICONV, const double* STRAT, const double* CMAT, const double* MSTRSG,
                 const double* CFIB, const double* FSTRSG, double* MFSTRE, const int* PS, int MSTRE,
                 int NPAR);
void AZEDB2_SP3D(double VOLMAT, const double* CMAT, double VOLFIB, const double* CFIB, double* VB2_V3DL,
                 const int* PP, const int* PS, int MSTRE, int NPAR);
void CCOMP_SP3D(const double* CMAT, const double* CFIB, double VOLMAT, double VOLFIB, const int* PP,
                const int* PS, int MSTRE, int NPAR, int NSER, double* CLAY);

// --- "NT" layers: 1 parallel, 2/3 fibre/matrix in parallel with the share
// n, 4/5 their serial copies with the share 1 - n ---
void CALNPAR(double DAMIZ, double& XNPAR);
void LAYPAR_NT3D(double* CNT, double* CNTI, double* CIZ, double* CIZI, double* STRAT0NT, double* STRAT0IZ,
                 const double* VB1_V3DL, const double* VB2_V3DL, const double* VB4_V3DL, int MSTRE);
void CONVER_NT3D(int& ICONV, const double* STRAT, const double* CIZ, const double* SIGIZ, const double* CNT,
                 const double* SIGNT, double* RESNT, int MSTRE);
void AZEDB2_NT3D(const double* VOLNT, const double* CIZ, const double* CNT, const double* VB1_V3DL,
                 double* VB2_V3DL, double XNPAR, const double* CTNT, int MSTRE);
void NPARORI(const rt::Array<double>& PROPS, const rt::Array<int>& LCPRO, const rt::Array<double>& PARTV,
             int IC, int IL, int NMATS, int NMATC, int MLAYR, const double* NTDATA, double& XNPAR);

}  // namespace zelk
