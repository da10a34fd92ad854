// Pure deformational displacements of a corotated triangle and the
// projector that removes the rigid rotation of its frame.
#include "core/numerics/small_inverse.h"
#include "shell/corotational/corotational.h"
#include "shell/tensors/small_matrix.h"

namespace zelk {

// Fills six values per node (u, v, w, thx, thy, thz) in the corotated frame. Translations come
// from comparing current and initial edges from the first node, rotations from the nodal triad
// relative to the frame.
void DKTOPT_COROTATIONAL_SCHEME_EVALPUREDISPLACEMENTS(const double* X, const double* x, const double* E1,
                                                      const double* E2, const double* E3, const double* MTS_I,
                                                      const double* TE, double* PURE_DISPL) {
  using namespace shell_mat;
  double Rc[9], T0[9];
  for (int i = 0; i < 3; ++i) {
    Rc[i] = E1[i];
    Rc[i + 3] = E2[i];
    Rc[i + 6] = E3[i];
    for (int j = 0; j < 3; ++j) T0[i + 3 * j] = TE[3 * i + j];  // stored row by row
  }
  for (int k = 0; k < 18; ++k) PURE_DISPL[k] = 0.0;
  for (int a = 0; a < 3; ++a) {
    double Ta[9], Q[9], W[9], IQ[9], IQI[9], OM[9];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) Ta[i + 3 * j] = MTS_I[9 * a + 3 * i + j];
    mul<3>(Ta, T0, W);
    // Q = Rc^T Ta T0 is what remains of the node's rotation once the frame's own is removed; a
    // rigid motion leaves the identity.
    mulTN<3>(Rc, W, Q);
    for (int i = 0; i < 9; ++i) {
      IQ[i] = Q[i];
      W[i] = Q[i];
    }
    for (int i = 0; i < 3; ++i) {
      IQ[i + 3 * i] += 1.0;
      W[i + 3 * i] -= 1.0;
    }
    identity<3>(IQI);
    closedFormInverse(3, IQ, IQI);
    mul<3>(W, IQI, OM);
    for (int i = 0; i < 9; ++i) OM[i] *= 2.0;

    double dx[3], dX[3], r[3], R[3];
    for (int i = 0; i < 3; ++i) {
      dx[i] = x[i + 3 * a] - x[i];
      dX[i] = X[i + 3 * a] - X[i];
    }
    mulTVec<3>(Rc, dx, r);
    mulTVec<3>(T0, dX, R);
    double* u = PURE_DISPL + 6 * a;
    // The first node is the origin of both edge sets, so its translations stay zero, as does w at
    // every node.
    if (a > 0) {
      u[0] = r[0] - R[0];
      u[1] = r[1] - R[1];
    }
    u[3] = -OM[1 + 3 * 2];
    u[4] = OM[0 + 3 * 2];
    u[5] = -OM[0 + 3 * 1];
  }
}

// Frame rotation per unit nodal displacement, 3 x 18 by columns. Side 1-2 must lie along local x,
// and l and h must be nonzero.
void corotationalSpinGradient(double x12, double x31, double y31, double* G) {
  const double l = -x12, k = x31, h = y31;
  for (int i = 0; i < 54; ++i) G[i] = 0.0;
  auto g = [&](int i, int j) -> double& { return G[(i - 1) + 3 * (j - 1)]; };
  // The three w coefficients sum to zero, so a translation causes no spin: l = 2, k = 1, h = 1
  // gives -0.5, -0.5, 1.
  g(1, 3) = (k - l) / (l * h);
  g(1, 9) = -k / (l * h);
  g(1, 15) = 1.0 / h;
  g(2, 3) = 1.0 / l;
  g(2, 9) = -1.0 / l;
  g(3, 2) = -1.0 / l;
  g(3, 8) = 1.0 / l;
}

// Columns are nodal displacements under unit rotations about the axes through node 1.
void corotationalRotationModes(double x12, double x31, double y31, double* S) {
  const double l = -x12, k = x31, h = y31;
  for (int i = 0; i < 54; ++i) S[i] = 0.0;
  auto s = [&](int i, int j) -> double& { return S[(i - 1) + 18 * (j - 1)]; };
  for (int a = 0; a < 3; ++a)
    for (int c = 1; c <= 3; ++c) s(6 * a + 3 + c, c) = 1.0;
  s(8, 3) = l;
  s(9, 2) = -l;
  s(13, 3) = -h;
  s(14, 3) = k;
  s(15, 1) = h;
  s(15, 2) = -k;
}

// P = I - S G. Since G S = I, P S = 0 and P P = P: rigid rotations vanish while translations pass
// unchanged.
void DKTOPT_COROTATIONAL_SCHEME_EVALPROJECTIONMATRIX(double x12, double x31, double y31, double* P) {
  double S[18 * 3], G[3 * 18];
  corotationalRotationModes(x12, x31, y31, S);
  corotationalSpinGradient(x12, x31, y31, G);
  for (int j = 0; j < 18; ++j)
    for (int i = 0; i < 18; ++i) {
      double v = (i == j) ? 1.0 : 0.0;
      for (int c = 0; c < 3; ++c) v -= S[i + 18 * c] * G[c + 3 * j];
      P[i + 18 * j] = v;
    }
}

}  // namespace zelk
