// Small routines every plane law shares: the elastic tangent of a step in the
// global axes, the temperature factor, the elastic stress of a strain and
// the principal values of a plane stress state.
#include <cmath>

#include "constitutive/elastic/tensor_utils.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/runend2d.h"
#include "plane2d/elements/elements2d.h"
#include "plane2d/laws/laws2d.h"

namespace zelk {

bool spatialLaws2D() { return ctl->LARGE != 0 && ctl->KLAR2 == 2 && ctl->NTYPE >= 3 && ctl->NTYPE <= 5; }

void ELRIGI_V2D(double* DMATX, double* DMATP, const double* AEMX, const double* ASMTI, double& MARKER,
                const double* FGRAD) {
  if (ctl->LARGE != 0) {
    // The elastic matrix is not the tangent of a finite-strain step: the
    // numerical tangent takes over.
    MARKER = 0.0;
    // Only the push-forward formulation hands the laws a pushed matrix.
    if (spatialLaws2D()) PFB_C_V2D(DMATX, FGRAD, 2);
  }
  ANISOT_V2D(DMATX, AEMX, ASMTI, DMATP);
}

void ANISOT_V2D(const double* A, const double* T1, const double* T2, double* DMATP) {
  double W[16] = {}, R[16] = {};
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j)
      for (int k = 1; k <= 4; ++k) m4(W, i, j) += m4(T2, i, k) * m4(A, k, j);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j)
      for (int k = 1; k <= 4; ++k) m4(R, i, j) += m4(W, i, k) * m4(T1, k, j);
  const int n = ctl->NSTRE;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) DMATP[(i - 1) * n + (j - 1)] = m4(R, i, j);
}

// Ratio of the strength that the material's temperature table gives at the
// point to the reference strength of slot IPROP: the callers divide the
// yield or damage value by it. Without a table the factor stays 1.
void MATTEMP1_V2D(double T, double S, int IPROP) {
  law2d.TEMFAC = 1.0;
  const int imat = ctl->IMAT, n = static_cast<int>(mdl.PROPS(imat, 67));
  const double ref = mdl.PROPS(imat, IPROP);
  if (n < 2 || ref == 0.0 || !mdl.XTEMPS.allocated()) return;
  SFR2D(T, S);
  double temp = 0.0;
  GAUSSPVAR_V2D(temp);
  const double Y = CAMBIOPORTEMP(temp, &mdl.XTEMPS(1, imat), &mdl.YDATAS(1, imat), n);
  // A strength that the table takes to zero or below leaves no threshold.
  if (!(Y / ref > 0.0))
    stop2D(" >>>> STRENGTH OF THE TEMPERATURE TABLE NOT POSITIVE (TEMPERATURE, VALUE)", temp, Y);
  law2d.TEMFAC = Y / ref;
}

void PROMATT_V2D(double* A, const double* B, const double* C, int L, int M, int N) {
  for (int i = 0; i < L; ++i)
    for (int j = 0; j < M; ++j) {
      double s = 0.0;
      for (int k = 0; k < N; ++k) s += B[k + L * i] * C[k + M * j];
      A[i + L * j] = s;
    }
}

void CALTEN_V2D(const double* DMATX, double* STRES, const double* STRAT) {
  for (int i = 1; i <= 4; ++i) v4(STRES, i) = 0.0;
  for (int i = 1; i <= ctl->NSTRE; ++i)
    for (int j = 1; j <= ctl->NSTRE; ++j) v4(STRES, i) += m4(DMATX, i, j) * v4(STRAT, j);
  if (ctl->NTYPE == 3) v4(STRES, 4) = 0.0;
}

void PRINSI_V2D(double SXX, double SYY, double SXY, double& S1, double& S2, double& ANGLE) {
  const double c = (SXX - SYY) / 2.0, m = (SXX + SYY) / 2.0;
  const double r = std::sqrt(c * c + SXY * SXY);
  S1 = m + r;
  S2 = m - r;
  ANGLE = std::abs(c) <= 1e-7 ? 0.7853981635 : std::atan(SXY / c) / 2.0;
  if (SYY > SXX) ANGLE += 1.570796327;
}

}  // namespace zelk
