// Equation numbering, sparse pattern and a small increment loop for the
// shell mechanics tests, standing in for the shell driver: restraints,
// prescribed values and loads are set on the module, then increments run
// as the driver runs them on the corotational road.
#pragma once

#include <set>
#include <vector>

#include "core/control.h"
#include "shell/corotational/corotational.h"
#include "shell/model/shell_module.h"
#include "solvers/solver_state.h"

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
inline int corotationalIncrement(double factor, double tol = 1e-8, int maxIter = 40) {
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
    DKTOPT_COROTATIONAL_SCHEME_UPDATECURRENTBASES();
    ctl->IITER += 1;
  }
  SWEETOUTPUT_COROTATIONAL_STRAINS();
  DKTOPT_COROTATIONAL_SCHEME_UPDATEREFERENCECOORDS();
  return conv ? ctl->IITER - 1 : maxIter + 1;
}

}  // namespace zelk::testsupport
