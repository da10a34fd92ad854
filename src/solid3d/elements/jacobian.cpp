// Jacobian of the solids.
#include <string>

#include "core/elements/work_columns.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "solid3d/elements/kinematics.h"

namespace zelk {

void HESSIAM3D() {}

namespace {

// NF > 0 fixes the node count at compile time (the same sums in the same
// order, unrolled).
template <int NF>
void jacobianSums(const double* dv, const double* xc, double* XJACM, int nr) {
  const int nnode = NF > 0 ? NF : nr;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      double s = 0.0;
      for (int k = 0; k < nnode; ++k) s += dv[i + 3 * k] * xc[j + 3 * k];
      XJACM[i + 3 * j] = s;
    }
}

template <int NF>
void cartesianDerivatives(const double* xjaci, const double* dv, double* cd, int nr) {
  const int nnode = NF > 0 ? NF : nr;
  for (int k = 0; k < nnode; ++k)
    for (int i = 0; i < 3; ++i)
      cd[i + 3 * k] = xjaci[i] * dv[3 * k] + xjaci[i + 3] * dv[1 + 3 * k] + xjaci[i + 6] * dv[2 + 3 * k];
}

}  // namespace

void JACOB3D(double* XJACM, double& DJACB) {
  const int nnode = ctl->NNODE;
  requireWorkColumns(nnode, "JACOB3D");
  const double* dv = elm->DERIV.data();
  const double* xc = elm->ELCOD.data();
  // Columns past NNODE hold zero derivatives, so the sums stop at NNODE.
  if (nnode == 8)
    jacobianSums<8>(dv, xc, XJACM, 8);
  else
    jacobianSums<0>(dv, xc, XJACM, nnode);
  DETERM3D(XJACM, 3, DJACB);
  if (DJACB <= 0.0) stopOnJacobian("JACOB3D");
  double xjaci[9], work[9], xj[9];
  for (int k = 0; k < 9; ++k) xj[k] = XJACM[k];
  INVERT3D(3, xj, xjaci, work);
  double* cd = elm->CARTD.data();
  if (elm->CARTD.size() > static_cast<std::size_t>(3 * nnode)) elm->CARTD.fill(0.0);
  if (nnode == 8)
    cartesianDerivatives<8>(xjaci, dv, cd, 8);
  else
    cartesianDerivatives<0>(xjaci, dv, cd, nnode);
}

}  // namespace zelk
