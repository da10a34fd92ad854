#include "beam/dynamics/dynamics_b3d.h"

#include <cmath>

#include "beam/driver/beam_threads.h"
#include "beam/model/beam_state.h"
#include "beam/model/tables_b3d.h"
#include "beam/section/section_b3d.h"
#include "core/analysis/iteration_step.h"
#include "core/numerics/numeric_helpers.h"
#include "core/run/accelerogram.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"

namespace zelk {

void newmarkConstantsB3D() {
  ControlVars& c = *ctl;
  if (c.DTIME == 0.0) stopB3D(" >>>> REVISAR INCREMENTO DE TIEMPO DTIME=0.0 ", 0.0, 0.0);
  c.DTINV = 1.0 / c.DTIME;
  if (c.ITIMS != 1) return;
  if (!(c.BETAN > 0.0))
    stopB3D(" >>>> PARAMETRO BETA DE NEWMARK NO POSITIVO", c.BETAN, c.GAMMN,
            "zelk: the Newmark beta of the dynamic data must be positive");
  c.AZERO = 1.0 / (c.BETAN * c.DTIME * c.DTIME);
  c.AONE = c.AZERO * c.GAMMN * c.DTIME;
}

namespace {

constexpr int kAxisPoints = 3;  // the axis points an element holds (BeamElement::posgp)

// Gauss rule along the axis that integrates the products of the element's
// shape functions exactly: two points for the 2-node line, three for the
// 3-node one. The stiffness's reduced rule would leave the relative motion
// of the nodes without inertia.
struct MassRule {
  int n;
  double xi[3], w[3];
};

MassRule massRule(int nnode) {
  if (nnode == 2) return {2, {-0.57735026918962576, 0.57735026918962576, 0.0}, {1.0, 1.0, 0.0}};
  return {3, {-0.77459666924148338, 0.0, 0.77459666924148338}, {5.0 / 9.0, 8.0 / 9.0, 5.0 / 9.0}};
}

// The element's axis point nearest to xi, whose triad turns the section's
// density there (one triad along a straight element).
int nearestAxisPoint(const BeamElement& el, double xi) {
  int g = 1;
  for (int k = 2; k <= el.ngaus && k <= kAxisPoints; ++k)
    if (std::fabs(el.posgp[k - 1] - xi) < std::fabs(el.posgp[g - 1] - xi)) g = k;
  return g;
}

}  // namespace

void MASMATB3D(const BeamElement& el, BeamElemMat& M) {
  M.zero();
  if (el.ntype != 1 && el.ntype != 2 && el.ntype != 30) badBeamType(el.ntype);
  const int s = cb3->LSECC;
  if (const int m = negativeSectionDensityMaterial(s))
    refuseNegativeDensity(
        m, mdl.PROPS(m, 4),
        "for the mass of element " + std::to_string(el.ielem) + " (cross section " + std::to_string(s) + ")");
  const bool consistent = ctl->IMASS == 1;
  // Density of the section in its local axes: a copy, so that an axial
  // member's lack of rotary inertia stays its own. The lumped mass keeps the
  // diagonal: each node its share of the mass and of the rotary inertia
  // about the section's axes.
  SectionMat D;
  for (int j = 1; j <= 6; ++j)
    for (int i = 1; i <= 6; ++i) {
      const bool rotary = i > 3 && j > 3;
      const bool keep = consistent || i == j;
      D(i, j) = (keep && !(rotary && el.ntype != 1)) ? mb3.MDENSY(s, i, j) : 0.0;
    }
  // The integrals of the shape-function products (consistent) or of the
  // shape functions (lumped, on the node's own block), gathered by the
  // axis point whose triad turns the density: one per element when straight.
  const MassRule rule = massRule(el.nnode);
  const int nn = el.nnode < kBeamMaxNodes ? el.nnode : kBeamMaxNodes;
  double C[kAxisPoints][kBeamMaxNodes][kBeamMaxNodes] = {};
  bool used[kAxisPoints] = {};
  for (int q = 0; q < rule.n; ++q) {
    AxisPoint p;
    SFR1D_B3D(rule.xi[q], el.nnode, p);
    JACOB1D_B3D(el.nnode, el.xyz, p, el.ielem);
    // Type 30 weighs each of its stiffness points 1, whatever its length:
    // its mass keeps that measure.
    const double w = el.ntype == 30 ? 0.5 * el.ngaus * rule.w[q] : p.AXJAC * rule.w[q];
    const int g = nearestAxisPoint(el, rule.xi[q]);
    used[g - 1] = true;
    for (int I = 0; I < nn; ++I)
      for (int J = 0; J < nn; ++J)
        if (consistent)
          C[g - 1][I][J] += w * p.SHAPEN[I] * p.SHAPEN[J];
        else if (I == J)
          C[g - 1][I][I] += w * p.SHAPEN[I];
  }
  for (int g = 1; g <= el.ngaus && g <= kAxisPoints; ++g) {
    if (!used[g - 1]) continue;
    // Global DOFs: blockdiag(L, L) D blockdiag(L, L)^T.
    const Mat3 L = beamTriad(el.ielem, g, 1), Lt = transpose(L);
    SectionMat G;
    for (int bi = 0; bi < 2; ++bi)
      for (int bj = 0; bj < 2; ++bj) {
        Mat3 Db;
        for (int j = 1; j <= 3; ++j)
          for (int i = 1; i <= 3; ++i) Db(i, j) = D(3 * bi + i, 3 * bj + j);
        const Mat3 Gb = L * Db * Lt;
        for (int j = 1; j <= 3; ++j)
          for (int i = 1; i <= 3; ++i) G(3 * bi + i, 3 * bj + j) = Gb(i, j);
      }
    for (int I = 1; I <= nn; ++I)
      for (int J = 1; J <= nn; ++J) {
        const double f = C[g - 1][I - 1][J - 1];
        if (f == 0.0) continue;
        for (int q = 1; q <= 6; ++q)
          for (int r = 1; r <= 6; ++r) M(6 * (I - 1) + r, 6 * (J - 1) + q) += f * G(r, q);
      }
  }
}

void formElementMassesB3D() {
  ControlVars& c = *ctl;
  ElementMassesB3D& t = emb3;
  if (t.formed && t.imass == c.IMASS && static_cast<int>(t.at.size()) == c.NELEM) return;
  t.formed = false;
  t.at.assign(c.NELEM, -1);
  t.M.clear();
  for (int ie = 1; ie <= c.NELEM; ++ie) {
    BeamElement el;
    fetchBeamElement(ie, el);
    // Other types stop where their mass is asked for, as before.
    if (el.ntype != 1 && el.ntype != 2 && el.ntype != 30) continue;
    BeamElemMat M;
    MASMATB3D(el, M);
    t.at[ie - 1] = static_cast<long>(t.M.size());
    for (int j = 1; j <= el.nevab; ++j)
      for (int i = 1; i <= el.nevab; ++i) t.M.push_back(M(i, j));
  }
  t.imass = c.IMASS;
  t.formed = true;
}

void beamDynamicTail(const BeamElement& el, int ITASK) {
  ControlVars& c = *ctl;
  if (c.LARGE != 0) {
    // The inertia tangent holds its Newmark factors; no damping.
    BeamElemMat K;
    MASMATLB3D(el, K);
    releasedEndsCarryNoInertia(el, K);
    ElementArrays& e = *elm;
    for (int j = 1; j <= el.nevab; ++j)
      for (int i = 1; i <= el.nevab; ++i) {
        e.EMASA(i, j) = K(i, j);
        e.EDAMP(i, j) = 0.0;
        if (ITASK == 1 && c.ITIMS == 1) e.ESTIF(i, j) += K(i, j);
      }
    return;
  }
  ElementArrays& e = *elm;
  const int n = el.nevab;
  withElementMass(el, [&](const BeamMassView& M) {
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) e.EMASA(i, j) = M(i, j);
  });
  // A released end DOF belongs to the element alone and is condensed out of
  // its stiffness: it carries none of the element's mass or damping to the
  // node either.
  if (el.anyReleased)
    for (int k = 1; k <= n; ++k)
      if (el.released[k - 1])
        for (int l = 1; l <= n; ++l) e.EMASA(k, l) = e.EMASA(l, k) = e.EDAMP(k, l) = e.EDAMP(l, k) = 0.0;
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) e.EDAMP(i, j) += c.RAYLM * e.EMASA(i, j) + c.RAYLK * e.ESTIF(i, j);
  if (ITASK != 1) return;
  newmarkConstantsB3D();
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i)
      e.ESTIF(i, j) +=
          c.ITIMS == 1 ? c.AZERO * e.EMASA(i, j) + c.AONE * e.EDAMP(i, j) : c.DTINV * e.EDAMP(i, j);
}

