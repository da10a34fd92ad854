// Small-deformation road of the shell program: element generalized strains
// and stresses, moment smoothing into transverse shear forces, the transfer
// to the constitutive library, the thickness integration, internal forces,
// convergence, acceptance, stage strains and the membrane-bending
// correction of the phase loads.
#pragma once

namespace zelk {

// Block of element e in J_BAS1EL starts after this many values.
long shellElementBlock(int e);

// Generalized strains and stresses.
void DKTOPTEVALGENERALIZEDSTRESSES();
void DKTOPTELEMENTDISPL(int IELEM, const double* BASE, double* DISPLLOC);
void DKTOPTELEMENTSTRAINSTRESS(const double* DISPLLOC, const double* XYCOORD, double THICK, const double* A,
                               const double* D, const double* B, double* GENSTRA, double* GENSTRE,
                               double* BFACT);

// Moment smoothing and shear forces. The shared mechanism: element moments
// (Mx, My, Mxy at `readPos` of each block, in the axes whose rows
// frameOf(e) gives) averaged at the nodes as tensors in global axes, then
// differentiated over each element in its own axes into (Qx, Qy) at
// `writePos`, `writePos` + 1.
void DKTOPTSMOOTHBEND();
void DKTOPTEVALMOMENDERIVATIVE(const int* ENOD, const double* E, const double* MXL, const double* MYL,
                               const double* MXYL, double& QX, double& QY);
void shellMomentDerivative(const double* coords, const int* ENOD, const double* E, const double* MX,
                           const double* MY, const double* MXY, double& QX, double& QY);
void smoothShearForces(void (*frameOf)(int e, double* R), bool currentCoords, int readPos, int writePos);

// Constitutive transfer, layer state, thickness integration, forces.
void DKTOPTIMPORTCONSTITUTIVEINFO(int MODE);
void DKTOPTINTEGRATIONSCHEME();
void DKTOPTGET_BUFFER_PARAMETERS(int& N1, int& N2, int& NM1, int& NLM, int& N4);
// LSTRSG (6, 2 NLAY): the stresses of the lower and upper point of each layer.
void DKTOPTDAMAGEDSTRESSES(int IC, int NLAY, const double* YPSOFF, const double* LSTRSG, double* GSTRE);
void DKTOPTCHECKDAMAGEDELEMENT(int IELEM, int IC, double* GSTRE);
// Element forces into J_LHS: GSTRE at the element's mean strains, each
// point's departure from the mean carried by its elastic stresses.
void DKTOPTEVALELASTICLOADS(int IELEM, const double* GSTRE);
// The same forces (global axes, nodal order) into FG, and their addition
// into J_LHS: the element loops form them on threads and add in order.
void shellElementForceVector(int IELEM, const double* GSTRE, double* FG);
void shellAddElementForces(int IELEM, const double* FG);
bool shellElementDamaged(int IELEM, int IC);
void DKTOPTREADSLAYERINFO(int IELEM, int K, double ZH, const double* YPSOFF, int IC, double* VB1, double* VB2,
                          double* VB4, double* LEPSM, double* LEPSB, double* LVEC1, double* LVEC2,
                          double* LVEC3, double* LVEC4, double* LEPST, double& ONESC);
void DKTOPTEVALLAYERSTRAINS(double ZH, const double* YPSOFF, const double* VB1L, const double* T,
                            double* LEPSM, double* LEPSB, double* LVEC1, double* LVEC2, double* LVEC3,
                            double* LVEC4, double* LEPST, double& ONESC);
void DKTOPTWRITESLAYERINFO(int IELEM, const double* VB1, const double* VB2);
// One layer of element IELEM run through the library at the generalized
// strains in words 1-6 of state 2 of its slot n + 1, from the records of
// slots 1..n + 1 (VB1 65 x 2, VB2 53 x 2, VB4 213 per slot), integrated at
// the layer's two points (the upper one from its own current records, as
// the integration keeps them apart); its share of the generalized stresses
// is added to GSTRE. T is the layer's in-plane rotation (3 x 3, by columns), Z its
// mid-height and TLAY its thickness.
void shellLayerStresses(int IELEM, int IC, int LAYER, int L, int n, double* VB1, double* VB2, double* VB4,
                        const double* T, double Z, double TLAY, double VOLUME, double* GSTRE);

// Convergence, acceptance, stage strains.
void DKTOPT_SEEK_CONVERGENCE(int& CONV);
void DKTOPT_UPDATEREACTIONSDISPLACEMENTS();
void DKTOPTSETSFASESSTRAINS(int MODE);
void GETFRACTURELENGTH(int IELEM, int ILAY, double& LENGTH);

// The residual pass.
void DKTOPT_EVAL_RESIDUE_SMALL_DEFORMATIONS();

}  // namespace zelk
