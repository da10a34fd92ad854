// Step control of the plane program: stiffness-update choice, convergence
// test, displacement update and reactions, arc length, commit, inverse.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/analysis/arc_length.h"
#include "core/analysis/balance_reference.h"
#include "core/analysis/displacement_update.h"
#include "core/numerics/numeric_helpers.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/driver/driver2d.h"
#include "plane2d/driver/runend2d.h"
#include "plane2d/elements/elements2d.h"
#include "plane2d/state2d.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "solvers/family/solvers.h"

namespace zelk {

namespace {

// Equation of DOF j of internal node n.
int equation(int n, int j) {
  // BASE6O_V2D loads the node's values into c2d, where LEQNOD is its last equation. With LEQNOD 12
  // and NDFNOD 3, j = 1..3 gives equations 10, 11 and 12.
  BASE6O_V2D(n);
  return c2d.LEQNOD - c2d.NDFNOD + j;
}

void iterationLine(int unit, int iter, int code, double ratio, double remax) {
  rt::write(unit,
            "(' ---------',/,'0',1X,'IITER.=',I3,2X,'COD. DE CONVERG.=',I4,4X,'RELAC. DE NORM. RESIDUAL=',"
            "E14.6,/,25X,'RESIDUO MAXIMO  =',E14.6)",
            {iter, code, ratio, remax});
}

// Global DOF `dof` of the node with input number p, for the arc length.
int globalDof2D(int p, int dof) {
  // Zero is the answer for a node, DOF or equation out of range. LPNTN turns the input number into
  // the internal one that BASE6O_V2D takes.
  if (p < 1 || p > ctl->NPOIN) return 0;
  BASE6O_V2D(mdl.LPNTN(p));
  if (dof < 1 || dof > c2d.NDFNOD) return 0;
  const int g = c2d.LEQNOD - c2d.NDFNOD + dof;
  return g >= 1 && g <= ctl->NEQNS ? g : 0;
}

}  // namespace

void ALGOR_V2D() {
  const bool firstOfCase = ctl->IINCS == 1 && ctl->IITER == 1;
  switch (ctl->KRESL) {
    case 1:
      ctl->IREAS = firstOfCase ? 1 : 2;
      break;
    case 2:
      ctl->IREAS = 1;
      break;
    case 3:
      // Here each increment starts with 1 and its later iterations take 2, whereas case 1 gives 1
      // only once per load case.
      ctl->IREAS = ctl->IITER == 1 ? 1 : 2;
      break;
    case 4:
      // In increment 3, iterations 1, 2 and 3 give 2, 1 and 2; in increment 1 they give 1, 1 and
      // 2.
      ctl->IREAS = firstOfCase || ctl->IITER == 2 ? 1 : 2;
      break;
    default:
      ctl->IREAS = 2;
      break;
  }
  // FIXED keeps its incoming values in the first iteration only, so that they do not enter the
  // same increment again.
  if (ctl->IITER != 1)
    for (int e = 1; e <= ctl->NEQNS; ++e) mdl.FIXED(e) = 0.0;
}

void CONVER_V2D() {
  REACT_V2D();
  measureConvergence2D();
}

// Assembles element loads and internal forces by equation and sets RATIO to 100 times the residual
// norm over the load norm. Loads (3, 4) against internal forces (3, 3.9) give 100 * 0.1 / 5 = 2.
// ICONV ends as 0 when converged and 1 when not.
void measureConvergence2D() {
  const int neq = ctl->NEQNS;
  ctl->ICONV = 0;
  ctl->REMAX = 0.0;
  m2d.STFOR.fill(0.0);
  m2d.TOFOR.fill(0.0);
  // A dynamic step's internal forces apart (column 2), for its reference.
  const bool dynamic = ctl->IDINA == 1;
  rt::Array<double>& INFOR = m2d.INFOR;
  if (dynamic) {
    if (!INFOR.allocated() || INFOR.extent(1) < neq) INFOR.allocate(neq);
    INFOR.fill(0.0);
  }
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V2D(ie);
    int k = 0;
    for (int i = 1; i <= ctl->NNODE; ++i) {
      // The sign of a stored node number is no part of the number, so it is dropped before the
      // equation lookup.
      const int n = std::abs(elm->LNODS(i));
      for (int j = 1; j <= ctl->NDOFN; ++j) {
        ++k;
        const int e = equation(n, j);
        m2d.STFOR(e) += elm->ELOAD(k, 1);
        m2d.TOFOR(e) += elm->TLOAD(k);
        if (dynamic) INFOR(e) += elm->ELOAD(k, 2);
      }
    }
  }
  double r2 = 0.0, f2 = 0.0;
  for (int e = 1; e <= neq; ++e) {
    // Restrained equations count too; their reactions are in TOFOR through the TLOAD that
    // UPDAT_V2D raises.
    const double r = m2d.TOFOR(e) - m2d.STFOR(e);
    r2 += r * r;
    f2 += m2d.TOFOR(e) * m2d.TOFOR(e);
    ctl->REMAX = std::max(ctl->REMAX, std::abs(r));
  }
  const double load = std::sqrt(f2);
  double F = load, R = std::sqrt(r2);
  if (dynamic) {
    // The force measure of damage counts the free equations.
    std::vector<int> free(static_cast<std::size_t>(neq), 1);
    // Only code 1 takes an equation out; other codes, and equations past the end of IFFIX, stay
    // free.
    if (mdl.IFFIX.allocated())
      for (int e = 1; e <= neq && e <= mdl.IFFIX.extent(1); ++e) free[e - 1] = mdl.IFFIX(e, 1) != 1;
    const DynamicBalance b = dynamicBalance(m2d.TOFOR.data(), m2d.STFOR.data(), INFOR.data(), neq,
                                            m2d.largestLoad, ctl->TOLER, free.data());
    F = b.reference;
    m2d.carried = b.carried;
    m2d.carriedResolution = b.resolution;
  }
  // With hardly any reference force the quotient would mean nothing, so the iteration's
  // displacements are measured against the total ones. REMAX is then a displacement, not a force.
  if (F <= ctl->TOLER) {
    ctl->REMAX = 0.0;
    double a2 = 0.0, d2 = 0.0;
    for (int e = 1; e <= neq; ++e) {
      a2 += mdl.ASDIS(e) * mdl.ASDIS(e);
      d2 += mdl.TDISP(e, 1) * mdl.TDISP(e, 1);
      ctl->REMAX = std::max(ctl->REMAX, std::abs(mdl.ASDIS(e)));
    }
    R = std::sqrt(a2);
    F = std::sqrt(d2);
  }
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V2D(ie);
    // Column 1 turns from internal force into residual, so this must follow the assembly above.
    // BASE5I_V2D stores the changed element back.
    for (int k = 1; k <= ctl->NEVAB; ++k) elm->ELOAD(k, 1) = elm->TLOAD(k) - elm->ELOAD(k, 1);
    BASE5I_V2D(ie);
  }
  constexpr double kSmall = 9.999999960041972e-13;  // 1e-12 through single precision
  if (F > kSmall) {
    ctl->RATIO = 100.0 * R / F;
  } else {
    // A zero reference leaves no quotient to form; this tiny ratio counts as converged unless
    // TOLER is smaller still.
    ctl->RATIO = kSmall;
    rt::write(2, "(/,/,5X,34('* '),/,/,25X,'WARNING: TOTAL FORCES EQUAL            CERO :',/)");
    rt::write(2, "(/,/,5X,34('* '))");
  }
  if (ctl->RATIO > ctl->TOLER) ctl->ICONV = 1;
  // Takes the plain load norm, even where F became a displacement norm or the dynamic reference,
  // and only from converged states.
  if (ctl->ICONV == 0) m2d.largestLoad = std::max(m2d.largestLoad, load);
  if (ctl->RATIO < ctl->RMINR) {
    ctl->RMINR = ctl->RATIO;
    ctl->IMINR = ctl->IITER;
  }
  int record = 24;
  if (ctl->NTYPE < 5) {
    ctl->LURES = 2;
    ctl->LUAUX = 8;
  }
  if (mdl.NOUTP(4) == 1) iterationLine(ctl->LUAUX, ctl->IITER, ctl->ICONV, ctl->RATIO, ctl->REMAX);
  if (ctl->ICONV == 0) {
    if (mdl.NOUTP(4) == 1) rt::rewind(14);
    iterationLine(ctl->LURES, ctl->IITER, ctl->ICONV, ctl->RATIO, ctl->REMAX);
    rt::write(record, "(2I5)", {ctl->IINCS, ctl->IITER});
    return;
  }
  // With iterations left, ICONV = 1 sends the caller round again; only the last allowed iteration
  // goes on to the stop.
  if (ctl->IITER < ctl->MITER) return;
  rt::write(ctl->LURES, "(' ---> NO HAY CONVERGENCIA <-- minima norma= ',E14.6,2X,'iteracion=',I5)",
            {ctl->RMINR, ctl->IMINR});
  // No part of the plane program keeps an iteration history on channel 14,
  // so the last iteration stands for it.
  iterationLine(ctl->LURES, ctl->IITER, ctl->ICONV, ctl->RATIO, ctl->REMAX);
  stop2D(" >>>>  DETENIDO en CONVER POR FALTA DE CONVERGENCIA ", 0.0, 0.0);
}

