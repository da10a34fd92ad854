/*
 * Supplies the steps that the linear solvers share around their own algebra: timing, element and
 * node DOF indexing, the banded solution sequence, result scatter and run endings. The node hook
 * of the calling SolverProgram gives DOF ranges, while mdl.IPERM links those DOFs to equations, so
 * the numbering must exist before a solution is scattered. Singular systems are traced the other
 * way, from equation to DOF to input node, before runEnd stops the run.
 */
#include "solvers/family/solver_common.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "core/run/run_clock.h"
#include "core/run/runend.h"
#include "runtime/phase_clock.h"
#include "runtime/stop.h"
#include "runtime/team.h"
#include "solvers/cholesky/factor_threads.h"

namespace zelk::solv {

double clockNow() {
  double t = 0.0;
  TIMUSE(t);
  return t;
}

void clockAdd(double t1, double t2) { CPUTIM(t1, t2); }

void runEnd(const SolverProgram& prog, std::string_view text, double v1, double v2, std::string_view why) {
  std::string t(text.substr(0, 64));
  t.resize(64, ' ');
  ctl->STOP_TEXT = t;
  // The program's own hook takes precedence; without one, the reason line is written first and the
  // error block falls back on the padded stop text when no reason was given.
  if (prog.runEnd) {
    prog.runEnd(v1, v2, why);
  } else {
    writeReasonLine(why);
    endRunWithErrorBlock(v1, v2, ctl->STOP_TEXT, why.empty() ? std::string_view(ctl->STOP_TEXT) : why);
  }
  // Callers such as singularWith rely on control not returning here, so this stop holds even if
  // the hook returns.
  rt::stop(1, ctl->STOP_TEXT);  // a run end that came back
}

void NodeDofTable::build(const SolverProgram& prog, int npoin) {
  first.assign(static_cast<std::size_t>(npoin) + 1, 0);
  count.assign(static_cast<std::size_t>(npoin) + 1, 0);
  for (int n = 1; n <= npoin; ++n) {
    int c = 0, last = 0;
    prog.nodeDofs(n, c, last);
    count[n] = c;
    // With last = 12 and c = 3 the node starts at DOF 10. Entry 0 of both arrays stays unused
    // because nodes count from 1.
    first[n] = last - c + 1;
  }
}

void elementDofs(const SolverProgram& prog, const SolverElement& e, std::vector<int>& dofs) {
  dofs.resize(static_cast<std::size_t>(e.nevab()));
  for (int i = 0; i < e.NNODE; ++i) {
    int c = 0, last = 0;
    prog.nodeDofs(std::abs(e.LNODS[i]), c, last);
    // A node whose record ends at 12 with 6 DOFs gives 7, 8, 9 to an element with NDOFN = 3: the
    // element takes the leading DOFs of the node.
    for (int a = 1; a <= e.NDOFN; ++a) dofs[static_cast<std::size_t>(i * e.NDOFN + a - 1)] = last - c + a;
  }
}

bool rebuildDue() { return ctl->IREAS < 2 || ctl->ICOUP == 2; }

void bandedSolution(int MODE, void (*assemble)(int), void (*factor)(), void (*lower)(), void (*upper)(int)) {
  assemble(MODE);
  double t1 = clockNow();
  // When no new matrix is due, the two substitutions run on the factor left by an earlier call.
  if (rebuildDue()) {
    phase::Scope timing(phase::factorisation);
    phase::countFactorisation();
    factor();
  }
  double t2 = clockNow();
  clockAdd(t1, t2);
  phase::Scope timing(phase::solution);
  lower();
  // Each reading closes one step and opens the next, so no time falls between them; assembly lies
  // before the first reading and is not added here.
  t1 = clockNow();
  clockAdd(t2, t1);
  upper(MODE);
  clockAdd(t1, clockNow());
}

static void scaleMatrix(double* m, int n, int ld) {
  // Damping and mass matrices are optional, so a null pointer is passed over.
  if (m == nullptr || n == 0) return;
  double big = m[0];
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) big = std::max(big, m[i + static_cast<long>(j) * ld]);
  const double f = kInactiveScale * big;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) m[i + static_cast<long>(j) * ld] *= f;
}

void scaleInactive(SolverElement& e) {
  const int n = e.nevab();
  scaleMatrix(e.ESTIF, n, e.LDE);
  scaleMatrix(e.EDAMP, n, e.LDE);
  scaleMatrix(e.EMASA, n, e.LDE);
}

double* resultVector(int MODE) { return MODE == 1 ? mdl.ASDIS.data() : mdl.DISPM.data(); }
const double* prescribedValues(int MODE) { return MODE == 1 ? mdl.FIXED.data() : mdl.FIXWO.data(); }

// The view points into STIFFG's own storage, so take it again after that array is reallocated.
DiagonalBand diagonalBand() { return {mdl.STIFFG.data(), mdl.STIFFG.extent(1), ctl->NBAND}; }

