#include "beam/driver/residual_b3d.h"

#include <cmath>

#include "beam/driver/beam_threads.h"
#include "beam/driver/point_table_b3d.h"
#include "beam/dynamics/dynamics_b3d.h"
#include "beam/kinematics/beam_element.h"
#include "beam/model/beam_state.h"
#include "beam/model/tables_b3d.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"

namespace zelk {

void CALTEN_B3D(const double* DMATX, double* STRES, const double* STRAT) {
  const int n = ctl->NSTRE;
  for (int i = 0; i < n; ++i) {
    STRES[i] = 0.0;
    for (int j = 0; j < n; ++j) STRES[i] = DMATX[i + 6 * j] * STRAT[j] + STRES[i];
  }
}

void MODULI_B3D(double* STRSG, double* STRES, const double* STRAT, const double* DMATX, double& SW2,
                double& SW1, int IGAUS) {
  CALTEN_B3D(DMATX, STRES, STRAT);
  BASE2_B3D(ctl->IELEM, IGAUS, 0, 0, 2, 2);
  wb3->VB2(b3d::kKAPAD) = 1.0;
  BASE2_B3D(ctl->IELEM, IGAUS, 0, 0, 2, 1);
  for (int i = 0; i < ctl->NSTRE; ++i) {
    const double presg = STRSG[i];
    STRES[i] -= presg;
    STRSG[i] = presg + STRES[i];
  }
  SW2 = SW1 = 0.0;
}

namespace {

// An axial member carries no rotation of its own: its triad turns with its
// axis (the smallest rotation from the old axis to the new one) and its
// strain is the stretch of the axis.
void axialMemberFollowsItsAxis(const Vec3& xp, Mat3& triad, double* strat) {
  const double len = norm(xp);
  const Vec3 t = {triad(1, 1), triad(2, 1), triad(3, 1)};
  const Vec3 n = {xp[0] / len, xp[1] / len, xp[2] / len};
  const Vec3 axis = cross(t, n);
  const double s = norm(axis), c = dot(t, n);
  if (s > 0.0) {
    const double angle = std::atan2(s, c);
    Mat3 R;
    TENSROT({axis[0] / s * angle, axis[1] / s * angle, axis[2] / s * angle}, R);
    triad = R * triad;
  }
  for (int i = 0; i < 6; ++i) strat[i] = 0.0;
  strat[0] = len - 1.0;
}

// Strains, stresses and forces of every point of the element in hand from
// the element values u; the point records go to state 2. The Newmark rates
// of the points (large rotations) only when `rates`.
void elementForces(const BeamElement& el, const double* u, double* f, bool rates = true) {
  SectionMat D, V;
  CGLOB1D_B3D(D, V);
  for (int k = 0; k < el.nevab; ++k) f[k] = 0.0;
  const bool large = ctl->LARGE != 0;
  Vec3 deinc[kBeamMaxNodes]{};
  if (large)
    for (int a = 0; a < el.nnode; ++a)
      for (int i = 0; i < 3; ++i) deinc[a][i] = el.du[6 * a + 3 + i];
  for (int g = 1; g <= el.ngaus; ++g) {
    BASE1_B3D(el.ielem, g, 0, 1, 2);
    double* r = wb3->VB1.data();
    double* strsg = r + b3d::kSTRSG;
    double* strat = r + b3d::kSTRAT;
    double* vstrat = r + b3d::kVSTRAT;
    if (el.ntype != 1 && el.ntype != 2 && el.ntype != 30) badBeamType(el.ntype);
    const AxisPoint p = beamAxisPoint(el, g);
    const double w = beamPointWeight(el, g, p);
    BeamB B;
    double stran[6];
    if (large) {
      Mat3 triad = beamTriad(el.ielem, g, 2);
      Mat3 curv;
      for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 3; ++i) curv(i, j) = mb3.CURVAT(el.ielem, g, i, j);
      const Vec3 xp = currentAxisDerivative(el, p);
      DEFO1DL_B3D(xp, deinc, p, el.nnode, triad, curv, stran, strat);
      if (el.ntype != 1) axialMemberFollowsItsAxis(xp, triad, strat);
      storeBeamTriad(el.ielem, g, 2, triad);
      for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 3; ++i) mb3.CURVAT(el.ielem, g, i, j) = curv(i, j);
      beamStrainMatrix(el, g, p, B);
      if (rates && ctl->IDINA == 1) DEFO1VL_B3D(el, g, p);
    } else {
      beamStrainMatrix(el, g, p, B);
      DEFO1DS_B3D(B, u, el.nevab, ctl->NSTRE, stran, strat);
      if (ctl->IDINA == 1) DEFO1DS_B3D(B, el.v, el.nevab, ctl->NSTRE, stran, vstrat);
    }
    double stres[6];
    MODULI_B3D(strsg, stres, strat, D.v, r[b3d::kSW2 - 1], r[b3d::kSW1 - 1], g);
    BASE1_B3D(el.ielem, g, 0, 2, 1);
    sectionPointStressesB3D(el.ielem, g, cb3->LSECC, el.ntype, strat);
    for (int k = 1; k <= el.nevab; ++k)
      for (int s = 1; s <= ctl->NSTRE; ++s) f[k - 1] += w * B(s, k) * strsg[s - 1];
  }
}

