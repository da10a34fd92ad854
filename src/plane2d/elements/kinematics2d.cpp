// Strain-displacement matrices, deformation gradient and strains of a Gauss
// point of a plane element.
#include <algorithm>
#include <cmath>

#include "core/elements/work_columns.h"
#include "core/numerics/numeric_helpers.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/driver/runend2d.h"
#include "plane2d/elements/elements2d.h"
#include "plane2d/state2d.h"

namespace zelk {
namespace {

inline double& b(double* B, int l, int j) { return B[(l - 1) + 4 * (j - 1)]; }
inline double f(const double* F, int i, int j) { return F[(i - 1) + 3 * (j - 1)]; }
inline double radius(const double* GPCOD) { return GPCOD[2 * (ctl->KGPNT - 1)]; }

// Released x and y of node k when the element honours releases.
void released(int k, bool& rx, bool& ry) {
  rx = ry = false;
  if (ctl->IRELE == 0) return;
  BASE6O_V2D(std::abs(elm->LNODS(k)));
  const int e1 = c2d.LEQNOD - c2d.NDFNOD + 1;
  rx = mdl.IFLIB(e1) == 1;
  ry = mdl.IFLIB(e1 + 1) == 1;
}

// Total strain E split into the increment since the last converged state
// and the new total, measured from the activation of the element's stage.
void splitStrain(const double* E, double* STRAN, double* STRAT, double* STRFAS) {
  const int n = ctl->NSTR1;
  for (int i = 0; i < n; ++i) {
    STRAN[i] = E[i] - STRAT[i];
    STRAT[i] = E[i];
  }
  const bool active = stageActive2D();
  for (int i = 0; i < n; ++i) {
    if (!active) {
      STRFAS[i] = -STRAT[i];
      STRAN[i] = 0.0;
      STRAT[i] = 0.0;
    } else {
      STRAN[i] += STRFAS[i];
      STRAT[i] += STRFAS[i];
    }
  }
}

}  // namespace

void BMAT2D(double* BMATX, const double* GPCOD, const double* F) {
  std::fill(BMATX, BMATX + 72, 0.0);
  if (ctl->LARGE != 0)
    BMATRIL(BMATX, GPCOD, F);
  else
    BMATRIS(BMATX, GPCOD);
}

void BMATRIS(double* BMATX, const double* GPCOD) {
  const bool hoop = ctl->NTYPE == 5;
  const double r = hoop ? radius(GPCOD) : 1.0;
  for (int k = 1; k <= ctl->NNODE; ++k) {
    bool rx, ry;
    released(k, rx, ry);
    const double b1 = elm->CARTD(1, k), b2 = elm->CARTD(2, k);
    if (!rx) {
      b(BMATX, 1, 2 * k - 1) = b1;
      b(BMATX, 3, 2 * k - 1) = b2;
      if (hoop) b(BMATX, 4, 2 * k - 1) = elm->SHAPEN(k) / r;
    }
    if (!ry) {
      b(BMATX, 2, 2 * k) = b2;
      b(BMATX, 3, 2 * k) = b1;
    }
  }
}

void BMATRIL(double* BMATX, const double* GPCOD, const double* F) {
  const bool hoop = ctl->NTYPE == 5;
  const double r = hoop ? radius(GPCOD) : 1.0;
  for (int k = 1; k <= ctl->NNODE; ++k) {
    bool rx, ry;
    released(k, rx, ry);
    const double b1 = elm->CARTD(1, k), b2 = elm->CARTD(2, k);
    if (!rx) {
      b(BMATX, 1, 2 * k - 1) = f(F, 1, 1) * b1;
      b(BMATX, 2, 2 * k - 1) = f(F, 1, 2) * b2;
      b(BMATX, 3, 2 * k - 1) = f(F, 1, 1) * b2 + f(F, 1, 2) * b1;
      if (hoop) b(BMATX, 4, 2 * k - 1) = f(F, 3, 3) * elm->SHAPEN(k) / r;
    }
    if (!ry) {
      b(BMATX, 1, 2 * k) = f(F, 2, 1) * b1;
      b(BMATX, 2, 2 * k) = f(F, 2, 2) * b2;
      b(BMATX, 3, 2 * k) = f(F, 2, 1) * b2 + f(F, 2, 2) * b1;
    }
  }
}

void BMATT(double* BMATX) {
  std::fill(BMATX, BMATX + 72, 0.0);
  for (int k = 1; k <= ctl->NNODE; ++k) {
    BASE6O_V2D(std::abs(elm->LNODS(k)));
    if (mdl.IFLIB(c2d.LEQNOD - c2d.NDFNOD + 1) == 1) continue;
    b(BMATX, 1, k) = elm->CARTD(1, k);
    b(BMATX, 2, k) = elm->CARTD(2, k);
  }
}

void gradient2D(double* F, const double* GPCOD, const double* ELDIS, int COL) {
  std::fill(F, F + 9, 0.0);
  auto eldis = [&](int k, int i) { return ELDIS[(k - 1) + 3 * ((i - 1) + 9 * (COL - 1))]; };
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) {
      double s = 0.0;
      for (int k = 1; k <= ctl->NNODE; ++k) s += eldis(i, k) * elm->CARTD(j, k);
      F[(i - 1) + 3 * (j - 1)] = s;
    }
  const bool large = ctl->LARGE != 0;
  if (ctl->NTYPE == 3 || ctl->NTYPE == 4) {
    F[8] = large ? 1.0 : 0.0;
  } else if (ctl->NTYPE == 5) {
    // The hoop terms divide by the radius: a point at or inside the axis
    // has no hoop strain (0/0 or a sign change), so the mesh is wrong.
    const double r = radius(GPCOD);
    if (!(r > 0.0)) stop2D(" >>>> GAUSS POINT ON OR INSIDE THE AXIS (RADIUS, ELEMENT)", r, ctl->IELEM);
    double u = 0.0;
    for (int k = 1; k <= ctl->NNODE; ++k) u += elm->SHAPEN(k) * eldis(1, k);
    F[8] = u / r;
  }
}

