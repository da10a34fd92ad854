// The loads block of one plane load case: title, loaded phases, header,
// point loads, gravity, loaded edges, thermal records and the dynamic data.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/numerics/numeric_helpers.h"
#include "core/run/accelerogram.h"
#include "core/run/control.h"
#include "core/run/file_set.h"
#include "core/run/free_read.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/driver/runend2d.h"
#include "plane2d/elements/elements2d.h"
#include "plane2d/input/input2d.h"
#include "plane2d/loads/loads2d.h"
#include "plane2d/state2d.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/stop.h"
#include "runtime/text.h"

namespace zelk {

// Reads the loads block of a load case and turns every mechanical load into nodal forces of the
// elements. LOADPS_V2D drives it: it clears column 1 of RLOAD, then point loads, gravity and
// loaded edges add to it, so the column ends as the full load of the case. LOADPT_V2D reads the
// thermal records and sends them to the element loads, to the nodal heat or nowhere, depending on
// the run. dynamicData then takes the time step and load table from channel 16. Records are read
// in sequence, so the order of the calls is the order of the data.
std::string& loadCaseTitle2D() {
  static std::string title(72, ' ');
  return title;
}

namespace {

std::string caseText() { return " of load case " + std::to_string(ctl->ISTAGE); }

const char* task(int f) { return f == 0 ? "NO " : "YES"; }

// Immediate stop with a console line, without the run-end report.
[[noreturn]] void consoleStop(const std::string& line) { rt::stop(1, line); }

// Zero is accepted as an entry that names no phase, and callers skip it. Any other number has to
// lie in 1 to NFASE, so a model without phases can list nothing but zeros.
void readPhases(std::vector<int>& list, const std::string& what) {
  FreeRead rd(1, what + caseText());
  const int n = rd.integer();
  list.clear();
  for (int i = 1; i <= n; ++i) {
    const int p = rd.integer();
    if (p != 0 && (p < 1 || p > ctl->NFASE)) tableIndexFault("ACTIV", 1, p, 1, ctl->NFASE);
    list.push_back(p);
  }
}

// A node's load goes to the first element that holds the node and to no other. Assembly sums the
// elements, so a load of 10 on a node shared by four elements would otherwise count as 40. The
// list has no count: it ends with the record of node NPOIN, which therefore has to be present even
// when its loads are zero.
void pointLoads() {
  rt::write(2, "(/,30('-'),' NODAL LOADS ',30('-'),/)");
  for (;;) {
    int N = 0;
    {
      // A list that does not end on the last node runs into the next block.
      FreeRead rd(1, "loaded node" + caseText() +
                         " (the point-load list ends with the record of node NPOIN = " +
                         std::to_string(ctl->NPOIN) + ")");
      N = rd.integer();
    }
    // N is the number used in the data and m the internal one. LNODS holds internal numbers, so
    // the search below compares with m.
    const int m = at(mdl.LPNTN, "LPNTN", N);
    BASE6O_V2D(m);
    const int d = c2d.NDFNOD;
    // As many values are read as the node has DOFs; the zeros let the loop over NDOFN below add
    // nothing for the remaining ones.
    double point[3] = {0.0, 0.0, 0.0};
    {
      FreeRead rd(1, "loads of node " + std::to_string(N) + caseText());
      for (int j = 0; j < d; ++j) point[j] = rd.real();
    }
    rt::write(2, "(I5,3(1X,E12.5))", {m, std::span<const double>(point, static_cast<std::size_t>(d))});
    for (int ie = 1; ie <= ctl->NELEM; ++ie) {
      BASE5O_V2D(ie);
      bool hit = false;
      for (int k = 1; k <= ctl->NNODE && !hit; ++k) {
        if (std::abs(elm->LNODS(k)) != m) continue;
        for (int j = 1; j <= ctl->NDOFN; ++j) elm->RLOAD((k - 1) * ctl->NDOFN + j, 1) += point[j - 1];
        hit = true;
      }
      if (hit) {
        // The element is stored back before leaving the loop, or the addition would be lost with
        // the next fetch.
        BASE5I_V2D(ie);
        break;
      }
    }
    // The list ends with the mesh's last node.
    if (N == ctl->NPOIN) break;
  }
}

// Works on the element fetched last. COORD is ordered by input number and LNODS by internal
// number, so LPNINV translates between them.
void elementCoordinates() {
  for (int k = 1; k <= ctl->NNODE; ++k) {
    const int p = mdl.LPNINV(std::abs(elm->LNODS(k)));
    elm->ELCOD(1, k) = mdl.COORD(p, 1);
    elm->ELCOD(2, k) = mdl.COORD(p, 2);
  }
}

// Integrates the weight over each element of the listed phases and shares it among the nodes by
// the shape functions. Zero density, or weight on a phase that is not active in this case, stops
// the run.
void gravity() {
  double angle = 0.0, g = 0.0;
  {
    FreeRead rd(1, "gravity record" + caseText());
    angle = rd.real();
    g = rd.real();
  }
  std::vector<int> asw;
  readPhases(asw, "self-weight phases");
  std::vector<int> swfas(static_cast<std::size_t>(std::max(ctl->NFASE, 0)) + 1, 0);
  for (int p : asw)
    if (p >= 1) swfas[p] = 1;
  rt::write(2, "('0',' ANGULO GRAVIT =',F10.3,' CONST. GRAVITAT. =',F10.3)", {angle, g});
  std::string line = "  Fases Cargadas: ";
  for (int p : asw) line += "  " + rt::fmtI(p, 4);
  rt::writeRecord(2, line);
  // The divisor is the number of degrees in a radian, in single precision.
  const double a = angle / 57.295780181884766;
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V2D(ie);
    const int ph = c2d.IFASEL;
    // A model without construction stages (a plane frame's) weighs whole.
    const bool staged = ctl->NFASE > 0;
    // In a staged model an element without a valid phase, or whose phase is not listed, gets no
    // weight.
    if (staged && (ph < 1 || ph > ctl->NFASE || swfas[ph] == 0)) continue;
    ctl->IMATC = m2d.MATNO(1);
    ctl->NCOMP = at(mdl.NUCOM, "NUCOM", ctl->IMATC);
    double t = 0.0, rho = 0.0;
    shareMean(t, 3);
    PROCOM_V(rho, 4);
    if (const int m = negativeDensityMaterial())
      refuseNegativeDensity(m, mdl.PROPS(m, 4),
                            "for the weight of element " + std::to_string(ie) + caseText());
    if (rho == 0.0) consoleStop(" NO PUEDO RESOLVER CON DENSIDAD NULA ");
    if (staged && mdl.ACTIV(ph) == 0) consoleStop(" ERROR: FASE NO ACTIVA CON PESO ");
    // The angle is measured from the downward vertical: with rho 2 and g 9.8, angle 0 gives (0,
    // -19.6) and angle 90 gives (19.6, 0).
    const double gx = std::sin(a) * rho * g, gy = -rho * g * std::cos(a);
    elementCoordinates();
    const bool bar = ctl->NTYPE == 1 || ctl->NTYPE == 2;
    const int outer = ctl->NGAUX, inner = ctl->NGAUY;
    // KGPNT counts the points of one element and selects the column of GPCOD read below, so it has
    // to restart with each element.
    ctl->KGPNT = 0;
    for (int ig = 1; ig <= outer; ++ig) {
      const double s1 = elm->POSGP(ig);
      for (int jg = 1; jg <= inner; ++jg) {
        ++ctl->KGPNT;
        double dv = 0.0;
        if (bar) {
          SFR1D_V2D(s1);
          double len = 0.0;
          JACOB1D_V2D(len);
          dv = len * elm->WEIGP(ig);
        } else {
          const double s2 = elm->POSGP(IEQFU(ig, jg));
          SFR2D(s2, s1);
          double det = 0.0;
          JACOB2D(det);
          dv = secondWeight2D(jg) * det * elm->WEIGP(ig);
          // A t of 0 leaves the factor out, as if it were 1; multiplying by it would remove the
          // weight.
          if (t != 0.0) dv *= t;
          // An axisymmetric point stands for a full ring, so its area is multiplied by 2 pi times
          // the radius.
          if (ctl->NTYPE == 5) dv *= kTwoPi2D * m2d.GPCOD(1, ctl->KGPNT);
        }
        // The shape functions add up to 1 at a point, so the nodal shares add up to the weight of
        // that point.
        for (int k = 1; k <= ctl->NNODE; ++k) {
          elm->RLOAD((k - 1) * ctl->NDOFN + 1, 1) += gx * dv * elm->SHAPEN(k);
          elm->RLOAD((k - 1) * ctl->NDOFN + 2, 1) += gy * dv * elm->SHAPEN(k);
        }
      }
    }
    BASE5I_V2D(ie);
  }
}

// Element position of side node i; a side must follow the element's own node
// order from a corner, the last side node may wrap to the element's node 1.
int sidePosition(int k0, int i, int nbound) {
  // The last node of a closing side wraps to position 1: with 8 boundary nodes, k0 = 7 and i = 3
  // give 9, which becomes 1. The side is then made of positions 7, 8 and 1.
  const int m = k0 + i - 1;
  return m > nbound ? 1 : m;
}

// The load values are given per side node, interpolated at the Gauss points of the side, turned
// from normal and tangential to x and y, and spread to the element's nodes. The listed nodes are
// first matched with the element, because the integration runs along them in their listed order.
void edgeLoads() {
  int n = 0;
  {
    FreeRead rd(1, "loaded-side count" + caseText());
    n = rd.integer();
  }
  rt::write(2, "('0',5X,'NO. DE LADOS CARGAD =',I5)", {n});
  rt::write(2, "('0',5X,'LISTA DE LADOS CARGADOS Y CARGAS APLIC')");
  for (int side = 1; side <= n; ++side) {
    double press[4][3] = {};
    int e = 0;
    {
      FreeRead rd(1, "loaded side " + std::to_string(side) + caseText());
      e = rd.integer();
    }
    int ns = 0, ng = 0;
    // This also fetches element e, so NNODE and NTYPE below are those of the loaded element.
    NODEG1_V2D(e, ns, ng);
    // The ninth node of a 9-node element is not on its boundary, so the wrap-around comes after
    // node 8.
    const int nbound = ctl->NNODE == 9 ? 8 : ctl->NNODE;
    if (ctl->NTYPE == 2) {
      rt::writeRecord(2, "ELEM. DE RETICUL. CON CARGA DISTRIBUIDA ? -- !NO!");
      consoleStop("ELEM. DE RETICUL. CON CARGA DISTRIBUIDA ? -- !NO!");
    }
    int noprs[4] = {};
    {
      FreeRead rd(1, "nodes of loaded side " + std::to_string(side) + caseText());
      for (int i = 0; i < ns; ++i) noprs[i] = rd.integer();
    }
    rt::write(2, "(I10,5X,4I5)", {e, std::span<const int>(noprs, static_cast<std::size_t>(ns))});
    const int ndofn = ctl->NDOFN;
    {
      FreeRead rd(1, "loads of loaded side " + std::to_string(side) + caseText());
      for (int i = 0; i < ns; ++i)
        for (int j = 0; j < ndofn; ++j) press[i][j] = rd.real();
    }
    std::vector<double> echo;
    for (int i = 0; i < ns; ++i)
      for (int j = 0; j < ndofn; ++j) echo.push_back(press[i][j]);
    rt::write(2, "(9F10.3)", {echo});
    BASE5O_V2D(e);
    // Every listed node must be the element's node at the place the side
    // gives it; otherwise the load would land on nodes of another side.
    int k0 = 0;
    // k0 is the element position of the first listed node. It stays 0 when that node is not in the
    // element or its number is outside the mesh, and the side is then refused.
    for (int k = 1; k <= ctl->NNODE && k0 == 0; ++k)
      if (noprs[0] >= 1 && noprs[0] <= ctl->NPOIN && std::abs(elm->LNODS(k)) == mdl.LPNTN(noprs[0])) k0 = k;
    bool ok = k0 != 0;
    for (int i = 1; i <= ns && ok; ++i) {
      const int v = noprs[i - 1];
      ok = v >= 1 && v <= ctl->NPOIN && std::abs(elm->LNODS(sidePosition(k0, i, nbound))) == mdl.LPNTN(v);
    }
    if (!ok) {
      std::string text = "LADO NO ES DEL ELEMENTO " + std::to_string(e) + ": NODOS";
      for (int i = 0; i < ns; ++i) text += " " + std::to_string(noprs[i]);
      stop2D(text, e, noprs[0]);
    }
    // The first ns columns of ELCOD now hold the side's coordinates in place of the element's, for
    // the one-dimensional shape functions below.
    for (int k = 1; k <= ns; ++k) {
      const int p = std::abs(noprs[k - 1]);
      elm->ELCOD(1, k) = at(mdl.COORD, "COORD", p, 1);
      elm->ELCOD(2, k) = mdl.COORD(p, 2);
    }
    for (int ig = 1; ig <= ng; ++ig) {
      const int nnode = ctl->NNODE, ninte = ctl->NINTE;
      // The line rule and line shape functions depend on NNODE and NINTE, so both are set for a
      // line of ns nodes and put back at once. The code after this relies on the element's own
      // values.
      ctl->NNODE = ns;
      ctl->NINTE = 1;
      INTEV2D(ng);
      const double s = elm->POSGP(ig);
      SFR1D_V2D(s);
      ctl->NNODE = nnode;
      ctl->NINTE = ninte;
      // pg is the load at the point and dg the derivative of position along the side. The length
      // of dg carries the line's scale, so no separate length factor is needed.
      double pg[3] = {}, dg[2] = {};
      for (int i = 1; i <= ns; ++i) {
        for (int k = 0; k < 3; ++k) pg[k] += press[i - 1][k] * elm->SHAPEN(i);
        for (int k = 0; k < 2; ++k) dg[k] += elm->ELCOD(k + 1, i) * elm->DERIV(1, i);
      }
      double dv = elm->WEIGP(ig);
      // The first load component acts across the side and the second along it. On a side running
      // in +x, dg = (1, 0): pg = (5, 0) gives (0, 5), a push to the left of the direction of
      // travel, and pg = (0, 2) gives (2, 0).
      const double px = dg[0] * pg[1] - dg[1] * pg[0];
      const double py = dg[0] * pg[0] + dg[1] * pg[1];
      if (ctl->NTYPE == 5) {
        // The radius is interpolated from the side's nodes, since the ring's circumference changes
        // along the side.
        double r = 0.0;
        for (int i = 1; i <= ns; ++i) r += elm->ELCOD(1, i) * elm->SHAPEN(i);
        dv *= kTwoPi2D * r;
      }
      for (int i = 1; i <= ns; ++i) {
        const int m = sidePosition(k0, i, nbound);
        const int base = (m - 1) * ndofn;
        elm->RLOAD(base + 1, 1) += px * dv * elm->SHAPEN(i);
        elm->RLOAD(base + 2, 1) += py * dv * elm->SHAPEN(i);
        // Type 1 elements have a third DOF, which takes the distributed third component directly,
        // without the rotation used for the other two.
        if (ctl->NTYPE == 1) elm->RLOAD(base + 3, 1) += pg[2] * dv * elm->SHAPEN(i);
      }
    }
    BASE5I_V2D(e);
  }
}

// Fills the time integration settings and the load factor per step of a dynamic case. The step and
// table sizes are tested before the tables are written, and the accelerogram is read last because
// it needs NSTEP and NTABL.
void dynamicData() {
  INICIAL(5);
  FreeRead rd(16, "dynamic data record" + caseText());
  ctl->IACCE = rd.integer();
  ctl->DTIME = rd.real();
  ctl->NTABL = rd.integer();
  ctl->NSTEP = rd.integer();
  ctl->IMASS = rd.integer();
  ctl->RAYLM = rd.real();
  ctl->RAYLK = rd.real();
  ctl->BETAN = rd.real();
  ctl->GAMMN = rd.real();
  c2d.IDYN10 = rd.integer();
  c2d.DYN11 = rd.real();
  c2d.DYN12 = rd.real();
  c2d.DYN13 = rd.real();
  c2d.DYN14 = rd.real();
  c2d.IDYN15 = rd.integer();
  // The offset adds up over the dynamic cases rather than being replaced.
  c2d.TOFFS += c2d.DYN12;
  if (const std::string why = recordTimeStepFault(); !why.empty()) rt::ioError(16, why + caseText());
  const int R = ctl->NTABL, S = ctl->NSTEP;
  if (S > 5000 || S < 0) tableIndexFault("FLEC", 1, S, 1, 5000);
  if (R > 5000) tableIndexFault("FLEC", 1, R, 1, 5000);
  if (const std::string why = accelerogramRowsFault(); !why.empty()) rt::ioError(16, why + caseText());
  // Steps within the table start with factor 1 and later ones with 0: S = 10 and R = 4 give four
  // ones and six zeros. With IACCE 0 the table below replaces the first R entries.
  for (int k = 1; k <= S; ++k) mdl.FACTDM(k) = mdl.FACTDT(k) = 0.0;
  for (int k = 1; k <= std::min(S, R); ++k) mdl.FACTDM(k) = mdl.FACTDT(k) = 1.0;
  if (ctl->IACCE == 0) {
    FreeRead tb(16, "time table" + caseText());
    for (int i = 1; i <= R; ++i) {
      mdl.FLEC(i, 1) = tb.real();
      mdl.FLEC(i, 2) = tb.real();
      // The third column is part of the table when IDYN15 is zero or negative; otherwise it is
      // generated below and the rows hold two values.
      if (c2d.IDYN15 <= 0) mdl.FLEC(i, 3) = tb.real();
    }
    if (R >= 1) {
      mdl.FACTDM(1) = mdl.FLEC(1, 1);
      mdl.FACTDT(1) = mdl.FLEC(1, 2);
    }
    // The table gives total factors, but INCREM_V2D adds one entry per step to FACTA, so
    // differences are stored. Totals 1, 3, 2 become 1, 2, -1 and sum back to the same totals.
    // Steps after the table add 0, which holds the last total.
    for (int i = 2; i <= R; ++i) {
      mdl.FACTDM(i) = mdl.FLEC(i, 1) - mdl.FLEC(i - 1, 1);
      mdl.FACTDT(i) = mdl.FLEC(i, 2) - mdl.FLEC(i - 1, 2);
    }
  }
  // Marks the first step and every IDYN15-th one. With IDYN15 = 5 and S = 12, the integer division
  // gives 2 and the marked steps are 1, 5 and 10.
  if (c2d.IDYN15 > 0) {
    for (int k = 1; k <= S; ++k) mdl.FLEC(k, 3) = 0.0;
    mdl.FLEC(1, 3) = 1.0;
    for (int k = 1; k <= S / c2d.IDYN15; ++k) mdl.FLEC(k * c2d.IDYN15, 3) = 1.0;
  }
  if (ctl->IACCE == 1) ACELER_V2D();
  // In a dynamic case the number of steps replaces the increment count taken from the loads
  // header.
  ctl->ILASTI = S;
  noteIncrementLimit("the dynamic data record" + caseText(), ctl->ILASTI, ctl->NINCM);
}

}  // namespace

