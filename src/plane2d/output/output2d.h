// Result output of the plane program: large-strain measures, the GiD mesh
// and result files (written as text), the results listing with the energy
// balance and damage lines, and the history curves.
//
// Vectors hold xx, yy, xy, zz (rr, zz, rz, tt axisymmetric), strains with
// the engineering shear.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "runtime/array.h"

namespace zelk {

// Channels of the plane GiD files and of the displacement copy.
constexpr int kMesh2DUnit = 9110;
constexpr int kRes2DUnit = 9111;
constexpr int kDispCopyUnit = 34;

struct Output2DState {
  // Element-kind and Gauss-rule combinations of the model (family, node
  // class, rule class); empty until the first element record.
  rt::Array<int> INGRAF;
  double DAMFOR = 0.0;  // force measure of global damage
  // Gauss-point layout of the last written step.
  std::array<int, 10> XGAUS{}, YGAUS{};
  std::string TYPGAUS = std::string(6, ' ');
  // The curve whose axis is being evaluated: a number of its card outside
  // the model ends the run naming the curve and what the number stands for.
  int curveInHand = 0;

  void reset() { *this = Output2DState{}; }
};

inline Output2DState out2d;

// State whose rows hold the results of a converged increment: the committed
// rows (1) when the commit mode copies into them, else the current rows (2),
// which a run that never commits leaves holding the converged iteration.
inline int resultState2D(int ISTATE, int IPATH) {
  return ISTATE == 1 && IPATH != 1 && IPATH != 2 ? 2 : ISTATE;
}
// Step value of a GiD result step: the analysis time, or the load factor
// while the time has not advanced (static cases), so that the steps of a
// run stay apart.
inline double resultStep2D(double TREAL, double FACTA) { return TREAL != 0.0 ? TREAL : FACTA; }

// ---- large-strain measures ----
void CAUCHY(double* STRSG, int IGAUS, int JGAUS);
void ALMANS(double* STRAT, int IGAUS, int JGAUS);
// F (3 x 3, column-major) applied to a plane vector: stress J^-1 F S F^T,
// strain F^-T E F^-1 (engineering shear kept).
void pushForwardStress2D(double* S, const double* F, double J);
void pullBackStrain2D(double* E, const double* F);

// Principal values of a plane strain vector: the tensor shear is g_xy / 2.
void principalStrain2D(const double* E, double& E1, double& E2, double& angleDeg);
// Volumetric strain: the sum of the normal components (xy excluded).
double volumetricStrain2D(const double* E, int NSTR1);

// ---- Gauss-point coordinates (no path writes their table) ----
// Cartesian point of the natural point (S, T) of the current element (S
// alone for bars) into XY(2); GAUSPO_V2D into column N of TABLE(2, 36).
void GAUSPC_V2D(double S, double T, double* XY);
void GAUSPO_V2D(double S, double T, int N, double* TABLE);
// "PUNTOS DE GAUSS" and every element's points, numbered on, to channel 28
// (types up to 5) or 30.
void GAUSPOST_V2D();

// ---- GiD files ----
// Mode 0 and the byte length of the open plane GiD result file (flushed),
// or -1 and -1.0 when it is not open: what a restart save keeps.
void planeGidResumePoint(std::int32_t& mode, double& length);
// Index 1..18 of the plane Gauss-point set of an element (node count,
// point count), or 0 when the kind has no set.
int planeGaussSet(int NNODE, int npoints);
int gaussPointCount2D();  // points of the current element (both Gauss counts)
void POST_PARAM_V2D(int* XGAUS, int* YGAUS, std::string& TYPGAUS, rt::Array<int>& MATLAY);
void POST_DISP_V2D(double STEP);
void POST_STRS_V2D(const rt::Array<int>& MATLAY, double STEP, int ISTATE);
void POST_STRA_V2D(const rt::Array<int>& MATLAY, double STEP, int ISTATE);
void POST_PLAS_V2D(const rt::Array<int>& MATLAY, double STEP, int ISTATE);
void POST_PRINC_V2D(const rt::Array<int>& MATLAY, double STEP, int ISTATE);
void POST_INTV_V2D(const rt::Array<int>& MATLAY, double STEP, int ISTATE, int INDEX, const std::string& NAME);
// Text of a material or layer number in result names: "07", "12", "**".
std::string numberText2D(int n);

// ---- curves ----
void BUSCUR_V2D(double& VALUE, double& X, double& Y, int ICURV, int IAXIS);
void NUMGAU(int IELEM, int IPOINT, int& IGAUS, int& JGAUS);

// ---- energy ----
// Kinetic and damping power of one element (NEVAB DOFs; EDISP columns 2, 3
// velocity and acceleration), added to PCIN and PDIS: the damping once per
// element, whatever its composite and its laws, as the Newmark loads apply
// it (a viscous law's own stress lies in the deformation power).
void elementPowers2D(int NEVAB, double& PCIN, double& PDIS);

// Result output of the program.
void GEOMESH(int ITASK);
void GEOPOST_V2D();
void OUTPUT_V2D(int ITASK);
void OUTCU_V2D();
void MENERG_V2D();
void DAMAGE_V2D();
void POSPRO_V2D(int ITASK);
// Reopens the GiD result file of a restored run, cut back to `length` bytes.
void REOPENPOST_V2D(int mode, double length);

}  // namespace zelk
