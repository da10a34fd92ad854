// Dynamics of the plane program: element mass, Rayleigh damping, effective
// stiffness of the time step, the Newmark loads of an increment and the
// loads of a ground acceleration.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/analysis/displacement_update.h"
#include "core/elements/lumped_mass.h"
#include "core/elements/mass_rule.h"
#include "core/numerics/numeric_helpers.h"
#include "core/run/accelerogram.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "core/run/run_clock.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/driver/runend2d.h"
#include "plane2d/elements/elements2d.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/state2d.h"
#include "solvers/family/solver_common.h"

namespace zelk {

namespace {

// A zero time step, or beta = 0 under the Newmark scheme, makes the
// constants of the step infinite: the run ends saying which.
void requireTimeScheme(bool newmark) {
  if (ctl->DTIME == 0.0) stop2D(" >>>> REVISAR INCREMENTO DE TIEMPO DTIME=0.0 ", 0.0, 0.0);
  // Beta matters only under Newmark, the one scheme in which EQFOR0_V2D divides by it.
  if (newmark && ctl->BETAN == 0.0) stop2D(" >>>> REVISAR PARAMETRO BETA DE NEWMARK BETA=0.0 ", 0.0, 0.0);
}

}  // namespace

// Loads the element, sums density times volume over its points and leaves the result in EMASA
// without writing the element record back. KGPNT restarts here, while KGASP runs on from the
// caller's value.
void MASMAT_V2D(int IELEM) {
  ctl->IELEM = IELEM;  // the element the stop messages name
  BASE5O_V2D(IELEM);
  ctl->IMATC = m2d.MATNO(1);
  ctl->IRELE = m2d.MATNO(2);
  for (int i = 1; i <= ctl->NNODE; ++i)
    for (int d = 1; d <= 2; ++d) elm->ELCOD(d, i) = mdl.COORD(mdl.LPNINV(std::abs(elm->LNODS(i))), d);
  ctl->NCOMP = mdl.NUCOM(ctl->IMATC);
  double h = 0.0;
  shareMean(h, 3);
  if (const int m = negativeDensityMaterial())
    refuseNegativeDensity(m, mdl.PROPS(m, 4), "for the mass of element " + std::to_string(IELEM));
  const int n = ctl->NEVAB, nd = ctl->NDOFN;
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) elm->EMASA(i, j) = 0.0;
  ctl->KGPNT = 0;
  constexpr int kMaxNodes = 9;
  double diag[kMaxNodes] = {}, nodal[kMaxNodes * kMaxNodes];
  // diag and nodal have room for nine nodes, so the count is capped before either is used.
  const int nn = std::min(ctl->NNODE, kMaxNodes);
  std::fill_n(nodal, nn * nn, 0.0);
  const bool consistent = ctl->IMASS == 1;
  // One point of the mass: local coordinates (t, s), weight w.
  const auto addPoint = [&](double t, double s, double w) {
    ++ctl->KGPNT;
    ++law2d.KGASP;
    double det = 0.0;
    SFR2D(t, s);
    // JACOB2D puts the point's coordinates into GPCOD, so KGPNT must be advanced before it and the
    // radius read only after it.
    JACOB2D(det);
    w *= det;
    if (h != 0.0) w *= h;
    // For an axisymmetric solid the weight becomes a ring's volume: a point at radius 2 counts 4
    // pi, about 12.57, times its area.
    if (ctl->NTYPE == 5) w *= kTwoPi2D * m2d.GPCOD(1, ctl->KGPNT);
    double rho = 0.0;
    PROCOM_V(rho, 4);
    addPointMass(w * rho, elm->SHAPEN.data(), nn, nd, consistent, nodal, diag, elm->EMASA);
  };
  // The solids take points that integrate their mass exactly, whatever
  // rule the stiffness uses: a reduced one would lose rank and nodal mass.
  const std::vector<MassPoint>& exact = exactMassRule(2, ctl->NNODE);
  // With no exact rule for this node count, or for another element type, the points of the
  // stiffness rule serve instead.
  if (ctl->NTYPE >= 3 && ctl->NTYPE <= 5 && !exact.empty()) {
    for (const MassPoint& p : exact) addPoint(p.t, p.s, p.w);
  } else {
    for (int ig = 1; ig <= ctl->NGAUX; ++ig)
      for (int jg = 1; jg <= ctl->NGAUY; ++jg)
        addPoint(elm->POSGP(IEQFU(ig, jg)), elm->POSGP(ig), secondWeight2D(jg) * elm->WEIGP(ig));
  }
  if (consistent)
    spreadNodalMass(nodal, nn, nd, elm->EMASA);
  else
    keepLumpedMassPositive(elm->EMASA, nn, nd, diag);
}

