// The phase part of the shell data file: the number of load phases and,
// per phase, its loads (point, gravity, edge, face), its fixities with the
// equation numbering, and its increment lines. All of it is read before the
// analysis starts and kept in one record per phase.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/run/control.h"
#include "core/run/free_read.h"
#include "core/run/memory.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/text.h"
#include "shell/element/shell_math.h"
#include "shell/model/shell_input.h"
#include "shell/model/shell_module.h"
#include "shell/model/shell_read.h"

namespace zelk {

namespace {

ShellPhaseRecord& phase() { return shl.phasesRead[static_cast<std::size_t>(ctl->ISTAGE) - 1]; }
std::string ofPhase() { return " of load phase " + std::to_string(ctl->ISTAGE); }
void line(const std::string& s) { rt::writeRecord(2, s); }
int dof(int n, int k) { return 6 * (n - 1) + k; }

void checkNode(long n, const std::string& what) { shellread::inRange(n, 1, ctl->NPOIN, what + ofPhase()); }

}  // namespace

void DKTOPT_READDTSLOADINGANDBONDARY() {
  int nfases = 0;
  {
    // The line after the graphs-to-plot block: six words there are the
    // block; a count of phases and its first load lines read as the block
    // when it was left out.
    FreeRead r(1,
               "the number of load phases, which follows the six lines of the graphs-to-plot block after "
               "END_MATERIALS (read as the block: " +
                   shl.graphWords + ")");
    r.need(nfases);
  }
  if (nfases < 1)
    rt::ioError(1, "the number of load phases is " + std::to_string(nfases) + " (at least 1 expected)");
  shl.phasesRead.clear();
  const int ND = 6 * ctl->NPOIN;
  for (int p = 1; p <= nfases; ++p) {
    ctl->ISTAGE = p;
    shl.phasesRead.emplace_back();
    ShellPhaseRecord& rec = shl.phasesRead.back();
    rec.J_RHS.allocate(ND);
    rec.J_FIXED.allocate(ND);
    rec.IPERM.allocate(ND);
    if (ctl->LARGE == 2) rec.IPERM_CO.allocate(ND);
    DKTOPTREADDTSLOADINGDATA();
    DKTOPTREADDTSBOUNDAYCONDDATA();
    DKTOPTREADDTSLOADINGINCREMENTDATA();
  }
  const int NF = nfases > 0 ? nfases : 0;
  shl.BC_DATA.allocate(NF);
  for (int p = 1; p <= NF; ++p) shl.BC_DATA(p) = std::move(shl.phasesRead[p - 1]);
  shl.phasesRead.clear();
  ctl->ILAST = NF;
  CMEMBUNDARYCOND_INFO(shl.BC_DATA, ctl->LARGE, "BC_Data");
  // The shell runs static analyses whatever the control lines said.
  ctl->IDINA = 0;
  ctl->ITIMS = 1;
  ctl->ITHPL = ctl->ITHGN = ctl->ITHFC = 0;
  ctl->TEMPST = 0.0;
  rt::close(1);
  rt::close(2);
}

void DKTOPTREADDTSLOADINGDATA() {
  ShellPhaseRecord& rec = phase();
  const int p = ctl->ISTAGE;
  std::string title;
  if (!rt::readRecord(1, title)) rt::ioError(1, "end of file where the title" + ofPhase() + " was expected");
  rec.TITLE = rt::fpad(title, kShellTitle);
  {
    FreeRead r(1, "the stage record" + ofPhase());
    r.need(rec.ISTAGE);
  }
  // Elements whose stage is not above the phase's take part: a phase
  // before every element's stage has nothing to compute.
  int first = INT_MAX;
  for (int ie = 1; ie <= ctl->NELEM; ++ie) first = std::min(first, shl.VBAS5SH(ie).IFASE);
  if (rec.ISTAGE < first)
    rt::ioError(1, "the stage record" + ofPhase() + " gives stage " + std::to_string(rec.ISTAGE) +
                       ", before the stage of every element (the first is " + std::to_string(first) +
                       "): no element takes part");
  line("");
  line("");
  line(std::string(10, ' ') + "ECHO OF THERMAL AND MECHANICAL LOADS DATA FOLLOWS :");
  line(std::string(10, ' ') + std::string(49, '='));
  line("");
  line("");
  line(std::string(30, '-') + " LOAD NUMBER: " + rt::fmtI(p, 5) + " " + std::string(30, '-'));
  line("");
  line("");
  line("0" + rec.TITLE);
  line("");
  int flags[7] = {};
  {
    FreeRead r(1, "the load control line" + ofPhase());
    r.need(ctl->ILCON), r.need(rec.NINCR);
    for (int k = 3; k <= 6; ++k) r.need(flags[k]);
    r.need(ctl->IDINA);
    ctl->IDINA = 0;
    r.need(ctl->ITIMS), r.need(ctl->ITHPL), r.need(ctl->ITHGN), r.need(ctl->ITHFC);
    r.need(ctl->TEMPST);
    // Its last value stands where the 3D program's stage temperature does;
    // the shell heats nothing, so a temperature given would do nothing.
    if (ctl->TEMPST != 0.0)
      rt::ioError(1, "the load control line" + ofPhase() + " gives the temperature " +
                         shellread::number(ctl->TEMPST) +
                         ": the shell program takes no temperature (give 0)");
  }
  rec.LOADSW = ctl->ILCON;
  shl.J_RHS.fill(0.0);
  if (flags[3] != 0) DKTOPTREADDTSLOADINGDATAPUNCTUAL();
  line("");
  line(std::string(80, '-'));
  line("");
  if (flags[4] != 0) DKTOPTREADDTSLOADINGDATAGRAVITY();
  if (flags[5] != 0) DKTOPTREADDTSLOADINGDATAEDGE();
  if (flags[6] != 0) DKTOPTREADDTSLOADINGDATAFACE();
  line("");
  line("0     " + std::string(" NUMERO TOTAL DE CARGAS POR ELEMENTO"));
  line("");
  line("");
  std::string closing;
  shellread::text(closing, 20, "the closing word of the loads block" + ofPhase());
  for (int i = 1; i <= 6 * ctl->NPOIN; ++i) rec.J_RHS(i) = shl.J_RHS(i);
}

void DKTOPTREADDTSLOADINGDATAPUNCTUAL() {
  line("");
  line(std::string(30, '-') + " NODAL LOADS " + std::string(30, '-'));
  line("");
  int n = 0;
  do {
    {
      FreeRead r(1, "a node record of the point loads" + ofPhase());
      r.need(n);
    }
    checkNode(n, "the node of a point load");
    FreeRead r(1, "the six values of the point load on node " + std::to_string(n) + ofPhase());
    for (int k = 1; k <= 6; ++k) shl.J_RHS(dof(n, k)) += r.real();
  } while (n != ctl->NPOIN);
}

void DKTOPTREADDTSLOADINGDATAGRAVITY() {
  double g[4] = {}, G = 0.0;
  {
    FreeRead r(1, "the gravity record" + ofPhase());
    r.need(g[1]), r.need(g[2]), r.need(g[3]), r.need(G);
  }
  {
    FreeRead r(1, "the second gravity record" + ofPhase());
    r.integer();
    r.integer();
  }
  line(" GRAVITY DIRECT." + rt::fmtG(g[1], 10, 3) + rt::fmtG(g[2], 10, 3) + rt::fmtG(g[3], 10, 3));
  line("");
  line(" CONST. GRAVITAT. =" + rt::fmtG(G, 10, 3));
  const int stage = phase().ISTAGE;
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    const ShellElementRecord& e = shl.VBAS5SH(ie);
    if (e.IFASE > stage) continue;
    const int c = e.IMATC;
    double mass = 0.0;
    for (int L = shl.I_LAY(c) + 1; L <= shl.I_LAY(c) + shl.NULAY(c); ++L) {
      double rho = 0.0;
      for (int j = shl.I_MATS(L) + 1; j <= shl.I_MATS(L + 1); ++j) {
        const int m = shl.J_MATS(j);
        // A negative density would turn the weight round.
        if (shl.PROPS(4, m) < 0.0)
          shellRunEnd(" >>>> NEGATIVE DENSITY", m, shl.PROPS(4, m),
                      "material " + std::to_string(m) + ": slot 4, the density, is " +
                          shellread::number(shl.PROPS(4, m)) +
                          " (0 or more expected) for the weight of element " + std::to_string(ie) +
                          ofPhase());
        rho += shl.J_PARTV(j) * shl.PROPS(4, m);
      }
      mass += shl.J_THLAY(L) * rho;
    }
    const double W = G * e.EAREA * mass;
    for (int a = 1; a <= 3; ++a)
      for (int k = 1; k <= 3; ++k) shl.J_RHS(dof(e.ENOD(a), k)) += W * g[k] / 3.0;
  }
}

