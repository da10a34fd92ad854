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
// first, fibre second).
void CCOMP_SP(double F1, const double* C1, double F2, const double* C2, int N, double* RESULT);

}  // namespace zelk
