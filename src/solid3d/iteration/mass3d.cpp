// Element mass matrix (consistent or lumped) and Rayleigh damping of the
// dynamic 3D analysis, formed for the current element whenever needed.
#include <algorithm>
#include <cstdlib>

#include "core/elements/lumped_mass.h"
#include "core/elements/mass_rule.h"
#include "core/numerics/numeric_helpers.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "solid3d/database/database3d.h"
#include "solid3d/elements/kinematics.h"
#include "solid3d/iteration/dynamics3d.h"

namespace zelk {

namespace {

// Most nodes of a solid element.
constexpr int kMaxNodes = 27;

void visitPoint() {
  ++ctl->KGPNT;
  ++ctl->KMASP;
}

}  // namespace

void MASMATV3D(int IELEM) {
  BASE5O_V3D(IELEM);
  ctl->IMATC = mdl.VARELEM(VE_COMPOSITE, IELEM);
  ctl->IRELE = mdl.VARELEM(VE_RELEASE, IELEM);
  for (int i = 1; i <= ctl->NNODE; ++i) {
    const int n = std::abs(elm->LNODS(i));
    const int p = n >= 1 && n <= ctl->NPOIN ? mdl.LPNINV(n) : 0;
    for (int j = 1; j <= 3; ++j) elm->ELCOD(j, i) = p >= 1 ? mdl.COORD(j, p) : 0.0;
  }
  elm->EMASA.fill(0.0);
  ctl->KMASP = 0;
  const bool solid = ctl->NTYPE == 6 || ctl->NTYPE == 8;
  double rho = 0.0;
  if (solid) PROCOM_V(rho, 4);
  if (const int m = solid ? negativeDensityMaterial() : 0)
    refuseNegativeDensity(m, mdl.PROPS(m, 4), "for the mass of element " + std::to_string(IELEM));
  double xjacm[9], djacb = 0.0;
  double diag[kMaxNodes] = {};
  double nodal[kMaxNodes * kMaxNodes];
  if (ctl->NNODE > kMaxNodes) return;
  std::fill_n(nodal, ctl->NNODE * ctl->NNODE, 0.0);
  // The mass takes points of its own that integrate it exactly: the rule
  // of a reduced or one-point stiffness would lose rank and nodal mass.
  for (const MassPoint& p : exactMassRule(3, ctl->NNODE)) {
    visitPoint();
    if (!solid) continue;
    SFR3D(p.s, p.t, p.z);
    JACOB3D(xjacm, djacb);
    addPointMass(djacb * p.w * rho, elm->SHAPEN.data(), ctl->NNODE, ctl->NDOFN, ctl->IMASS == 1, nodal, diag,
                 elm->EMASA);
  }
  if (ctl->IMASS == 1)
    spreadNodalMass(nodal, ctl->NNODE, ctl->NDOFN, elm->EMASA);
  else
    keepLumpedMassPositive(elm->EMASA, ctl->NNODE, ctl->NDOFN, diag);
}

void MASMAT1V3D() {
  // Each element's mass in turn, as MASMATV3D forms it: the variant's own
  // rule left out the third direction, a half of the mass with two points.
  ctl->KGPNT = 0;
  for (ctl->IELEM = 1; ctl->IELEM <= ctl->NELEM; ++ctl->IELEM) MASMATV3D(ctl->IELEM);
}

void DAMPM_V3D() {
  const int n = ctl->NEVAB;
  const double am = ctl->RAYLM, bk = ctl->RAYLK;
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) elm->EDAMP(i, j) += am * elm->EMASA(i, j) + bk * elm->ESTIF(i, j);
}

}  // namespace zelk