// Adds to EDAMP, so a viscous part already put there by DMATRI_V2D stays. It needs EMASA and ESTIF
// formed, and runs before EQSTIF_V2D adds the effective terms. With RAYLM 0.5, RAYLK 0.01, mass 4
// and stiffness 1000 an entry grows by 2 + 10 = 12.
void DAMPM_V2D() {
  const int n = ctl->NEVAB;
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i)
      elm->EDAMP(i, j) += ctl->RAYLM * elm->EMASA(i, j) + ctl->RAYLK * elm->ESTIF(i, j);
}

void scaleInactiveDynamics2D() {
  if (stageActive2D()) return;
  // The struct holds pointers to the work arrays, so the scaling acts on ESTIF, EDAMP and EMASA in
  // place.
  SolverElement e;
  e.NNODE = ctl->NNODE;
  e.NDOFN = ctl->NDOFN;
  e.LDE = static_cast<int>(elm->ESTIF.extent(1));
  e.ESTIF = elm->ESTIF.data();
  e.EDAMP = elm->EDAMP.data();
  e.EMASA = elm->EMASA.data();
  solv::scaleInactive(e);
}

void EQSTIF_V2D() {
  const bool newmark = c2d.INERT == 1;
  requireTimeScheme(newmark);
  addEffectiveTerms(newmark);
}

namespace {

// Matrices of element ie for the Newmark loads, with the nodal displacement,
// velocity and acceleration of its DOFs in EDISP.
void newmarkElement(int ie) {
  BASE5O_V2D(ie);
  double t1 = 0.0, t2 = 0.0;
  TIMUSE(t1);
  // Task 2 leaves out the effective terms and the laws' viscous matrix: for a solid, EDAMP then
  // holds Rayleigh damping alone.
  RIGI_V2D(ie, 2);
  scaleInactiveDynamics2D();
  TIMUSE(t2);
  CPUTIM(t1, t2);
  for (int i = 1; i <= ctl->NNODE; ++i) {
    // The node's DOFs end at LEQNOD: with LEQNOD 10 and NDFNOD 2 they are rows 9 and 10 of TDISP.
    BASE6O_V2D(std::abs(elm->LNODS(i)));
    for (int l = 1; l <= ctl->NDOFN; ++l)
      for (int c = 1; c <= 3; ++c)
        elm->EDISP((i - 1) * ctl->NDOFN + l, c) = mdl.TDISP(c2d.LEQNOD - c2d.NDFNOD + l, c);
  }
}

bool rayleigh() { return ctl->RAYLM != 0.0 || ctl->RAYLK != 0.0; }

}  // namespace

