// Bar elements of plane frames: the Timoshenko bar (NTYPE 1; axial,
// transverse and rotation DOFs; section forces N, V, M) and the
// pin-jointed bar (NTYPE 2; axial force only), of 2 or 3 nodes, linear
// elastic sections under small displacements.
//
// The section comes from the component materials of the element's
// composite: Young's modulus (property 1), Poisson's ratio (2), the area of
// the cross-section (65) and its second moment of area (67). The shear
// area of the Timoshenko bar is 5/6 of the area, that of a rectangle.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/driver/runend2d.h"
#include "plane2d/elements/elements2d.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/state2d.h"
#include "runtime/one_based.h"

namespace zelk {

namespace {

constexpr int kAreaProp = 65, kInertiaProp = 67;
constexpr int kBarDofs = 9;  // three nodes of three DOFs
constexpr double kShearFactor = 5.0 / 6.0;

struct Section {
  double EA = 0.0, GAS = 0.0, EI = 0.0;
  double rigidity(int k) const { return k == 1 ? EA : k == 2 ? GAS : EI; }
};

// Rigidities mixed over the layers and components of the current
// composite, as the plane properties are.
Section section() {
  const int c = ctl->IMATC;
  Section s;
  for (int l = 1; l <= mdl.NULAY(c); ++l)
    for (int k = 1; k <= mdl.NUCOM(c); ++k) {
      const int m = mdl.LCPRO(c, l, k);
      const double f = mdl.PVLAY(c, l) * mdl.PARTV(c, l, k);
      const double E = mdl.PROPS(m, 1), nu = mdl.PROPS(m, 2);
      const double A = mdl.PROPS(m, kAreaProp), I = mdl.PROPS(m, kInertiaProp);
      s.EA += f * E * A;
      s.GAS += f * kShearFactor * A * E / (2.0 * (1.0 + nu));
      s.EI += f * E * I;
    }
  if (!(s.EA > 0.0)) stop2D(" >>>> BAR ELEMENT WITHOUT CROSS-SECTION AREA (PROPERTY 65)", ctl->IELEM, c);
  if (ctl->NTYPE == 1 && !(s.EI > 0.0))
    stop2D(" >>>> BAR ELEMENT WITHOUT SECOND MOMENT OF AREA (PROPERTY 67)", ctl->IELEM, c);
  if (ctl->NTYPE == 1 && !(s.GAS > 0.0))
    stop2D(" >>>> BAR ELEMENT WITHOUT SHEAR STIFFNESS (PROPERTIES 1, 2)", ctl->IELEM, c);
  return s;
}

// Frames are linear here: a finite-strain or dynamic run of bars has no
// formulation, and a silent linear answer would be wrong.
void requireStaticSmallStrain() {
  if (ctl->LARGE != 0)
    stop2D(" >>>> BAR ELEMENTS TAKE SMALL DISPLACEMENTS ONLY (LARGE=0)", ctl->IELEM, ctl->LARGE);
  if (ctl->IDINA != 0)
    stop2D(" >>>> BAR ELEMENTS TAKE STATIC LOAD CASES ONLY (IDINA=0)", ctl->IELEM, ctl->IDINA);
}

// Strain-displacement rows of the bar at natural coordinate s (rows:
// axial strain, shear strain, curvature) and the length measure dl/ds.
// The shear strain is the transverse slope less the rotation.
double barB(double s, Fixed2D<3, 9>& B) {
  SFR1D_V2D(s);
  double J = 0.0;
  JACOB1D_V2D(J);
  double tx = 0.0, ty = 0.0;
  for (int k = 1; k <= ctl->NNODE; ++k) {
    tx += elm->ELCOD(1, k) * elm->DERIV(1, k);
    ty += elm->ELCOD(2, k) * elm->DERIV(1, k);
  }
  const double c = tx / J, sn = ty / J;
  B.clear();
  const int nd = ctl->NDOFN;
  for (int k = 1; k <= ctl->NNODE; ++k) {
    const double dN = elm->DERIV(1, k) / J, N = elm->SHAPEN(k);
    const int p = (k - 1) * nd;
    B(1, p + 1) = c * dN;
    B(1, p + 2) = sn * dN;
    if (ctl->NTYPE == 1) {
      B(2, p + 1) = -sn * dN;
      B(2, p + 2) = c * dN;
      B(2, p + 3) = -N;
      B(3, p + 3) = dN;
    }
  }
  return J;
}

// Coordinates into ELCOD and the nodal displacements of the element.
void gatherBar(double* u) {
  gatherElement2D(false);
  for (int i = 1; i <= ctl->NNODE; ++i)
    for (int k = 1; k <= ctl->NDOFN; ++k) u[(i - 1) * ctl->NDOFN + k - 1] = e2d.ELDIS(k, i, 1);
}

// B^T D B of the section along the bar into K (n x n of leading dimension
// kBarDofs); the points are counted in KGPNT.
void barMatrix(const Section& sec, double* K) {
  const int n = ctl->NEVAB;
  std::fill(K, K + kBarDofs * kBarDofs, 0.0);
  ctl->KGPNT = 0;
  Fixed2D<3, 9> B;
  for (int ig = 1; ig <= ctl->NGAUX; ++ig) {
    ++ctl->KGPNT;
    const double dv = barB(elm->POSGP(ig), B) * elm->WEIGP(ig);
    for (int r = 1; r <= ctl->NSTRE; ++r) {
      const double d = sec.rigidity(r) * dv;
      for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) K[(i - 1) + kBarDofs * (j - 1)] += B(r, i) * d * B(r, j);
    }
  }
}

// The element DOFs that the element's release switch frees from its nodes:
// those the free codes name. False when there are none.
bool releasedDofs(bool* rel) {
  const int n = ctl->NEVAB, nd = ctl->NDOFN;
  std::fill(rel, rel + kBarDofs, false);
  if (ctl->IRELE == 0 || !mdl.IFLIB.allocated()) return false;
  bool any = false;
  for (int k = 1; k <= ctl->NNODE; ++k) {
    BASE6O_V2D(std::abs(elm->LNODS(k)));
    const int e1 = c2d.LEQNOD - c2d.NDFNOD + 1;
    for (int d = 0; d < nd && (k - 1) * nd + d < n; ++d)
      if (mdl.IFLIB(e1 + d) == 1) rel[(k - 1) * nd + d] = any = true;
  }
  return any;
}

// Static condensation of the released DOFs: K becomes K_rr - K_rc K_cc^-1 K_cr
// with the released rows and columns zero, so that a released end carries
// no force in those DOFs (a hinge for a rotation). With u given, its
// released entries become the end values that go with the others,
// u_c = -K_cc^-1 K_cr u_r. One DOF at a time; a DOF the bar does not
// stiffen (a pin-jointed bar across its axis) has nothing to condense.
void condenseReleased(double* K, const bool* rel, double* u) {
  const int n = ctl->NEVAB;
  auto k = [K](int i, int j) -> double& { return K[i + kBarDofs * j]; };
  double scale = 0.0;
  for (int i = 0; i < n; ++i) scale = std::max(scale, std::abs(k(i, i)));
  double rows[kBarDofs][kBarDofs];  // the row of each DOF as it was eliminated
  int order[kBarDofs], m = 0;
  for (int c = 0; c < n; ++c) {
    if (!rel[c]) continue;
    const double p = k(c, c);
    if (std::abs(p) > 1e-12 * scale) {
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
          if (i != c && j != c) k(i, j) -= k(i, c) * k(c, j) / p;
      for (int j = 0; j < n; ++j) rows[m][j] = j == c ? 0.0 : k(c, j) / p;
    } else {
      std::fill(rows[m], rows[m] + n, 0.0);
    }
    order[m++] = c;
    for (int j = 0; j < n; ++j) k(c, j) = k(j, c) = 0.0;
  }
  if (!u) return;
  for (int a = m - 1; a >= 0; --a) {
    double v = 0.0;
    for (int j = 0; j < n; ++j) v -= rows[a][j] * u[j];
    u[order[a]] = v;
  }
}

}  // namespace

