// Loads block of one stage: activity of the element groups, nodal loads,
// gravity and face pressures into the elements' reference loads, and the
// stage's dynamic data.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "constitutive/elastic/tensor_utils.h"
#include "core/numerics/numeric_helpers.h"
#include "core/run/control.h"
#include "core/run/free_read.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/elements/kinematics.h"
#include "solid3d/loads/loads.h"
#include "solid3d/loads/loads_internal.h"
#include "solid3d/materials/material_steps.h"

namespace zelk {

namespace {

// Channel 2 takes the listing; input records come from channel 1, and two of the gravity errors
// also go to channel 0.
void line(const std::string& s) { rt::writeRecord(2, s); }

// A count and that many stage numbers, each in 0..NFASE (0 is passed over).
std::vector<int> readStageList(const char* what) {
  // The same reader delivers the count and then the list, so the stage numbers follow directly
  // after their count.
  FreeRead r(1, std::string(what) + stageText());
  const int n = r.integer();
  // A count of 0 is valid and returns an empty list. Repeated stage numbers are not refused,
  // because both callers turn the list into on/off flags.
  if (n < 0 || n > ctl->NFASE)
    rt::ioError(1, "count " + std::to_string(n) + " outside 0.." + std::to_string(ctl->NFASE) + " in " +
                       what + stageText());
  std::vector<int> v(n, 0);
  for (int& x : v) {
    r.need(x);
    if (x < 0 || x > ctl->NFASE)
      rt::ioError(1, "stage " + std::to_string(x) + " outside 1.." + std::to_string(ctl->NFASE) + " in " +
                         what + stageText());
  }
  return v;
}

// Reads pairs of records, a node number and then its components, and adds each load to the
// reference loads of a single element holding the node. Putting it in one element keeps a node
// shared by several elements from being loaded several times.
void nodalLoads() {
  line("");
  line(std::string(30, '-') + " NODAL LOADS " + std::string(30, '-'));
  line("");
  line("");
  line("");
  line(std::string(10, ' ') + "ECHO OF NODAL POINT LOADS :");
  line(std::string(10, ' ') + std::string(25, '='));
  line("");
  line("          NODE          X-DIR          Y-DIR          Z-DIR");
  line("");
  // First element (in element order) holding each input node, built once.
  std::vector<int> first(ctl->NPOIN + 1, 0);
  // Elements are visited in ascending order and a filled entry is left alone, so the lowest
  // element number wins. One pass here saves a search through all elements for each loaded node.
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    const int nn = mdl.VARELEM(VE_NNODE, ie);
    for (int i = 1; i <= nn; ++i) {
      // Node entries are stored as doubles and can carry a minus sign, so the sign is dropped
      // before the number is used as an index.
      const int v = static_cast<int>(std::fabs(db3d.VBAS5(ctl->NPOS5[pos5::NODES] + i, ie)));
      if (v >= 1 && v <= ctl->NPOIN && first[v] == 0) first[v] = ie;
    }
  }
  int N = 0;
  // The list has no count: the record naming node NPOIN ends it. That node must therefore come
  // last, with zero components if it carries no load, and its own load is still applied.
  do {
    N = FreeRead(1, "nodal-load record" + stageText()).integer();
    if (N < 1 || N > ctl->NPOIN)
      rt::ioError(1, "node " + std::to_string(N) + " outside 1.." + std::to_string(ctl->NPOIN) +
                         " in nodal-load record" + stageText());
    // N is the input number and n the internal one. BASE6O_V3D must run before NDOFNP is read,
    // since the value belongs to the node it was called for.
    const int n = mdl.LPNTN(N);
    BASE6O_V3D(n);
    const int d = ctl->NDOFNP;
    // The components go into an array of three values, so a larger count would write past its end.
    if (d < 0 || d > 3)
      rt::ioError(
          1, "node " + std::to_string(N) + " has " + std::to_string(d) + " degrees of freedom" + stageText());
    // Components that the node has no degree of freedom for stay 0, so the loop over NDOFN below
    // can read all three.
    double point[3] = {0.0, 0.0, 0.0};
    FreeRead r(1, "components of the nodal load on node " + std::to_string(N) + stageText());
    for (int k = 0; k < d; ++k) r.need(point[k]);
    std::string out = std::string(8, ' ') + rt::fmtI(n, 9);
    for (int k = 0; k < d; ++k) out += "    " + rt::fmtE(point[k], 12, 5);
    line(out);
    const int ie = first[N];
    if (ie == 0)
      rt::ioError(1, "node " + std::to_string(N) + " belongs to no element: nodal load" + stageText());
    BASE5O_V3D(ie);
    // Degrees of freedom run node by node: for local node 3 with NDOFN = 3, component 2 goes to
    // row (3 - 1) * 3 + 2 = 8. The break applies the load once even if the element lists the node
    // twice.
    for (int j = 1; j <= ctl->NNODE; ++j) {
      if (std::abs(elm->LNODS(j)) != n) continue;
      for (int k = 1; k <= ctl->NDOFN && k <= 3; ++k) elm->RLOAD((j - 1) * ctl->NDOFN + k, 1) += point[k - 1];
      break;
    }
    // Puts the changed element data back; the next BASE5O_V3D brings another element into the same
    // work arrays.
    BASE5I_V3D(ie);
  } while (N != ctl->NPOIN);
}

// Turns self-weight into nodal loads: the weight per unit volume is rotated into the global axes
// and integrated over each listed element with its shape functions. LOADPS3D must have set ACTIV
// for this stage beforehand, since a weighted element in an inactive group stops the run.
void gravityLoads() {
  double FI = 0, THETA = 0, HI = 0, GRAVY = 0;
  {
    FreeRead r(1, "gravity record" + stageText());
    r.need(FI), r.need(THETA), r.need(HI), r.need(GRAVY);
  }
  const std::vector<int> asw = readStageList("gravity-stage list");
  // Flags indexed by stage number, so a stage listed twice still gets its weight once.
  std::vector<int> swfas(ctl->NFASE + 1, 0);
  for (int s : asw)
    if (s > 0) swfas[s] = 1;
  rt::writeList(2, {"* ---- FI ---- THETA ---- HI ----- GRAVY ---- *"});
  line(rt::fmtF(FI, 10, 3) + rt::fmtF(THETA, 10, 3) + rt::fmtF(HI, 10, 3) + rt::fmtF(GRAVY, 10, 3));
  std::string fases = "  Fases Cargadas: ";
  for (int s : asw) fases += "  " + rt::fmtI(s, 4);
  // Ended also when no stage is listed, so that the next listing line does
  // not run on after it.
  line(fases);

  rt::Array<double> R(3, 3);
  CALRME(FI, THETA, HI, R);
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    const int group = mdl.VARELEM(VE_NFASE, ie);
    if (group < 1 || group > ctl->NFASE || swfas[group] == 0) continue;
    BASE5O_V3D(ie);
    // The current element and its material are passed through ctl, because PROCOM_V receives just
    // the result and the property number 4, the density.
    ctl->IELEM = ie;
    ctl->IMATC = mdl.VARELEM(VE_COMPOSITE, ie);
    double rho = 0.0;
    PROCOM_V(rho, 4);
    if (const int m = negativeDensityMaterial())
      refuseNegativeDensity(m, mdl.PROPS(m, 4),
                            "for the weight of element " + std::to_string(ie) + stageText());
    if (rho == 0.0) {
      rt::writeRecord(0, " NO PUEDE RESOLVER CON DENSIDAD NULA ");
      rt::stop(1, "zelk: gravity on element " + std::to_string(ie) + " whose density is 0" + stageText());
    }
    if (mdl.ACTIV(group) == 0) {
      rt::writeRecord(0, " ERROR: FASE NO ACTIVA CON PESO ");
      rt::stop(1, "zelk: gravity on element " + std::to_string(ie) + " of activation group " +
                      std::to_string(group) + ", which is not active" + stageText());
    }
    // Weight acts along the negative third axis before rotation, so just the third column of R
    // matters. With rho = 2, GRAVY = 10 and R the identity, grav is (0, 0, -20).
    const double v[3] = {0.0, 0.0, -rho * GRAVY};
    double grav[3];
    for (int i = 1; i <= 3; ++i) grav[i - 1] = R(i, 1) * v[0] + R(i, 2) * v[1] + R(i, 3) * v[2];
    // The Jacobian needs the element's node coordinates. COORD is indexed by input number, hence
    // the way back through LPNINV from the internal number in LNODS.
    for (int j = 1; j <= ctl->NNODE; ++j)
      for (int i = 1; i <= 3; ++i) elm->ELCOD(i, j) = mdl.COORD(i, mdl.LPNINV(std::abs(elm->LNODS(j))));
    // The point count follows the element's own rule (four points on a
    // 10-node tetrahedron).
    const int npts = gaussPointCount(ctl->NNODE, mdl.VARELEM(VE_NGAUS, ie));
    for (int p = 1; p <= npts; ++p) {
      double pos[3], w = 0.0, jac[9], det = 0.0;
      // The order matters: the point's position feeds the shape functions, and these with ELCOD
      // feed the Jacobian, whose determinant times the weight is the point's volume.
      POSIPI(ie, p, pos, w);
      SFR3D(pos[0], pos[1], pos[2]);
      JACOB3D(jac, det);
      const double dv = det * w;
      // The shape functions sum to 1 at each point, so the nodal shares add up to grav * dv. They
      // are added on top of any nodal loads already in RLOAD.
      for (int j = 1; j <= ctl->NNODE; ++j)
        for (int k = 1; k <= 3; ++k)
          elm->RLOAD((j - 1) * ctl->NDOFN + k, 1) += grav[k - 1] * dv * elm->SHAPEN(j);
    }
    BASE5I_V3D(ie);
  }
}

