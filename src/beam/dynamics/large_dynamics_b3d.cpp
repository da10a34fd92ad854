// Dynamics of the beam element under large rotations: the Newmark rates of
// every axis point, the inertia tangent and the inertia forces. The rotary
// inertia acts at the axis points (consistent mass) or at the nodes (lumped
// mass); the translational mass, which no rotation changes, is the element
// mass of the mass option acting on the nodal accelerations.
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

// Where the rotary inertia acts: an axis point (consistent mass), whose
// torque the shape functions spread over the nodes, or a node (lumped
// mass) with its share of it. J is the inertia in the station's material
// axes, L its current triad and Ln the last accepted one, theta the
// rotation from Ln to L, w and al the angular velocity and acceleration in
// the material axes.
struct RotaryStation {
  Mat3 J, L, Ln;
  Vec3 theta, w, al;
  double N[kBeamMaxNodes];
};

// The stations of the element in hand into st; their number. A point's
// state is its own (DINLAR, GIRO, the triads); a node's is that of its
// rotation tensor (LOCUR) and of its rotation DOFs (TDISP, DDISP), its
// share of the section inertia turned from the section's axes to those of
// the tensor (the global axes of the reference state).
// M is the element's mass (MASMATB3D).
int rotaryStations(const BeamElement& el, const BeamMassView& M, RotaryStation* st) {
  if (el.ntype != 1) return 0;  // axial members have no rotary inertia
  if (ctl->IMASS != 1) {
    for (int a = 0; a < el.nnode; ++a) {
      RotaryStation& r = st[a];
      const int n = el.node[a];
      for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 3; ++i) {
          r.J(i, j) = M(6 * a + 3 + i, 6 * a + 3 + j);
          r.L(i, j) = mb3.LOCUR(n, i, j, 1);
          r.Ln(i, j) = mb3.LOCUR(n, i, j, 2);
        }
      for (int k = 0; k < 3; ++k) {
        const int g = el.eq[a][3 + k];
        r.theta[k] = g > 0 ? mdl.DDISP(g, 1) : 0.0;
        r.w[k] = g > 0 ? mdl.TDISP(g, 2) : 0.0;
        r.al[k] = g > 0 ? mdl.TDISP(g, 3) : 0.0;
      }
      for (int b = 0; b < el.nnode; ++b) r.N[b] = a == b ? 1.0 : 0.0;
    }
    return el.nnode;
  }
  const int s = cb3->LSECC;
  for (int g = 1; g <= el.ngaus; ++g) {
    RotaryStation& r = st[g - 1];
    const AxisPoint p = beamAxisPoint(el, g);
    const double f = p.AXJAC * el.weigp[g - 1];
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i) r.J(i, j) = f * mb3.MDENSY(s, 3 + i, 3 + j);
    r.L = beamTriad(el.ielem, g, 2);
    r.Ln = beamTriad(el.ielem, g, 3);
    for (int k = 1; k <= 3; ++k) {
      r.theta[k - 1] = giro(el.ielem, g, k, 1);
      r.w[k - 1] = dinlar(el.ielem, g, k, 1);
      r.al[k - 1] = dinlar(el.ielem, g, 3 + k, 1);
    }
    for (int a = 0; a < el.nnode; ++a) r.N[a] = p.SHAPEN[a];
  }
  return el.ngaus;
}

// Nodal rates of the element's DOFs: column 2 (velocities) or 3
// (accelerations) of TDISP.
void nodalRates(const BeamElement& el, int col, double* r) {
  for (int k = 1; k <= el.nevab; ++k) r[k - 1] = el.dof(k) > 0 ? mdl.TDISP(el.dof(k), col) : 0.0;
}

// Translational inertia forces M acc of the element's mass M into f, acc
// the nodal accelerations (only their translations are read).
void translationalInertia(const BeamElement& el, const BeamMassView& M, const double* acc, double* f) {
  for (int a = 0; a < el.nnode; ++a)
    for (int i = 1; i <= 3; ++i)
      for (int b = 0; b < el.nnode; ++b)
        for (int j = 1; j <= 3; ++j) f[6 * a + i - 1] += M(6 * a + i, 6 * b + j) * acc[6 * b + j - 1];
}

