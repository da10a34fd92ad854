// Dynamics of the beam element under large rotations: the Newmark rates of
// every axis point, the inertia tangent and the inertia forces, from the
// section density at the points (no element mass matrix).
#include <string>

#include "beam/driver/beam_threads.h"
#include "beam/dynamics/dynamics_b3d.h"
#include "beam/model/beam_state.h"
#include "beam/model/tables_b3d.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/format.h"

namespace zelk {

namespace {

double& dinlar(int e, int g, int m, int s) { return mb3.DINLAR(e, g, m, s); }
double& giro(int e, int g, int k, int s) { return mb3.GIRO(e, g, k, s); }

// Large-rotation dynamics integrates by Newmark only.
void requireNewmark() {
  if (ctl->ITIMS == 1) return;
  rt::writeList(0, {"LARGE = 1 -----> USAR NEWMARK"});
  rt::writeList(2, {"LARGE = 1 -----> USAR NEWMARK"});
  stopB3D(" >>>> LARGE = 1 -----> USAR NEWMARK", ctl->ITIMS, 0.0,
          "zelk: dynamic load cases with large rotations need the Newmark scheme (scheme code 1)");
}

// Translational mass and rotational inertia of point g in global and local
// axes: the translational block turned by the point's triad L.
void pointInertia(const BeamElement& el, double f, const Mat3& L, Mat3& M, Mat3& J) {
  const int s = cb3->LSECC;
  Mat3 Ml;
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) {
      Ml(i, j) = f * mb3.MDENSY(s, i, j);
      J(i, j) = el.ntype == 1 ? f * mb3.MDENSY(s, 3 + i, 3 + j) : 0.0;
    }
  M = L * Ml * transpose(L);
}

double pointFactor(const BeamElement& el, int g, const AxisPoint& p) {
  return el.ntype == 30 ? 1.0 : p.AXJAC * el.weigp[g - 1];
}

// Inertia loads [force; torque] of every point spread over the nodes into f.
template <class Loads>
void spreadInertia(const BeamElement& el, double* f, Loads&& loads) {
  for (int k = 0; k < el.nevab; ++k) f[k] = 0.0;
  if (el.ntype != 1 && el.ntype != 2 && el.ntype != 30) return;
  for (int g = 1; g <= el.ngaus; ++g) {
    const AxisPoint p = beamAxisPoint(el, g);
    const Mat3 L = beamTriad(el.ielem, g, 2);
    Mat3 M, J;
    pointInertia(el, pointFactor(el, g, p), L, M, J);
    Vec3 force, torque;
    loads(g, L, M, J, force, torque);
    for (int a = 0; a < el.nnode; ++a)
      for (int i = 0; i < 3; ++i) {
        f[6 * a + i] += p.SHAPEN[a] * force[i];
        f[6 * a + 3 + i] += p.SHAPEN[a] * torque[i];
      }
  }
}

}  // namespace

void DEFO1VL_B3D(const BeamElement& el, int g, const AxisPoint& p) {
  ControlVars& c = *ctl;
  newmarkConstantsB3D();
  const int e = el.ielem;
  Vec3 u{};
  for (int a = 0; a < el.nnode; ++a)
    for (int k = 0; k < 3; ++k) u[k] += el.du[6 * a + k] * p.SHAPEN[a];
  const Mat3 L2 = beamTriad(e, g, 2), L3 = beamTriad(e, g, 3);
  const Mat3 T = transpose(L3);
  if (c.IITER == 1)
    for (int k = 1; k <= 3; ++k) giro(e, g, k, 2) = 0.0;
  Vec3 th;
  QUATERNION(L2 * T, th, 1);
  for (int k = 1; k <= 3; ++k) giro(e, g, k, 1) = th[k - 1];
  if (c.ITIMS == 1) {
    const Vec3 d = {th[0] - giro(e, g, 1, 2), th[1] - giro(e, g, 2, 2), th[2] - giro(e, g, 3, 2)};
    const Vec3 w = T * d;
    const double c0 = c.AZERO, c1 = c.AONE, dt = c.DTIME, beta = c.BETAN, gamma = c.GAMMN;
    for (int k = 1; k <= 3; ++k) {
      // rotations in components 1-6 (local axes), translations in 7-12
      const double in[2] = {w[k - 1], u[k - 1]};
      for (int part = 0; part < 2; ++part) {
        const int v = 6 * part + k, a = 6 * part + 3 + k;
        if (c.IITER == 1) {
          dinlar(e, g, a, 1) =
              c0 * in[part] - c0 * dt * dinlar(e, g, v, 2) - (0.5 / beta - 1.0) * dinlar(e, g, a, 2);
          dinlar(e, g, v, 1) = c1 * in[part] + (1.0 - gamma / beta) * dinlar(e, g, v, 2) +
                               (1.0 - gamma / (beta + beta)) * dt * dinlar(e, g, a, 2);
        } else {
          dinlar(e, g, v, 1) += c1 * in[part];
          dinlar(e, g, a, 1) += c0 * in[part];
        }
      }
    }
  }
  for (int k = 1; k <= 3; ++k) giro(e, g, k, 2) = giro(e, g, k, 1);
}

