// The shell element's routines behind the plain-array calls of the
// mechanics (the element keeps its own small fixed matrix types).
#include "shell/corotational/element_access.h"

#include <algorithm>
#include <cmath>

#include "shell/element/element_matrices.h"
#include "shell/element/element_routines.h"
#include "shell/element/shell_math.h"
#include "shell/model/shell_module.h"

namespace zelk {

namespace {

template <int R, int C>
ShMat<R, C> toMat(const double* a) {
  ShMat<R, C> m;
  std::copy(a, a + R * C, m.a.begin());
  return m;
}

}  // namespace

void shellElementData(int IELEM, bool corotational, ShellElementData& d) {
  ShXY XY;
  ShMat3 BASE, A, D, B;
  DKTOPTELEMENTINFO(IELEM, corotational ? "Corotational" : "Small_Deform", XY, BASE, d.THICK, d.ENOD, A, D,
                    B);
  std::copy(XY.a.begin(), XY.a.end(), d.XY);
  std::copy(BASE.a.begin(), BASE.a.end(), d.BASE);
  std::copy(A.a.begin(), A.a.end(), d.A);
  std::copy(D.a.begin(), D.a.end(), d.D);
  std::copy(B.a.begin(), B.a.end(), d.B);
}

void shellGlobalSmallStiffness(int IELEM, int* ENOD, double* K) {
  ShMat18 E;
  shellGlobalElementMatrix(IELEM, false, ENOD, E);
  std::copy(E.a.begin(), E.a.end(), K);
}

void shellCorotationalStiffness(const ShellElementData& d, double x12, double x23, double x31, double y12,
                                double y23, double y31, double* K) {
  ShMat18 KE;
  DKTOPT_COROTATIONAL_SCHEME_DKTOPTKMAT(toMat<3, 2>(d.XY), d.THICK, toMat<3, 3>(d.A), toMat<3, 3>(d.D),
                                        toMat<3, 3>(d.B), x12, x23, x31, y12, y23, y31, KE);
  DKTOPTEXPANSTIFFMAT(KE);
  std::copy(KE.a.begin(), KE.a.end(), K);
}

namespace {

// A plane tensor (row by row, xx yy xy) that no turn changes.
bool turnInvariant(const double* D) {
  const double s = std::abs(D[0]) + std::abs(D[4]) + std::abs(D[8]) + std::abs(D[1]);
  const double tol = 1e-13 * s;
  return std::abs(D[0] - D[4]) <= tol && std::abs(D[2]) <= tol && std::abs(D[5]) <= tol &&
         std::abs(D[6]) <= tol && std::abs(D[7]) <= tol && std::abs(D[8] - 0.5 * (D[0] - D[1])) <= tol &&
         std::abs(D[1] - D[3]) <= tol;
}

}  // namespace

void shellCorotationalShapeDerivative(int IELEM, const ShellElementData& d, double l, double k, double h,
                                      const double* UD, double* DF) {
  // The fibre direction is the point of fixed area coordinates that sat at
  // unit distance along it on the undeformed triangle: it follows the
  // in-plane deformation, and the laminate matrices turn with it.
  const double L1 = shl.ISOFIBERCOORD(1, IELEM), L2 = shl.ISOFIBERCOORD(2, IELEM);
  auto fibreAngle = [&](double sl, double sk, double sh) {
    return std::atan2(sh * (1.0 - L1 - L2), sk * (1.0 - L1) + (sl - sk) * L2) * (180.0 / 3.141592653589793);
  };
  const double omega = fibreAngle(l, k, h);
  const bool turns = !(turnInvariant(d.A) && turnInvariant(d.D) && turnInvariant(d.B));
  const ShMat3 A = toMat<3, 3>(d.A), D = toMat<3, 3>(d.D), B = toMat<3, 3>(d.B);
  // Central differences of the force by the three shape numbers: the
  // stiffness is a rational function of them, and the step (a few
  // millionths of the side) leaves an error far below the forces' own
  // rounding.
  const double step = 6e-6 * l;
  for (int c = 0; c < 3; ++c) {
    double f[2][18];
    for (int s = 0; s < 2; ++s) {
      double g[3] = {l, k, h};
      g[c] += s == 0 ? step : -step;
      ShXY XY;
      XY(2, 1) = g[0];
      XY(3, 1) = g[1];
      XY(3, 2) = g[2];
      ShMat3 Ap = A, Dp = D, Bp = B;
      if (turns) {
        const double turn = fibreAngle(g[0], g[1], g[2]) - omega;
        Ap = ROTATE3X3MATRIX(A, turn), Dp = ROTATE3X3MATRIX(D, turn), Bp = ROTATE3X3MATRIX(B, turn);
      }
      corotationalTriangleForce(XY, d.THICK, Ap, Dp, Bp, -g[0], g[0] - g[1], g[1], 0.0, -g[2], g[2], UD,
                                f[s]);
    }
    for (int i = 0; i < 18; ++i) DF[i + 18 * c] = (f[0][i] - f[1][i]) / (2.0 * step);
  }
}

void shellSmallStiffness(const ShellElementData& d, double* K) {
  ShMat18 KE;
  DKTOPTKMAT(toMat<3, 2>(d.XY), d.THICK, toMat<3, 3>(d.A), toMat<3, 3>(d.D), toMat<3, 3>(d.B), KE);
  DKTOPTEXPANSTIFFMAT(KE);
  std::copy(KE.a.begin(), KE.a.end(), K);
}

void shellOptBmat(const double* XY, const double* EMEM, double* BM) {
  ShMat<3, 36> B;
  OPTBMAT(toMat<3, 2>(XY), toMat<3, 3>(EMEM), B);
  std::copy(B.a.begin(), B.a.end(), BM);
}

void shellDktBmat(double XI, double ETA, double x12, double x23, double x31, double y12, double y23,
                  double y31, double* BT) {
  ShMat<9, 3> BB;
  DKTOPT_COROTATIONAL_SCHEME_BMAT(XI, ETA, x12, x23, x31, y12, y23, y31, BB);
  std::copy(BB.a.begin(), BB.a.end(), BT);
}

void shellOptParameters(const double* EMEM, double* PAR) {
  ShVec<11> P;
  OPTFREEPARAMETERS(6, toMat<3, 3>(EMEM), P);
  std::copy(P.v.begin(), P.v.end(), PAR);
}

void shellEulerBase(const double* ANGLES, double* E) {
  ShVec<3> a;
  std::copy(ANGLES, ANGLES + 3, a.v.begin());
  const ShMat3 R = eulerFrame(a);
  std::copy(R.a.begin(), R.a.end(), E);
}

void shellSideFrame(const double* X, double* B) {
  ShMat3 b;
  EVALELEMENTBASEXPOINTINGTO12SIDE(toMat<3, 3>(X), b);
  std::copy(b.a.begin(), b.a.end(), B);
}

}  // namespace zelk