// Inertia torques of every station spread over the nodes into f, then the
// translational inertia of the nodal accelerations acc.
template <class Torque>
void spreadInertia(const BeamElement& el, double* f, const double* acc, Torque&& torqueOf) {
  for (int k = 0; k < el.nevab; ++k) f[k] = 0.0;
  if (el.ntype != 1 && el.ntype != 2 && el.ntype != 30) return;
  withElementMass(el, [&](const BeamMassView& M) {
    RotaryStation st[kBeamMaxNodes];
    const int n = rotaryStations(el, M, st);
    for (int q = 0; q < n; ++q) {
      const Vec3 torque = torqueOf(st[q]);
      for (int a = 0; a < el.nnode; ++a)
        for (int i = 0; i < 3; ++i) f[6 * a + 3 + i] += st[q].N[a] * torque[i];
    }
    translationalInertia(el, M, acc, f);
  });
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
  withElementMass(el, [&](const BeamMassView& Mt) {
    RotaryStation st[kBeamMaxNodes];
    const int nst = rotaryStations(el, Mt, st);
    for (int q = 0; q < nst; ++q) {
      const RotaryStation& r = st[q];
      const Mat3& L = r.L;
      const Mat3& J = r.J;
      Vec3 w, al;
      for (int k = 0; k < 3; ++k) {
        const double wn = r.w[k], an = r.al[k];
        // At the first iteration the rates are still those of the step's start.
        w[k] = c.IITER == 1 ? b1 * wn + b2 * an : wn;
        al[k] = c.IITER == 1 ? -(a3 * wn + a4 * an) : an;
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
      for (int k = 0; k < 9; ++k)
        inner.a[k] = J.a[k] * c.AZERO + (gamma / (dt * beta)) * (SwJ.a[k] - SJw.a[k]);
      Mat3 R = L * inner * transpose(r.Ln);
      if (c.IITER != 1) {
        Mat3 Ti;
        ROTCOMP(r.theta, Ti);
        R = R * Ti;
      }
      for (int I = 0; I < el.nnode; ++I)
        for (int Kn = 0; Kn < el.nnode; ++Kn) {
          const double s = r.N[I] * r.N[Kn];
          if (s == 0.0) continue;
          for (int j = 1; j <= 3; ++j)
            for (int i = 1; i <= 3; ++i) K(6 * I + 3 + i, 6 * Kn + 3 + j) += s * (-Sg(i, j) + R(i, j));
        }
    }
    for (int I = 0; I < el.nnode; ++I)
      for (int Kn = 0; Kn < el.nnode; ++Kn)
        for (int j = 1; j <= 3; ++j)
          for (int i = 1; i <= 3; ++i) K(6 * I + i, 6 * Kn + j) += c.AZERO * Mt(6 * I + i, 6 * Kn + j);
  });
}

void EQFOR0L_B3D() {
  ControlVars& c = *ctl;
  requireNewmark();
  newmarkConstantsB3D();
  formElementMassesB3D();
  const double beta = c.BETAN, gamma = c.GAMMN, dt = c.DTIME;
  const double a3 = 1.0 / (beta * dt), a4 = 0.5 / beta - 1.0, cW = 1.0 - gamma / beta,
               cA = dt * (1.0 - gamma / (beta + beta));
  forEachBeamElementOnThreads([&](const BeamElement& el) {
    double f[kBeamMaxDofs], acc[kBeamMaxDofs];
    nodalRates(el, 3, acc);
    for (int k = 0; k < el.nevab; ++k) acc[k] = a3 * el.v[k] + a4 * acc[k];
    spreadInertia(el, f, acc, [&](const RotaryStation& r) {
      Vec3 A, W;
      for (int k = 0; k < 3; ++k) {
        A[k] = a3 * r.w[k] + a4 * r.al[k];
        W[k] = cW * r.w[k] + cA * r.al[k];
      }
      // The predicted inertia torque is -(J A) + W x (J W); its opposite
      // joins the loads, as the predicted force M (-acc) does.
      const Vec3 JA = r.J * A, gyro = cross(W, r.J * W);
      return r.L * Vec3{JA[0] - gyro[0], JA[1] - gyro[1], JA[2] - gyro[2]};
    });
    for (int k = 1; k <= el.nevab; ++k)
      elm->ELOAD(k, 1) = elm->TLOAD(k) - elm->ELOAD(k, 2) + (el.released[k - 1] ? 0.0 : f[k - 1]);
    BASE5I_B3D(el.ielem);
  });
}

double kineticPowerL(const BeamElement& el) {
  double power = 0.0;
  if (el.ntype != 1 && el.ntype != 2 && el.ntype != 30) return 0.0;
  withElementMass(el, [&](const BeamMassView& M) {
    RotaryStation st[kBeamMaxNodes];
    const int n = rotaryStations(el, M, st);
    // d/dt (w J w / 2) with J fixed in the material axes
    for (int q = 0; q < n; ++q) power += dot(st[q].w, st[q].J * st[q].al);
    // and d/dt (v M v / 2) of the nodal translations
    double acc[kBeamMaxDofs] = {}, f[kBeamMaxDofs] = {};
    nodalRates(el, 3, acc);
    translationalInertia(el, M, acc, f);
    for (int k = 0; k < el.nevab; ++k) power += el.v[k] * f[k];
  });
  return power;
}

void EQFOR1L_B3D() {
  requireNewmark();
  formElementMassesB3D();
  forEachBeamElementOnThreads([&](const BeamElement& el) {
    double f[kBeamMaxDofs];
    double acc[kBeamMaxDofs];
    nodalRates(el, 3, acc);
    spreadInertia(el, f, acc, [&](const RotaryStation& r) {
      const Vec3 Ja = r.J * r.al, gyro = cross(r.w, r.J * r.w);
      return r.L * Vec3{Ja[0] + gyro[0], Ja[1] + gyro[1], Ja[2] + gyro[2]};
    });
    for (int k = 1; k <= el.nevab; ++k)
      if (!el.released[k - 1]) elm->ELOAD(k, 1) += f[k - 1];
    BASE5I_B3D(el.ielem);
  });
}

}  // namespace zelk
