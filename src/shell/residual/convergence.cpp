// Convergence test, acceptance of an increment and the strains of elements
// that enter the model at a later construction stage (small deformations).
#include <cmath>
#include <string>

#include "core/run/control.h"
#include "runtime/text.h"
#include "shell/corotational/corotational.h"
#include "shell/corotational/element_access.h"
#include "shell/driver/shell_steps.h"
#include "shell/model/shell_module.h"
#include "shell/residual/residual.h"

namespace zelk {

namespace {
// The single-precision literal 1.0E-12 of the load-norm floor.
constexpr double LOAD_FLOOR = 9.999999960041972e-13;
constexpr double LOAD_SHARE = 1e-6;
}  // namespace

void DKTOPT_SEEK_CONVERGENCE(int& CONV) {
  const int ND = 6 * ctl->NPOIN;
  CONV = 1;
  double r2 = 0.0, f2 = 0.0, rmax = -1.7976931348623157e308;
  for (int i = 1; i <= ND; ++i) {
    // The applied load already holds the membrane-bending correction.
    const double load = shl.J_DELTA_RHS(i);
    if (shl.IPERM(i) == 0) {
      // A restrained DOF's internal force is its reaction: it weighs in the
      // force norm and leaves the load as it is, so a support released in a
      // later phase leaves no force behind.
      shl.J_RESIDUE(i) = 0.0;
      f2 += shl.J_LHS(i) * shl.J_LHS(i);
    } else {
      shl.J_RESIDUE(i) = load - shl.J_LHS(i);
      f2 += load * load;
    }
    r2 += shl.J_RESIDUE(i) * shl.J_RESIDUE(i);
    rmax = std::fmax(rmax, shl.J_RESIDUE(i));
  }
  ctl->REMAX = rmax;
  const double r = std::sqrt(r2), f = std::sqrt(f2);
  shl.LOADNORM_MAX = std::fmax(shl.LOADNORM_MAX, f);
  // Forces below a millionth of the largest the run has carried count as
  // none: unloaded to nothing, load and reactions are round-off, and a
  // ratio to them never falls. The residual is then measured against that
  // floor.
  const double scale = std::fmax(f, LOAD_SHARE * shl.LOADNORM_MAX);
  // Without load the residual itself must vanish: a force out of balance is
  // not converged because nothing was applied.
  if (scale > LOAD_FLOOR)
    ctl->RATIO = 100.0 * r / scale;
  else
    ctl->RATIO = r <= LOAD_FLOOR ? LOAD_FLOOR : 100.0;
  if (ctl->RATIO > ctl->TOLER) CONV = 0;
  if (CONV == 0 && ctl->IITER >= ctl->MITER) {
    // An increment is accepted at its iteration limit only when the
    // iterations have reduced the residual: one as large as the load means
    // that nothing carries it.
    if (ctl->RATIO >= 100.0)
      shellRunEnd(" >>>> INCREMENT NOT CONVERGED, RESIDUAL NOT REDUCED", ctl->IINCS, ctl->RATIO,
                  "increment " + std::to_string(ctl->IINCS) + " of load phase " +
                      std::to_string(ctl->ISTAGE) + " reached its iteration limit " +
                      std::to_string(ctl->MITER) + " with the residual at " + rt::gtext(ctl->RATIO, 6) +
                      " % of the load: the iterations did not reduce it, and the increment is not accepted");
    reportAcceptedWithoutConvergence(ctl->IITER);
  }
}

void DKTOPT_UPDATEREACTIONSDISPLACEMENTS() {
  for (long i = 1; i <= shl.J_BAS1MS.extent(1); ++i) shl.J_BAS1MS(i, 1) = shl.J_BAS1MS(i, 2);
  for (int e = 1; e <= ctl->NELEM; ++e) {
    const long b = shellElementBlock(e);
    for (int i = 1; i <= 16; ++i) shl.J_BAS1EL(b + i) = shl.J_BAS1EL(b + 16 + i);
  }
  for (rt::Array<double>* a : {&shl.J_BAS2MS, &shl.J_BAS1MS_P2, &shl.J_BAS2MS_P2})
    if (a->allocated())
      for (long i = 1; i <= a->extent(1); ++i) (*a)(i, 1) = (*a)(i, 2);
}

void DKTOPTSETSFASESSTRAINS(int MODE) {
  const int s = shl.ISTAGE_ACT;
  if (MODE == 1) {
    if (s <= 1 || !shl.J_FASE.allocated() || s - 1 > shl.J_FASE.extent(1)) return;
    ShellFaseRecord& f = shl.J_FASE(s - 1);
    if (f.IDONE != 0) return;
    for (int j = 1; j <= f.NELFASE; ++j) {
      const long b = shellElementBlock(f.ELEMENTS(j));
      for (int k = 1; k <= 6; ++k) f.STRAIN(6 * (j - 1) + k) = shl.J_BAS1EL(b + k);
    }
    f.IDONE = 1;
  } else if (MODE == 2) {
    if (s <= 1 || ctl->NFASE <= 1 || !shl.J_FASE.allocated()) return;
    for (int k = 2; k <= ctl->NFASE; ++k) {
      const ShellFaseRecord& f = shl.J_FASE(k - 1);
      if (f.IDONE != 1) continue;
      for (int j = 1; j <= f.NELFASE; ++j) {
        const int e = f.ELEMENTS(j);
        const long b = shellElementBlock(e);
        double d[6];
        for (int i = 0; i < 6; ++i) d[i] = shl.J_BAS1EL(b + 17 + i) - f.STRAIN(6 * (j - 1) + i + 1);
        ShellElementData ed;
        shellElementData(e, false, ed);
        for (int i = 0; i < 3; ++i) {
          double n = 0.0, m = 0.0;
          for (int c = 0; c < 3; ++c) {
            n += ed.A[i + 3 * c] * d[c] + ed.B[i + 3 * c] * d[3 + c];
            m += ed.B[i + 3 * c] * d[c] + ed.D[i + 3 * c] * d[3 + c];
          }
          shl.J_BAS1EL(b + 25 + i) = n;
          shl.J_BAS1EL(b + 28 + i) = m;
        }
      }
    }
  }
}

void GETFRACTURELENGTH(int IELEM, int ILAY, double& LENGTH) {
  const ShellElementRecord& rec = shl.VBAS5SH(IELEM);
  const int c = rec.IMATC;
  LENGTH = (shl.J_THLAY(shl.I_LAY(c) + ILAY) / shl.J_THTOT(c)) * std::sqrt(rec.EAREA * 2.3094010767585034);
}

}  // namespace zelk