namespace {

// The elements by node, to find the element of a loaded edge.
struct ElementsByNode {
  std::vector<std::vector<int>> of;
  ElementsByNode() : of(static_cast<std::size_t>(ctl->NPOIN) + 1) {
    for (int e = 1; e <= ctl->NELEM; ++e)
      for (int k = 1; k <= 3; ++k) of[static_cast<std::size_t>(shl.VBAS5SH(e).ENOD(k))].push_back(e);
  }
};

// The membrane's edge carries, besides the linear motion of its ends, a
// normal bulge of (L / 8) (wj - wi) 4 s (1 - s) alpha_b from the drilling
// rotations, alpha_b = 3/2, s from i to j, i -> j running counter-clockwise
// about the element's normal e3 and n outward. A uniform traction q is
// then consistent with the forces q L / 2 at the ends and the moments -+
// alpha_b (q . n) L^2 / 12 about e3 at i and j; without them the drilling
// rotations of a free edge take up the difference. The first element with
// both nodes gives the plane of the edge.
void addEdgeDrillingMoments(const ElementsByNode& by, int a, int b, const double* q, double L) {
  constexpr double ALPHA_B = 1.5;
  for (int e : by.of[static_cast<std::size_t>(a)]) {
    const ShellElementRecord& rec = shl.VBAS5SH(e);
    int k = 0;
    while (k < 3 && rec.ENOD(k + 1) != a) ++k;
    const int next = rec.ENOD(k == 2 ? 1 : k + 2), prev = rec.ENOD(k == 0 ? 3 : k);
    if (next != b && prev != b) continue;
    const int i = next == b ? a : b, j = next == b ? b : a;
    ShVec3 u, v, t;
    for (int d = 1; d <= 3; ++d) {
      u(d) = shl.COORD(d, rec.ENOD(2)) - shl.COORD(d, rec.ENOD(1));
      v(d) = shl.COORD(d, rec.ENOD(3)) - shl.COORD(d, rec.ENOD(1));
    }
    ShVec3 e3 = CROSS_PRODUCT(u, v);
    const double area2 = std::sqrt(e3(1) * e3(1) + e3(2) * e3(2) + e3(3) * e3(3));
    if (!(area2 > 0.0) || !(L > 0.0)) return;
    for (int d = 1; d <= 3; ++d) {
      e3(d) /= area2;
      t(d) = (shl.COORD(d, j) - shl.COORD(d, i)) / L;
    }
    const ShVec3 n = CROSS_PRODUCT(t, e3);
    const double M = ALPHA_B * (q[1] * n(1) + q[2] * n(2) + q[3] * n(3)) * L * L / 12.0;
    for (int d = 1; d <= 3; ++d) {
      shl.J_RHS(dof(i, 3 + d)) -= M * e3(d);
      shl.J_RHS(dof(j, 3 + d)) += M * e3(d);
    }
    return;
  }
}

}  // namespace