void UPDAT_V2D(int ITASK) {
  if (ITASK == 1) {
    updateDisplacements(c2d.INERT == 1);
    return;
  }
  // Reactions: one row of TREACM per restrained node, its place in NOFIX.
  const int np = ctl->NPOIN, ndofn = std::min(ctl->NDOFN, ctl->MDOFN);
  std::vector<int> row(static_cast<std::size_t>(np) + 1, 0);
  // Counting down lets the first entry win: if entries 1 and 4 of NOFIX both name node 7, row[7]
  // ends as 1.
  for (int i = ctl->NFIXN; i >= 1; --i) {
    const int n = mdl.NOFIX(i);
    if (n >= 1 && n <= np) row[n] = i;
  }
  const bool mechanical = ctl->NTYPE < 6;
  for (int p = 1; p <= np; ++p) {
    BASE6O_V2D(mdl.LPNTN(p));
    const int o = c2d.LEQNOD - c2d.NDFNOD;
    const int nd = std::min(ndofn, c2d.NDFNOD);
    bool restrained = false;
    for (int j = 1; j <= nd; ++j) restrained = restrained || mdl.IFFIX(o + j, 1) > 0;
    if (!restrained || !mechanical || row[p] == 0) continue;
    for (int j = 1; j <= nd; ++j) mdl.TREACM(row[p], j) += mdl.FIXED(o + j);
  }
  // Each reaction into the load of the first element holding its equation.
  auto spread = [](bool restrainedPass) {
    // TOFOR sums over elements, so a reaction added in all four elements around a node would count
    // four times. The first element to reach an equation claims it.
    std::vector<char> claimed(static_cast<std::size_t>(ctl->NEQNS) + 1, 0);
    for (int ie = 1; ie <= ctl->NELEM; ++ie) {
      BASE5O_V2D(ie);
      bool changed = false;
      for (int i = 1; i <= ctl->NNODE; ++i) {
        const int n = std::abs(elm->LNODS(i));
        if (n < 1 || n > ctl->NPOIN) continue;
        for (int j = 1; j <= ctl->NDOFN; ++j) {
          const int e = equation(n, j);
          if (e < 1 || e > ctl->NEQNS || claimed[e]) continue;
          if ((mdl.IFFIX(e, 1) > 0) != restrainedPass) continue;
          claimed[e] = 1;
          elm->TLOAD((i - 1) * ctl->NDOFN + j) += mdl.FIXED(e);
          changed = true;
        }
      }
      if (changed) BASE5I_V2D(ie);
    }
  };
  spread(true);
  if (ctl->NCONVE > 0 && ctl->NTYPE > 29) spread(false);
}