// A line element counts as its own side with all its nodes. Elements of 3 or 4 nodes have two
// nodes per side and the larger ones three; those of 3 or 6 nodes use two points whatever NGAUS
// is. The element stays fetched on return, which callers use.
void NODEG1_V2D(int IELEM, int& NSIDE, int& NGSIDE) {
  BASE5O_V2D(IELEM);
  if (ctl->NTYPE == 1 || ctl->NTYPE == 2) {
    NSIDE = ctl->NNODE;
    NGSIDE = ctl->NGAUS;
  } else if (ctl->NNODE == 3) {
    NSIDE = 2, NGSIDE = 2;
  } else if (ctl->NNODE == 4) {
    NSIDE = 2, NGSIDE = ctl->NGAUS;
  } else if (ctl->NNODE == 6) {
    NSIDE = 3, NGSIDE = 2;
  } else {
    NSIDE = 3, NGSIDE = ctl->NGAUS;
  }
}

// Sets up one load case from its title to the echo of the element loads. The loads are accumulated
// by addition, so they have to be cleared first, and the thermal records are read even when no
// thermal flag is set because their title is part of the block. A static case takes its increment
// count from the header, a dynamic one from its own record.
void LOADPS_V2D() {
  ctl->INCR1 = 1;
  rt::write(2, "(/,/,10X,'ECHO OF THERMAL AND MECHANICAL LOADS DATA FOLLOWS :',/,10X,49('='),/,/)");
  rt::write(2, "(30('-'),' LOAD NUMBER:',1X,I5,1X,30('-'),/,/)", {ctl->ISTAGE});
  std::string& title = loadCaseTitle2D();
  if (!rt::readRecord(1, title)) rt::ioError(1, "end of file: title" + caseText());
  title = rt::fpad(title, 72);
  rt::write(2, "('0',A72,/)", {title});
  std::vector<int> actfa;
  readPhases(actfa, "loaded phases");
  // Clearing first means that a phase active in the previous case stays active only if this case
  // lists it again.
  mdl.ACTIV.fill(0);
  for (int p : actfa)
    if (p != 0) mdl.ACTIV(p) = 1;
  // A case whose phases hold no element has nothing to compute (a frame's
  // elements belong to no phase: all are active).
  bool anyElement = ctl->NFASE <= 0;
  // Stops at the first active element, as one is enough.
  for (int ie = 1; ie <= ctl->NELEM && !anyElement; ++ie) {
    BASE5O_V2D(ie);
    anyElement = stageActive2D();
  }
  if (!anyElement)
    rt::ioError(1, "the loaded phases" + caseText() +
                       " name no phase that holds an element: the load case would compute nothing");
  ctl->IDINA = 0;
  {
    FreeRead rd(1, "loads header" + caseText());
    // The order of this list is the order of the items in the record; moving an entry would assign
    // the wrong flags.
    int* items[] = {&c2d.IFIXSW, &c2d.NINCC, &c2d.IPLOD, &c2d.IGRAV, &c2d.IEDGE,
                    &ctl->IDINA, &c2d.INERT, &c2d.ITPLO, &c2d.ITGEN, &c2d.ITEDG};
    for (int* v : items) {
      if (!rd.integer(*v)) rt::ioError(1, "end of file in loads header" + caseText());
    }
  }
  // Cleared because only dynamicData sets it, so a static case would otherwise keep the value of
  // an earlier dynamic one.
  c2d.DYN11 = 0.0;
  const char* kLabel = "(6X,A41,'.....:',2X,";
  rt::write(2, std::string(kLabel) + "I5)", {"NUMBER OF INCREMENTS.....................", c2d.NINCC});
  rt::write(2, std::string(kLabel) + "A3)", {"POINTS LOADS.............................", task(c2d.IPLOD)});
  rt::write(2, std::string(kLabel) + "A3)", {"GRAVITY LOADS............................", task(c2d.IGRAV)});
  rt::write(2, std::string(kLabel) + "A3)", {"FACE LOAD................................", task(c2d.IEDGE)});
  rt::write(2, std::string(kLabel) + "A3)", {"POINTS THERMAL LOADS.....................", task(c2d.ITPLO)});
  rt::write(2, std::string(kLabel) + "A3)", {"INTERNAL THERMAL GENERATION .............", task(c2d.ITGEN)});
  rt::write(2, std::string(kLabel) + "A3)", {"FACE THERMAL LOAD........................", task(c2d.ITEDG)});
  rt::write(2, std::string(kLabel) + "A10,/)",
            {"TYPE OF LOAD.............................", ctl->IDINA == 0 ? "STATIC    " : "DYNAMIC   "});
  ctl->ILASTI = c2d.NINCC;
  // A dynamic case is left out here: its count is not known yet, and dynamicData makes the same
  // call with the number of steps.
  if (ctl->IDINA == 0) noteIncrementLimit("the loads header" + caseText(), ctl->ILASTI, ctl->NINCM);
  // Law 7's viscous strains take their rate from the dynamic step.
  for (int m = 1; ctl->IDINA == 0 && m <= ctl->NMATS; ++m)
    if (mdl.NTINT(m) == 7) {
      const std::string text = " >>>> LAW 7 NEEDS A DYNAMIC LOAD CASE, MATERIAL " + std::to_string(m);
      stop2D(text, m, 7,
             text + ": the visco-elastic law with viscous strains runs only in a dynamic load case" +
                 caseText());
    }
  // A static load case of no increment computes nothing.
  if (ctl->IDINA == 0 && ctl->ILASTI < 1)
    rt::ioError(1, "the loads header" + caseText() + " gives " + std::to_string(ctl->ILASTI) +
                       " increments (at least 1 expected)");
  // Column 1 alone is cleared. Column 2 keeps the loads of the previous case, which INPU3_V2D
  // compares with the new ones.
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V2D(ie);
    for (int l = 1; l <= c2d.NEVAM; ++l) elm->RLOAD(l, 1) = 0.0;
    BASE5I_V2D(ie);
  }
  if (c2d.IPLOD != 0) pointLoads();
  rt::write(2, "(/,80('-'),/)");
  if (c2d.IGRAV != 0) gravity();
  if (c2d.IEDGE != 0) edgeLoads();
  // In a coupled run the elements are switched to the heat problem for the thermal records and
  // back again afterwards. The two calls belong together, as the second restores what the first
  // saved.
  if (ctl->ICOUP == 2) {
    c2d.ITYPSW = 1;
    PROBLEM_V2D();
  }
  LOADPT_V2D();
  if (ctl->ICOUP == 2) {
    c2d.ITYPSW = 2;
    PROBLEM_V2D();
  }
  // Cleared before the dynamic record is read, so a static case finds zeros and a dynamic one
  // fills its own rows.
  mdl.FLEC.fill(0.0);
  if (ctl->IDINA != 0) dynamicData();
  rt::write(2, "(/,'0',5X,' NUMERO TOTAL DE CARGAS POR ELEMENTO',/,/)");
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V2D(ie);
    // Eight values fit a line: NEVAB 18 prints 8, 8 and 2. The span takes them straight from
    // memory, so it relies on column 1 of RLOAD being contiguous.
    for (int l = 1; l <= ctl->NEVAB; l += 8) {
      const int cnt = std::min(8, ctl->NEVAB - l + 1);
      const std::span<const double> v(elm->RLOAD.ptr(l, 1), static_cast<std::size_t>(cnt));
      if (l == 1)
        rt::write(2, "(1X,I9,5X,8E12.4)", {ie, v});
      else
        rt::write(2, "(10X,8E12.4)", {v});
    }
  }
}

