// Kernels of the push-forward and pull-back of Voigt vectors and constitutive
// matrices, shared by the constitutive library and the analysis programs.
// Each program keeps its own entry routines: they read their own control
// state, form F^-1 their own way and decide what a singular F means.
// Component order xx, yy, xy, zz, xz, yz; 3 x 3 matrices column-major.
#pragma once

namespace zelk {

// Tensor index pair (0-based) of each Voigt component.
inline constexpr int kVoigtRow[6] = {0, 1, 0, 2, 0, 1};
inline constexpr int kVoigtCol[6] = {0, 1, 1, 2, 2, 2};

// AT := A^T of a 3 x 3 matrix (AT must not be A).
inline void transpose3x3(const double* A, double* AT) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) AT[i + j * 3] = A[j + i * 3];
}

// SVE (six entries, all read and written) := Voigt form of A * W * B, W the
// symmetric tensor of SVE. A strain-like vector carries engineering shears:
// xy always, xz and yz only when solidShears.
void voigtTwoSided(double* SVE, const double* A, const double* B, bool strainLike, bool solidShears);

// Leading n x n block of C (leading dimension ld) := A1 * C * A2^T, with A1
// the Voigt transformation built from (F1, F2) and A2 from (F3, F4); a shear
// column of A1 collects both orders of its index pair. n is at most 6.
void voigtFourthOrder(double* C, int n, int ld, const double* F1, const double* F2, const double* F3,
                      const double* F4);

// The factors of the six tangent transforms: F1 = F2 = f12 and F3 = F4 = f34,
// taken from F, F^-1, F^T and F^-T. False for a task outside 1..6.
struct DeformationFactors {
  const double* F;
  const double* FI;
  const double* FT;
  const double* FIT;
};
bool tangentFactors(int task, const DeformationFactors& f, const double*& f12, const double*& f34);

}  // namespace zelk