void DKTOPTREADDTSLOADINGDATAEDGE() {
  int NE = 0;
  {
    FreeRead r(1, "the number of loaded edges" + ofPhase());
    r.need(NE);
  }
  line("0     TOTAL LOADED EDGES =," + rt::fmtI(NE, 5));
  line("0     LIST OF LADED EDGES AND ITS VAL.");
  const ElementsByNode elements;
  for (int k = 1; k <= NE; ++k) {
    const std::string what = "loaded edge " + std::to_string(k);
    double ra = 0.0, rb = 0.0;
    {
      FreeRead r(1, "the end nodes of " + what + ofPhase());
      r.need(ra), r.need(rb);
    }
    const long a = std::isfinite(ra) ? static_cast<long>(std::fmax(std::fmin(ra, 2e9), -2e9)) : 0;
    const long b = std::isfinite(rb) ? static_cast<long>(std::fmax(std::fmin(rb, 2e9), -2e9)) : 0;
    checkNode(a, "the first node of " + what);
    checkNode(b, "the second node of " + what);
    double q[7] = {};
    {
      FreeRead r(1, "the six values of " + what + ofPhase());
      for (int i = 1; i <= 6; ++i) r.need(q[i]);
    }
    double L2 = 0.0;
    for (int j = 1; j <= 3; ++j) L2 += std::pow(shl.COORD(j, b) - shl.COORD(j, a), 2);
    const double L = std::sqrt(L2);
    for (int i = 1; i <= 6; ++i) {
      shl.J_RHS(dof(a, i)) += q[i] * L / 2.0;
      shl.J_RHS(dof(b, i)) += q[i] * L / 2.0;
    }
    addEdgeDrillingMoments(elements, static_cast<int>(a), static_cast<int>(b), q, L);
  }
}