// Sets ELOAD column 1 to the applied load minus the internal forces of column 2. Newmark adds the
// mass times (a3 v + a4 a) and subtracts the damping times (c1 v + c2 a), so RESIDU_V2D must have
// filled column 2 before.
void EQFOR0_V2D() {
  const double dt = ctl->DTIME, beta = ctl->BETAN, gamma = ctl->GAMMN;
  const bool newmark = c2d.INERT == 1;
  requireTimeScheme(newmark);
  // With beta 0.25, gamma 0.5 and a step of 0.1: a3 = 40, a4 = 1, c1 = -1 and c2 = 0, so the
  // damping term then adds C v to the load.
  const double a3 = newmark ? 1.0 / (beta * dt) : 0.0, a4 = newmark ? 1.0 / (2.0 * beta) - 1.0 : 0.0;
  const double c1 = newmark ? 1.0 - gamma / beta : 0.0,
               c2 = newmark ? dt * (1.0 - gamma / (2.0 * beta)) : 0.0;
  ctl->KGPNT = 0;
  law2d.KGASP = 0;
  for (ctl->IELEM = 1; ctl->IELEM <= ctl->NELEM; ++ctl->IELEM) {
    const int ie = ctl->IELEM;
    newmarkElement(ie);
    const int n = ctl->NEVAB;
    const bool damped = rayleigh();
    for (int j = 1; j <= n; ++j) {
      double f = elm->TLOAD(j) - elm->ELOAD(j, 2);
      if (newmark && ctl->NTYPE <= 5)
        for (int k = 1; k <= n; ++k) {
          const double v = elm->EDISP(k, 2), a = elm->EDISP(k, 3);
          f += (a3 * v + a4 * a) * elm->EMASA(j, k);
          if (damped) f -= (c1 * v + c2 * a) * elm->EDAMP(j, k);
        }
      elm->ELOAD(j, 1) = f;
    }
    BASE5I_V2D(ie);
  }
}

// Adds inertia and damping forces at the current velocity and acceleration to the internal forces
// in ELOAD column 1; column 2 stays untouched. Without Newmark only the damping force is added.
// Nothing is divided by the time step, so no scheme check is needed.
void EQFOR1_V2D() {
  const bool newmark = c2d.INERT == 1;
  ctl->KGPNT = 0;
  law2d.KGASP = 0;
  for (ctl->IELEM = 1; ctl->IELEM <= ctl->NELEM; ++ctl->IELEM) {
    const int ie = ctl->IELEM;
    newmarkElement(ie);
    const int n = ctl->NEVAB;
    const bool damped = rayleigh();
    for (int j = 1; j <= n; ++j)
      for (int k = 1; k <= n; ++k) {
        const double v = elm->EDISP(k, 2), a = elm->EDISP(k, 3);
        if (newmark && ctl->NTYPE <= 5)
          elm->ELOAD(j, 1) += elm->EMASA(j, k) * a + (damped ? elm->EDAMP(j, k) * v : 0.0);
        else if (!newmark)
          elm->ELOAD(j, 1) += elm->EDAMP(j, k) * v;
      }
    BASE5I_V2D(ie);
  }
}

void FMASIC_V2D() {
  double ax = 0.0, ay = 0.0;
  groundAccelerationStep(ctl->IINCS, ax, ay);
  for (ctl->IELEM = 1; ctl->IELEM <= ctl->NELEM; ++ctl->IELEM) {
    const int ie = ctl->IELEM;
    MASMAT_V2D(ie);
    const int n = ctl->NEVAB, nd = ctl->NDOFN;
    for (int p = 1; p <= n; ++p) {
      // Direction of DOF p within its node: with two DOFs per node, p = 3 gives 1 and p = 4 gives
      // 2. A third DOF gets no ground load.
      const int l = (p - 1) % nd + 1;
      double row = 0.0;
      for (int q = 1; q <= n; ++q) row += elm->EMASA(p, q);
      elm->RLOAD(p, 1) = l == 1 ? ax * row : l == 2 ? ay * row : 0.0;
    }
    BASE5I_V2D(ie);
  }
  // Only the first increment of a Newmark run sets starting accelerations, node by node from the
  // node's first DOF.
  if (ctl->IINCS == 1 && c2d.INERT == 1)
    for (int m = 1; m <= ctl->NPOIN; ++m) {
      BASE6O_V2D(mdl.LPNTN(m));
      startGroundAcceleration(c2d.LEQNOD - c2d.NDFNOD + 1, c2d.NDFNOD);
    }
}

}  // namespace zelk
