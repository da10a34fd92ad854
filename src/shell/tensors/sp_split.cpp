// Serial-parallel split of an "SP" layer's strain between its two materials
// for the corotational output.
#include <cmath>

#include "core/numerics/small_inverse.h"
#include "shell/tensors/shell_tensors.h"
#include "shell/tensors/small_matrix.h"

namespace zelk {

namespace {
double norm3(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
}  // namespace

// The unknown is the first material's serial strain e1, found in closed form. It follows from
// equal serial stress in both materials and VF1 e1 + VF2 e2 = es, while both share the parallel
// strain ep. With one serial direction, stiffnesses 3 and 1, fractions 0.5 and es = 1, H is 2 and
// r is 1, so e1 = 0.5, e2 = 1.5 and both stresses are 1.5.
void DKTOPT_COROTATIONAL_SP_INITIAL_STRA(const double* EPS, const int* F, const double* C1, double VF1,
                                         const double* C2, double VF2, double* PP, double* PS, double* EPS1,
                                         double* SIG1, double* S1, double* EPS2, double* SIG2, double* S2) {
  using namespace shell_mat;
  zero<3>(PP);
  zero<3>(PS);
  // F[2] is the zz flag, which an in-plane layer has no use for.
  const int flag[3] = {F[0], F[1], F[3]};
  for (int i = 0; i < 3; ++i) {
    PP[i + 3 * i] = static_cast<double>(flag[i]);
    PS[i + 3 * i] = 1.0 - PP[i + 3 * i];
  }
  double ep[3], es[3];
  mulVec<3>(PP, EPS, ep);
  mulVec<3>(PS, EPS, es);
  double C1ss[9], C1sp[9], C2ss[9], C2sp[9];
  auto block = sandwich<3>;
  block(PS, C1, PS, C1ss);
  block(PS, C1, PP, C1sp);
  block(PS, C2, PS, C2ss);
  block(PS, C2, PP, C2sp);
  double H[9], HI[9];
  for (int i = 0; i < 9; ++i) H[i] = VF2 * C1ss[i] + VF1 * C2ss[i];
  // The projected blocks are zero in a parallel row, so without this diagonal H could not be
  // inverted.
  for (int i = 0; i < 3; ++i)
    if (PP[i + 3 * i] == 1.0) H[i + 3 * i] = VF2 + VF1;
  zero<3>(HI);
  closedFormInverse(3, H, HI);
  double r[3], t[3], d[9];
  mulVec<3>(C2ss, es, r);
  for (int i = 0; i < 9; ++i) d[i] = C2sp[i] - C1sp[i];
  mulVec<3>(d, ep, t);
  for (int i = 0; i < 3; ++i) r[i] += VF2 * t[i];
  double e1s[3];
  mulVec<3>(HI, r, e1s);
  mulVec<3>(PS, e1s, t);
  for (int i = 0; i < 3; ++i) EPS1[i] = ep[i] + t[i];
  mulVec<3>(C1, EPS1, SIG1);
  double e2[3];
  // VF2 must not be zero. The parallel part of EPS is still in e2 here, so PS removes it before ep
  // is added.
  for (int i = 0; i < 3; ++i) e2[i] = (EPS[i] - VF1 * e1s[i]) / VF2;
  mulVec<3>(PS, e2, t);
  for (int i = 0; i < 3; ++i) EPS2[i] = ep[i] + t[i];
  mulVec<3>(C2, EPS2, SIG2);
  mulVec<3>(C1, e1s, S1);
  mulVec<3>(C2, e2, S2);
}

void DKTOPT_COROTATIONAL_SP_CONVERGENCE(const double* EPS, const double* SIG1, const double* SIG2,
                                        const double* C1, const double* C2, const double* PS, int& FLAG) {
  using namespace shell_mat;
  double a[3], b[3];
  mulVec<3>(PS, SIG1, a);
  mulVec<3>(PS, SIG2, b);
  double m = std::fmin(norm3(a), norm3(b));
  // With no serial stress to scale by, the elastic serial stress under the whole serial strain
  // sets the scale.
  if (m == 0.0) {
    double K1[9], K2[9], q[3], x[3], y[3];
    mul<3>(PS, C1, K1);
    mul<3>(K1, PS, K1);
    mul<3>(PS, C2, K2);
    mul<3>(K2, PS, K2);
    mulVec<3>(PS, EPS, q);
    mulVec<3>(K1, q, x);
    mulVec<3>(K2, q, y);
    m = std::fmin(norm3(x), norm3(y));
  }
  // The floor keeps the tolerance above zero, so two zero stresses still pass the strict
  // comparison below.
  const double tol = 1.0e-4 * std::fmax(m, 9.999999717180685e-10);
  double d[3], ab[3];
  for (int i = 0; i < 3; ++i) ab[i] = a[i] - b[i];
  mulVec<3>(PS, ab, d);
  FLAG = (norm3(d) < tol) ? 1 : 0;
}

}  // namespace zelk