// With ITYPSW 1 the type of each element is saved in IPRTYP and replaced by 6; any other value
// restores it. Calling it with 1 twice in a row would save 6 over the true type. The equations are
// then numbered again, because the DOFs of a node depend on the element type.
void PROBLEM_V2D() {
  for (ctl->IELEM = 1; ctl->IELEM <= ctl->NELEM; ++ctl->IELEM) {
    BASE5O_V2D(ctl->IELEM);
    if (c2d.ITYPSW == 1) {
      m2d.IPRTYP(ctl->IELEM) = ctl->NTYPE;
      ctl->NTYPE = 6;
    } else {
      ctl->NTYPE = static_cast<int>(m2d.IPRTYP(ctl->IELEM));
    }
    db2d.VBAS5(c2d.KVAREL + 2, ctl->IELEM) = ctl->NTYPE;
  }
  int total = 0;
  // LEQNOD is a running total, the last equation of each node: nodes with 3, 3 and 1 DOFs get 3, 6
  // and 7, and NEQNS becomes 7.
  for (int n = 1; n <= ctl->NPOIN; ++n) {
    NGLIB1_V2D(n);
    total += c2d.NDFNOD;
    c2d.LEQNOD = total;
    BASE6I_V2D(n);
  }
  ctl->NEQNS = total;
}

