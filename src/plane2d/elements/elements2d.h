// Element library of the plane program: plane stress (NTYPE 3), plane
// strain (4) and axisymmetric (5) solids of 3, 4, 6 and 8 nodes.
//
// Current element: ctl->NTYPE, NNODE, NDOFN, NSTRE, NSTR1, NEVAB, NGAUX
// (first-direction points), NGAUY (second-direction points), IELEM, IMATC
// (current composite), NCOMP, IRELE (second material variable), KGPNT
// (point counter of the element, mirrored in law2d.KGAUSE for the laws);
// law2d.KGASP is the running point counter of a pass, law2d.ILAYR the
// current layer. Work arrays elm->SHAPEN, DERIV (2 x NNODM), CARTD, ELCOD and
// m2d.GPCOD (2 x 36). Vectors are xx, yy, xy (engineering strain), zz.
// Small matrices are column-major with the leading dimension of their shape.
#pragma once

#include <algorithm>
#include <vector>

namespace zelk {

// Fixed-size column-major work array with 1-based access.
template <int R, int C = 1, int P = 1>
struct Fixed2D {
  double v[R * C * P] = {};
  double& operator()(int i, int j = 1, int k = 1) { return v[(i - 1) + R * ((j - 1) + C * (k - 1))]; }
  double operator()(int i, int j = 1, int k = 1) const { return v[(i - 1) + R * ((j - 1) + C * (k - 1))]; }
  double* data() { return v; }
  void clear() { std::fill(v, v + R * C * P, 0.0); }
};

// Work data of the element routines, kept between calls as the element
// loops leave them.
struct ElementWork2D {
  Fixed2D<3, 9, 2> ELDIS;  // component, node, slab (1 positions or displacements, 2 velocities)
  Fixed2D<4, 18> BMATX;
  Fixed2D<3, 3> FGRAD;
  Fixed2D<2, 2> XJACM;
  Fixed2D<3> TRANF;  // unit tangent of a line, and 1
  Fixed2D<4, 4> AUX1, CVISC, DMANT;

