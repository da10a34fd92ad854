// Deformation gradient and strain vector of a Gauss point.
#include <string>

#include "core/elements/work_columns.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/format.h"
#include "runtime/stop.h"
#include "solid3d/elements/kinematics.h"

namespace zelk {

namespace {

// sum_k u_ik dN_k/dx_j; NF, MF > 0 fix the node and DOF counts at compile
// time (the same sums in the same order, unrolled).
template <int NF, int MF>
void displacementGradient(const double* ELDIS, const double* cd, double* FGRAD, int nr, int mr) {
  // ELDIS is stepped by mdofn and CARTD by 3. Only the first three rows of each node's
  // displacements are read, so mdofn must be at least 3 here.
  const int nnode = NF > 0 ? NF : nr, mdofn = MF > 0 ? MF : mr;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      double s = 0.0;
      for (int k = 0; k < nnode; ++k) s += ELDIS[i + mdofn * k] * cd[j + 3 * k];
      FGRAD[i + 3 * j] = s;
    }
}

}  // namespace

// Needs CARTD of the same point, so JACOB3D has to run first for a solid. The displacement
// gradient is summed first, and the type then decides how the diagonal and DETF are completed.
void GRADEF_V3D(double* FGRAD, const double* ELDIS) {
  const int nnode = ctl->NNODE, mdofn = ctl->MDOFN, ntype = ctl->NTYPE;
  const bool large = ctl->LARGE != 0;
  requireWorkColumns(nnode, "GRADEF_V3D");
  const double* cd = elm->CARTD.data();
  // Columns of CARTD past NNODE are zero, so the sums stop at NNODE.
  if (nnode == 8 && mdofn == 3)
    displacementGradient<8, 3>(ELDIS, cd, FGRAD, 8, 3);
  else
    displacementGradient<0, 0>(ELDIS, cd, FGRAD, nnode, mdofn);
  FGRAD[0] += 1.0;
  FGRAD[4] += 1.0;
  if (ntype == 6 || ntype == 8) {
    FGRAD[8] += 1.0;
    if (large)
      DETERM3D(FGRAD, 3, ctl->DETF);
    else
      ctl->DETF = 1.0;
  } else if (ntype == 3 || ntype == 4 || ntype == 5) {
    FGRAD[8] = large ? 1.0 : 0.0;
    // FGRAD is column-major, so entries 3 and 1 are the in-plane terms F12 and F21.
    ctl->DETF = large ? FGRAD[0] * FGRAD[4] - FGRAD[3] * FGRAD[1] : 1.0;
    if (ntype == 5) {
      const double* sh = elm->SHAPEN.data();
      const double* xc = elm->ELCOD.data();
      double r = 0.0, u = 0.0;
      for (int k = 0; k < nnode; ++k) {
        // The radius and the radial displacement are interpolated with SHAPEN, which must still
        // belong to this point. With finite strains, r = 2 and u = 0.1 give a hoop stretch of 1 +
        // 0.05 = 1.05, which then multiplies DETF.
        r += sh[k] * xc[3 * k];
        u += ELDIS[mdofn * k] * sh[k];
      }
      FGRAD[8] += u / r;
      if (large) ctl->DETF *= FGRAD[8];
    }
  } else {
    rt::writeList(6, {"STOP IN SUBROUTINE : ------> GRADEF_V3D"});
    rt::stop(1, "zelk: element " + std::to_string(ctl->IELEM) + " of type " + std::to_string(ctl->NTYPE) +
                    " has no deformation gradient (GRADEF_V3D)");
  }
  // Small strains set DETF to 1, so only finite strains can reach this stop.
  if (ctl->DETF < 0.0) {
    setStopText("Det. del gradiente de deformaciones negativo");
    RUNEND_V3D(ctl->DETF, static_cast<double>(ctl->IELEM), ctl->STOP_TEXT);
  }
}

// STRAT must hold the total that the previous call left for this point, because the increment is
// measured from it.
void DEFO3D(const double* FGRAD, double* STRAN, double* STRAT, double* STRFAS) {
  auto f = [FGRAD](int i, int j) { return FGRAD[(i - 1) + 3 * (j - 1)]; };
  double e[3][3];
  if (ctl->LARGE == 0) {
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) e[i - 1][j - 1] = (f(i, j) + f(j, i)) * 0.5 - (i == j ? 1.0 : 0.0);
  } else {
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        // c is an entry of F^T * F, and half of it minus half the identity is the Green-Lagrange
        // strain. A stretch of 1.1 gives 0.5 * 1.21 - 0.5 = 0.105.
        double c = 0.0;
        for (int k = 1; k <= 3; ++k) c += f(k, i) * f(k, j);
        e[i - 1][j - 1] = 0.5 * c - (i == j ? 0.5 : 0.0);
      }
  }
  const double strain[6] = {e[0][0], e[1][1],           e[0][1] + e[1][0],
                            e[2][2], e[0][2] + e[2][0], e[1][2] + e[2][1]};
  const int n = ctl->MSTRE;
  for (int i = 0; i < n; ++i) {
    // The increment must be formed before STRAT is updated. An old total of 0.002 and a new strain
    // of 0.005 give STRAN 0.003 and STRAT 0.005.
    STRAN[i] = (i < 6 ? strain[i] : 0.0) - STRAT[i];
    STRAT[i] += STRAN[i];
  }
  const int ielem = ctl->IELEM;
  if (!mdl.VARELEM.allocated() || ielem < 1 || ielem > mdl.VARELEM.extent(2)) return;
  const int group = mdl.VARELEM(VE_NFASE, ielem);
  if (!mdl.ACTIV.allocated() || group < 1 || group > static_cast<int>(mdl.ACTIV.size())) return;
  const int active = mdl.ACTIV(group);
  // While the group is inactive, the negative of the current strain is kept in STRFAS and the
  // point reports no strain.
  if (active == 0) {
    for (int i = 0; i < n; ++i) {
      STRFAS[i] = -STRAT[i];
      STRAN[i] = 0.0;
      STRAT[i] = 0.0;
    }
  } else if (active == 1) {
    // Both vectors need the shift, because STRAT already contained it on entry. If the strain was
    // 0.004 when last inactive, 0.006 gives STRAT 0.002; a later 0.007 gives STRAN 0.007 - 0.002 -
    // 0.004 = 0.001 and STRAT 0.003.
    for (int i = 0; i < n; ++i) {
      STRAN[i] += STRFAS[i];
      STRAT[i] += STRFAS[i];
    }
  }
}

}  // namespace zelk