namespace {

// Heat per unit length along a side, at its ns nodes, into the nodal heat
// of the conduction: the side's line rule of ng points. A side of an
// axisymmetric element is a ring: its length element takes 2 pi r, as the
// conduction's volume element does.
void sideHeat(int ns, int ng, const int* nodes, const double* flux) {
  const bool ring = ctl->NTYPE == 5;
  for (int i = 0; i < ns; ++i) {
    // Called for its range check; the result is dropped. It has to come before COORD is read with
    // the same number.
    at(mdl.LPNTN, "LPNTN", nodes[i]);  // a node of the mesh
    for (int d = 1; d <= 2; ++d) elm->ELCOD(d, i + 1) = mdl.COORD(nodes[i], d);
  }
  // The globals are borrowed for a line of ns nodes and put back at the end.
  const int nnode = ctl->NNODE, ninte = ctl->NINTE;
  ctl->NNODE = ns;
  ctl->NINTE = 1;
  INTEV2D(ng);
  ctl->KGPNT = 0;
  for (int g = 1; g <= ng; ++g) {
    ++ctl->KGPNT;
    SFR1D_V2D(elm->POSGP(g));
    double len = 0.0;
    JACOB1D_V2D(len);
    double q = 0.0, r = 0.0;
    for (int i = 0; i < ns; ++i) {
      q += flux[i] * elm->SHAPEN(i + 1);
      r += elm->ELCOD(1, i + 1) * elm->SHAPEN(i + 1);
    }
    const double dl = len * elm->WEIGP(g) * (ring ? kTwoPi2D * r : 1.0);
    // The heat is collected by internal node number. A uniform flux of 5 on a straight two-node
    // side of length 2 gives 5 to each end, 10 in all.
    for (int i = 0; i < ns; ++i) thermal2d.heat[mdl.LPNTN(nodes[i])] += elm->SHAPEN(i + 1) * q * dl;
  }
  ctl->NNODE = nnode;
  ctl->NINTE = ninte;
  // INTEV2D(ng) above replaced the integration points, so the rule for NGAUX points is set up
  // again for the code that follows.
  INTEV2D(ctl->NGAUX);
}

// Thermal loads of a run without a temperature field are read, as every
// loads block holds them, and act on nothing: the user is told so.
void ignoredHeat() {
  // Collects the names of the flagged loads and returns silently if there are none. The echo on
  // channel 2 keeps the leading blank, while the error line drops it.
  std::string what;
  for (const auto& [flag, name] :
       {std::pair{c2d.ITPLO, "NODAL HEAT"}, std::pair{c2d.ITGEN, "HEAT GENERATION"},
        std::pair{c2d.ITEDG, "SIDE HEAT"}})
    if (flag != 0) what += (what.empty() ? "" : ", ") + std::string(name);
  if (what.empty()) return;
  const std::string line = " WARNING: THERMAL LOADS (" + what + ") OF LOAD CASE " +
                           std::to_string(ctl->ISTAGE) + " IGNORED: A " + std::string(rt::rtrim(ctl->PTYPE)) +
                           " RUN HAS NO TEMPERATURE FIELD";
  rt::writeRecord(2, line);
  rt::errorLine(line.substr(1));
}

}  // namespace

