// Transfer routines through which element code fills module CONSTMOD and
// moves the layer records of a Gauss point.
#pragma once

#include <string>

#include "constitutive/interface/constmod.h"
#include "runtime/array.h"

namespace zelk {

// Run switches, once per residual pass; the per-material tables on the first
// call of the run. Shapes: codes (NMATS), PROPS (NMATS,100), XTEMPS/YDATAS
// (20,NMATS), XEPS/YSIG (NMATS,NPT). JUMPCY is the driver's cycle flag,
// LASTINC the last increment of the stage, ICYCST the driver's cycle start.
void IMPORTINFON1(int LARGE, int KLAR1, int KLAR2, int NMATS, int KRESL, double TOLER, double DTIME,
                  int IDINA, const rt::Array<int>& NFLUG, const rt::Array<int>& NMATX,
                  const rt::Array<int>& NCRIT, const rt::Array<int>& NCRIP, const rt::Array<int>& NTINT,
                  const rt::Array<int>& NHARD, const rt::Array<double>& PROPS, int ISTAGE, int IINCS,
                  int IITER, int ICYCL, double CYCNUM, double VOLEL, double TEMP,
                  const rt::Array<double>& XTEMPS, const rt::Array<double>& YDATAS, int NPT,
                  const rt::Array<double>& XEPS, const rt::Array<double>& YSIG, int JUMPCY, int LASTINC,
                  int ICYCST);

// Fatigue hand-back after the element loop (cyclic runs only): may move the
// saved cycle start into ICYCST and clear JUMPCY; copies the fatigue norms of
// increments 1..LASTINC into NORMA_FAT.
void EXPORTINFON1(int& JUMPCY, rt::Array<double>& NORMA_FAT, int& ICYCST, int LASTINC);

// Composite description of one Gauss point. VARELEM: the element's 7 card
// integers; LAYOUT: the 33 record-layout values of the databases in order.
// Model-array shapes as the 3D model input allocates them.
void IMPORTINFON2(int IELEM, int IGAUS, const int* VARELEM, double FRACL, int ICO, int NMATC, int NMATS,
                  int MLAYR, int NSTR, const int* LAYOUT, const rt::Array<int>& NULAY,
                  const rt::Array<int>& NUCOMF, const rt::Array<std::string>& TYLAY,
                  const rt::Array<double>& PVLAY, const rt::Array<double>& PARTV, const rt::Array<int>& LCPRO,
                  const double* EAEULER, const rt::Array<double>& LAEULER, const rt::Array<double>& MAEULER,
                  const rt::Array<int>& SPDFLAG, const rt::Array<int>& FLAGANI, int NELEM,
                  const rt::Array<double>& PV, int IPRES, const rt::Array<double>& NTDATA);
// IMPORTINFON2 for point IGAUS of the element the last call described, with
// the same model arrays: only what is the point's own is set again (its
// number, the zeroed internal variables and fatigue history, the pressure).
void describeNextPoint(int IGAUS, const rt::Array<double>& PV, int IPRES);
void DEALLOCTRANSFERDATA();

// The Gauss-point databases as the layer-record mover reaches them.
// base1/base2 move the record of layer component ILAYC of (IELEM, IGAUS)
// between REC and the accepted base (IBASE 1) or its iteration copy (other):
// ITASK 1 stores, other fetches. base4 moves tangent record IREC (0: the
// composite IMAT) likewise. The program whose databases hold the records
// installs them (the 3D program where it lays its databases out:
// installGaussDb3D).
struct GaussDbAccess {
  void (*base1)(int IELEM, int IGAUS, int ILAYC, int IBASE, int ITASK, double* REC) = nullptr;
  void (*base2)(int IELEM, int IGAUS, int ILAYC, int IBASE, int ITASK, double* REC) = nullptr;
  void (*base4)(int IMAT, int IREC, int ITASK, double* REC) = nullptr;
};
inline GaussDbAccess gaussDb;

// Layer records of layer ILAY: MODE 1 puts column 2 into the iteration
// copies, any other value gets column 1 from the accepted bases. Shapes:
// VB1_V3DL (LREC1,2,NC+1), VB2_V3DL (LREC2L,2,NC+1), VB4_V3DL (LREC4,NC+1),
// NC = NUMATS(ILAY); LOCMA (NMATC,MLAYR,NMATS+2).
void IMPORTINFON3(int ICO, int NMATC, int MLAYR, int NMATS, int MODE, const rt::Array<int>& LOCMA, int IGAUS,
                  double* VB1_V3DL, double* VB2_V3DL, double* VB4_V3DL);

// Shell database-1 record (65 values): swaps the xy and zz slots of its
// nine vectors.
void TRADDATABASE1(double* REC);

// Plane-stress tangent record (213 values) of material IMAT from the model's
// property table at the stage temperature; sets the material's MAEULER.
void TRADDATABASE4(double* REC, int IMAT);

}  // namespace zelk
