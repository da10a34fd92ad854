// Properties tabulated against temperature: piecewise linear, extended along
// the end segments.
#include "constitutive/elastic/tensor_utils.h"

namespace zelk {

void PARAMCURLIN(const double* X, const double* Y, double& A, double& B) {
  if (X[0] == X[1]) return;
  A = (Y[0] - Y[1]) / (X[0] - X[1]);
  B = (X[0] * Y[1] - Y[0] * X[1]) / (X[0] - X[1]);
}

void CAMBIOPORTEMP(double T, const double* X, const double* Y, int N, double& V) {
  if (N < 2) return;
  double a = 0.0, b = 0.0;  // one line kept through the evaluation
  if (T < X[0]) {
    PARAMCURLIN(X, Y, a, b);
    V = a * T + b;
  } else if (T > X[N - 1]) {
    PARAMCURLIN(X + N - 2, Y + N - 2, a, b);
    V = a * T + b;
  } else {
    for (int i = 0; i < N - 1; ++i)
      if (X[i] <= T && T <= X[i + 1]) {
        PARAMCURLIN(X + i, Y + i, a, b);
        V = a * T + b;
      }
  }
}

double CAMBIOPORTEMP(double T, const double* X, const double* Y, int N) {
  double v = 0.0;
  CAMBIOPORTEMP(T, X, Y, N, v);
  return v;
}

}  // namespace zelk
