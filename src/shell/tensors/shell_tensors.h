// Elastic tensors of the shell program: in-plane strain transformation and
// tensor packing, plane-stress and 3D tensors of the simple materials,
// parallel and serial-parallel layer rules, laminate matrices about the
// mid-surface. 3 x 3 matrices are column-major double[9];
// in-plane components xx, yy, xy with engineering shear.
#pragma once

namespace zelk {

struct ShellLaminateLayer;

// T (3 x 3): strain transformation into axes turned by ANGLE degrees.
void DKTOPTEVALROTATIONMATRIX2DCASE(double ANGLE, double* T);
// The same for an angle in radians.
void inplaneStrainRotation(double radians, double* T);
// Matrix <-> packed vector (row by row); FULL 0 upper triangle; MODE 1 unpack, 2 pack.
void DKTOPTSWITCHVECTTOMXT(double* VECT, double* DMAT, int NV, int FULL, int MODE, int N);
// A (N x N) := R A R^T for MODE 1, R^T A R otherwise (R 3 x 3).
void DKTOPTROTATEGLOBALTOLOCAL(double* A, const double* R, int N, int MODE);

// Shear modulus left 0 in the data: the reciprocal rule of the 3D elastic constants.
double shellDefaultShearModulus(double EA, double NUBA, double EB, double NUAB);
void DKTOPTEVALSPLANESTRESSCONSTENSOR(double* VMAT, double* VMATT, int N, int MODE, double EA, double NUA,
                                      double NUB, double EB, double G, double T1, double T2);
// One material: its 100 property slots PR to its VBAS4_2D column (84), its
// VBAS4_3D column (177) with FLAGANI (2), its 6 x 6 tangent (column-major).
void planeStressMaterialColumn(const double* PR, double* COL);
void threeDMaterialColumn(const double* PR, double* COL, int* FLAG);
void elasticTangentOfMaterial(const double* PR, double* D);

void DKTOPTEVAL2DCONSTITUTIVETENSORS();
void DKTOPTEVAL3DCONSTITUTIVETENSORS();
void DKTOPTEVALMCCONSTITUTIVETENSORS();
void DKTOPTELASTICTANGENTTENSORINDB2();
void DKTOPT_EVAL_CONSTITUTIVE_TENSORS();

// Layer rules: layer K of the composite whose layers start after ILAYC.
void DKTOPTPARALLELCONSTENSORINTEGRATED(int K, int ILAYC, double* A, double* AI);
void DKTOPTSERIALPARALLELCONSTENSORINTEGRATED(int K, int ILAYC, double* A, double* AI);
void DKTOPTSERIALPARALLELCONSTENSORMNGER(int ILAYC, int K, double* C);
void DKTOPT_COROTATIONAL_SP_GET_TENSORS(int ILAYC, int K, double* C1, double* C2);
// F: six flags in the order xx, yy, zz, xy, xz, yz (1 parallel).
void DKTOPTSERIALPARALLELCONSTENSOREVAL(const double* C1, double K1, const double* C2, double K2,
                                        const int* F, double* C);

// Coupling B and bending D matrices of n layers (layer 1 at the bottom)
// about the mid-surface, the surface the nodes and the generalised results
// refer to: N = A e + B k and M = B e + D k for the strain e + z k at height
// z. YPS: the height of that surface from the bottom face, for each
// component.
void laminateMatrices(ShellLaminateLayer* L, int n, double* DMEBEN, double* DBENX, double* YPS);
void DKTOPT_EVALNEUTALAXIS(double* DMEBEN, double* DBENX, double* YPS);

// Serial-parallel split of a layer strain EPS (layer axes) between two materials.
void DKTOPT_COROTATIONAL_SP_INITIAL_STRA(const double* EPS, const int* F, const double* C1, double VF1,
                                         const double* C2, double VF2, double* PP, double* PS, double* EPS1,
                                         double* SIG1, double* S1, double* EPS2, double* SIG2, double* S2);
void DKTOPT_COROTATIONAL_SP_CONVERGENCE(const double* EPS, const double* SIG1, const double* SIG2,
                                        const double* C1, const double* C2, const double* PS, int& FLAG);

}  // namespace zelk