void ARCLE_V2D() {
  const int n = ctl->NEQNS;
  // The solve gets a copy because FIXEM is read again below for the prescribed equations.
  for (int e = 1; e <= n; ++e) mdl.FIXWO(e) = mdl.FIXEM(e);
  SOLVER_V2D(2);
  // Past a limit point the larger root turns the path back: the plane
  // program takes the root that goes on, in the first iteration of an
  // increment in the direction of the case's last increment.
  const rt::Array<double>& last = lastIncrement2D();
  // The last increment gives a direction only if it belongs to this load case and has the present
  // number of equations; otherwise a null pointer is passed.
  const bool known =
      ctl->IITER == 1 && ctl->IINCS > 1 && last.allocated() && static_cast<int>(last.size()) == n;
  const double dl = arcLengthFactor(globalDof2D, true, known ? last.data() : nullptr);
  ctl->DFACT += dl;
  ctl->FACTA += dl;
  if (dl != 0.0) {
    for (int ie = 1; ie <= ctl->NELEM; ++ie) {
      BASE5O_V2D(ie);
      for (int k = 1; k <= ctl->NEVAB; ++k) {
        // Undoes k = (i - 1) * NDOFN + j: with NDOFN 2, k = 5 gives j = 1 and i = 3.
        const int j = (k - 1) % ctl->NDOFN + 1, i = (k - j) / ctl->NDOFN + 1;
        const int e = equation(std::abs(elm->LNODS(i)), j);
        // Free equations take the load change here; the prescribed ones get theirs through FIXED
        // in the loop below.
        if (mdl.IFFIX(e, 1) == 0) elm->TLOAD(k) += dl * elm->RLOAD(k, 1);
      }
      BASE5I_V2D(ie);
    }
  }
  for (int e = 1; e <= n; ++e) {
    // The same dl scales load and displacement, so the corrected step stays on the line between
    // the two solutions.
    mdl.ASDIS(e) += dl * mdl.DISPM(e, 1);
    if (mdl.IFFIX(e, 1) != 0) mdl.FIXED(e) += dl * mdl.FIXEM(e);
  }
}