namespace {

// Mass and damping of element ie through its tangent, then the element's
// velocities v and accelerations a.
void elementRates(int ie, BeamElement& el, double* v, double* a) {
  RIGIB3D(ie, 2);
  fetchBeamElement(ie, el);
  for (int k = 1; k <= el.nevab; ++k) {
    const int g = el.dof(k);
    v[k - 1] = g > 0 ? mdl.TDISP(g, 2) : 0.0;
    a[k - 1] = g > 0 ? mdl.TDISP(g, 3) : 0.0;
  }
}

}  // namespace

void EQFOR0_B3D() {
  ControlVars& c = *ctl;
  const bool newmark = c.ITIMS == 1;
  double k1 = 0.0, k2 = 0.0, k3 = 0.0, k4 = 0.0;
  if (newmark) {
    newmarkConstantsB3D();
    k1 = 1.0 / (c.BETAN * c.DTIME);
    k2 = 0.5 / c.BETAN - 1.0;
    k3 = 1.0 - c.GAMMN / c.BETAN;
    k4 = c.DTIME * (1.0 - 0.5 * c.GAMMN / c.BETAN);
  }
  formElementMassesB3D();
  beamElementLoop(c.NELEM, [&](int ie) {
    BeamElement el;
    double v[kBeamMaxDofs], a[kBeamMaxDofs];
    elementRates(ie, el, v, a);
    ElementArrays& e = *elm;
    for (int i = 1; i <= el.nevab; ++i) {
      double f = e.TLOAD(i) - e.ELOAD(i, 2);
      if (newmark)
        for (int j = 1; j <= el.nevab; ++j) {
          const double vj = v[j - 1], aj = a[j - 1];
          // Every element with a mass (type 30 too) carries its inertia, as
          // its mass enters the effective stiffness and the energy.
          f += (k1 * vj + k2 * aj) * e.EMASA(i, j);
          f -= (k3 * vj + k4 * aj) * e.EDAMP(i, j);
        }
      e.ELOAD(i, 1) = f;
    }
    BASE5I_B3D(ie);
  });
}

