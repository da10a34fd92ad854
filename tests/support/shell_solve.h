// Equation numbering, sparse pattern and a small increment loop for the
// shell mechanics tests, standing in for the shell driver: restraints,
// prescribed values and loads are set on the module, then increments run
// as the driver runs them on the corotational road.
#pragma once

#include <set>
#include <vector>

#include "core/run/control.h"
#include "shell/corotational/corotational.h"
#include "shell/corotational/element_access.h"
#include "shell/model/shell_module.h"
#include "shell/residual/residual.h"
#include "solvers/family/solver_state.h"
#include "solvers/family/solvers.h"

namespace zelk::testsupport {

// IPERM (free DOFs and, corotational, restrained DOFs with a prescribed
// value), IPERM_CO (free DOFs) and the compressed-row pattern of every pair
// of DOFs of nodes that share an element. restrained(6 NPOIN) flags.
inline void numberShellEquations(const std::vector<int>& restrained) {
  const int NP = ctl->NPOIN, ND = 6 * NP;
  int n = 0, nco = 0;
  for (int k = 1; k <= ND; ++k) {
    const bool fixed = restrained[k - 1] != 0;
    shl.IPERM(k) = (!fixed || (ctl->LARGE == 2 && shl.J_FIXED(k) != 0.0)) ? ++n : 0;
    if (ctl->LARGE == 2) shl.IPERM_CO(k) = fixed ? 0 : ++nco;
  }
  std::vector<std::set<int>> nb(NP + 1);
  for (int e = 1; e <= ctl->NELEM; ++e)
    for (int a = 1; a <= 3; ++a)
      for (int b = 1; b <= 3; ++b) nb[shl.VBAS5SH(e).ENOD(a)].insert(shl.VBAS5SH(e).ENOD(b));
  std::vector<int> ia(1, 1), ja;
  for (int node = 1; node <= NP; ++node)
    for (int d = 1; d <= 6; ++d) {
      if (shl.IPERM(6 * (node - 1) + d) == 0) continue;
      for (int m : nb[node])
        for (int c = 1; c <= 6; ++c)
          if (shl.IPERM(6 * (m - 1) + c) != 0) ja.push_back(shl.IPERM(6 * (m - 1) + c));
      ia.push_back(static_cast<int>(ja.size()) + 1);
    }
  slv.N_PARD = n;
  slv.NNZ_PARD = static_cast<int>(ja.size());
  slv.NRHS_PARD = 1;
  slv.IA_PARD.allocate(n + 1);
  slv.JA_PARD.allocate(slv.NNZ_PARD);
  slv.A_PARD.allocate(slv.NNZ_PARD);
  slv.B_PARD.allocate(n);
  slv.X_PARD.allocate(n);
  for (int i = 0; i <= n; ++i) slv.IA_PARD(i + 1) = ia[i];
  for (int i = 0; i < slv.NNZ_PARD; ++i) slv.JA_PARD(i + 1) = ja[i];
}

// One corotational increment of load factor `factor` as the driver runs it;
// returns the iterations used (a value above `maxIter` means not converged).
// ratios, when given, receives the convergence ratio of every iteration.
inline int corotationalIncrement(double factor, double tol = 1e-8, int maxIter = 40,
                                 std::vector<double>* ratios = nullptr) {
  ctl->DFACT = factor;
  ctl->TOLER = tol;
  ctl->MITER = maxIter;
  ctl->IINCS += 1;
  DKTOPT_COROTATIONAL_SCHEME_SETSINITIALBASES();
  int conv = 0;
  ctl->IITER = 1;
  while (ctl->IITER <= maxIter && conv == 0) {
    DKTOPT_COROTATIONAL_SCHEME_ASSEMBLEANDSOLVEPOJECTEDSYSTEM();
    DKTOPT_COROTATIONAL_SCHEME_SEEK_CONVERGENCE(ctl->IITER, conv);
    if (ratios) ratios->push_back(ctl->RATIO);
    DKTOPT_COROTATIONAL_SCHEME_UPDATECURRENTBASES();
    ctl->IITER += 1;
  }
  SWEETOUTPUT_COROTATIONAL_STRAINS();
  DKTOPT_COROTATIONAL_SCHEME_UPDATEREFERENCECOORDS();
  return conv ? ctl->IITER - 1 : maxIter + 1;
}

// The small-deformation elastic stiffness of every element in global axes
// assembled into the main system (free DOFs).
inline void assembleSmallElastic() {
  slv.A_PARD.fill(0.0);
  int ENOD[3];
  double K[324];
  for (int e = 1; e <= ctl->NELEM; ++e) {
    shellGlobalSmallStiffness(e, ENOD, K);
    for (int a = 0; a < 3; ++a)
      for (int p = 0; p < 6; ++p) {
        const int r = shl.IPERM(6 * (ENOD[a] - 1) + p + 1);
        if (r == 0) continue;
        for (int b = 0; b < 3; ++b)
          for (int q = 0; q < 6; ++q) {
            const int c = shl.IPERM(6 * (ENOD[b] - 1) + q + 1);
            if (c == 0) continue;
            for (int k = slv.IA_PARD(r); k < slv.IA_PARD(r + 1); ++k)
              if (slv.JA_PARD(k) == c) slv.A_PARD(k) += K[(6 * a + p) + 18 * (6 * b + q)];
          }
      }
  }
}

// One small-deformation increment as the driver runs it: the load of the
// increment, Newton corrections on the elastic stiffness until the residual
// test passes, acceptance. Returns the iterations used.
inline int smallIncrement(double factor, double tol = 1e-6, int maxIter = 20) {
  ctl->DFACT = factor;
  ctl->TOLER = tol;
  ctl->MITER = maxIter;
  ctl->IINCS += 1;
  const int ND = 6 * ctl->NPOIN;
  auto load = [&](int k) { return factor * shl.J_RHS(k); };
  for (int k = 1; k <= ND; ++k) shl.J_DELTA_RHS(k) += load(k);
  int conv = 0;
  ctl->IITER = 1;
  while (ctl->IITER <= maxIter && conv == 0) {
    assembleSmallElastic();
    slv.B_PARD.fill(0.0);
    for (int k = 1; k <= ND; ++k)
      if (shl.IPERM(k) != 0) slv.B_PARD(shl.IPERM(k)) = ctl->IITER == 1 ? load(k) : shl.J_RESIDUE(k);
    SOLVER_PARDISO_NON_SYM(slv.A_PARD, slv.B_PARD, slv.X_PARD, slv.IA_PARD, slv.JA_PARD, slv.N_PARD, 0, 1);
    for (int k = 1; k <= ND; ++k)
      if (shl.IPERM(k) != 0) shl.TDISP(k, 1) += slv.X_PARD(shl.IPERM(k));
    DKTOPT_EVAL_RESIDUE_SMALL_DEFORMATIONS();
    DKTOPT_SEEK_CONVERGENCE(conv);
    ctl->IITER += 1;
  }
  DKTOPT_UPDATEREACTIONSDISPLACEMENTS();
  return conv ? ctl->IITER - 1 : maxIter + 1;
}

}  // namespace zelk::testsupport
