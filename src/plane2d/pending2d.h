// Routines of the plane element library, laws, mixing and output that the
// driver, readers and loads call. Until those subsystems exist they are
// stubs (pending_*.cpp) that end the run naming what is missing.
#pragma once

namespace zelk {

// Result output.
void GEOMESH(int ITASK);
void GEOPOST_V2D();
void OUTPUT_V2D(int ITASK);
void OUTCU_V2D();
void MENERG_V2D();
void DAMAGE_V2D();
void POSPRO_V2D(int ITASK);
// Reopens the GiD result file of a restored run, cut back to `length` bytes.
void REOPENPOST_V2D(int mode, double length);
// Mixing theory: parallel and serial/parallel mixing at one Gauss point.
void MODUCO_V2D(int IELEM, double* STRSG, double* STRAP, double* STRAT, double* STRAN, double& S14,
                double& S13, const double* DINV, double DVOLU, double* VSTRAT, double* VSTRAN, double* F,
                double T, double S, int IGAUS, int JGAUS);
void SP_MNGER_V2D(int IELEM, double* STRSG, double* STRAT, double& S14, double& S13, double DVOLU,
                  double* VSTRAT, double* VSTRAN, double* F, double T, double S, int IGAUS, int JGAUS);
// Element library.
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

}  // namespace zelk
