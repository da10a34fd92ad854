// Temperature field of a thermo-mechanical plane run ("ACOP2D"): the
// thermal records of a load case's fixity block (prescribed nodal
// temperatures, convecting sides with their ambient temperature), the
// steady heat conduction over the plane elements that gives every node its
// temperature, and the residual that lets the mechanical iterations start
// from the new thermal strains.
//
// Conduction integrates like the stiffness (thickness, 2 pi r); a
// convecting side integrates per unit length like an edge load.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/numerics/numeric_helpers.h"
#include "core/run/control.h"
#include "core/run/free_read.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/checks2d.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/driver/runend2d.h"
#include "plane2d/elements/elements2d.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/loads/loads2d.h"
#include "plane2d/state2d.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/text.h"
#include "solvers/family/solvers.h"

namespace zelk {

namespace {

std::string ofCase() { return " of load case " + std::to_string(ctl->ISTAGE); }

// Element conductivity matrix of the current plane element, NNODE square.
void conductivity(std::vector<double>& K) {
  const int n = ctl->NNODE;
  K.assign(static_cast<std::size_t>(n) * n, 0.0);
  double kx = 0.0, ky = 0.0, thick = 0.0;
  PROCOM_V(kx, 55);
  PROCOM_V(ky, 56);
  shareMean(thick, 3);
  for (int i = 1; i <= n; ++i)
    for (int d = 1; d <= 2; ++d) elm->ELCOD(d, i) = mdl.COORD(mdl.LPNINV(std::abs(elm->LNODS(i))), d);
  ctl->KGPNT = 0;
  for (int ig = 1; ig <= ctl->NGAUX; ++ig)
    for (int jg = 1; jg <= ctl->NGAUY; ++jg) {
      ++ctl->KGPNT;
      ++law2d.KGASP;
      double det = 0.0;
      SFR2D(elm->POSGP(IEQFU(ig, jg)), elm->POSGP(ig));
      JACOB2D(det);
      double dv = secondWeight2D(jg) * det * elm->WEIGP(ig);
      if (ctl->NTYPE == 5) dv *= kTwoPi2D * m2d.GPCOD(1, ctl->KGPNT);
      if (thick != 0.0) dv *= thick;
      for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i)
          K[(i - 1) + n * (j - 1)] +=
              (kx * elm->CARTD(1, i) * elm->CARTD(1, j) + ky * elm->CARTD(2, i) * elm->CARTD(2, j)) * dv;
    }
}

// One-based compressed rows of a symmetric system built from entries.
struct Rows {
  std::vector<std::vector<std::pair<int, double>>> r;
  explicit Rows(int n) : r(static_cast<std::size_t>(n) + 1) {}
  void add(int i, int j, double v) { r[i].push_back({j, v}); }
};

}  // namespace

bool thermalField2D() { return thermal2d.field; }

void readPrescribedTemperatures2D(int NFIXT) {
  Thermal2D& t = thermal2d;
  if (NFIXT < 0 || NFIXT > ctl->NPOIN)
    stop2D(" >>>> THERMAL RESTRAINED-NODE COUNT OUTSIDE 0..NPOIN", NFIXT, ctl->NPOIN);
  t.fixed.assign(static_cast<std::size_t>(ctl->NPOIN) + 1, 0);
  t.given.assign(static_cast<std::size_t>(ctl->NPOIN) + 1, 0.0);
  mdl.NOFIXT.allocate(NFIXT);
  if (NFIXT > 0) {
    rt::writeRecord(2, "");
    rt::writeRecord(2, "          ECHO OF PRESCRIBED TEMPERATURES :");
    rt::writeRecord(2, "       NODE      CODE   TEMPERATURE");
  }
  for (int i = 1; i <= NFIXT; ++i) {
    FreeRead rd(1, "thermal restrained node " + std::to_string(i) + ofCase());
    const int node = rd.integer(), code = rd.integer();
    const double temp = rd.real();
    rt::writeRecord(2, " " + rt::fmtI(node, 9) + "     " + rt::fmtI(code, 5) + "  " + rt::fmtE(temp, 12, 5));
    const int m = at(mdl.LPNTN, "LPNTN", node);
    mdl.NOFIXT(i) = node;
    if (code != 0) {
      t.fixed[m] = 1;
      t.given[m] = temp;
    }
  }
  // A node given twice would take the later temperature unseen.
  if (NFIXT > 0) CHECKT_V2D();
}

void readConvectingSides2D(int NCONVE) {
  Thermal2D& t = thermal2d;
  if (NCONVE < 0 || NCONVE > 8 * std::max(ctl->NELEM, 0))
    stop2D(" >>>> CONVECTION RECORD COUNT OUTSIDE 0..8*NELEM", NCONVE, ctl->NELEM);
  mdl.ICONVE.allocate(std::max(NCONVE, 0), 5);
  t.ambient.assign(static_cast<std::size_t>(std::max(NCONVE, 0)) + 1, 0.0);
  if (NCONVE > 0) {
    rt::writeRecord(2, "");
    rt::writeRecord(2, "          ECHO OF CONVECTING SIDES :");
    rt::writeRecord(2, "    ELEMENT     SIDE NODES          AMBIENT");
  }
  for (int r = 1; r <= NCONVE; ++r) {
    FreeRead rd(1, "convecting side " + std::to_string(r) + ofCase());
    const int e = rd.integer();
    if (e < 1 || e > ctl->NELEM) stop2D(" >>>> CONVECTING SIDE ON AN ELEMENT OUTSIDE 1..NELEM", r, e);
    int ns = 0, ng = 0;
    NODEG1_V2D(e, ns, ng);
    if (ctl->NTYPE < 3 || ctl->NTYPE > 4)
      stop2D(" >>>> CONVECTION ONLY ON PLANE-STRESS OR PLANE-STRAIN ELEMENTS", r, e);
    mdl.ICONVE(r, 1) = e;
    std::string line = " " + rt::fmtI(e, 10) + "  ";
    for (int k = 1; k <= ns; ++k) {
      const int node = rd.integer();
      if (node < 1 || node > ctl->NPOIN) stop2D(" >>>> CONVECTING SIDE NODE OUTSIDE 1..NPOIN", r, node);
      mdl.ICONVE(r, k + 1) = node;
      line += rt::fmtI(node, 6);
    }
    t.ambient[r] = rd.real();
    rt::writeRecord(2, line + "  " + rt::fmtE(t.ambient[r], 12, 5));
  }
}

