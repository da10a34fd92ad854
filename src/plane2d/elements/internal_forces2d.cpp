// Internal-force pass of the plane program, the Gauss-point update it runs
// at every point, and the reactions of the convergence test.
#include <cmath>

#include "core/numerics/numeric_helpers.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/driver/driver2d.h"
#include "plane2d/elements/elements2d.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/mixing/mixing2d.h"
#include "plane2d/state2d.h"
#include "runtime/one_based.h"
#include "runtime/stop.h"

namespace zelk {

// Returns a reference to one shared pair, so assigning through it changes the managers for each
// later point.
PointManagers2D& pointManagers2D() {
  static PointManagers2D m{&MODUCO_V2D, &SP_MNGER_V2D};
  return m;
}

namespace {

// Nodal coordinates into ELCOD and slabs 1 (displacements, or positions with
// finite strains) and 2 (velocities) of ELDIS for the current element.
void gatherElement(Fixed2D<3, 9, 2>& ELDIS, bool velocities) {
  // Clearing first leaves slab 2 at zero when no velocities are asked for, instead of those of the
  // previous element.
  ELDIS.clear();
  for (int i = 1; i <= ctl->NNODE; ++i) {
    const int n = std::abs(elm->LNODS(i));
    BASE6O_V2D(n);
    const int c = c2d.NDFNOD, L = c2d.LEQNOD;
    for (int k = 1; k <= 2; ++k) elm->ELCOD(k, i) = mdl.COORD(mdl.LPNINV(n), k);
    for (int k = 1; k <= ctl->NDOFN; ++k) {
      const int d = L - c + k;
      ELDIS(k, i, 1) = mdl.TDISP(d, 1);
      if (velocities) ELDIS(k, i, 2) = mdl.TDISP(d, 2);
      // GRADEF then receives positions: a node at x = 3 displaced by 0.02 enters as 3.02. Only two
      // components have a coordinate to add, and velocities are never shifted.
      if (ctl->LARGE == 1 && k <= 2) ELDIS(k, i, 1) += elm->ELCOD(k, i);
    }
  }
}

}  // namespace

void gatherElement2D(bool velocities) { gatherElement(e2d.ELDIS, velocities); }

bool stageActive2D() {
  // A model without construction stages (a plane frame's) is all active.
  if (ctl->NFASE <= 0) return true;
  const int stage = c2d.IFASEL;
  // The range tests come before the lookup, so a stage number of 0 or beyond ACTIV counts as
  // inactive and is not used as an index.
  return stage >= 1 && stage <= static_cast<int>(mdl.ACTIV.size()) && mdl.ACTIV(stage) == 1;
}

// Updates one Gauss point: kinematics, strains and rates, then stresses from the composite's
// manager, and last the point's share of the nodal forces. The caller has already gathered ELDIS,
// loaded the point's record and advanced KGPNT.
void RESI2D(double* ELDIS, double* VSTRAT, double* STRSG, double* STRAP, double& S13, double& S14,
            double* STRAT, double* BMATX, int IGAUS, int JGAUS, double S, double T, double& DVOLU,
            double* STRFAS, double* VSTRFAS) {
  double* GPCOD = m2d.GPCOD.data();
  double* F = e2d.FGRAD.data();
  double det = 0.0;
  SFR2D(T, S);
  JACOB2D(det);
  GRADEF(F, GPCOD, ELDIS, 1, STRAP);
  double h = 0.0, C1 = 0.0, C2 = 0.0;
  shareMean(h, 3);
  // Outside plane stress both coefficients stay zero.
  if (ctl->NTYPE == 3) elementThicknessCoefficients2D(C1, C2);
  const double w2 = secondWeight2D(JGAUS);
  DVOLU = (w2 * det) * elm->WEIGP(IGAUS);
  // A zero thickness means no factor, not zero volume: weights of 1, a determinant of 2 and h =
  // 0.5 give 1, but h = 0 gives 2.
  if (h != 0.0) DVOLU *= h;
  if (ctl->NTYPE == 5) DVOLU *= kTwoPi2D * m2d.GPCOD(1, ctl->KGPNT);
  BMAT2D(BMATX, GPCOD, F);
  double STRAN[4] = {}, VSTRAN[4] = {};
  DEFO2D(C1, C2, F, STRAN, STRAT, STRFAS);
  if (ctl->IDINA == 1 && ctl->LARGE != 0) {
    // Finite strains: the rate of the Green-Lagrange strain; the managers
    // keep the deformation gradient and its determinant.
    double FDOT[9];
    gradient2D(FDOT, GPCOD, ELDIS, 2);
    strainRate2D(C1, C2, F, FDOT, VSTRAN, VSTRAT, VSTRFAS);
  } else if (ctl->IDINA == 1) {
    // This overwrites F with the gradient of the velocity slab, so BMATX and the strains of slab 1
    // must be formed before it.
    GRADEF(F, GPCOD, ELDIS, 2);
    DEFO2D(C1, C2, F, VSTRAN, VSTRAT, VSTRFAS);
  }
  BASE4_V2D(ctl->IMATC, 0, 2);
  double DINV[16];
  // Entry (1, 2) sits at KVDMANXI + 2 in the record and goes to DINV[4], since DINV is
  // column-major.
  for (int i = 0; i < 4; ++i)  // packed row by row
    for (int j = 0; j < 4; ++j) DINV[i + 4 * j] = db2d.VB4(c2d.KVDMANXI + 4 * i + j + 1);
  const bool active = stageActive2D();
  // Composites whose type begins with SP take the serial/parallel manager, the others the parallel
  // one.
  if (active && m2d.TYCOM(ctl->IMATC).compare(0, 2, "SP") == 0) {
    pointManagers2D().serial(ctl->IELEM, STRSG, STRAT, S14, S13, DVOLU, VSTRAT, VSTRAN, F, T, S, IGAUS,
                             JGAUS);
  } else if (active) {
    law2d.ILAYR = mdl.NULAY(ctl->IMATC);
    ctl->NCOMP = mdl.NUCOM(ctl->IMATC);
    pointManagers2D().parallel(ctl->IELEM, STRSG, STRAP, STRAT, STRAN, S14, S13, DINV, DVOLU, VSTRAT, VSTRAN,
                               F, T, S, IGAUS, JGAUS);
  } else {
    // An inactive stage carries no stress and so adds no nodal force, although DEFO2D has already
    // updated its strains.
    for (int i = 0; i < ctl->NSTR1; ++i) STRSG[i] = 0.0;
  }
  law2d.ILAYR = 1;
  for (int i = 1; i <= ctl->NNODE; ++i)
    for (int k = 1; k <= ctl->NDOFN; ++k) {
      const int j = (i - 1) * ctl->NDOFN + k;
      double s = 0.0;
      for (int l = 1; l <= ctl->NSTRE; ++l) s += BMATX[(l - 1) + 4 * (j - 1)] * STRSG[l - 1] * DVOLU;
      // Both columns receive the same internal force. EQFOR0_V2D later overwrites column 1 with
      // the residual and EQFOR1_V2D adds dynamic forces to it, while column 2 keeps the internal
      // forces alone.
      elm->ELOAD(j, 1) += s;
      elm->ELOAD(j, 2) += s;
    }
}

void RESIDU_V2D() {
  ctl->IMATC = 0;
  // RESI2D accumulates into ELOAD point by point, so both columns of each element record must
  // start from zero.
  for (int e = 1; e <= ctl->NELEM; ++e) {
    BASE5O_V2D(e);
    for (int c = 1; c <= 2; ++c)
      for (int k = 1; k <= ctl->NEVAB; ++k) elm->ELOAD(k, c) = 0.0;
    BASE5I_V2D(e);
  }
  ctl->DAMNUM = ctl->DISINC = ctl->DAMDEN = 0.0;
  law2d.KGASP = 0;
  ctl->IELEM = 1;
  if (ctl->NELEM < 1) return;
  const Control2D& c = c2d;
  // A view of the record buffer, not a copy: each BASE1_V2D read changes what vb shows.
  const auto vb = rt::oneBased<double>(db2d.VB1_V2D.data());  // 1-based record
  for (int e = 1; e <= ctl->NELEM; ++e) {
    // Lives for one element, so its points share the thickness coefficients; it also ends on the
    // continue of a bar.
    const ThicknessScope2D element;
    ctl->IELEM = e;
    BASE5O_V2D(e);
    ctl->IMATC = m2d.MATNO(1);
    ctl->IRELE = m2d.MATNO(2);
    ctl->NCOMP = mdl.NUCOM(ctl->IMATC);
    if (barElement2D()) {
      barForces2D(e);
      BASE5I_V2D(e);
      continue;
    }
    gatherElement(e2d.ELDIS, true);
    ctl->KGPNT = 0;
    for (int ig = 1; ig <= ctl->NGAUX; ++ig) {
      const double s = elm->POSGP(ig);
      for (int jg = 1; jg <= ctl->NGAUY; ++jg) {
        const double t = elm->POSGP(IEQFU(ig, jg));
        // KGASP counts through the whole pass and KGPNT within the element: with 2 x 2 points
        // throughout, the second element starts at KGASP 5 and KGPNT 1.
        ++law2d.KGASP;
        law2d.KGAUSE = ++ctl->KGPNT;
        BASE1_V2D(e, ig, jg, 0, 1, 2);
        const int n = ctl->NSTR1;
        // The point works on local copies with room for four components, so NSTR1 must not exceed
        // 4. They go back into the record after the update.
        double STRSG[4], STRAT[4], STRAP[4], VSTRAT[4], STRFAS[4], VSTRFAS[4];
        for (int i = 1; i <= n; ++i) {
          STRSG[i - 1] = vb[c.KSTRSG + i];
          STRAT[i - 1] = vb[c.KSTRAT + i];
          STRAP[i - 1] = vb[c.KSTRAP + i];
          VSTRAT[i - 1] = vb[c.KVSTRAT + i];
          STRFAS[i - 1] = vb[c.KSTRFAS + i];
          VSTRFAS[i - 1] = vb[c.KVSTRFAS + i];
        }
        double s13 = vb[c.ISCAL1], s14 = vb[c.ISCAL2];
        // Type 30 passes through with its record unchanged; other types outside 3 to 5 end the
        // run.
        if (ctl->NTYPE >= 3 && ctl->NTYPE <= 5) {
          double dv = 0.0;
          RESI2D(e2d.ELDIS.data(), VSTRAT, STRSG, STRAP, s13, s14, STRAT, e2d.BMATX.data(), ig, jg, s, t, dv,
                 STRFAS, VSTRFAS);
        } else if (ctl->NTYPE != 30) {
          rt::stop(1, "Unknown element type. Subroutine: RESIDU");
        }
        for (int i = 1; i <= n; ++i) {
          vb[c.KSTRSG + i] = STRSG[i - 1];
          vb[c.KSTRAT + i] = STRAT[i - 1];
          vb[c.KSTRAP + i] = STRAP[i - 1];
          vb[c.KVSTRAT + i] = VSTRAT[i - 1];
          vb[c.KSTRFAS + i] = STRFAS[i - 1];
          vb[c.KVSTRFAS + i] = VSTRFAS[i - 1];
        }
        vb[c.ISCAL1] = s13;
        vb[c.ISCAL2] = s14;
        BASE1_V2D(e, ig, jg, 0, 2, 1);
      }
    }
    BASE5I_V2D(e);
  }
}

// Sums internal minus applied force over the elements sharing each prescribed DOF; free DOFs keep
// zero. Two elements giving 12 - 5 and 3 - 0 make a reaction of 10. It reads ELOAD column 1 from
// the element records, so these must be stored first.
void REACT_V2D() {
  for (int d = 1; d <= ctl->NEQNS; ++d) mdl.FIXED(d) = 0.0;
  for (ctl->IELEM = 1; ctl->IELEM <= ctl->NELEM; ++ctl->IELEM) {
    BASE5O_V2D(ctl->IELEM);
    for (int i = 1; i <= ctl->NNODE; ++i) {
      BASE6O_V2D(std::abs(elm->LNODS(i)));
      for (int k = 1; k <= ctl->NDOFN; ++k) {
        const int d = c2d.LEQNOD - c2d.NDFNOD + k;
        const int j = (i - 1) * ctl->NDOFN + k;
        if (mdl.IFFIX(d, 1) > 0) mdl.FIXED(d) += elm->ELOAD(j, 1) - elm->TLOAD(j);
      }
    }
  }
  UPDAT_V2D(2);
}

}  // namespace zelk