// Under large rotations the released end rotations are the element's own:
// the iteration's correction of the node does not turn them. They are found
// by Newton's method on the element alone, its other DOFs held, until the
// released ends carry no more than their loads t: the forces f are then
// those of the element with its released DOFs condensed out, whose
// derivative is the condensed tangent.
void balanceReleasedEnds(const BeamElement& el, const double* t, double* f) {
  constexpr int kMostSteps = 25;
  constexpr double kBalance = 1e-12;  // of the element's largest force
  BeamElement own = el;
  for (int k = 0; k < el.nevab; ++k)
    if (el.released[k]) own.du[k] = 0.0;
  elementForces(own, own.u, f, false);
  BeamElement turn = el;
  for (int k = 0; k < el.nevab; ++k) turn.du[k] = 0.0;
  for (int step = 0; step < kMostSteps; ++step) {
    double scale = 0.0, out = 0.0;
    for (int k = 0; k < el.nevab; ++k) {
      scale = std::fmax(scale, std::fmax(std::fabs(f[k]), std::fabs(t[k])));
      if (el.released[k]) out = std::fmax(out, std::fabs(t[k] - f[k]));
    }
    if (out <= kBalance * scale) break;
    BeamElemMat K;
    beamStaticTangent(el, K, nullptr);
    double dc[kBeamMaxDofs] = {};
    if (!releasedCorrection(K, el, f, t, dc)) break;
    for (int k = 0; k < el.nevab; ++k) turn.du[k] = dc[k];
    elementForces(turn, turn.u, f, false);
  }
  // The rates of the points from the triads the released ends left and the
  // iteration's translations.
  if (ctl->IDINA == 1)
    for (int g = 1; g <= el.ngaus; ++g) DEFO1VL_B3D(own, g, beamAxisPoint(own, g));
}

}  // namespace

void beamElementResidual(int ie) {
  BeamElement el;
  fetchBeamElement(ie, el);
  double u[kBeamMaxDofs], f[kBeamMaxDofs];
  for (int k = 0; k < el.nevab; ++k) u[k] = el.u[k];
  if (el.anyReleased && ctl->LARGE != 0) {
    balanceReleasedEnds(el, elm->TLOAD.data(), f);
  } else {
    if (el.anyReleased) {
      // The released end takes the rotation that leaves it free of moment.
      BeamElemMat K;
      beamStaticTangent(el, K, nullptr);
      double ku[kBeamMaxDofs];
      for (int i = 1; i <= el.nevab; ++i) {
        ku[i - 1] = 0.0;
        for (int j = 1; j <= el.nevab; ++j) ku[i - 1] += K(i, j) * u[j - 1];
      }
      releasedCorrection(K, el, ku, elm->TLOAD.data(), u);
    }
    elementForces(el, u, f);
  }
  for (int k = 1; k <= el.nevab; ++k) elm->ELOAD(k, 1) = elm->ELOAD(k, 2) = f[k - 1];
  BASE5I_B3D(ie);
}

void RESIDU_B3D() { beamElementLoop(ctl->NELEM, beamElementResidual); }

}  // namespace zelk
