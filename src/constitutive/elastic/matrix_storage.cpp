// Matrix storage conversion, inversion and determinant of the constitutive
// library. Column-major storage, leading dimension N.
#include "constitutive/elastic/small_products.h"
#include "constitutive/elastic/tensor_utils.h"
#include "core/numerics/small_inverse.h"
#include "runtime/clones.h"

namespace zelk {

namespace {

// NF > 0 fixes the order at compile time (6 for the solids' records), and
// SM > 0 the storage (SM - 1) and the mode (MODE).
template <int NF, int SM = 0, int MD = 0>
void compon(double* VECT, double* DMAT, int ISYMMR, int MODER, int NR) {
  const int N = NF > 0 ? NF : NR;
  const int ISYMM = SM > 0 ? SM - 1 : ISYMMR, MODE = MD > 0 ? MD : MODER;
  int p = 0;
  if (MODE == 1) {
    for (int j = 0; j < N; ++j)
      for (int k = (ISYMM == 0 ? j : 0); k < N; ++k) {
        DMAT[j + k * N] = VECT[p++];
        if (ISYMM == 0) DMAT[k + j * N] = DMAT[j + k * N];
      }
  } else if (MODE == 2) {
    for (int j = 0; j < N; ++j)
      for (int k = (ISYMM == 0 ? j : 0); k < N; ++k) VECT[p++] = DMAT[j + k * N];
  }
}

}  // namespace

void COMPON(double* VECT, double* DMAT, int, int ISYMM, int MODE, int N) {
  // The unpacking of the records at every point, in unrolled loops.
  if (N == 6 && MODE == 1 && ISYMM == 0)
    compon<6, 1, 1>(VECT, DMAT, 0, 1, 6);
  else if (N == 6 && MODE == 1 && ISYMM == 1)
    compon<6, 2, 1>(VECT, DMAT, 1, 1, 6);
  else if (N == 6)
    compon<6>(VECT, DMAT, ISYMM, MODE, 6);
  else
    compon<0>(VECT, DMAT, ISYMM, MODE, N);
}

// Each lane rounds as the scalar sum of its entry (no fused multiply-add in
// either clone).
ZELK_AVX2_CLONES void smallMatMat6(const double* A, const double* B, double* C) {
  for (int j = 0; j < 6; ++j) matVecOf<6>(A, B + 6 * j, C + 6 * j, 6);
}

bool isUnitMatrix(const double* M, int N) {
  static const double unit6[36] = {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,
                                   0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
  if (N == 6) return __builtin_memcmp(M, unit6, sizeof unit6) == 0;
  for (int j = 0; j < N; ++j)
    for (int i = 0; i < N; ++i) {
      const double want = i == j ? 1.0 : 0.0;
      if (__builtin_memcmp(&M[i + j * N], &want, sizeof want) != 0) return false;
    }
  return true;
}

void mapVector(const double* M, double* v, int N) {
  double t[6];
  for (int i = 0; i < N; ++i) {
    double s = 0.0;
    for (int j = 0; j < N; ++j) s += M[i + j * N] * v[j];
    t[i] = s;
  }
  for (int i = 0; i < N; ++i) v[i] = t[i];
}

namespace {
constexpr double TINY = 1.0000000031710769e-30;  // 1e-30 held in single precision
constexpr double SUBST = 1.0000000036274937e-15;
constexpr const char* SINGULAR = "  >>>> ERROR EN LA RUTINA DE INVERSION DE MATRICES";
}  // namespace

void INGAUS(double* A, double* B, int N) {
  const int i = gaussJordanInverse(A, B, N, TINY, SUBST);
  if (i >= 0) ENDSERROR(SINGULAR, A[i + i * N], TINY);
}

void invertForProducts6(const double* AD, double* ADINV) {
  const int i = gaussJordanInverse6Lean(AD, ADINV, TINY, SUBST);
  if (i < 0) return;
  // The failed pivot as the full elimination leaves it.
  double work[36];
  for (int k = 0; k < 36; ++k) work[k] = AD[k];
  INGAUS(work, ADINV, 6);
}

void INVMTX(int N, double* AD, double* ADINV) {
  if (N <= 0) return;
  if (closedFormInverse(N, AD, ADINV)) return;
  // Elimination destroys its input: work on a copy so AD comes back unchanged.
  double work[64];
  double* w = work;
  double* heap = nullptr;
  if (N * N > 64) w = heap = new double[static_cast<size_t>(N) * N];
  for (int i = 0; i < N * N; ++i) w[i] = AD[i];
  try {
    INGAUS(w, ADINV, N);
  } catch (...) {
    delete[] heap;
    throw;
  }
  delete[] heap;
}

void DETERM(const double* A, int N, double& DET) {
  auto a = [&](int i, int j) { return A[(i - 1) + (j - 1) * N]; };
  if (N == 2) {
    DET = a(1, 1) * a(2, 2) - a(2, 1) * a(1, 2);
  } else if (N == 3) {
    DET = a(1, 1) * (a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3)) +
          a(1, 2) * (a(3, 1) * a(2, 3) - a(2, 1) * a(3, 3)) +
          a(1, 3) * (a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2));
  }
}

}  // namespace zelk
