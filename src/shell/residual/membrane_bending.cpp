// Membrane-bending correction of a phase's loads: laminates whose neutral
// axes leave the mid-surface carry their membrane forces at an offset, and
// the nodes receive the moments of that offset as a load of the phase.
// Each element adds its own moments, from the in-plane nodal forces of the
// phase's elastic increment and the offsets of its neutral axes from the
// mid-surface, turned to global axes with its own frame. The correction is
// formed for a unit load factor: it is linear in the phase's load, and each
// increment applies it scaled by its own factor, so that one or several
// increments end at the same state.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/run/control.h"
#include "core/run/memory.h"
#include "shell/corotational/element_access.h"
#include "shell/driver/shell_driver.h"
#include "shell/model/shell_module.h"
#include "shell/residual/residual.h"
#include "solvers/family/solver_state.h"
#include "solvers/family/solvers.h"

namespace zelk {

namespace {

constexpr double OFFSET_TOL = 1.000000013351432e-10;

long position(int r, int s) {
  for (long p = slv.IA_PARD(r); p < slv.IA_PARD(r + 1); ++p)
    if (slv.JA_PARD(p) == s) return p;
  return 0;
}

// Local stiffness (nodal order) of element e and its frame.
void localStiffness(int e, ShellElementData& d, double* K) {
  shellElementData(e, false, d);
  shellSmallStiffness(d, K);
}

// A DOF held at a prescribed value: restrained, or on the corotational
// road numbered in the main system but not free.
bool heldDof(int g) { return shl.IPERM(g) == 0 || (ctl->LARGE == 2 && shl.IPERM_CO(g) == 0); }

// The elastic increment of load factor lambda into ASDIS.
void elasticIncrement(double lambda) {
  const int ND = 6 * ctl->NPOIN;
  slv.X_PARD.fill(0.0);
  slv.B_PARD.fill(0.0);
  slv.A_PARD.fill(0.0);
  for (int k = 1; k <= ND; ++k)
    if (shl.IPERM(k) != 0) {
      // A numbered DOF held at its value keeps it through a unit row.
      const bool held = heldDof(k);
      slv.B_PARD(shl.IPERM(k)) = lambda * (held ? shl.J_FIXED(k) : shl.J_RHS(k));
      if (held) slv.A_PARD(position(shl.IPERM(k), shl.IPERM(k))) = 1.0;
    }
  // Element matrices on the free processors, added in element order.
  const int chunk = std::min(std::max(ctl->NELEM, 1), 4096);
  std::vector<double> K(324 * static_cast<std::size_t>(chunk));
  std::vector<int> N(3 * static_cast<std::size_t>(chunk));
  auto form = [&](int e, int k) {
    shellGlobalSmallStiffness(e, &N[3 * static_cast<std::size_t>(k)], &K[324 * static_cast<std::size_t>(k)]);
  };
  auto add = [&](int, int k) {
    const int* ENOD = &N[3 * static_cast<std::size_t>(k)];
    const double* KG = &K[324 * static_cast<std::size_t>(k)];
    for (int a = 0; a < 3; ++a)
      for (int p = 1; p <= 6; ++p) {
        const int gr = 6 * (ENOD[a] - 1) + p, r = shl.IPERM(gr);
        if (heldDof(gr)) continue;
        for (int b = 0; b < 3; ++b)
          for (int q = 1; q <= 6; ++q) {
            const int gc = 6 * (ENOD[b] - 1) + q;
            const double k = KG[(6 * a + p - 1) + 18 * (6 * b + q - 1)];
            const int s = shl.IPERM(gc);
            if (heldDof(gc))
              slv.B_PARD(r) -= k * lambda * shl.J_FIXED(gc);
            else
              slv.A_PARD(position(r, s)) += k;
          }
      }
  };
  shellFormThenAdd(ctl->NELEM, chunk, form, add);
  SOLVER_PARDISO_NON_SYM(slv.A_PARD, slv.B_PARD, slv.X_PARD, slv.IA_PARD, slv.JA_PARD, slv.N_PARD,
                         slv.NNZ_PARD, 1);
  for (int k = 1; k <= ND; ++k)
    shl.ASDIS(k) = heldDof(k) ? lambda * shl.J_FIXED(k) : slv.X_PARD(shl.IPERM(k));
}

bool offsetElement(int e) {
  const ShellElementRecord& rec = shl.VBAS5SH(e);
  const double h = 0.5 * shl.J_THTOT(rec.IMATC);
  for (double y : rec.EBLOCK.a)
    if (std::abs(h - y) > OFFSET_TOL) return true;
  return false;
}

}  // namespace

void DKTOPT_GET_TRICKY_MEMBRANE_BENDING_RHS_EFFECT(int IFASE) {
  const int ND = 6 * ctl->NPOIN;
  if (!shl.RHS_MB.allocated()) AMEMRP1(shl.RHS_MB, ND, "RHS_mb", "DKTOPT_All_Tricky_Memb_Bend_RHS_Effect");
  shl.RHS_MB.fill(0.0);
  bool any = false;
  for (int e = 1; e <= ctl->NELEM && !any; ++e) any = offsetElement(e);
  if (!any) return;
  (void)IFASE;
  elasticIncrement(1.0);
  // Each element's nodal moments (global axes) on the free processors,
  // added in element order.
  const int chunk = std::min(ctl->NELEM, 4096);
  std::vector<double> moments(9 * static_cast<std::size_t>(chunk));
  std::vector<int> nodes(3 * static_cast<std::size_t>(chunk));
  auto form = [&](int e, int slot) {
    int* ENOD = &nodes[3 * static_cast<std::size_t>(slot)];
    double* MG = &moments[9 * static_cast<std::size_t>(slot)];
    if (!offsetElement(e)) {
      ENOD[0] = 0;
      return;
    }
    ShellElementData d;
    double K[324], u[18], F[18];
    localStiffness(e, d, K);
    // Element displacements of the elastic increment in the element's axes.
    for (int a = 0; a < 3; ++a)
      for (int h = 0; h < 2; ++h)
        for (int i = 0; i < 3; ++i) {
          double s = 0.0;
          for (int j = 0; j < 3; ++j) s += d.BASE[i + 3 * j] * shl.ASDIS(6 * (d.ENOD[a] - 1) + 3 * h + j + 1);
          u[6 * a + 3 * h + i] = s;
        }
    for (int i = 0; i < 18; ++i) {
      F[i] = 0.0;
      for (int k = 0; k < 18; ++k) F[i] += K[i + 18 * k] * u[k];
    }
    const ShellElementRecord& rec = shl.VBAS5SH(e);
    const double h = 0.5 * shl.J_THTOT(rec.IMATC);
    const double e11 = rec.EBLOCK(1, 1) - h, e22 = rec.EBLOCK(2, 2) - h;
    for (int a = 0; a < 3; ++a) {
      // The element's in-plane nodal forces (Fx, Fy) act at the mid-surface
      // nodes but its stiffness at the neutral axes: moving them there takes
      // the moment -e z x F = (e22 Fy, -e11 Fx, 0), element axes.
      const double m[3] = {e22 * F[6 * a + 1], -e11 * F[6 * a], 0.0};
      for (int j = 0; j < 3; ++j)
        MG[3 * a + j] = d.BASE[0 + 3 * j] * m[0] + d.BASE[1 + 3 * j] * m[1] + d.BASE[2 + 3 * j] * m[2];
      ENOD[a] = d.ENOD[a];
    }
  };
  auto add = [&](int, int slot) {
    const int* ENOD = &nodes[3 * static_cast<std::size_t>(slot)];
    const double* MG = &moments[9 * static_cast<std::size_t>(slot)];
    if (ENOD[0] == 0) return;
    for (int a = 0; a < 3; ++a)
      for (int j = 0; j < 3; ++j) shl.RHS_MB(6 * (ENOD[a] - 1) + 4 + j) += MG[3 * a + j];
  };
  shellFormThenAdd(ctl->NELEM, chunk, form, add);
  shl.ASDIS.fill(0.0);
}

void DKTOPT_EVAL_RESIDUE_SMALL_DEFORMATIONS() {
  DKTOPTEVALGENERALIZEDSTRESSES();
  DKTOPTIMPORTCONSTITUTIVEINFO(1);
  DKTOPTINTEGRATIONSCHEME();
  // The shear forces come from the moments the elements carry, which the
  // integration has just set for the inelastic ones.
  DKTOPTSMOOTHBEND();
}

}  // namespace zelk
