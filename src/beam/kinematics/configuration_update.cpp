// Large-rotation update of the nodal configuration: translations added,
// rotations composed multiplicatively, the rotation vectors re-extracted.
#include "beam/driver/residual_b3d.h"
#include "beam/dynamics/dynamics_b3d.h"
#include "beam/kinematics/rotation_algebra.h"
#include "beam/model/beam_state.h"
#include "beam/model/tables_b3d.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"

namespace zelk {

namespace {

// Gathers the 3 x 3 rotation of node n from one slot of LOCUR. RLG_UPDAT rewrites slot 1 at each
// call and reads slot 2 without changing it, as the fixed frame for rotational rates.
Mat3 nodeTensor(int n, int slot) {
  Mat3 R;
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) R(i, j) = mb3.LOCUR(n, i, j, slot);
  return R;
}

}  // namespace

// ASDIS is added to the totals and composed into slot 1 of LOCUR here, so a second call with the
// same correction would count it twice.
void RLG_UPDAT() {
  ControlVars& c = *ctl;
  const bool dynamic = c.IDINA == 1;
  // The time-step constants matter only to the dynamic terms.
  if (dynamic) newmarkConstantsB3D();
  const double c0 = c.AZERO, c1 = c.AONE, dt = c.DTIME, beta = c.BETAN, gamma = c.GAMMN;
  for (int n = 1; n <= c.NPOIN; ++n) {
    // Each node's DOFs from its own record: a node with fewer DOFs does not
    // shift the numbering of the ones after it.
    BASE6O_B3D(n);
    const int I = c.LASTEQ - c.NDOFNP;
    const int ndof = c.NDOFNP;
    for (int d = 1; d <= ndof && d <= 3; ++d) {
      const int J = I + d;
      mdl.DDISP(J, 1) += mdl.ASDIS(J);
      mdl.TDISP(J, 1) += mdl.ASDIS(J);
      if (!dynamic) continue;
      // In iteration 1, columns 2 and 3 of TDISP are taken as the values at the start of the step,
      // so the full formulas with vn and an apply. Later iterations already hold updated rates and
      // add just c1 and c0 times the correction.
      if (c.IITER == 1) {
        const double du = mdl.ASDIS(J), vn = mdl.TDISP(J, 2), an = mdl.TDISP(J, 3);
        const double a = c0 * (du - dt * vn) - (0.5 / beta - 1.0) * an;
        const double v = c1 * du + (1.0 - gamma / beta) * vn + dt * (1.0 - 0.5 * gamma / beta) * an;
        mdl.TDISP(J, 3) = a;
        mdl.TDISP(J, 2) = v;
        mdl.DDISP(J, 2) = v - vn;
        mdl.DDISP(J, 3) = a - an;
      } else {
        mdl.DDISP(J, 3) = c0 * mdl.ASDIS(J);
        mdl.DDISP(J, 2) = c1 * mdl.ASDIS(J);
        mdl.TDISP(J, 3) += mdl.DDISP(J, 3);
        mdl.TDISP(J, 2) += mdl.DDISP(J, 2);
      }
    }
    if (ndof < 6) continue;
    const Vec3 delta = {mdl.ASDIS(I + 4), mdl.ASDIS(I + 5), mdl.ASDIS(I + 6)};
    Mat3 dR;
    TENSROT(delta, dR);
    // The correction multiplies from the left, so it acts about global axes after the rotation the
    // node already has. Swapping the factors would turn it about the node's own axes.
    const Mat3 R = dR * nodeTensor(n, 1);
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i) mb3.LOCUR(n, i, j, 1) = R(i, j);
    Vec3 th;
    QUATERNION(R, th, 1);
    // Saved before the loop below overwrites DDISP; both the composition and the rate update need
    // the old increment.
    const Vec3 before = {mdl.DDISP(I + 4, 1), mdl.DDISP(I + 5, 1), mdl.DDISP(I + 6, 1)};
    Vec3 inc;
    // Iteration 1 starts the step increment afresh from dR, whatever DDISP held. Afterwards dR is
    // composed with the previous increment, because finite rotation vectors do not simply add.
    if (c.IITER == 1) {
      QUATERNION(dR, inc, 1);
    } else {
      Mat3 Rb;
      TENSROT(before, Rb);
      QUATERNION(dR * Rb, inc, 1);
    }
    for (int k = 0; k < 3; ++k) {
      mdl.TDISP(I + 4 + k, 1) = th[k];
      mdl.DDISP(I + 4 + k, 1) = inc[k];
    }
    if (!dynamic) continue;
    // The transpose of the slot 2 rotation carries global increments into that frame, where the
    // rotational velocities and accelerations are kept.
    const Mat3 Rnt = transpose(nodeTensor(n, 2));
    if (c.IITER == 1) {
      const Vec3 A = Rnt * inc;
      for (int k = 0; k < 3; ++k) {
        const int K = I + 4 + k;
        const double Wn = mdl.TDISP(K, 2), An = mdl.TDISP(K, 3);
        mdl.TDISP(K, 3) = c0 * (A[k] - dt * Wn) - (0.5 / beta - 1.0) * An;
        mdl.TDISP(K, 2) = c1 * A[k] + (1.0 - gamma / beta) * Wn + dt * (1.0 - 0.5 * gamma / beta) * An;
      }
    } else {
      // Uses the change of the extracted step increment, not delta itself, since the two differ
      // once rotations are finite.
      const Vec3 dT = Rnt * Vec3{inc[0] - before[0], inc[1] - before[1], inc[2] - before[2]};
      for (int k = 0; k < 3; ++k) {
        const int K = I + 4 + k;
        mdl.DDISP(K, 2) = c1 * dT[k];
        mdl.DDISP(K, 3) = c0 * dT[k];
        mdl.TDISP(K, 2) += mdl.DDISP(K, 2);
        mdl.TDISP(K, 3) += mdl.DDISP(K, 3);
      }
    }
  }
}

}  // namespace zelk
