// Element side of the 3D equilibrium iteration: internal forces, reactions,
// the material-point step, element stiffness (standard and hybrid), the
// Gauss-point tangent and viscous damping, the composite secant matrices and
// the constitutive-matrix export files. The driver's calls are in
// iteration.h; this header holds the rest, with the work arrays they share.
#pragma once

#include <vector>

namespace zelk {

struct SolverElement;

// Work arrays of the element loops, sized once for MSTRE and MDOFN*NNODM
// (and again only when those change), so that no element or Gauss point
// allocates.
struct ElementWork3D {
  int mstre = 0, mevab = 0, nnodm = 0;
  std::vector<double> ELDIS;  // MDOFN x NNODM x 2: displacements, velocities
  std::vector<double> BMATX;  // MSTRE x MEVAB
  std::vector<double> DB;     // MSTRE x MEVAB
  std::vector<double> GEOM;   // MEVAB x MEVAB, the initial-stress stiffness
  std::vector<double> CMAT;   // MSTRE x MSTRE
  std::vector<double> DCOMP;  // MSTRE x MSTRE, composite compliance
  std::vector<double> TANG;   // MSTRE^2 point tangent
  std::vector<double> FINT;   // MEVAB, the internal force of one point
  // Material stiffness of a small-strain hexahedron, rows by direction
  // (startHexStiffness3D), while hexK; hexFirst until its first point.
  std::vector<double> KDIR;
  bool hexK = false, hexFirst = false;
  // While describeInTurn (the residual's loop over an element's points),
  // the point after the one described last takes its element's description.
  bool describeInTurn = false;
  int describedElement = 0, describedPoint = 0;
  // Record kept by the writer of "Csec.txt" between calls.
  int csecFlag = 0, csecStage = 0, csecIncr = 0, csecK = 0;
  // Layer in hand of the composite secant (NULAY + 1 after a pass).
  int secantLayer = 0;
  // Set by RIGIV3D between an element's points: the material record the
  // first point's tangent read is still in hand (nothing the points do
  // changes it), so the next points' tangents need not read it again.
  bool materialInHand = false;

  void size();  // (re)sizes the arrays for the current MSTRE, MDOFN, NNODM
  void reset() { *this = ElementWork3D{}; }
};

inline ElementWork3D mainElementWork3D;
inline thread_local ElementWork3D* elw3d = &mainElementWork3D;

// Gauss-point count of element IELEM from its card (VARELEM slots 5, 6).
int elementGaussPoints(int IELEM);
// Entry of the tangent store for point IGAUS of element IELEM. Every
// element's points follow those of the elements before it, so models that
// mix 4-point and 8-point elements address the store without overlap; for a
// model of one rule this is (IELEM - 1) * NGP + IGAUS.
long tangentEntry(int IELEM, int IGAUS);

// Gathers ELCOD and the nodal displacements (plane 1) and, when VELOC, the
// velocities (plane 2) of the element loaded last into ELDIS.
void gatherElement(int IELEM, double* ELDIS, bool VELOC);

// Residual: pressure change of a hybrid element by static condensation.
void PRESV_V3D(double& DP, int NNODE, const int* LNODS, const double* KUPE, const double* ASDIS, double KPP,
               double FP);
// The four-node hybrid elements' pressures raw (1..NELEM) smoothed over the
// nodes, the element volumes as weights; with keep, the nodal values stored.
void smoothElementPressures3D(const std::vector<double>& raw, std::vector<double>& smooth, bool keep);

// Reactions at the restrained DOFs from the element forces; then UPDAT_V3D(2).
void REACT_V3D();

// The element loads' equations for the sums over the elements into the
// equations (reactions, convergence test), checked against the records at
// every call and rebuilt when they changed: each equation's terms then add
// on the team in the order of the loop over the elements. Null where the
// records keep no loads or an entry names a node or equation outside the
// model: the loops over the elements serve there, as they stand.
struct LoadSums3D;
const LoadSums3D* elementLoadSums3D();
// REACT_V3D on the table the caller has just checked (null: the loops).
void reactionsFromLoads3D(const LoadSums3D* sums);

// Element matrices of one element (MODE 1: solution, 2: Newmark loads).
void RIGIV3D(int IELEM, int MODE);
// Tangent of point IGAUS of element IELEM (MSTRE x MSTRE, column-major);
// true where it is the one the residual stored, false for the elastic matrix.
bool CGLOBSO_V3D(double* CMAT, int IELEM, int IGAUS);
// Viscous damping of one point added to EDAMP.
void DMAT_V3D(const double* BMATX, double DVOLU);
// Whether the element in hand is an 8-node hexahedron of small strains
// without released DOFs: each column of its B holds the three derivatives of
// one node at fixed rows (x: 1, 3, 5; y: 2, 3, 6; z: 4, 5, 6) and zeros.
bool smallStrainHexahedron3D();
// The material stiffness of the element in hand summed apart, rows by
// direction, where it is a small-strain 8-node hexahedron without released
// DOFs (true then: ESTIF need not be zeroed); finishHexStiffness3D puts it
// into ESTIF as adding it to the zero matrix would.
bool startHexStiffness3D();
void finishHexStiffness3D();
// Material and geometric stiffness of one point added to ESTIF.
void KMAT_V3D(const double* BMATX, double DVOLU, const double* CMAT, int IELEM, int IGAUS);
// The same for the hybrid element, with its pressure coupling.
void KMATRIUP_V3D(const double* BMATX, double DVOLU, const double* CMAT, int IELEM, int IGAUS,
                  const double* FGRAD, double DETF, double BULK);
// Bulk modulus of a hybrid element: property 80 of the last law-16/17
// component of layer 1 of composite IC; 0 when there is none.
double hybridBulkModulus(int IC);

// Forward-difference tangent of a composite point (row by row into TANGCOM).
void CTANCOMP(const double* STRSG, const double* STRATORI, const double* STRAN, const double* VSTRAT,
              const double* VSTRAN, int IGAUS, double DVOLU, double* TANGCOM, double* FGRAD, double DETF);

// Secant matrix of a composite point (36 values row by row) and its layer
// routines (LAYM, the layer matrix, MSTRE x MSTRE column-major).
void CALCSEC_V3D(int IELEM, int IGAUS, double* RESULT);
void MODCSEC_V3D(double* LAYM, double* WORK, double& SCAL, int IELEM, int IGAUS);
void CLAY_SP3DSEC(double* LAYM, double* WORK, double& SCAL, int IELEM, int IGAUS);

// Export files of the frequency option.
void EXCO(int IC, const double* V, double DENS);
void EXGRANDEF(int A1, int A2, int A3, int A4, const double* S);
void EXCSEC(int A1, int A2, const double* C);

}  // namespace zelk