bool barElement2D() { return ctl->NTYPE == 1 || ctl->NTYPE == 2; }

int planeElementType2D() {
  if ((ctl->NTYPE != 1 && ctl->NTYPE != 2) || !db2d.VBAS5.allocated()) return ctl->NTYPE;
  const int n = std::min<int>(ctl->NELEM, static_cast<int>(db2d.VBAS5.extent(2)));
  for (int e = 1; e <= n; ++e) {
    const int t = static_cast<int>(db2d.VBAS5(c2d.KVAREL + 2, e));
    if (t >= 3 && t <= 5) return t;
  }
  return ctl->NTYPE;
}

void barStiffness2D() {
  requireStaticSmallStrain();
  const Section sec = section();
  gatherElement2D(false);
  double K[kBarDofs * kBarDofs];
  barMatrix(sec, K);
  law2d.KGASP += ctl->NGAUX;
  bool rel[kBarDofs];
  if (releasedDofs(rel)) condenseReleased(K, rel, nullptr);
  const int n = ctl->NEVAB;
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) elm->ESTIF(i, j) = K[(i - 1) + kBarDofs * (j - 1)];
}

void barForces2D(int IELEM) {
  requireStaticSmallStrain();
  const Section sec = section();
  double u[kBarDofs] = {};
  gatherBar(u);
  bool rel[kBarDofs];
  if (releasedDofs(rel)) {
    double K[kBarDofs * kBarDofs];
    barMatrix(sec, K);
    condenseReleased(K, rel, u);
  }
  const bool active = stageActive2D();
  const int n = ctl->NEVAB;
  ctl->KGPNT = 0;
  Fixed2D<3, 9> B;
  const Control2D& c = c2d;
  const auto vb = rt::oneBased<double>(db2d.VB1_V2D.data());  // 1-based record
  for (int ig = 1; ig <= ctl->NGAUX; ++ig) {
    ++law2d.KGASP;
    law2d.KGAUSE = ++ctl->KGPNT;
    BASE1_V2D(IELEM, ig, 1, 0, 1, 2);
    const double dv = barB(elm->POSGP(ig), B) * elm->WEIGP(ig);
    for (int r = 1; r <= ctl->NSTRE; ++r) {
      double strain = 0.0;
      for (int j = 1; j <= n; ++j) strain += B(r, j) * u[j - 1];
      const double force = active ? sec.rigidity(r) * strain : 0.0;
      vb[c.KSTRAT + r] = strain;
      vb[c.KSTRSG + r] = force;
      for (int j = 1; j <= n; ++j) {
        elm->ELOAD(j, 1) += B(r, j) * force * dv;
        elm->ELOAD(j, 2) += B(r, j) * force * dv;
      }
    }
    BASE1_V2D(IELEM, ig, 1, 0, 2, 1);
  }
}

}  // namespace zelk
