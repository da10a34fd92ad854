// Least-squares polynomial of degree 6 through stress-strain points, by the
// normal equations of the monomial basis.
#include <cmath>

#include "solid3d/materials/materials.h"

namespace zelk {

void EXPONFIT(double* EXFIT, int N, const double* XEPS, const double* YSIG) {
  // Strains are of order 1e-3: the normal equations of the raw abscissae
  // span some forty orders of magnitude. Fitting in x/s with s a power of
  // two near the largest |x| gives the same polynomial, well conditioned,
  // and changes nothing for abscissae of order one (s = 1).
  double xmax = 0.0;
  for (int k = 0; k < N; ++k) xmax = std::fmax(xmax, std::fabs(XEPS[k]));
  int e = 0;
  if (xmax > 0.0) std::frexp(xmax, &e);
  const double s = (xmax > 0.0 && (xmax < 0.5 || xmax >= 2.0)) ? std::ldexp(1.0, e) : 1.0;

  double A[7][7] = {}, B[7] = {};
  A[0][0] = static_cast<double>(N);
  for (int k = 0; k < N; ++k) {
    const double x = XEPS[k] / s, y = YSIG[k];
    double pw[13];
    pw[0] = 1.0;
    for (int p = 1; p <= 12; ++p) pw[p] = pw[p - 1] * x;
    for (int j = 1; j < 7; ++j) A[0][j] += pw[j];
    for (int i = 1; i < 7; ++i) A[i][6] += pw[i + 6];
    for (int i = 0; i < 7; ++i) B[i] += y * pw[i];
  }
  for (int i = 1; i <= 5; ++i)
    for (int j = i; j <= 5; ++j) A[i][j] = A[i - 1][j + 1];
  for (int j = 0; j < 6; ++j)
    for (int i = j + 1; i < 7; ++i) A[i][j] = A[j][i];
  for (int i = 1; i < 7; ++i)
    for (int j = 0; j < i; ++j) {
      A[i][j] /= A[j][j];
      for (int m = j + 1; m < 7; ++m) A[i][m] -= A[i][j] * A[j][m];
    }
  for (int i = 1; i < 7; ++i)
    for (int j = 0; j < i; ++j) B[i] -= A[i][j] * B[j];
  for (int i = 6; i >= 0; --i) {
    for (int m = i + 1; m < 7; ++m) B[i] -= A[i][m] * B[m];
    B[i] /= A[i][i];
  }
  double scale = 1.0;
  for (int i = 0; i < 7; ++i) {
    EXFIT[i] = B[i] / scale;
    scale *= s;
  }
}

}  // namespace zelk
