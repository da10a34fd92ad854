// Tensor utilities of the constitutive library. Matrices are column-major
// with leading dimension equal to their order; a matrix travelling as a
// vector is stored row by row. Component order xx, yy, xy, zz, xz, yz.
#pragma once

#include <cmath>
#include <limits>
#include <string_view>

namespace zelk {

// Fatal exit of the constitutive library: writes the report to "ErrMsg.dat"
// (channel 201) and ends the run with a non-zero status.
// `why`, when given, says on the console line what it means.
[[noreturn]] void ENDSERROR(std::string_view CPARA, double VALUE1, double VALUE2, std::string_view why = {});
// What a plastic return that did not converge means, at `element`, `point`:
// the likely reasons, for the console line of its stop.
std::string plasticReturnFailure(int element, int point);
// The report of ENDSERROR alone, for exits that also tell the console.
void writeErrMsg(std::string_view CPARA, double VALUE1, double VALUE2);

// Matrix <-> vector (row by row). ISYMM 0: upper triangle; MODE 1 unpack, 2 pack.
void COMPON(double* VECT, double* DMAT, int NVECT, int ISYMM, int MODE, int N);
// v <- M v for an N x N matrix M, N at most 6.
void mapVector(const double* M, double* v, int N);
// M (N x N) is the unit matrix to the bit, as the mapping tensors of an
// isotropic material are. A product by it from zero gives the other factor
// plus 0.0 (a -0 turned into +0), which the mappings use to skip it.
bool isUnitMatrix(const double* M, int N);
// Inverse of the N x N matrix AD (unchanged); closed forms for N = 2, 3.
void INVMTX(int N, double* AD, double* ADINV);
// Gauss-Jordan without row exchanges; A is destroyed.
void INGAUS(double* A, double* B, int N);
// INVMTX of order 6 for a caller that only sums products of the inverse
// from zero: the same bits but for the signs of its zeros, at half the work.
void invertForProducts6(const double* AD, double* ADINV);
void DETERM(const double* A, int N, double& DET);

// Stress transformation NEWA (N x N) of the 3 x 3 rotation OLDA; N = 4 or 6.
void N_ROTM(const double* OLDA, double* NEWA, int N);
// Vector rotation by Euler angles (degrees). KROT 1 into the angles' axes,
// other back; KFORM 1 strain (engineering shears), 2 stress.
void ROTV(double* V, const double* EULER, int N, int KROT, int KFORM);
// Whether the N x N mapping A is the identity within the single-precision
// tolerance the material readers use (squared distance below 1e-6).
bool mapsToItself(const double* A, int N);
// A <- U A U^T for N x N matrices, N at most 6.
void congruence(const double* U, double* A, int N);
// Constitutive-matrix rotation; KROT 1 into the angles' axes, other back.
void ROTM(double* DROT, const double* EULER, int N, int KROT);

// Cyclic Jacobi eigen-decomposition of the symmetric tensor VSIGMA (6, tensor
// shears); eigenvalues unsorted, eigenvectors in the columns of VP (3 x 3).
void JACOBIEIGEN(const double* VSIGMA, int N, double* DEIG, double* VP);
// LAPACK eigen-decomposition of a symmetric 3 x 3 matrix A (column-major):
// on return A holds the eigenvectors by columns, W the ascending eigenvalues.
// Returns LAPACK's INFO (0 = success).
int SYMEIG3(double* A, double* W);

// The temperature handed to the library when the analysis gives none: every
// material then stays at its reference temperature (slot 64), with no
// thermal strain and its properties as read. A NaN, so that a use that does
// not ask first stops the run rather than heat the body.
inline constexpr double NO_TEMPERATURE = std::numeric_limits<double>::quiet_NaN();
// Whether T is a temperature given and other than the reference T0.
inline bool offReference(double T, double T0) { return !std::isnan(T) && T != T0; }

// Piecewise-linear value of the table (X, Y) of N points at T, extrapolated
// along the end segments. V is written only when a rule applies.
void CAMBIOPORTEMP(double T, const double* X, const double* Y, int N, double& V);
double CAMBIOPORTEMP(double T, const double* X, const double* Y, int N);
void PARAMCURLIN(const double* X, const double* Y, double& A, double& B);

// Tangent of the real material from the mapped isotropic one: DMATP (row by
// row) = ASMTI * DMATX * AEMX. N is the module's component count.
void ANISOT(const double* DMATX, const double* AEMX, const double* ASMTI, double* DMATP);
void ELRIGI(double* DMATX, const double* F, const double* AEMX, const double* ASMTI, double* DMATP,
            double& FLAG);

// Large-strain transforms with the deformation gradient F (3 x 3).
// PFB_STR selectors: 1 push stress (F), 2 pull stress (F^-1), 3 push strain
// (F^-T), 4 pull strain (F^T). PFB_C selectors 1..6.
void PFB_STR(double* SVE, const double* F, int MODE);
void PFB_C(double* D, const double* F, int MODE);
void P_FB_4(double* SVE, const double* F1, const double* F2, const double* F3, const double* F4);

}  // namespace zelk