// One array serves the whole run and stays unallocated until keepLastIncrement2D first fills it,
// so readers must test for that.
rt::Array<double>& lastIncrement2D() {
  static rt::Array<double> last;
  return last;
}

void keepLastIncrement2D() {
  rt::Array<double>& last = lastIncrement2D();
  if (!last.allocated() || static_cast<int>(last.size()) != ctl->NEQNS) last.allocate(ctl->NEQNS);
  for (int e = 1; e <= ctl->NEQNS; ++e) last(e) = mdl.DDISP(e, 1);
}

void FINISH_V2D() {
  rt::Array<double>& B1 = db2d.BAS1_V2D;
  rt::Array<double>& B2 = db2d.BAS2_V2D;
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V2D(ie);
    const int c = componentCount(m2d.MATNO(1));
    for (int ig = 1; ig <= ctl->NGAUX; ++ig)
      for (int jg = 1; jg <= ctl->NGAUY; ++jg)
        for (int ico = 0; ico <= c; ++ico) {
          // Position 2 holds the current values and position 1 the committed ones. Index 0 is
          // copied along with components 1..c, giving c + 1 records per Gauss point.
          const int r1 = pos12(ie, ig, jg, ico, 1), r2 = pos12(ie, ig, jg, ico, 2);
          for (int k = 1; k <= c2d.NVB1; ++k) B1(r1, k) = B1(r2, k);
          for (int k = 1; k <= c2d.NVB2; ++k) B2(r1, k) = B2(r2, k);
        }
  }
  // Each call adds DISINC again, so a second call for the same increment would count its
  // dissipation twice.
  c2d.DISIPT += ctl->DISINC;
  // With a zero denominator DAMAGI keeps its previous value.
  if (ctl->DAMDEN != 0.0) c2d.DAMAGI = ctl->DAMNUM / ctl->DAMDEN;
}

// The 3D routine is the same elimination with the same limits and message.
void INGAUS_V2D(double* A, double* B, int N) { INGAUS_V3D(A, B, N); }

}  // namespace zelk
