// Current-configuration measures of a stored plane Gauss-point vector
// (Cauchy stress, Almansi strain) and the principal values and volumetric
// strain that the listing and the GiD blocks print.
#include <cmath>
#include <cstdlib>

#include "core/control.h"
#include "core/model_arrays.h"
#include "core/numeric_helpers.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/driver/runend2d.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/output/output2d.h"
#include "plane2d/pending2d.h"
#include "plane2d/state2d.h"

namespace zelk {

namespace {

// Plane tensor of a vector (shear factor 1 stress, 1/2 strain).
void tensorOf(const double* v, double shear, double T[3][3]) {
  T[0][0] = v[0];
  T[1][1] = v[1];
  T[0][1] = T[1][0] = shear * v[2];
  T[2][2] = v[3];
  T[0][2] = T[2][0] = T[1][2] = T[2][1] = 0.0;
}

// A B C^T for 3 x 3 matrices (row-major F).
void triple(const double A[3][3], const double B[3][3], double R[3][3]) {
  double AB[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      AB[i][j] = 0.0;
      for (int k = 0; k < 3; ++k) AB[i][j] += A[i][k] * B[k][j];
    }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      R[i][j] = 0.0;
      for (int k = 0; k < 3; ++k) R[i][j] += AB[i][k] * A[j][k];
    }
}

// Deformation gradient at point (i, j) of the current element from its
// reference coordinates and total displacements; false for line and thermal
// element types, which keep their vectors.
bool gradientAt(int IGAUS, int JGAUS, double* F, double& J) {
  if (ctl.NTYPE < 3 || ctl.NTYPE > 5) return false;
  double rRef = 0.0, rCur = 0.0;
  double eldis[2][9] = {};
  for (int a = 1; a <= ctl.NNODE && a <= 9; ++a) {
    const int n = std::abs(mdl.LNODS(a));
    for (int d = 1; d <= 2; ++d) mdl.ELCOD(d, a) = mdl.COORD(mdl.LPNINV(n), d);
    BASE6O_V2D(n);
    const int e = c2d.LEQNOD - c2d.NDFNOD;
    for (int d = 1; d <= 2 && d <= c2d.NDFNOD; ++d) eldis[d - 1][a - 1] = mdl.TDISP(e + d, 1);
    if (ctl.LARGE != 0)
      for (int d = 1; d <= 2; ++d) eldis[d - 1][a - 1] += mdl.ELCOD(d, a);
  }
  const double s = mdl.POSGP(IGAUS), t = mdl.POSGP(IEQFU(IGAUS, JGAUS));
  SFR2D(t, s);
  double det = 0.0;
  JACOB2D(det);
  for (int k = 0; k < 9; ++k) F[k] = 0.0;
  for (int i = 0; i < 2; ++i)
    for (int jj = 0; jj < 2; ++jj)
      for (int a = 1; a <= ctl.NNODE && a <= 9; ++a) F[3 * i + jj] += eldis[i][a - 1] * mdl.CARTD(jj + 1, a);
  F[8] = 1.0;
  if (ctl.NTYPE == 5) {
    // The hoop stretch is the ratio of the current to the reference radius.
    for (int a = 1; a <= ctl.NNODE && a <= 9; ++a) {
      rRef += mdl.SHAPEN(a) * mdl.ELCOD(1, a);
      rCur += mdl.SHAPEN(a) * eldis[0][a - 1];
    }
    if (rRef > 0.0) F[8] = rCur / rRef;
  }
  J = F[8] * (F[0] * F[4] - F[1] * F[3]);
  if (J < 0.0) stop2D("Det. del gradiente de deformaciones negativo", J, 0.0);
  return true;
}

}  // namespace

void pushForwardStress2D(double* S, const double* F, double J) {
  double T[3][3], R[3][3], A[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) A[i][j] = F[3 * i + j];
  A[0][2] = A[1][2] = A[2][0] = A[2][1] = 0.0;
  tensorOf(S, 1.0, T);
  triple(A, T, R);
  S[0] = R[0][0] / J;
  S[1] = R[1][1] / J;
  S[2] = R[0][1] / J;
  S[3] = R[2][2] / J;
}

void pullBackStrain2D(double* E, const double* F) {
  // In-plane inverse of F and the hoop term; F^-T E F^-1 = A E A^T, A = F^-T.
  const double det = F[0] * F[4] - F[1] * F[3];
  double A[3][3] = {{F[4] / det, -F[3] / det, 0.0}, {-F[1] / det, F[0] / det, 0.0}, {0.0, 0.0, 1.0 / F[8]}};
  double T[3][3], R[3][3];
  tensorOf(E, 0.5, T);
  triple(A, T, R);
  E[0] = R[0][0];
  E[1] = R[1][1];
  E[2] = 2.0 * R[0][1];
  E[3] = R[2][2];
}

void CAUCHY(double* STRSG, int IGAUS, int JGAUS) {
  double F[9], J = 1.0;
  if (gradientAt(IGAUS, JGAUS, F, J)) pushForwardStress2D(STRSG, F, J);
}

void ALMANS(double* STRAT, int IGAUS, int JGAUS) {
  double F[9], J = 1.0;
  if (gradientAt(IGAUS, JGAUS, F, J)) pullBackStrain2D(STRAT, F);
}

void principalStrain2D(const double* E, double& E1, double& E2, double& angleDeg) {
  double a = 0.0;
  PRINSI_V2D(E[0], E[1], 0.5 * E[2], E1, E2, a);
  angleDeg = 180.0 * a / 3.141592653589793;
}

double volumetricStrain2D(const double* E, int NSTR1) {
  double v = 0.0;
  for (int k = 0; k < NSTR1 && k < 4; ++k)
    if (k != 2) v += E[k];
  return v;
}

}  // namespace zelk
