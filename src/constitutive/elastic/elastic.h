// Elastic matrices of materials and composites and the initial elastic
// records of the tangent database (213 values per record):
//   1-21 VDMATX (mapped isotropic, packed)   22-57 AEMX    58-93 VDMANX
//   94-99 ASMT (diagonal)   100-135 VDMANXI   136-141 ASMTI   142-177 AEMXI
//   178-213 VCVISC (composites)
#pragma once

#include <string>

#include "runtime/array.h"

namespace zelk {

inline constexpr int LREC4_3D = 213;

// Orthotropic stiffness; MODE 0 packed upper triangle, 1 full row by row.
void MODAN(double* VMAT, int NSIZE, int MODE, double EX, double VXY, double VYX, double EY, double VXZ,
           double VZX, double EZ, double VYZ, double VZY, double GXY, double GXZ, double GYZ);

// Elastic record of one simple material. PROPR: its 100 properties.
void MODPS(const double* PROPR, int NTINT, double T, const double* XTEMPE, const double* YDATAE,
           const double* XTEMPV, const double* YDATAV, double* MAEULER, double* VB4, int* FLAGANI, int N);

// Elastic records of every material and composite. Shapes: PROPS(NMATS,100),
// NULAY(NMATC), PVLAY/TYLAY/NUCOMF(NMATC,MLAYR), LAEULER(NMATC,MLAYR,3),
// LCPRO(NMATC,MLAYR,NMATS+2), PARTV(NMATC,MLAYR,NMATS), SPDFLAG(NMATC,MLAYR,6),
// NTDATA(3,MLAYR,NMATC), XTEMP*/YDATA*(20,NMATS), DENSV(NMATC),
// MAEULER(3,NMATS), BAS4_V3D(213,NMATS+NMATC), FLAGANI(2,NMATS).
void CALCIN(rt::Array<double>& PROPS, const rt::Array<int>& NULAY, const rt::Array<double>& PVLAY,
            const rt::Array<std::string>& TYLAY, const rt::Array<double>& LAEULER,
            const rt::Array<int>& NUCOMF, const rt::Array<int>& NTINT, const rt::Array<int>& LCPRO,
            const rt::Array<double>& PARTV, const rt::Array<int>& SPDFLAG, const rt::Array<double>& NTDATA,
            int NMATS, int IMICRO, int NMATC, int MLAYR, double T, const rt::Array<double>& XTEMPE,
            const rt::Array<double>& YDATAE, const rt::Array<double>& XTEMPV, const rt::Array<double>& YDATAV,
            rt::Array<double>& DENSV, rt::Array<double>& MAEULER, rt::Array<double>& BAS4_V3D,
            rt::Array<int>& FLAGANI, int N);

// Stiffness D (6x6), viscous matrix V (6x6) and density of parallel layer L
// of composite IC.
void MODCO(const rt::Array<double>& PROPS, const rt::Array<int>& NUCOMF, const rt::Array<int>& NTINT,
           const rt::Array<int>& LCPRO, const rt::Array<double>& PARTV, const rt::Array<double>& MAEULER,
           const rt::Array<double>& BAS4_V3D, int IC, int L, int NMATS, int NMATC, int MLAYR, double* D,
           double* V, double& DENS);

// Elastic data of a multiscale material: the 3D program's micro cell, which
// its driver installs (MODPS_HOMO); same arguments as MODPS, PROPR receives
// the homogenised constants.
inline void (*homogenisedElastic)(double* PROPR, int NTINT, double T, const double* XTEMPE,
                                  const double* YDATAE, const double* XTEMPV, const double* YDATAV,
                                  double* MAEULER, double* VB4, int* FLAGANI, int N) = nullptr;

}  // namespace zelk
