// Eigen-decomposition of symmetric 3 x 3 tensors: the cyclic Jacobi method
// of the damage laws and LAPACK's dsyev for the hyperelastic laws.
#include <cmath>

#include "constitutive/elastic/tensor_utils.h"

// The two trailing sizes are the hidden lengths that Fortran expects for the character arguments
// jobz and uplo.
extern "C" void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w,
                       double* work, const int* lwork, int* info, std::size_t, std::size_t);

namespace zelk {

// VSIGMA is ordered xx, yy, xy, zz, xz, yz. Eigenvalues come out unsorted, each matching a column
// of VP. For N other than 3 nothing is written, and DEIG is filled only once the off-diagonal sum
// is exactly zero.
void JACOBIEIGEN(const double* VSIGMA, int N, double* DEIG, double* VP) {
  if (N != 3) return;
  double S[3][3];
  S[0][0] = VSIGMA[0];
  S[1][1] = VSIGMA[1];
  S[2][2] = VSIGMA[3];
  S[0][1] = S[1][0] = VSIGMA[2];
  S[0][2] = S[2][0] = VSIGMA[4];
  S[1][2] = S[2][1] = VSIGMA[5];
  auto vp = [&](int i, int j) -> double& { return VP[i + j * 3]; };
  double B[3], D[3], Z[3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) vp(i, j) = (i == j) ? 1.0 : 0.0;
    B[i] = D[i] = S[i][i];
    Z[i] = 0.0;
  }
  for (int sweep = 1; sweep <= 50; ++sweep) {
    double sm = 0.0;
    for (int p = 0; p < 2; ++p)
      for (int q = p + 1; q < 3; ++q) sm += std::fabs(S[p][q]);
    if (sm == 0.0) {
      for (int i = 0; i < 3; ++i) DEIG[i] = B[i];
      return;
    }
    // The first three sweeps rotate only the larger terms: a sum of 9 gives a threshold of 0.2.
    const double tresh = sweep < 4 ? 0.20000000298023224 * sm / 9.0 : 0.0;
    for (int p = 0; p < 2; ++p)
      for (int q = p + 1; q < 3; ++q) {
        const double g = 100.0 * std::fabs(S[p][q]);
        if (sweep > 4 && std::fabs(D[p]) + g == std::fabs(D[p]) && std::fabs(D[q]) + g == std::fabs(D[q])) {
          S[p][q] = 0.0;
          continue;
        }
        if (std::fabs(S[p][q]) <= tresh) continue;
        double h = D[q] - D[p];
        double t;
        if (std::fabs(h) + g == std::fabs(h)) {
          t = S[p][q] / h;
        } else {
          const double theta = 0.5 * h / S[p][q];
          // The smaller root keeps the rotation within 45 degrees. Diagonals 2 and 2 with
          // off-diagonal 1 give theta = 0, t = 1 and eigenvalues 1 and 3.
          t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
          if (theta < 0.0) t = -t;
        }
        const double c = 1.0 / std::sqrt(1.0 + t * t);
        const double s = t * c;
        const double tau = s / (1.0 + c);
        h = t * S[p][q];
        Z[p] -= h;
        Z[q] += h;
        D[p] -= h;
        D[q] += h;
        S[p][q] = 0.0;
        auto rot = [&](double& x, double& y) {
          const double gx = x, hy = y;
          x = gx - s * (hy + gx * tau);
          y = hy + s * (gx - hy * tau);
        };
        // Three loops keep every access above the diagonal, the only half that is updated.
        for (int j = 0; j < p; ++j) rot(S[j][p], S[j][q]);
        for (int j = p + 1; j < q; ++j) rot(S[p][j], S[j][q]);
        for (int j = q + 1; j < 3; ++j) rot(S[p][j], S[q][j]);
        for (int j = 0; j < 3; ++j) rot(vp(j, p), vp(j, q));
      }
    for (int i = 0; i < 3; ++i) {
      B[i] += Z[i];
      D[i] = B[i];
      Z[i] = 0.0;
    }
  }
}

// On success A is overwritten with the eigenvectors as columns and W holds the eigenvalues in
// ascending order. Callers must check for a nonzero return.
int SYMEIG3(double* A, double* W) {
  const int n = 3, lda = 3, lwork = 64;
  double work[64];
  int info = 0;
  dsyev_("V", "U", &n, A, &lda, W, work, &lwork, &info, 1, 1);
  return info;
}

}  // namespace zelk