void DKTOPTREADDTSLOADINGDATAFACE() {
  int NF = 0;
  {
    FreeRead r(1, "the number of loaded elements" + ofPhase());
    r.need(NF);
  }
  line("0     TOTAL ELEMENT LOADED =" + rt::fmtI(NF, 5));
  line("0     LIST OF ELEMENT LOADED AND ITS VAL.");
  for (int k = 1; k <= NF; ++k) {
    const std::string what = "face load " + std::to_string(k);
    int ie = 0, s = 0, j = 0;
    {
      FreeRead r(1, "the element record of " + what + ofPhase());
      r.need(ie), r.need(s), r.need(j);
    }
    shellread::inRange(ie, 1, ctl->NELEM, "the element of " + what + ofPhase());
    shellread::inRange(s, 0, 1, "the system code of " + what + ofPhase());
    if (s == 0) shellread::inRange(j, 0, 1, "the projection code of " + what + ofPhase());
    double p[4] = {};
    {
      FreeRead r(1, "the three values of " + what + ofPhase());
      r.need(p[1]), r.need(p[2]), r.need(p[3]);
    }
    const ShellElementRecord& e = shl.VBAS5SH(ie);
    const double A = e.EAREA;
    double f[4] = {};
    if (s == 0 && j == 0) {
      for (int i = 1; i <= 3; ++i) f[i] = A * p[i] / 3.0;
    } else if (s == 0) {
      double Ap[4] = {};
      DKTOPTEVALELEMENTAREAPROYECTED(ie, Ap[1], Ap[2], Ap[3]);
      for (int i = 1; i <= 3; ++i) f[i] = Ap[i] * p[i] / 3.0;
    } else {
      // The frame's rows are the local axes: local to global is its transpose.
      const ShMat3 R = eulerFrame(e.EANGLES);
      for (int i = 1; i <= 3; ++i)
        for (int m = 1; m <= 3; ++m) f[i] += A / 3.0 * R(m, i) * p[m];
    }
    for (int a = 1; a <= 3; ++a)
      for (int i = 1; i <= 3; ++i) shl.J_RHS(dof(e.ENOD(a), i)) += f[i];
  }
}

// The areas of the element projected on the planes normal to X, Y and Z:
// sizes of areas, whatever the node order.
void DKTOPTEVALELEMENTAREAPROYECTED(int IELEM, double& AX, double& AY, double& AZ) {
  const ShellElementRecord& e = shl.VBAS5SH(IELEM);
  double x[4], y[4], z[4];
  for (int a = 1; a <= 3; ++a) {
    x[a] = shl.COORD(1, e.ENOD(a));
    y[a] = shl.COORD(2, e.ENOD(a));
    z[a] = shl.COORD(3, e.ENOD(a));
  }
  AX = std::fabs(0.5 * (y[1] * (z[2] - z[3]) + y[2] * (z[3] - z[1]) + y[3] * (z[1] - z[2])));
  AY = std::fabs(0.5 * (x[1] * (z[2] - z[3]) + x[2] * (z[3] - z[1]) + x[3] * (z[1] - z[2])));
  AZ = std::fabs(0.5 * (x[1] * (y[2] - y[3]) + x[2] * (y[3] - y[1]) + x[3] * (y[1] - y[2])));
}

void DKTOPTREADDTSBOUNDAYCONDDATA() {
  ShellPhaseRecord& rec = phase();
  const int ND = 6 * ctl->NPOIN;
  shl.J_FIXED.fill(0.0);
  shl.IPERM.fill(0);
  std::vector<int> I_FIXED(ND + 1, 0);
  int NR = 0;
  {
    FreeRead r(1, "the fixity header" + ofPhase());
    r.need(NR);
    r.integer();
  }
  for (int k = 1; k <= NR; ++k) {
    int n = 0, code = 0;
    double PRESC[7] = {};
    {
      FreeRead r(1, "fixity record " + std::to_string(k) + ofPhase());
      r.need(n);
      r.code(code, 6, "node " + std::to_string(n));
      for (int j = 1; j <= 6; ++j) r.need(PRESC[j]);
    }
    checkNode(n, "the node of fixity record " + std::to_string(k));
    std::string echo = " " + rt::fmtI(n, 7) + "     " + rt::fmtI(code, 10) + "      ";
    for (int j = 1; j <= 6; ++j) echo += rt::fmtGWidened(PRESC[j], 10, 6);
    line(echo);
    int A = 100000, rest = code;
    for (int j = 1; j <= 6; ++j) {
      shl.J_FIXED(dof(n, j)) = PRESC[j];
      if (A <= rest) {
        rest -= A;
        I_FIXED[dof(n, j)] = 1;
      }
      A /= 10;
    }
  }
  int next = 0;
  if (ctl->LARGE == 0) {
    for (int i = 1; i <= ND; ++i)
      if (I_FIXED[i] == 0) shl.IPERM(i) = ++next;
  } else if (ctl->LARGE == 2) {
    for (int i = 1; i <= ND; ++i)
      if (I_FIXED[i] == 0 || shl.J_FIXED(i) != 0.0) shl.IPERM(i) = ++next;
    shl.IPERM_CO.fill(0);
    next = 0;
    for (int i = 1; i <= ND; ++i)
      if (I_FIXED[i] == 0) shl.IPERM_CO(i) = ++next;
  }
  for (int c = 1; c <= 2; ++c) {
    FreeRead r(1, "closing record " + std::to_string(c) + " of the fixity block" + ofPhase());
    r.real();
  }
  for (int i = 1; i <= ND; ++i) {
    rec.J_FIXED(i) = shl.J_FIXED(i);
    rec.IPERM(i) = shl.IPERM(i);
    if (ctl->LARGE == 2) rec.IPERM_CO(i) = shl.IPERM_CO(i);
  }
}