  void reset() { *this = ElementWork2D{}; }
};
inline ElementWork2D e2d;

// 2 pi of every axisymmetric integral: one value, so that the stiffness,
// mass, internal forces and the gravity and edge loads of a linear step
// balance to rounding.
inline constexpr double kTwoPi2D = 6.283185307179586;

// True when the construction stage of the current element is active in the
// load case.
bool stageActive2D();
// Gathers the current element's coordinates into ELCOD and its displacements
// (positions with finite strains) and, when asked, velocities into e2d.ELDIS.
void gatherElement2D(bool velocities);

// ---- temperature field of a thermo-mechanical run ("ACOP2D") ----
struct Thermal2D {
  bool field = false;           // a temperature field acts from now on
  std::vector<int> fixed;       // by internal node: 1 where the temperature is prescribed
  std::vector<double> given;    // the prescribed temperature
  std::vector<double> ambient;  // by convection record: the ambient temperature
  std::vector<double> heat;     // by internal node: the heat input of the load case
  void reset() { *this = Thermal2D{}; }
};
inline Thermal2D thermal2d;
// The thermal records of a load case's fixity block that follow each of its
// two counts; then the conduction solve puts every node's temperature into
// TDISPT(node, 1) and lists it.
void readPrescribedTemperatures2D(int NFIXT);
void readConvectingSides2D(int NCONVE);
void conductionSolve2D(int NCONVE);
bool thermalField2D();
// At a load case's first increment: the out-of-balance of the thermal
// strains, into ELOAD column 1, as the first solution's right-hand side.
void thermalResidual2D();

// ---- bar elements of plane frames (NTYPE 1 and 2) ----
bool barElement2D();
// The current element type, or when a bar is current the type of the
// model's first plane element: what the plane material data serve.
int planeElementType2D();
// Element stiffness of the current bar into ESTIF.
void barStiffness2D();
// Section forces and strains of every point into Gauss-point database 1
// (current state) and the internal forces into ELOAD columns 1 and 2.
void barForces2D(int IELEM);

// ---- shape functions and Jacobians ----
// SFR2D, SFR1D_V2D, JACOB2D, JACOB1D_V2D are declared below.
// Temperature at the current point (after SFR2D).
void GAUSSPVAR_V2D(double& VALUE);

// ---- kinematics of a Gauss point ----
void BMAT2D(double* BMATX, const double* GPCOD, const double* F);
void BMATRIS(double* BMATX, const double* GPCOD);
void BMATRIL(double* BMATX, const double* GPCOD, const double* F);
void BMATT(double* BMATX);
// F (3 x 3) from slab COL of ELDIS; sets ctl->DETF. A negative determinant
// ends the run; so does an axisymmetric point at or inside the axis.
// STRAP: the point's plastic strain, for the thickness of plane stress
// (none: an elastic point).
void GRADEF(double* F, const double* GPCOD, const double* ELDIS, int COL, const double* STRAP = nullptr);
// F of slab COL without the determinant: the velocity gradient of a
// finite-strain point is no deformation gradient.
void gradient2D(double* F, const double* GPCOD, const double* ELDIS, int COL);
// Green-Lagrange strain rate sym(F^T FDOT) split like DEFO2D.
void strainRate2D(double C1, double C2, const double* F, const double* FDOT, double* VSTRAN, double* VSTRAT,
                  double* VSTRFAS);
// Strain of F split into STRAN and STRAT, with the stage offset STRFAS.
void DEFO2D(double C1, double C2, const double* F, double* STRAN, double* STRAT, double* STRFAS);
// Coefficients of the plane-stress thickness strain e_zz = -C1 e_xx - C2 e_yy
// of the current composite, from its Poisson ratios.
void thicknessStrainCoefficients2D(double& C1, double& C2);
// The same, read once per composite while a ThicknessScope2D lives (an
// element's points share them; reading the ratios costs more than a point's
// kinematics), else read afresh.
void elementThicknessCoefficients2D(double& C1, double& C2);
class ThicknessScope2D {
 public:
  ThicknessScope2D();
  ~ThicknessScope2D();
  ThicknessScope2D(const ThicknessScope2D&) = delete;
  ThicknessScope2D& operator=(const ThicknessScope2D&) = delete;
};

// ---- internal forces ----
void RESI2D(double* ELDIS, double* VSTRAT, double* STRSG, double* STRAP, double& S13, double& S14,
            double* STRAT, double* BMATX, int IGAUS, int JGAUS, double S, double T, double& DVOLU,
            double* STRFAS, double* VSTRFAS);

// Composite managers of a Gauss point (parallel and serial/parallel
// mixing). The element routines call them through these pointers.
using ParallelManager2D = void (*)(int IELEM, double* STRSG, double* STRAP, double* STRAT, double* STRAN,
                                   double& S14, double& S13, const double* DINV, double DVOLU, double* VSTRAT,
                                   double* VSTRAN, double* F, double T, double S, int IGAUS, int JGAUS);
using SerialManager2D = void (*)(int IELEM, double* STRSG, double* STRAT, double& S14, double& S13,
                                 double DVOLU, double* VSTRAT, double* VSTRAN, double* F, double T, double S,
                                 int IGAUS, int JGAUS);
struct PointManagers2D {
  ParallelManager2D parallel;
  SerialManager2D serial;
};
PointManagers2D& pointManagers2D();

// ---- element matrices ----
void RIGI_V2D(int IELEM, int ITASK);
void KMATRI_V2D(const double* BMATX, const double* STRSG, const double* GPCOD, double DVOLU,
                const double* DMATX);
void DMATRI_V2D(const double* BMATX, double DVOLU, const double* CVISC);
void DBE_V2D(const double* BMATX, double* DBMAT, const double* D, int NCOMP);
void CGLOB2D(double* AUX1, double* CVISC, double* DMANT, double* VECT, double& THICK, int IELEM, int IGAUS,
             int JGAUS);

// ---- mass, damping, effective stiffness ----
void MASMAT_V2D(int IELEM);
void DAMPM_V2D();
// The current element, of a stage the case leaves inactive, keeps a
// negligible share of its stiffness, mass and damping in hand, as the
// solver and the Newmark loads take them (and so the energy lines).
void scaleInactiveDynamics2D();
void EQSTIF_V2D();

// ---- heat-conduction elements ----
// Convection matrix of row IR of ICONVE (a side of element IELEM) into ESTIF.
void CONVEC_V2D(int IELEM, int IR);
// EDAMP := specific heat x EMASA, EMASA := 0.
void TERMECD_V2D();

// ---- routines outside the analysis path ----
// Stress rotation by -theta, strain rotations by -theta and theta (leading
// 3 x 3 of three 4 x 4 arrays, xx yy xy with engineering shear).
void TRANSF_V2D(double THETA, double* TS, double* TE, double* TEI);
// Crack report of the converged Gauss-point records into the listing; the
// crack flags go back into the records.
void FISURA_V2D();
// Node angles of the current line element into ANGUI.
void ANGUINI_V2D();
// Value at X of cubic segment I of COEF(4, 20) measured from X0.
double YVAL(double X, const double* COEF, int I, double X0);
// Thermal strain of the current component material at the current point.
void DEFOAL_V2D(const double* F, double* STRANT);
void MASMAT1_V2D();
void CALMAT1_V2D();
void RIGI1_V2D();
void DAMPM1_V2D();
void EQSTIF1_V2D();

// ---- large-strain transformations (V 4 entries, C and F column-major) ----
void PFB_STR_V2D(double* V, const double* F, int ITYPE);
void P_FB_2_V2D(double* TVE, const double* F1, const double* F2);
void PFB_C_V2D(double* C, const double* F, int ITASK);
void P_FB_4_V2D(double* SVE, const double* F1, const double* F2, const double* F3, const double* F4);
void PROVEC_V2D(const double* EMATR, double* EVECT, int ITYPE, int N);

// ---- the element library's entries ----
void RESIDU_V2D();
void REACT_V2D();
void EQFOR0_V2D();
void EQFOR1_V2D();
void FMASIC_V2D();
// Element matrices of element IELEM into ESTIF (with the dynamic terms).
// The element library (plane2d/elements) defines these and the four below.
void ELEMENT_MATRICES_V2D(int IELEM);
// Shape functions of the current element at (t, s) (second natural
// coordinate first) and of a line of NNODE nodes at x; Jacobian determinant
// (Gauss-point coordinates into GPCOD) and length factor of a line.
void SFR2D(double T, double S);
void JACOB2D(double& DET);
void SFR1D_V2D(double X);
void JACOB1D_V2D(double& LEN);
// Weight of the second natural coordinate of point (., JGAUS): 1 for a
// triangle rule, whose weights are the whole point's; a quadrilateral's
// one-point direction weighs 2 as any Gauss-Legendre point does.
double secondWeight2D(int JGAUS);

}  // namespace zelk