void EQFOR1_B3D() {
  const bool newmark = ctl->ITIMS == 1;
  formElementMassesB3D();
  beamElementLoop(ctl->NELEM, [&](int ie) {
    BeamElement el;
    double v[kBeamMaxDofs], a[kBeamMaxDofs];
    elementRates(ie, el, v, a);
    ElementArrays& e = *elm;
    for (int i = 1; i <= el.nevab; ++i)
      for (int j = 1; j <= el.nevab; ++j) {
        if (newmark) e.ELOAD(i, 1) += e.EMASA(i, j) * a[j - 1];
        e.ELOAD(i, 1) += e.EDAMP(i, j) * v[j - 1];
      }
    BASE5I_B3D(ie);
  });
}

void FMASIC_B3D() {
  ControlVars& c = *ctl;
  double dx = 0.0, dy = 0.0;
  groundAccelerationStep(c.IINCS, dx, dy);
  formElementMassesB3D();
  beamElementLoop(c.NELEM, [&](int ie) {
    BeamElement el;
    fetchBeamElement(ie, el);
    ElementArrays& e = *elm;
    // M times the ground's rigid translation (dx, dy, 0) at every node: the
    // mass a body moving with the ground takes along, its torques of a mass
    // centre off the element axis included.
    withElementMass(el, [&](const BeamMassView& M) {
      for (int r = 1; r <= el.nevab; ++r) {
        e.RLOAD(r, 1) = 0.0;
        for (int col = 1; col <= el.nevab; ++col) {
          const int q = (col - 1) % 6 + 1;
          if (q <= 2) e.RLOAD(r, 1) += (q == 1 ? dx : dy) * M(r, col);
        }
      }
    });
    BASE5I_B3D(ie);
  });
  if (c.IINCS == 1 && c.ITIMS == 1)
    for (int i = 1; i <= c.NPOIN; ++i) {
      BASE6O_B3D(mdl.LPNTN(i));
      startGroundAcceleration(c.LASTEQ - c.NDOFNP + 1, c.NDOFNP);
    }
}

}  // namespace zelk