// Reads the same records in every run but has three destinations. A coupled run adds them to
// RLOAD, an ACOP2D run collects them per node in thermal2d.heat for the conduction solved after
// the fixity block, and any other run reads them to keep its place in the data and prints a
// warning.
void LOADPT_V2D() {
  ctl->INCR1 = 1;
  ctl->ILASTI = ctl->IDINA != 0 ? ctl->ILASTI : c2d.NINCC;
  std::string title;
  if (!rt::readRecord(1, title)) rt::ioError(1, "end of file: thermal title" + caseText());
  // The thermal records are read in every case. Their amounts belong to the
  // heat problem of a coupled run; added to a mechanical element they would
  // act as forces, so the plane program, which always runs uncoupled, keeps
  // them out of the mechanical loads.
  const bool coupled = ctl->ICOUP == 2;
  // A thermo-mechanical run conducts them over its own temperature field.
  const bool conducted = !coupled && rt::feq(ctl->PTYPE, "ACOP2D");
  // Assigning zeros here drops the heat of the previous case. The size is NPOIN + 1 because nodes
  // count from 1.
  if (conducted) thermal2d.heat.assign(static_cast<std::size_t>(ctl->NPOIN) + 1, 0.0);
  if (c2d.ITPLO != 0) {
    for (;;) {
      int N = 0;
      double Q = 0.0;
      {
        FreeRead rd(1, "thermal loaded node" + caseText());
        N = rd.integer();
      }
      {
        FreeRead rd(1, "thermal load of node " + std::to_string(N) + caseText());
        Q = rd.real();
      }
      if (conducted && N >= 1 && N <= ctl->NPOIN) thermal2d.heat[at(mdl.LPNTN, "LPNTN", N)] += Q;
      if (coupled && N >= 1 && N <= ctl->NPOIN) {
        const int m = mdl.LPNTN(N);
        for (int ie = 1; ie <= ctl->NELEM; ++ie) {
          BASE5O_V2D(ie);
          int hit = 0;
          for (int k = 1; k <= ctl->NNODE && hit == 0; ++k)
            if (std::abs(elm->LNODS(k)) == m) hit = k;
          if (hit == 0) continue;
          // The heat problem has one unknown per node, so the node's position in the element is
          // also its place in the load vector. As with point loads, the first element holding the
          // node takes all of it.
          elm->RLOAD(hit, 1) += Q;
          BASE5I_V2D(ie);
          break;
        }
      }
      // Any number from NPOIN upwards ends the list; one beyond NPOIN ends it without adding heat.
      if (N >= ctl->NPOIN) break;
    }
  }
  if (c2d.ITGEN != 0) {
    double q = 0.0;
    {
      FreeRead rd(1, "heat generation" + caseText());
      q = rd.real();
    }
    // The rate has been read by now, so the data stays in step even when this loop is skipped for
    // lack of a heat problem.
    for (int ie = 1; ie <= ctl->NELEM && (coupled || conducted); ++ie) {
      BASE5O_V2D(ie);
      if (conducted && (ctl->NTYPE < 3 || ctl->NTYPE > 5)) continue;  // bars conduct nothing
      ctl->IMATC = m2d.MATNO(1);
      ctl->NCOMP = at(mdl.NUCOM, "NUCOM", ctl->IMATC);
      double t = 0.0;
      shareMean(t, 3);
      elementCoordinates();
      ctl->KGPNT = 0;
      for (int ig = 1; ig <= ctl->NGAUX; ++ig)
        for (int jg = 1; jg <= ctl->NGAUY; ++jg) {
          ++ctl->KGPNT;
          double dv = 0.0;
          if (ctl->NTYPE == 1 || ctl->NTYPE == 2) {
            SFR1D_V2D(elm->POSGP(ig));
            double len = 0.0;
            JACOB1D_V2D(len);
            dv = len * elm->WEIGP(ig);
          } else {
            SFR2D(elm->POSGP(IEQFU(ig, jg)), elm->POSGP(ig));
            double det = 0.0;
            JACOB2D(det);
            dv = secondWeight2D(jg) * det * elm->WEIGP(ig);
            if (t != 0.0) dv *= t;
          }
          // The conduction heat is kept per node of the mesh rather than per element, so
          // neighbouring elements add to the same entry and RLOAD is left alone.
          if (conducted) {
            if (ctl->NTYPE == 5) dv *= kTwoPi2D * m2d.GPCOD(1, ctl->KGPNT);  // as the conduction integrates
            for (int k = 1; k <= ctl->NNODE; ++k)
              thermal2d.heat[std::abs(elm->LNODS(k))] += q * dv * elm->SHAPEN(k);
            continue;
          }
          for (int k = 1; k <= ctl->NNODE; ++k) elm->RLOAD(k, 1) += q * dv * elm->SHAPEN(k);
        }
      // The conduction branch changes nothing in the element's loads, so there is nothing to
      // store.
      if (!conducted) BASE5I_V2D(ie);
    }
  }
  if (c2d.ITEDG != 0) {
    int n = 0;
    {
      FreeRead rd(1, "thermal loaded-side count" + caseText());
      n = rd.integer();
    }
    for (int side = 1; side <= n; ++side) {
      int e = 0, ns = 0, ng = 0;
      {
        FreeRead rd(1, "thermal loaded side " + std::to_string(side) + caseText());
        e = rd.integer();
      }
      // Has to come before the node record, because ns tells how many nodes and fluxes to read.
      NODEG1_V2D(e, ns, ng);
      int nodes[4] = {};
      double flux[4] = {};
      {
        FreeRead rd(1, "nodes of thermal side " + std::to_string(side) + caseText());
        for (int i = 0; i < ns; ++i) nodes[i] = rd.integer();
      }
      {
        FreeRead rd(1, "loads of thermal side " + std::to_string(side) + caseText());
        for (int i = 0; i < ns; ++i) flux[i] = rd.real();
      }
      if (conducted) sideHeat(ns, ng, nodes, flux);
    }
  }
  if (!coupled && !conducted) ignoredHeat();
}

}  // namespace zelk