void conductionSolve2D(int NCONVE) {
  Thermal2D& t = thermal2d;
  t.field = true;
  const int np = ctl->NPOIN;
  Rows rows(np);
  std::vector<double> rhs(static_cast<std::size_t>(np) + 1, 0.0);
  if (t.heat.size() == rhs.size()) rhs = t.heat;
  std::vector<double> K;
  law2d.KGASP = 0;
  for (int e = 1; e <= ctl->NELEM; ++e) {
    BASE5O_V2D(e);
    // Their thermal strains are not built: a silent answer without them would be wrong.
    if (ctl->NTYPE < 3 || ctl->NTYPE > 5)
      stop2D(" >>>> THERMAL STRAINS OF BAR ELEMENTS NOT AVAILABLE", e, ctl->NTYPE);
    ctl->IELEM = e;
    ctl->IMATC = m2d.MATNO(1);
    ctl->NCOMP = mdl.NUCOM(ctl->IMATC);
    conductivity(K);
    const int n = ctl->NNODE;
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i)
        rows.add(std::abs(elm->LNODS(i)), std::abs(elm->LNODS(j)), K[(i - 1) + n * (j - 1)]);
  }
  // h N N over each side, and its ambient share h T_amb N = (h N N) T_amb.
  for (int r = 1; r <= NCONVE; ++r) {
    const int e = mdl.ICONVE(r, 1);
    BASE5O_V2D(e);
    for (int j = 1; j <= ctl->NEVAB; ++j)
      for (int i = 1; i <= ctl->NEVAB; ++i) elm->ESTIF(i, j) = 0.0;
    CONVEC_V2D(e, r);
    for (int i = 1; i <= ctl->NNODE; ++i)
      for (int j = 1; j <= ctl->NNODE; ++j) {
        const double c = elm->ESTIF(i, j);
        if (c == 0.0) continue;
        rows.add(std::abs(elm->LNODS(i)), std::abs(elm->LNODS(j)), c);
        rhs[std::abs(elm->LNODS(i))] += c * t.ambient[r];
      }
  }
  // Free nodes: those that conduct and carry no prescribed temperature.
  std::vector<int> eq(static_cast<std::size_t>(np) + 1, 0);
  int nf = 0;
  for (int m = 1; m <= np; ++m)
    if (!t.fixed[m] && !rows.r[m].empty()) eq[m] = ++nf;
  // A node that conducts nothing has no temperature of its own.
  for (int m = 1; m <= np; ++m) {
    if (eq[m] == 0) continue;
    double d = 0.0;
    for (const auto& [c, v] : rows.r[m])
      if (c == m) d += v;
    if (!(d > 0.0)) stop2D(" >>>> NODE WITHOUT HEAT CONDUCTION (PROPERTIES 55, 56)", mdl.LPNINV(m), d);
  }
  std::vector<int> IA(static_cast<std::size_t>(nf) + 1, 0), JA;
  std::vector<double> A, B(static_cast<std::size_t>(std::max(nf, 1)), 0.0), X(B.size(), 0.0);
  IA[0] = 1;
  for (int m = 1; m <= np; ++m) {
    if (eq[m] == 0) continue;
    auto& row = rows.r[m];
    std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    double b = rhs[m];
    int last = 0;
    for (const auto& [c, v] : row) {
      if (t.fixed[c]) {
        b -= v * t.given[c];
      } else if (eq[c] == last && !JA.empty()) {
        A.back() += v;
      } else {
        JA.push_back(eq[c]);
        A.push_back(v);
        last = eq[c];
      }
    }
    B[eq[m] - 1] = b;
    IA[eq[m]] = static_cast<int>(JA.size()) + 1;
  }
  if (nf > 0)
    SOLVER_PARDISO_NON_SYM(A.data(), B.data(), X.data(), IA.data(), JA.data(), nf, static_cast<int>(A.size()),
                           1);
  for (int m = 1; m <= np; ++m) mdl.TDISPT(m, 1) = t.fixed[m] ? t.given[m] : eq[m] ? X[eq[m] - 1] : 0.0;
  rt::writeRecord(2, "");
  rt::writeRecord(2, "0     TEMPERATURES");
  rt::writeRecord(2, "0      NODO   TEMPERATURE");
  for (int n = 1; n <= np; ++n)
    rt::writeRecord(2, rt::fmtI(n, 10) + "  " + rt::fmtE(mdl.TDISPT(mdl.LPNTN(n), 1), 12, 6));
}

void thermalResidual2D() {
  if (!thermalField2D()) return;
  RESIDU_V2D();
  for (int e = 1; e <= ctl->NELEM; ++e) {
    BASE5O_V2D(e);
    for (int k = 1; k <= ctl->NEVAB; ++k) elm->ELOAD(k, 1) = elm->TLOAD(k) - elm->ELOAD(k, 1);
    BASE5I_V2D(e);
  }
}

}  // namespace zelk