void GRADEF(double* F, const double* GPCOD, const double* ELDIS, int COL, const double* STRAP) {
  gradient2D(F, GPCOD, ELDIS, COL);
  const bool large = ctl->LARGE != 0;
  if (large && ctl->NTYPE == 3 && COL == 1) {
    // A sheet thins as it stretches: its thickness strain is the elastic
    // one of zero thickness stress, of the in-plane elastic strain, plus
    // the plastic one.
    double C1 = 0.0, C2 = 0.0, p[4] = {};
    if (STRAP) std::copy(STRAP, STRAP + 4, p);
    elementThicknessCoefficients2D(C1, C2);
    const double e11 = (f(F, 1, 1) * f(F, 1, 1) + f(F, 2, 1) * f(F, 2, 1) - 1.0) / 2.0 - p[0];
    const double e22 = (f(F, 1, 2) * f(F, 1, 2) + f(F, 2, 2) * f(F, 2, 2) - 1.0) / 2.0 - p[1];
    const double c33 = 1.0 + 2.0 * (p[3] - C1 * e11 - C2 * e22);
    if (!(c33 > 0.0)) {
      setStopText("Det. del gradiente de deformaciones negativo");
      RUNEND_V3D(c33, static_cast<double>(ctl->IELEM), ctl->STOP_TEXT);
    }
    F[8] = std::sqrt(c33);
  }
  if (large) {
    ctl->DETF = F[0] * F[4] - F[3] * F[1];
    if (ctl->NTYPE == 5 || ctl->NTYPE == 3) ctl->DETF *= F[8];
  } else {
    ctl->DETF = 1.0;
  }
  if (ctl->DETF < 0.0) {
    setStopText("Det. del gradiente de deformaciones negativo");
    RUNEND_V3D(ctl->DETF, static_cast<double>(ctl->IELEM), ctl->STOP_TEXT);
  }
}