// Lists the reference loads of each element, twelve values to a row. Value 13 opens a second row,
// indented 15 columns to line up with the first row's prefix of 1 + 9 + 5 characters.
void echoElementLoads() {
  line("");
  line("0     NUMERO TOTAL DE CARGAS POR ELEMENTO");
  line("");
  line("");
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V3D(ie);
    std::string out(1, ' ');
    out += rt::fmtI(ie, 9);
    out += "     ";
    for (int v = 1; v <= ctl->NEVAB; ++v) {
      if (v > 1 && (v - 1) % 12 == 0) {
        line(out);
        out = std::string(15, ' ');
      }
      out += rt::fmtE(elm->RLOAD(v, 1), 12, 4);
    }
    line(out);
  }
}

// Elements whose group the stage makes active, that were idle before, join
// the structure as it stands: their displacements now are where their
// strain starts from (gatherElement takes them off).
void noteJoiningElements(const std::vector<int>& wasActive) {
  const int mdofn = ctl->MDOFN, nnodm = ctl->NNODM;
  std::vector<double> u(static_cast<std::size_t>(mdofn) * nnodm);
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    const int group = mdl.VARELEM(VE_NFASE, ie);
    if (group < 1 || group > static_cast<int>(mdl.ACTIV.size())) continue;
    // Passes over elements that were already active and those the stage leaves idle, so a group
    // active in consecutive stages keeps the displacements noted when it joined.
    if (wasActive[static_cast<std::size_t>(group)] == 1 || mdl.ACTIV(group) != 1) continue;
    BASE5O_V3D(ie);
    // The buffer has room for NNODM nodes; clearing it keeps values of the previous element out of
    // the places a smaller element does not fill.
    std::fill(u.begin(), u.end(), 0.0);
    const int nn = mdl.VARELEM(VE_NNODE, ie);
    bool moved = false;
    for (int a = 1; a <= nn; ++a) {
      BASE6O_V3D(std::abs(elm->LNODS(a)));
      // LASTEQ is the node's last equation, so its unknowns start just after q0: with LASTEQ = 12
      // and NDOFNP = 3 they are 10, 11 and 12.
      const int q0 = ctl->LASTEQ - ctl->NDOFNP;
      for (int i = 1; i <= ctl->NDOFN; ++i) {
        const double v = mdl.TDISP(q0 + i, 1);
        // Stored node by node with MDOFN places each: for MDOFN = 3, direction 2 of local node 3
        // lands at index 1 + 3 * 2 = 7.
        u[static_cast<std::size_t>((i - 1) + mdofn * (a - 1))] = v;
        moved = moved || v != 0.0;
      }
    }
    // The table is created when the first element joins with a nonzero displacement. Once it
    // exists, zero displacements are written too, so that an element joining again does not keep
    // the values of an earlier joining.
    if (!moved && !db3d.JOINDISP.allocated()) continue;
    if (!db3d.JOINDISP.allocated()) {
      db3d.JOINDISP.allocate(mdofn * nnodm, ctl->NELEM);
      db3d.JOINDISP.fill(0.0);
    }
    std::copy(u.begin(), u.end(), db3d.JOINDISP.ptr(1, ie));
  }
}

}  // namespace

