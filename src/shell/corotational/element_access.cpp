// The shell element's routines behind the plain-array calls of the
// mechanics (the element keeps its own small fixed matrix types).
#include "shell/corotational/element_access.h"

#include <algorithm>

#include "shell/element/element_matrices.h"
#include "shell/element/element_routines.h"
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