void DEFO2D(double C1, double C2, const double* F, double* STRAN, double* STRAT, double* STRFAS) {
  double E[4];
  if (ctl->LARGE != 0) {
    E[0] = (f(F, 1, 1) * f(F, 1, 1) + f(F, 2, 1) * f(F, 2, 1) - 1.0) / 2.0;
    E[1] = (f(F, 1, 2) * f(F, 1, 2) + f(F, 2, 2) * f(F, 2, 2) - 1.0) / 2.0;
    E[2] = f(F, 1, 1) * f(F, 1, 2) + f(F, 2, 1) * f(F, 2, 2);
    E[3] = ctl->NTYPE == 5 ? (f(F, 3, 3) * f(F, 3, 3) - 1.0) / 2.0 : 0.0;
  } else {
    E[0] = f(F, 1, 1);
    E[1] = f(F, 2, 2);
    E[2] = f(F, 1, 2) + f(F, 2, 1);
    E[3] = ctl->NTYPE == 5 ? f(F, 3, 3) : 0.0;
  }
  if (ctl->NTYPE == 3) E[3] = -C1 * E[0] - C2 * E[1];
  splitStrain(E, STRAN, STRAT, STRFAS);
}

void strainRate2D(double C1, double C2, const double* F, const double* FDOT, double* VSTRAN, double* VSTRAT,
                  double* VSTRFAS) {
  // Rate of the Green-Lagrange strain: sym(F^T Fdot), engineering shear.
  double E[4];
  E[0] = f(F, 1, 1) * f(FDOT, 1, 1) + f(F, 2, 1) * f(FDOT, 2, 1);
  E[1] = f(F, 1, 2) * f(FDOT, 1, 2) + f(F, 2, 2) * f(FDOT, 2, 2);
  E[2] = f(F, 1, 1) * f(FDOT, 1, 2) + f(F, 1, 2) * f(FDOT, 1, 1) + f(F, 2, 1) * f(FDOT, 2, 2) +
         f(F, 2, 2) * f(FDOT, 2, 1);
  E[3] = ctl->NTYPE == 5 ? f(F, 3, 3) * f(FDOT, 3, 3) : 0.0;
  if (ctl->NTYPE == 3) E[3] = -C1 * E[0] - C2 * E[1];
  splitStrain(E, VSTRAN, VSTRAT, VSTRFAS);
}

void thicknessStrainCoefficients2D(double& C1, double& C2) {
  // sigma_zz = 0 of an orthotropic plane-stress point:
  // e_zz = -h (nu13 + nu12 nu23) e_xx - h (nu23 + nu21 nu13) e_yy,
  // h = 1/(1 - nu12 nu21); nu/(1 - nu) for an isotropic material.
  double nu12, nu21, nu13, nu23;
  PROCOM_V(nu12, 2);
  PROCOM_V(nu21, 36);
  PROCOM_V(nu13, 38);
  PROCOM_V(nu23, 41);
  const double d = 1.0 - nu12 * nu21;
  if (!(d > 0.0)) stop2D(" >>>> POISSON RATIOS GIVE NO PLANE-STRESS THICKNESS STRAIN", nu12, nu21);
  C1 = (nu13 + nu12 * nu23) / d;
  C2 = (nu23 + nu21 * nu13) / d;
}

namespace {
struct ThicknessCache {
  int scopes = 0;
  int imatc = -1;  // the composite of C1, C2; -1 none
  double C1 = 0.0, C2 = 0.0;
};
thread_local ThicknessCache thicknessCache;
}  // namespace

ThicknessScope2D::ThicknessScope2D() {
  ++thicknessCache.scopes;
  thicknessCache.imatc = -1;
}

ThicknessScope2D::~ThicknessScope2D() {
  --thicknessCache.scopes;
  thicknessCache.imatc = -1;
}

void elementThicknessCoefficients2D(double& C1, double& C2) {
  ThicknessCache& c = thicknessCache;
  if (c.scopes > 0 && c.imatc == ctl->IMATC) {
    C1 = c.C1, C2 = c.C2;
    return;
  }
  thicknessStrainCoefficients2D(C1, C2);
  if (c.scopes > 0) c.imatc = ctl->IMATC, c.C1 = C1, c.C2 = C2;
}

}  // namespace zelk