void releasedEndsCarryNoInertia(const BeamElement& el, BeamElemMat& K) {
  if (!el.anyReleased) return;
  for (int k = 1; k <= el.nevab; ++k)
    if (el.released[k - 1])
      for (int l = 1; l <= el.nevab; ++l) K(k, l) = K(l, k) = 0.0;
}

void MASMATLB3D(const BeamElement& el, BeamElemMat& K) {
  ControlVars& c = *ctl;
  K.zero();
  if (el.ntype != 1 && el.ntype != 2 && el.ntype != 30) badBeamType(el.ntype);
  newmarkConstantsB3D();
  const double beta = c.BETAN, gamma = c.GAMMN, dt = c.DTIME;
  const double a3 = 1.0 / (beta * dt), a4 = 0.5 / beta - 1.0, b1 = 1.0 - gamma / beta,
               b2 = dt * (1.0 - gamma / (beta + beta));
  for (int g = 1; g <= el.ngaus; ++g) {
    const AxisPoint p = beamAxisPoint(el, g);
    const Mat3 L = beamTriad(el.ielem, g, 2), Ln = beamTriad(el.ielem, g, 3);
    Mat3 M, J;
    pointInertia(el, pointFactor(el, g, p), L, M, J);
    Vec3 w, al;
    for (int k = 1; k <= 3; ++k) {
      const double wn = dinlar(el.ielem, g, k, 1), an = dinlar(el.ielem, g, 3 + k, 1);
      // At the first iteration the rates are still those of the step's start.
      w[k - 1] = c.IITER == 1 ? b1 * wn + b2 * an : wn;
      al[k - 1] = c.IITER == 1 ? -(a3 * wn + a4 * an) : an;
    }
    Vec3 Jw = J * w, Ja = J * al;
    const Vec3 wJw = cross(w, Jw);
    Vec3 gtorque = L * Vec3{Ja[0] + wJw[0], Ja[1] + wJw[1], Ja[2] + wJw[2]};
    Mat3 Sg, Sw, SJw;
    ROTASYM(gtorque, Sg, 1);
    ROTASYM(w, Sw, 1);
    ROTASYM(Jw, SJw, 1);
    Mat3 inner;
    const Mat3 SwJ = Sw * J;
    for (int k = 0; k < 9; ++k) inner.a[k] = J.a[k] * c.AZERO + (gamma / (dt * beta)) * (SwJ.a[k] - SJw.a[k]);
    Mat3 R = L * inner * transpose(Ln);
    if (c.IITER != 1) {
      Mat3 Ti;
      ROTCOMP({mb3.GIRO(el.ielem, g, 1, 1), mb3.GIRO(el.ielem, g, 2, 1), mb3.GIRO(el.ielem, g, 3, 1)}, Ti);
      R = R * Ti;
    }
    double KM[6][6] = {};
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i) {
        KM[i - 1][j - 1] = c.AZERO * M(i, j);
        KM[2 + i][2 + j] = -Sg(i, j) + R(i, j);
      }
    for (int I = 0; I < el.nnode; ++I)
      for (int Kn = 0; Kn < el.nnode; ++Kn) {
        const double s = p.SHAPEN[I] * p.SHAPEN[Kn];
        for (int j = 0; j < 6; ++j)
          for (int i = 0; i < 6; ++i) K(6 * I + i + 1, 6 * Kn + j + 1) += s * KM[i][j];
      }
  }
}

