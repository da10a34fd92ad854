// The loads block of a beam load case: nodal, gravity and distributed loads
// into the element reference loads, the dynamic data file and the
// accelerogram.
#include <cmath>
#include <string>
#include <vector>

#include "beam/input/input_b3d.h"
#include "beam/kinematics/line_element.h"
#include "beam/model/beam_state.h"
#include "beam/model/tables_b3d.h"
#include "beam/section/section_b3d.h"
#include "core/numerics/numeric_helpers.h"
#include "core/run/accelerogram.h"
#include "core/run/control.h"
#include "core/run/file_set.h"
#include "core/run/free_read.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/stop.h"
#include "runtime/text.h"

namespace zelk {

namespace {

// Reads the loads block of one load case from channel 1 and turns it into the element reference
// loads RLOAD, with an echo on channel 2. LOADPSB3D reads the title and a header whose flags
// select the nodal, gravity and distributed readers, in the order their records stand in the file.
// These readers add to RLOAD between BASE5O_B3D and BASE5I_B3D, so loads of different kinds on one
// element sum. A dynamic case then takes its time data from channel 16, followed by a load-factor
// table or an accelerogram, which rely on the step and point counts read just before.
std::string num(long v) { return std::to_string(v); }
std::string caseText() { return " of load case " + num(ctl->ISTAGE); }

[[noreturn]] void badLoad(const std::string& why, double v1, double v2) {
  stopB3D("  >>>> ERROR EN EL BLOQUE DE CARGAS", v1, v2, "LOADS BLOCK" + caseText() + ": " + why);
}

// A stop that the loads block makes at once, without the run-end summary.
[[noreturn]] void stopNow(const std::string& why) {
  INICIAL(2);
  INICIAL(4);
  rt::stop(1, why);
}

// Takes one whole record and pads it to 72 characters. The end of the file is an input error here,
// so a caller may drop the text and still rely on the record having been present.
std::string title72(const char* what) {
  std::string line;
  if (!rt::readRecord(1, line))
    rt::ioError(1, std::string("end of file: ") + what + " of the loads block" + caseText());
  return rt::fpad(line, 72);
}

void ensureTables() {
  const int n = b3d::kTableRows;
  // FLEC stands for the whole group of tables: once it is allocated, later load cases reuse them
  // all, and old rows remain until they are overwritten.
  if (mdl.FLEC.allocated()) return;
  mdl.FLEC.allocate(n, 3);
  for (auto* a : {&mdl.FACTD, &mdl.FACTDM, &mdl.FACTDT, &mdl.TC, &mdl.FAU}) a->allocate(n);
  mdl.ACC.allocate(n, 2);
  mdl.ACL.allocate(n, 2);
}

void nodalLoads() {
  ControlVars& c = *ctl;
  ElementArrays& e = *elm;
  rt::write(2, "(/,30('-'),1X,'NODAL LOADS',1X,30('-'),/)");
  rt::write(2,
            "(/,/,10X,'ECHO OF NODAL POINT LOADS :',/,10X,'=========================',/,/,10X,'NODE',10X,"
            "'X-DIR',10X,'Y-DIR',10X,'Z-DIR',10X,'MX-DIR',10X,'MY-DIR',10X,'MZ-DIR',/)");
  for (;;) {
    int node = 0;
    {
      // A list that does not end on the last node runs into the next block.
      FreeRead r(1, "nodal load node record" + caseText() +
                        " (the point-load list ends with the record of node NPOIN = " + num(c.NPOIN) + ")");
      node = r.integer();
    }
    if (node < 1 || node > c.NPOIN)
      badLoad("nodal load on node " + num(node) + ", outside 1.." + num(c.NPOIN), node, c.NPOIN);
    // The file gives input node numbers, while LNODS holds internal ones, possibly with a minus
    // sign. LPNTN translates before the search, which compares absolute values.
    const int in = mdl.LPNTN(node);
    BASE6O_B3D(in);
    // The zeros matter when NDOFNP is below 6: components that are not read add nothing to RLOAD.
    double POINT[6] = {};
    const int nd = std::min(c.NDOFNP, 6);
    {
      FreeRead r(1, "nodal load values of node " + num(node) + caseText());
      for (int d = 0; d < nd; ++d) POINT[d] = r.real();
    }
    std::vector<rt::Item> items{in};
    for (int d = 0; d < nd; ++d) items.emplace_back(POINT[d]);
    rt::write(2, "(8X,I5,6(4X,E12.5))", items);
    // The load goes whole to the first element that contains the node. If two elements share a
    // node loaded with 10, one receives 10 and the other nothing; giving it to both would double
    // the load once element loads are summed.
    bool placed = false;
    for (int ie = 1; ie <= c.NELEM && !placed; ++ie) {
      BASE5O_B3D(ie);
      for (int n = 1; n <= c.NNODE && !placed; ++n) {
        if (std::abs(e.LNODS(n)) != in) continue;
        // Degrees of freedom follow one another node by node: for n = 2, NDOFN = 6 and d = 3 the
        // row is 9.
        for (int d = 1; d <= c.NDOFN && d <= 6; ++d) e.RLOAD((n - 1) * c.NDOFN + d, 1) += POINT[d - 1];
        BASE5I_B3D(ie);
        placed = true;
      }
    }
    if (!placed)
      stopB3D("  >>>>ERROR DE LECTURA ENBASE DE DATOS -5I-", c.NELEM + 1, c.NELEM,
              "NODAL LOAD ON NODE " + num(node) + caseText() + ": NO ELEMENT CONTAINS THE NODE");
    // The last node's record is applied before the loop ends, so the list must include it even
    // when its loads are all zero.
    if (node == c.NPOIN) break;
  }
}

void gravityLoads() {
  ControlVars& c = *ctl;
  ElementArrays& e = *elm;
  double FI = 0.0, THETA = 0.0, HI = 0.0, GRAVY = 0.0;
  {
    FreeRead r(1, "gravity record" + caseText());
    FI = r.real();
    THETA = r.real();
    HI = r.real();
    GRAVY = r.real();
  }
  rt::writeList(2, {"* ---- FI ---- THETA ---- HI ----- GRAVY ---- *"});
  rt::write(2, "(4F10.3)", {FI, THETA, HI, GRAVY});
  rt::Array<double> R(3, 3);
  // The matrix filled from the three angles turns the weight vector of each element below, so it
  // is built once before the loop.
  CALRME(FI, THETA, HI, R);
  for (int ie = 1; ie <= c.NELEM; ++ie) {
    BASE5O_B3D(ie);
    // Only the beam types carry a section mass per length.
    if (c.NTYPE != 1 && c.NTYPE != 2) continue;
    // A nonzero result is a material number, used to quote that material's property 4 in the
    // refusal. This comes ahead of the zero test, which would let a negative density through.
    if (const int m = negativeSectionDensityMaterial(wb3->MATNO(1)))
      refuseNegativeDensity(m, mdl.PROPS(m, 4),
                            "for the weight of element " + num(ie) + caseText() + " (cross section " +
                                num(wb3->MATNO(1)) + ")");
    const double density = mdl.DENSV(wb3->MATNO(1));
    if (density == 0.0) {
      rt::writeRecord(0, " NO PUEDO RESOLVER CON DENSIDAD NULA ");
      stopNow("GRAVITY" + caseText() + ": CROSS SECTION " + num(wb3->MATNO(1)) + " OF ELEMENT " + num(ie) +
              " HAS NO MASS");
    }
    // The weight per length is the section's mass per length times the
    // acceleration, as the other programs take their densities.
    const double GRAV[3] = {0.0, 0.0, -density * GRAVY};
    double GCOM[3];
    for (int i = 1; i <= 3; ++i) GCOM[i - 1] = R(i, 1) * GRAV[0] + R(i, 2) * GRAV[1] + R(i, 3) * GRAV[2];
    // LPNINV leads from the internal node number back to the row of COORD. ELCOD must hold this
    // element's nodes before JACOB1D_B3D, which receives no coordinates as an argument.
    for (int n = 1; n <= c.NNODE; ++n)
      for (int i = 1; i <= 3; ++i) e.ELCOD(i, n) = mdl.COORD(mdl.LPNINV(std::abs(e.LNODS(n))), i);
    // The point counter restarts with each element and runs up to NGAUA in the loop below.
    c.KGPNT = 0;
    c.IELEM = ie;
    for (int g = 1; g <= cb3->NGAUA; ++g) {
      ++c.KGPNT;
      // The shape functions are set at the point first, because the load sum below reads SHAPEN
      // from the shared element arrays.
      SFR1D_B3D(e.POSGP(g));
      double J = 0.0;
      JACOB1D_B3D(J);
      const double w = J * e.WEIGP(g);
      // All three components act: the default direction is -Z.
      for (int n = 1; n <= c.NNODE; ++n)
        for (int i = 1; i <= 3; ++i) e.RLOAD((n - 1) * c.NDOFN + i, 1) += w * GCOM[i - 1] * e.SHAPEN(n);
    }
    BASE5I_B3D(ie);
  }
}

// The first two side-load values act along the normal and the tangent of
// the member's projection on the X-Y plane, per unit of that projection. A
// member along Z has no such projection: the values would vanish, so the
// run stops rather than drop a load.
template <class SidePoint>
void refuseVerticalSideLoad(int ie, int nside, int ngaus, const double (&PRESS)[4][3], SidePoint sidePoint) {
  // A side load whose first two values are zero at all side nodes passes at once: the third value
  // does not depend on the projection.
  bool inPlane = false;
  for (int s = 0; s < nside; ++s) inPlane = inPlane || PRESS[s][0] != 0.0 || PRESS[s][1] != 0.0;
  if (!inPlane) return;
  for (int g = 1; g <= ngaus; ++g) {
    double PG[3], DG[3];
    sidePoint(g, PG, DG);
    const double xy = std::hypot(DG[0], DG[1]), length = std::hypot(xy, DG[2]);
    // The limit is relative to the tangent's length, so it does not depend on the units of the
    // model. A tangent (0.001, 0, 1) passes, and one such point is enough to accept the element; a
    // refusal needs the tangent to be vertical at all points.
    if (xy > 1e-9 * length) return;
  }
  std::string values;
  for (int s = 0; s < nside; ++s)
    values += (s ? "; " : "") + numberText(PRESS[s][0]) + " " + numberText(PRESS[s][1]);
  badLoad("element " + num(ie) +
              " lies along Z: the first two values of a side load act normal and tangent to the member's "
              "projection on the X-Y plane, which it does not have (values " +
              values + " at its nodes); give a lateral load on a member along Z as nodal loads",
          ie, 0.0);
}

void distributedLoads() {
  ControlVars& c = *ctl;
  ElementArrays& e = *elm;
  int count = 0;
  {
    FreeRead r(1, "count of loaded elements" + caseText());
    count = r.integer();
  }
  rt::write(2, "('0',5X,'NO. DE LADOS CARGAD =',I5)", {count});
  rt::write(2, "('0',5X,'LISTA DE LADOS CARGADOS Y CARGAS APLIC')");
  for (int k = 1; k <= count; ++k) {
    double PRESS[4][3] = {};
    int ie = 0;
    {
      FreeRead r(1, "loaded element record " + num(k) + caseText());
      ie = r.integer();
    }
    int nside = 0, ngaus = 0;
    // Sets the number of side nodes and of integration points for this element. The side count is
    // held to 1..4 further down, before it indexes NOPRS and PRESS, which have four rows.
    NODEG1_B3D(ie, nside, ngaus);
    if (c.NTYPE == 2 || c.NTYPE == 10 || c.NTYPE == 30) {
      rt::writeRecord(2, "ELEM. DE RETICUL. CON CARGA DISTRIBUIDA ? -- !NO!");
      stopNow("DISTRIBUTED LOAD" + caseText() + " ON ELEMENT " + num(ie) + " OF TYPE " + num(c.NTYPE) +
              ", WHICH TAKES NONE");
    }
    if (nside < 1 || nside > 4) badLoad("element " + num(ie) + " has no loaded side", ie, nside);
    int NOPRS[4] = {};
    {
      FreeRead r(1, "side nodes of loaded element " + num(ie) + caseText());
      for (int i = 0; i < nside; ++i) NOPRS[i] = r.integer();
    }
    std::vector<rt::Item> items{ie};
    for (int i = 0; i < nside; ++i) items.emplace_back(NOPRS[i]);
    rt::write(2, "(I10,5X,4I5)", items);
    std::vector<rt::Item> values;
    std::string moments;  // the first side node with a value beyond the forces
    {
      FreeRead r(1, "side loads of loaded element " + num(ie) + caseText());
      // Only the three forces of a node load the side.
      for (int i = 0; i < nside; ++i) {
        std::string rest;
        bool given = false;
        // All NDOFN values of a node are read, so that the next node's values start at the right
        // place. Those beyond the third are kept as text for the message and do no harm when zero.
        for (int d = 1; d <= c.NDOFN; ++d) {
          const double v = r.real();
          values.emplace_back(v);
          if (d <= 3) {
            PRESS[i][d - 1] = v;
            continue;
          }
          rest += (d > 4 ? " " : "") + numberText(v);
          given = given || v != 0.0;
        }
        if (given && moments.empty()) moments = "node " + num(NOPRS[i]) + ": " + rest;
      }
    }
    // The echo comes ahead of the moment check, so a refused record has already been written out.
    rt::write(2, "(9F10.3)", values);
    // A distributed moment has no place in the side load: refused, not dropped.
    if (!moments.empty())
      badLoad("element " + num(ie) +
                  ": a side load takes the three forces of each node alone, and its values 4 to " +
                  num(c.NDOFN) + " (moments) are not 0 at side " + moments + "; give moments as nodal loads",
              ie, 0.0);
    BASE5O_B3D(ie);
    for (int i = 0; i < nside; ++i) {
      const int n = std::abs(NOPRS[i]);
      if (n < 1 || n > c.NPOIN)
        badLoad("element " + num(ie) + ": side node " + num(NOPRS[i]) + " outside 1.." + num(c.NPOIN), ie,
                NOPRS[i]);
      // Side nodes are input numbers and index COORD directly, unlike the internal numbers in
      // LNODS. ELCOD is filled in side order here, which is the order sidePoint interpolates in.
      for (int d = 1; d <= 3; ++d) e.ELCOD(d, i + 1) = mdl.COORD(n, d);
    }
    // Finds the position of the first side node within the element. The other side nodes are
    // placed at the positions that follow, so the record has to list them in the element's own
    // order.
    int p = 0;
    for (int n = 1; n <= c.NNODE && p == 0; ++n)
      if (std::abs(e.LNODS(n)) == mdl.LPNTN(std::abs(NOPRS[0]))) p = n;
    if (p == 0)
      badLoad("element " + num(ie) + ": side node " + num(NOPRS[0]) + " is not a node of the element", ie,
              NOPRS[0]);
    const int ntype = c.NTYPE;
    // Shape functions of side point g, and the load values and the tangent
    // (per unit of the natural coordinate) there.
    auto sidePoint = [&](int g, double PG[3], double DG[3]) {
      // INTE_B3D and SFR1D_B3D take their node count and rule from the control record. The side's
      // values are put there for the two calls and the element's restored at once, since the
      // search and the loads outside rely on them.
      const int nnode = c.NNODE, ninte = c.NINTE;
      c.NNODE = nside;
      c.NINTE = 1;
      INTE_B3D(ngaus);
      SFR1D_B3D(e.POSGP(g));
      c.NNODE = nnode;
      c.NINTE = ninte;
      for (int j = 0; j < 3; ++j) {
        PG[j] = DG[j] = 0.0;
        for (int s = 0; s < nside; ++s) {
          PG[j] += PRESS[s][j] * e.SHAPEN(s + 1);
          // For two nodes at x = 0 and x = 4 with derivatives -0.5 and 0.5, the tangent's x
          // component is 2, half the member's length.
          DG[j] += e.ELCOD(j + 1, s + 1) * e.DERIV(1, s + 1);
        }
      }
    };
    if (ntype != 6) refuseVerticalSideLoad(ie, nside, ngaus, PRESS, sidePoint);
    for (int g = 1; g <= ngaus; ++g) {
      double PG[3], DG[3];
      sidePoint(g, PG, DG);
      double f1 = 0.0, f2 = 0.0, f3 = 0.0;
      if (ntype == 6) {
        f1 = PG[0];
        f2 = PG[1];
      } else {
        // The tangent already carries the length factor, so no separate Jacobian multiplies these
        // terms. For a member along X with DG = (2, 0), a first value of 3 gives f1 = 0 and f2 =
        // 6, a load along Y; a second value of 3 gives f1 = 6, along X.
        f1 = DG[0] * PG[1] - DG[1] * PG[0];
        f2 = DG[0] * PG[0] + DG[1] * PG[1];
      }
      // The Z load is per unit of the member's own length: the length factor
      // is the tangent's length.
      if (ntype == 1) f3 = std::sqrt(DG[0] * DG[0] + DG[1] * DG[1] + DG[2] * DG[2]) * PG[2];
      for (int s = 1; s <= nside; ++s) {
        int pos = p + s - 1;
        // A side may start at the last boundary node and close on the first: with NNODB = 4 and p
        // = 4, the second side node would be at position 5 and goes to 1.
        if (pos > cb3->NNODB) pos = 1;
        const int a = (pos - 1) * c.NDOFN;
        const double w = e.WEIGP(g) * e.SHAPEN(s);
        e.RLOAD(a + 1, 1) += w * f1;
        e.RLOAD(a + 2, 1) += w * f2;
        if (ntype == 1) e.RLOAD(a + 3, 1) += w * f3;
      }
    }
    BASE5I_B3D(ie);
  }
}

void dynamicData() {
  ControlVars& c = *ctl;
  INICIAL(5);
  {
    FreeRead r(16, "the dynamic data record" + caseText());
    c.IACCE = r.integer();
    c.DTIME = r.real();
    c.NTABL = r.integer();
    c.NSTEP = r.integer();
    c.IMASS = r.integer();
    c.RAYLM = r.real();
    c.RAYLK = r.real();
    c.BETAN = r.real();
    c.GAMMN = r.real();
    cb3->IDYN10 = r.integer();
    cb3->DYN11 = r.real();
    cb3->DYN12 = r.real();
    cb3->DYN13 = r.real();
    cb3->DYN14 = r.real();
    c.NOUTIN = r.integer();
  }
  if (const std::string why = recordTimeStepFault(); !why.empty()) rt::ioError(16, why + caseText());
  const int rows = b3d::kTableRows;
  // One row more than the number of steps is required, because resampling an accelerogram yields
  // NSTEP + 1 points. A table of 5000 rows thus takes at most 4999 steps.
  if (c.NSTEP < 0 || c.NSTEP + 1 > rows || c.NTABL < 0 || c.NTABL > rows)
    stopB3D("  >>>> ERROR EN EL ARCHIVO DINAMICO", c.NSTEP, c.NTABL,
            "DYNAMIC DATA" + caseText() + ": " + num(c.NSTEP) + " TIME STEPS AND " + num(c.NTABL) +
                " TABLE POINTS MUST FIT THE 5000-ROW TABLES");
  if (const std::string why = accelerogramRowsFault(); !why.empty())
    stopB3D("  >>>> ERROR EN EL ARCHIVO DINAMICO", c.NTABL, c.NSTEP,
            "DYNAMIC DATA" + caseText() + ": " + why);
  // The offset accumulates from one dynamic load case to the next instead of being replaced.
  cb3->TOFFS += cb3->DYN12;
  // Default factors are 1 up to NTABL and 0 for the steps after it. When a table is read below,
  // its rows replace the ones.
  for (int i = 1; i <= c.NSTEP; ++i) mdl.FACTDM(i) = mdl.FACTDT(i) = i <= c.NTABL ? 1.0 : 0.0;
  if (c.IACCE == 0) {
    FreeRead r(16, "the load-factor table" + caseText());
    // With NOUTIN above zero the rows have two columns, and the third is generated further down;
    // otherwise the file supplies it.
    for (int i = 1; i <= c.NTABL; ++i)
      for (int k = 1; k <= (c.NOUTIN > 0 ? 2 : 3); ++k) mdl.FLEC(i, k) = r.real();
    if (c.NTABL >= 1) {
      mdl.FACTDM(1) = mdl.FLEC(1, 1);
      mdl.FACTDT(1) = mdl.FLEC(1, 2);
    }
    // The table gives total factors, while the increments need differences: totals 0.2, 0.5 and
    // 0.5 become 0.2, 0.3 and 0.
    for (int i = 2; i <= c.NTABL; ++i) {
      mdl.FACTDM(i) = mdl.FLEC(i, 1) - mdl.FLEC(i - 1, 1);
      mdl.FACTDT(i) = mdl.FLEC(i, 2) - mdl.FLEC(i - 1, 2);
    }
  }
  if (c.NOUTIN > 0) {
    for (int i = 1; i <= c.NSTEP; ++i) mdl.FLEC(i, 3) = 0.0;
    // Marks the first step and each multiple of NOUTIN: with NOUTIN = 4 and NSTEP = 10, steps 1, 4
    // and 8.
    mdl.FLEC(1, 3) = 1.0;
    for (int j = c.NOUTIN; j <= c.NSTEP; j += c.NOUTIN) mdl.FLEC(j, 3) = 1.0;
  }
  if (c.IACCE == 1) ACELER_B3D();
  // The step count replaces the header's number of increments, which is why a dynamic case has its
  // limit noted here and not in LOADPSB3D.
  c.ILASTI = c.NSTEP;
  noteIncrementLimit("the dynamic data record" + caseText(), c.ILASTI, c.NINCM);
}

}  // namespace

// The tables are made ready and IDINA is cleared before anything is read. The header then sets
// IDINA again, and that value decides whether channel 16 is used at all.
void LOADPSB3D() {
  ControlVars& c = *ctl;
  ElementArrays& e = *elm;
  ensureTables();
  c.INCR1 = 1;
  c.IDINA = 0;
  rt::write(2, "(30('-'),' LOAD NUMBER:',1X,I5,1X,30('-'),/,/)", {c.ISTAGE});
  rt::writeRecord(2, "0" + title72("title line"));
  rt::writeRecord(2, "");
  {
    FreeRead r(1, "the header record of the loads block" + caseText());
    cb3->IFIXSW = r.integer();
    cb3->NINCC = r.integer();
    cb3->IPLOD = r.integer();
    cb3->IGRAV = r.integer();
    cb3->IFACE = r.integer();
    c.IDINA = r.integer();
    c.ITIMS = r.integer();
  }
  // Clears the value an earlier dynamic case may have left; dynamicData reads it afresh.
  cb3->DYN11 = 0.0;
  // Fills the text with dots up to 46 characters. A longer text must not be passed, since the
  // unsigned subtraction would wrap round.
  auto label = [](const std::string& t) { return "      " + t + std::string(46 - t.size(), '.') + ":  "; };
  auto task = [](int f) { return std::string(f != 0 ? "YES" : "NO "); };
  rt::writeRecord(2, label("NUMBER OF INCREMENTS") + rt::fmtI(cb3->NINCC, 5));
  rt::writeRecord(2, label("POINTS LOADS") + task(cb3->IPLOD));
  rt::writeRecord(2, label("GRAVITY LOADS") + task(cb3->IGRAV));
  rt::writeRecord(2, label("FACE LOAD") + task(cb3->IFACE));
  rt::writeRecord(2, label("TYPE OF LOAD") + rt::fpad(c.IDINA != 0 ? "DYNAMIC" : "STATIC", 10));
  rt::writeRecord(2, "");
  c.ILASTI = cb3->NINCC;
  if (c.IDINA == 0)
    noteIncrementLimit("the header record of the loads block" + caseText(), c.ILASTI, c.NINCM);
  // A static load case of no increment computes nothing.
  if (c.IDINA == 0 && c.ILASTI < 1)
    rt::ioError(1, "the header record of the loads block" + caseText() + " gives " +
                       std::to_string(c.ILASTI) + " increments (at least 1 expected)");
  if (cb3->IPLOD != 0) nodalLoads();
  rt::write(2, "(/,80('-'),/)");
  if (cb3->IGRAV != 0) gravityLoads();
  if (cb3->IFACE != 0) distributedLoads();
  // The text is dropped, but the record has to be consumed so that the next read on channel 1
  // starts after the block.
  title72("closing line");
  if (c.IDINA != 0) dynamicData();
  rt::write(2, "(/,'0',5X,' NUMERO TOTAL DE CARGAS POR ELEMENTO',/,/)");
  // Runs after all readers, so the printed values are the sums of the nodal, gravity and
  // distributed loads. RLOAD is not changed, so nothing is put back.
  for (int ie = 1; ie <= c.NELEM; ++ie) {
    BASE5O_B3D(ie);
    std::vector<rt::Item> items{ie};
    for (int i = 1; i <= c.NEVAB; ++i) items.emplace_back(e.RLOAD(i, 1));
    rt::write(2, "(1X,I4,5X,8E12.4,/,(10X,8E12.4))", items);
  }
}

// Continues on channel 16 right after the dynamic data record: a header, a title, then the points.
// NSTEP must already be set, because resampling takes its number of points from it.
void ACELER_B3D() {
  ControlVars& c = *ctl;
  int npts = 0, resample = 0;
  double scale = 0.0;
  {
    FreeRead r(16, "the accelerogram header" + caseText());
    npts = r.integer();
    scale = r.real();
    resample = r.integer();
  }
  if (npts < 0 || npts > b3d::kTableRows)
    stopB3D("  >>>> ERROR EN EL ACELEROGRAMA", npts, b3d::kTableRows,
            "ACCELEROGRAM" + caseText() + ": " + num(npts) + " POINTS DO NOT FIT THE 5000-ROW TABLE");
  std::string t;
  if (!rt::readRecord(16, t)) rt::ioError(16, "end of file: accelerogram title" + caseText());
  cb3->ACTIT = rt::fpad(t, 80);
  readAccelerogramPoints(npts, scale, "the accelerogram points" + caseText());
  if (resample == 1) {
    // INTERP_B3D overwrites the count, yet both columns start from the same number of points. With
    // 100 points and 200 steps, the first call leaves 201, the count goes back to 100, and the
    // second call leaves 201 for keepAccelerogram.
    const int n0 = npts;
    INTERP_B3D(npts, mdl.ACC, 1, mdl.FAU);
    npts = n0;
    INTERP_B3D(npts, mdl.ACC, 2, mdl.FAU);
  }
  keepAccelerogram(npts);
  (void)c;
}

void INTERP_B3D(int& NPTS, rt::Array<double>& X1, int column, rt::Array<double>& F) {
  resampleOnSteps(NPTS, mdl.TC.data(), X1.ptr(1, column), F.data());
  // The new count covers the starting point and one point for each step.
  NPTS = ctl->NSTEP + 1;
}

}  // namespace zelk