namespace {
// No increment iterates a million times; the history table takes 16 bytes an iteration.
constexpr int kMaxIterationLimit = 1000000;
// The shell steps by the load factor alone: a line that asks for arc length
// is run under load control, and its author must hear of it.
void noteArcLength(double type, const std::string& what) {
  const int t = static_cast<int>(std::trunc(type));
  if (t == 0) return;
  const std::string note = "NOTICE: " + what + " (line " + std::to_string(rt::lineNumber(1)) + " of " +
                           rt::fileName(1) + ") gives arc-length type " + std::to_string(t) +
                           ", but the shell program runs load control only: every increment adds the "
                           "line's load factor, and a limit point is passed by a jump or not at all";
  line("");
  line(" " + note);
  line("");
  rt::errorLine(note);
}

}  // namespace

void DKTOPTREADDTSLOADINGINCREMENTDATA() {
  ShellPhaseRecord& rec = phase();
  const int t = rec.NINCR;
  if (t < 1)
    rt::ioError(1, "the load control line" + ofPhase() + " gives " + std::to_string(t) +
                       " increments (at least 1 expected)");
  std::vector<double> table;
  long s = 0;
  int i = 0;
  while (s != t) {
    ++i;
    const std::string what = "increment line " + std::to_string(i) + ofPhase();
    FreeRead r(1, what);
    const std::size_t at = table.size();
    table.resize(at + kShellIncCols);
    for (int c = 0; c < kShellIncCols; ++c) table[at + c] = r.real();
    // Columns other than the load factor, time step, tolerance and arc
    // length are counts and codes the driver takes as int.
    // The iteration history is sized from the limit.
    // An increment that may not iterate has no solution.
    if (!(table[at + 4] >= 1.0))
      rt::ioError(1, what + ": the iteration limit " + shellread::number(table[at + 4]) +
                         " allows no iteration (at least 1 expected)");
    if (!(table[at + 4] <= kMaxIterationLimit))
      rt::ioError(1, what + ": the iteration limit " + shellread::number(table[at + 4]) + " is above " +
                         std::to_string(kMaxIterationLimit));
    for (int c = 5; c <= kShellIncCols; ++c) {
      const double v = table[at + c - 1];
      if (c != 12 && !(std::fabs(v) < 2.0e9))
        rt::ioError(1, what + ": value " + std::to_string(c) + " is " + shellread::number(v) +
                           ", a count or code no integer holds");
    }
    // Every line runs at least one increment, and the lines add up to the
    // phase's count: the driver would otherwise never leave a line.
    const double c1 = table[at];
    if (!(c1 >= 1.0) || !(c1 < 2.0e9))
      rt::ioError(
          1, what + " runs " + std::to_string(c1) + " increments (a whole number of at least 1 expected)");
    noteArcLength(table[at + 10], what);
    s = static_cast<long>(static_cast<double>(s) + c1);
    if (s > t)
      rt::ioError(1, "the increment lines" + ofPhase() + " add up to " + std::to_string(s) +
                         " increments, more than the " + std::to_string(t) + " of its control line");
  }
  rec.NLINES = i;
  rec.INCREMENTDATA.allocate(kShellIncCols, i);
  for (std::size_t k = 0; k < table.size(); ++k) rec.INCREMENTDATA.data()[k] = table[k];
}

}  // namespace zelk