void scatterSolution(const SolverProgram& prog, int MODE, const double* x1) {
  double* r = resultVector(MODE);
  const double* fix = prescribedValues(MODE);
  const int* iperm = mdl.IPERM.data();
  for (int n = 1; n <= ctl->NPOIN; ++n) {
    int c = 0, last = 0;
    prog.nodeDofs(n, c, last);
    for (int k = 1; k <= c; ++k) {
      const int d = last - c + k - 1;  // zero-based
      r[d] = fix[d];
      // Equation numbers are one-based: a DOF with equation 5 adds x1[4]. Restrained DOFs have 0
      // and keep just the prescribed value.
      if (iperm[d] != 0) r[d] += x1[iperm[d] - 1];
    }
  }
}

int dofOfEquation(int eq) {
  const long n = static_cast<long>(mdl.IPERM.size());
  for (long d = 1; d <= n; ++d)
    if (mdl.IPERM(d) == eq) return static_cast<int>(d);
  return 0;
}

namespace {

// Input node and its DOF holding DOF index d; node 0 when none does.
struct NodeDof {
  int node = 0, dof = 0;
};
NodeDof nodeOfDof(const SolverProgram& prog, int d) {
  if (d > 0 && prog.nodeDofs)
    for (int n = 1; n <= ctl->NPOIN; ++n) {
      int count = 0, last = 0;
      prog.nodeDofs(n, count, last);
      // With count = 3 and last = 9 the node holds DOFs 7 to 9, so d = 8 is its DOF 2.
      if (d > last - count && d <= last) return {prog.inputNode ? prog.inputNode(n) : n, d - (last - count)};
    }
  return {};
}

int equationDofOf(const SolverProgram& prog, int eq) {
  // Equation 0 must not reach the search, where it would match the first restrained DOF.
  return eq <= 0 ? 0 : prog.equationDof ? prog.equationDof(eq) : dofOfEquation(eq);
}

std::string nodePlace(const NodeDof& at) {
  return "NODE " + std::to_string(at.node) + ", DOF " + std::to_string(at.dof) + " OF THE NODE";
}

}  // namespace

// A user finds a mechanism by its node and direction, not by an equation.
std::string dofPlace(const SolverProgram& prog, int d) {
  const NodeDof at = nodeOfDof(prog, d);
  return at.node > 0 ? nodePlace(at) : "DOF " + std::to_string(d);
}

std::string equationPlace(const SolverProgram& prog, int eq) {
  const int d = equationDofOf(prog, eq);
  const NodeDof at = nodeOfDof(prog, d);
  return "EQUATION " + std::to_string(eq) +
         (at.node > 0 ? ", " + nodePlace(at) : " (DOF " + std::to_string(d) + ")");
}

std::string pivotMeasure(double pivot, double diag) {
  char b[96];
  std::snprintf(b, sizeof b, "PIVOT %.6E AGAINST ITS DIAGONAL %.6E", pivot, diag);
  return b;
}

namespace {

[[noreturn]] void singularWith(const SolverProgram& prog, int eq, const std::string& measured) {
  const int d = equationDofOf(prog, eq);
  if (eq <= 0)
    runEnd(prog, ">>>> SINGULAR SYSTEM: NULL PIVOT AT EQUATION (DOF)", eq, d, "SINGULAR SYSTEM: NULL PIVOT");
  const std::string why = "SINGULAR SYSTEM: NULL PIVOT AT " + equationPlace(prog, eq) + measured +
                          ": A MECHANISM OR A MISSING SUPPORT";
  const NodeDof at = nodeOfDof(prog, d);
  // The two numbers passed on are node and local DOF when a node is found, otherwise equation and
  // DOF index; the text changes with them.
  if (at.node > 0)
    runEnd(prog, ">>>> SINGULAR SYSTEM: NULL PIVOT AT NODE (DOF OF THE NODE)", at.node, at.dof, why);
  runEnd(prog, ">>>> SINGULAR SYSTEM: NULL PIVOT AT EQUATION (DOF)", eq, d, why);
}

}  // namespace

void singularAt(const SolverProgram& prog, int eq) { singularWith(prog, eq, ""); }

void singularAt(const SolverProgram& prog, int eq, double pivot, double diag) {
  singularWith(prog, eq, " (" + pivotMeasure(pivot, diag) + ")");
}

void singularAt(const SolverProgram& prog, int eq, const std::string& measured) {
  singularWith(prog, eq, measured);
}

double availableMegabytes() {
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return 0.0;
  char line[256];
  double kb = 0.0;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "MemAvailable: %lf kB", &kb) == 1) break;
  std::fclose(f);
  // Stays 0 when the file cannot be opened or has no such line, so 0 also means unknown.
  return kb / 1024.0;
}

int passThreads(long entries) {
  // Tested before the forced count, so a small pass stays on one thread even when a count is
  // forced; the limit of 16 does not apply to a forced count.
  if (entries < 200000) return 1;
  if (const int forced = forcedThreads(); forced > 0) return forced;
  return rt::freeTeamThreads(16);
}

bool switchedOff(const char* name) {
  const char* v = std::getenv(name);
  // An unset variable leaves the path on, but atoi also gives 0 for text that does not start with
  // a number, so "no" switches it off too.
  return v && std::atoi(v) == 0;
}

}  // namespace zelk::solv
