// The shell element's routines behind the plain-array calls of the
// mechanics (the element keeps its own small fixed matrix types).
#include "shell/corotational/element_access.h"

#include <algorithm>
#include <cmath>

#include "shell/element/element_matrices.h"
#include "shell/element/shell_math.h"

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
  const ShellElementRecord& rec = shl.VBAS5SH(IELEM);
  const int c = rec.IMATC;
  d.THICK = shl.J_THTOT(c);
  double* blocks[3] = {d.A, d.D, d.B};
  const int starts[3] = {1, 10, 37};
  for (int b = 0; b < 3; ++b)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) blocks[b][i + 3 * j] = shl.VBAS4_MC(starts[b] + 3 * i + j, c);
  for (int a = 0; a < 3; ++a) d.ENOD[a] = rec.ENOD(a + 1);
  ShMat3 X, BASE;  // X(node, dimension)
  const rt::Array<double>& coords = corotational ? shl.COORD_ITERATED : shl.COORD;
  for (int a = 1; a <= 3; ++a)
    for (int i = 1; i <= 3; ++i) X(a, i) = coords(i, d.ENOD[a - 1]);
  if (corotational) {
    EVALELEMENTBASEXPOINTINGTO12SIDE(X, BASE);
    ShVec2 L;
    L(1) = shl.ISOFIBERCOORD(1, IELEM);
    L(2) = shl.ISOFIBERCOORD(2, IELEM);
    const ShVec2 pq = GETFIBERDIRECTION(L, X, BASE);
    const double w = std::atan2(pq(2), pq(1)) * 180.0 / 3.141592653589793;
    for (double* m : blocks) {
      const ShMat3 r = ROTATE3X3MATRIX(toMat<3, 3>(m), w);
      std::copy(r.a.begin(), r.a.end(), m);
    }
  } else {
    BASE = eulerFrame(rec.EANGLES);
  }
  std::copy(BASE.a.begin(), BASE.a.end(), d.BASE);
  for (int a = 1; a <= 3; ++a) {
    double x = 0.0, y = 0.0;
    for (int i = 1; i <= 3; ++i) {
      const double r = X(a, i) - X(1, i);
      x += BASE(1, i) * r;
      y += BASE(2, i) * r;
    }
    d.XY[a - 1] = x;
    d.XY[a + 2] = y;
  }
}

void shellCorotationalStiffness(const ShellElementData& d, double x12, double x23, double x31, double y12,
                                double y23, double y31, double* K) {
  ShMat18 KE;
  DKTOPT_COROTATIONAL_SCHEME_DKTOPTKMAT(toMat<3, 2>(d.XY), d.THICK, toMat<3, 3>(d.A), toMat<3, 3>(d.D),
                                        toMat<3, 3>(d.B), x12, x23, x31, y12, y23, y31, KE);
  DKTOPTEXPANSTIFFMAT(KE);
  std::copy(KE.a.begin(), KE.a.end(), K);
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