double stageTemperature() { return ctl->TEMPST != 0.0 ? ctl->TEMPST : NO_TEMPERATURE; }

// Reads the stage's records in a fixed order: title, loaded stages, load control, then the nodal,
// gravity and face blocks that are switched on, the closing line and, for a dynamic stage, the
// dynamic block. Each reader leaves the file where the next one starts, so the calls cannot be
// reordered.
void LOADPS3D() {
  ctl->INCR1 = 1;
  line("");
  line("");
  line(std::string(10, ' ') + "        ECHO OF THERMAL LOADS DATA FOLLOWS :");
  line(std::string(10, ' ') + std::string(49, '='));
  line("");
  line("");
  line(std::string(30, '-') + " LOAD NUMBER: " + rt::fmtI(ctl->ISTAGE, 5) + " " + std::string(30, '-'));
  line("");
  line("");

  std::string title;
  if (!rt::readRecord(1, title))
    rt::ioError(1, "end of file where the title" + stageText() + " was expected");
  line(rt::fpad(title, 72));
  line("");

  const std::vector<int> actfa = readStageList("loaded-stages record");
  // The old activity is copied before ACTIV is cleared; noteJoiningElements needs both states to
  // tell which groups are new.
  std::vector<int> wasActive(static_cast<std::size_t>(mdl.ACTIV.size()) + 1, 0);
  for (int g = 1; g <= static_cast<int>(mdl.ACTIV.size()); ++g)
    wasActive[static_cast<std::size_t>(g)] = mdl.ACTIV(g);
  for (auto& a : mdl.ACTIV) a = 0;
  for (int s : actfa)
    if (s != 0) mdl.ACTIV(s) = 1;
  noteJoiningElements(wasActive);
  // A stage whose listed stages hold no element has nothing to compute.
  bool anyElement = false;
  // Stops at the first element found in an active group.
  for (int ie = 1; ie <= ctl->NELEM && !anyElement; ++ie) {
    const int group = mdl.VARELEM(VE_NFASE, ie);
    anyElement = group >= 1 && group <= ctl->NFASE && mdl.ACTIV(group) == 1;
  }
  if (!anyElement)
    rt::ioError(1, "the loaded-stages record" + stageText() +
                       " names no stage that holds an element: the stage would compute nothing");

  ctl->IDINA = 0;
  int ipoin = 0, igrav = 0, iface = 0;
  {
    FreeRead r(1, "load control record" + stageText());
    r.need(ctl->ILCON), r.need(ctl->NINCST), r.need(ipoin), r.need(igrav), r.need(iface);
    r.need(ctl->IDINA), r.need(ctl->ITIMS), r.need(ctl->ITHPL), r.need(ctl->ITHGN), r.need(ctl->ITHFC);
    r.need(ctl->TEMPST);
  }
  // These switches also index the two-entry text tables below, so the check has to come before the
  // echo.
  for (int sw : {ipoin, igrav, iface, ctl->IDINA})
    if (sw != 0 && sw != 1)
      rt::ioError(1, "a switch of the load control record" + stageText() + " is " + std::to_string(sw) +
                         " (0 or 1 expected)");
  static const char* TASK[2] = {"NO ", "YES"};
  static const char* TYLO[2] = {"STATIC    ", "DYNAMIC   "};
  auto echo = [](const char* label, const std::string& value) {
    line(std::string(6, ' ') + label + ".....:" + "  " + value);
  };
  echo("NUMBER OF INCREMENTS.....................", rt::fmtI(ctl->NINCST, 5));
  echo("POINTS LOADS.............................", TASK[ipoin]);
  echo("GRAVITY LOADS............................", TASK[igrav]);
  echo("FACE LOAD................................", TASK[iface]);
  echo("TYPE OF LOAD.............................", TYLO[ctl->IDINA]);
  line("");
  ctl->ILASTI = ctl->NINCST;
  // The increment limit is checked here for static stages; a dynamic stage is exempt from this
  // check and from the minimum of one increment.
  if (ctl->IDINA == 0) noteIncrementLimit("the load control record" + stageText(), ctl->ILASTI, ctl->NINCM);
  // A static stage of no increment computes nothing.
  if (ctl->IDINA == 0 && ctl->ILASTI < 1)
    rt::ioError(1, "the load control record" + stageText() + " gives " + std::to_string(ctl->ILASTI) +
                       " increments (at least 1 expected)");

  if (ipoin != 0) nodalLoads();
  line("");
  line(std::string(80, '-'));
  line("");
  if (igrav != 0) gravityLoads();
  if (iface != 0) FACELOADONELEMENTS_EP();

  std::string closing;
  if (!rt::readRecord(1, closing))
    rt::ioError(1, "end of file where the closing line of the loads block" + stageText() + " was expected");

  if (ctl->IDINA != 0) readDynamicBlock();
  // Law 7's viscous strains take their rate from the dynamic step: a static
  // stage cannot run it.
  if (ctl->IDINA == 0)
    for (int m = 1; m <= ctl->NMATS; ++m)
      if (mdl.NTINT(m) == 7) {
        const std::string text = " >>>> LAW 7 NEEDS A DYNAMIC STAGE, MATERIAL " + matin::materialName(m);
        ctl->STOP_TEXT = rt::fpad(text, 64);
        endRunWithErrorBlock(m, 7, ctl->STOP_TEXT,
                             text +
                                 ": the visco-elastic law with viscous strains runs only in a dynamic stage"
                                 " (dynamic switch 1)" +
                                 stageText());
      }

  // Echoed last, so that the listing shows the nodal, gravity and face loads together.
  if (rt::feq(ctl->ECHO_SW, "true")) echoElementLoads();
}

}  // namespace zelk