void EQFOR0L_B3D() {
  ControlVars& c = *ctl;
  requireNewmark();
  newmarkConstantsB3D();
  const double beta = c.BETAN, gamma = c.GAMMN, dt = c.DTIME;
  const double a3 = 1.0 / (beta * dt), a4 = 0.5 / beta - 1.0, cW = 1.0 - gamma / beta,
               cA = dt * (1.0 - gamma / (beta + beta));
  forEachBeamElementOnThreads([&](const BeamElement& el) {
    double f[kBeamMaxDofs];
    spreadInertia(el, f, [&](int g, const Mat3& L, const Mat3& M, const Mat3& J, Vec3& force, Vec3& torque) {
      Vec3 A, W, acc;
      for (int k = 1; k <= 3; ++k) {
        const double om = dinlar(el.ielem, g, k, 1), oa = dinlar(el.ielem, g, 3 + k, 1);
        A[k - 1] = a3 * om + a4 * oa;
        W[k - 1] = cW * om + cA * oa;
        acc[k - 1] = a3 * dinlar(el.ielem, g, 6 + k, 1) + a4 * dinlar(el.ielem, g, 9 + k, 1);
      }
      force = M * acc;
      // The predicted inertia torque is -(J A) + W x (J W); its opposite
      // joins the loads, as the predicted force M (-acc) does.
      const Vec3 JA = J * A, gyro = cross(W, J * W);
      torque = L * Vec3{JA[0] - gyro[0], JA[1] - gyro[1], JA[2] - gyro[2]};
    });
    for (int k = 1; k <= el.nevab; ++k)
      elm->ELOAD(k, 1) = elm->TLOAD(k) - elm->ELOAD(k, 2) + (el.released[k - 1] ? 0.0 : f[k - 1]);
    BASE5I_B3D(el.ielem);
  });
}

double kineticPowerL(const BeamElement& el) {
  double power = 0.0;
  if (el.ntype != 1 && el.ntype != 2 && el.ntype != 30) return 0.0;
  for (int g = 1; g <= el.ngaus; ++g) {
    const AxisPoint p = beamAxisPoint(el, g);
    Mat3 M, J;
    pointInertia(el, pointFactor(el, g, p), beamTriad(el.ielem, g, 2), M, J);
    Vec3 v, a, w, al;
    for (int k = 1; k <= 3; ++k) {
      w[k - 1] = dinlar(el.ielem, g, k, 1);
      al[k - 1] = dinlar(el.ielem, g, 3 + k, 1);
      v[k - 1] = dinlar(el.ielem, g, 6 + k, 1);
      a[k - 1] = dinlar(el.ielem, g, 9 + k, 1);
    }
    // d/dt (v M v / 2 + w J w / 2) with J fixed in the section's axes
    power += dot(v, M * a) + dot(w, J * al);
  }
  return power;
}

void EQFOR1L_B3D() {
  requireNewmark();
  forEachBeamElementOnThreads([&](const BeamElement& el) {
    double f[kBeamMaxDofs];
    spreadInertia(el, f, [&](int g, const Mat3& L, const Mat3& M, const Mat3& J, Vec3& force, Vec3& torque) {
      Vec3 w, al, acc;
      for (int k = 1; k <= 3; ++k) {
        w[k - 1] = dinlar(el.ielem, g, k, 1);
        al[k - 1] = dinlar(el.ielem, g, 3 + k, 1);
        acc[k - 1] = dinlar(el.ielem, g, 9 + k, 1);
      }
      force = M * acc;
      const Vec3 Ja = J * al, gyro = cross(w, J * w);
      torque = L * Vec3{Ja[0] + gyro[0], Ja[1] + gyro[1], Ja[2] + gyro[2]};
    });
    for (int k = 1; k <= el.nevab; ++k)
      if (!el.released[k - 1]) elm->ELOAD(k, 1) += f[k - 1];
    BASE5I_B3D(el.ielem);
  });
}

}  // namespace zelk
