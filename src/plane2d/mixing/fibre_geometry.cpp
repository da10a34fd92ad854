// Geometry of wavy and buckled fibres: the new shape of a buckled straight
// fibre, and the curved beam on an elastic foundation with its solver.
#include <algorithm>
#include <cmath>
#include <vector>

#include "plane2d/mixing/fibre_foundation.h"
#include "plane2d/mixing/mixing2d.h"
#include "runtime/format.h"
#include "runtime/stop.h"

namespace zelk {

void NEWFIBSHAPE(double L0, double EPS, double K, double EF, double AF, double& A, double& W, double& N) {
  const double pi = 3.141592653589793;
  const double tol = static_cast<double>(1.0e-15f);
  double th = pi / 2.0 - static_cast<double>(0.05f);
  double rho = 0.0;
  for (int eval = 1;; ++eval) {
    rho = (1.0 - EPS) * L0 / (2.0 * std::sin(th));
    const double lg = std::log(std::tan(pi / 4.0 + th / 2.0));
    const double g = th - std::cos(th) * lg;
    const double r = rho * rho * K * g - EF * AF * (L0 - 2.0 * th * rho) / L0;
    // Signed test: a negative residual also ends the search.
    if (r < tol) break;
    if (eval == 101) {
      rt::writeList(6, {"No solution has been found for the new fibre position"});
      rt::writeList(6, {"in the straight fibre buckling problem"});
      rt::stop(1, "No solution has been found for the new fibre position");
    }
    const double drho = -rho * std::cos(th) / std::sin(th);
    const double dr =
        K * rho * (rho * std::sin(th) * lg + 2.0 * g * drho) + EF * AF / L0 * (2.0 * rho + 2.0 * th * drho);
    th -= r / dr;
  }
  N = EF * AF * (L0 - 2.0 * th * rho) / L0;
  A = rho * (1.0 - std::cos(th));
  W = 4.0 * rho * std::sin(th);
}

void SOLSYS(double* A, double* B, int N) {
  auto a = [&](int i, int j) -> double& { return A[(i - 1) + N * (j - 1)]; };
  for (int i = 1; i <= N; ++i) {
    for (int k = 1; k <= i - 1; ++k)
      for (int j = k + 1; j <= N; ++j) a(j, i) -= a(k, i) * a(j, k);
    if (a(i, i) == 0.0) {
      rt::writeList(6, {"Termino", i, "de la Diagonal igual a cero"});
      break;
    }
    a(i, i) = 1.0 / a(i, i);
    for (int j = i + 1; j <= N; ++j) a(j, i) *= a(i, i);
  }
  // L: unit lower part; U: upper part with the reciprocal pivots.
  for (int i = 1; i <= N; ++i) {
    double s = B[i - 1];
    for (int k = 1; k < i; ++k) s -= a(i, k) * B[k - 1];
    B[i - 1] = s;
  }
  for (int j = N; j >= 1; --j) {
    double s = B[j - 1];
    for (int i = j + 1; i <= N; ++i) s -= a(j, i) * B[i - 1];
    B[j - 1] = s * a(j, j);
  }
}

}  // namespace zelk
