// History curves of the plane program: the value of a curve axis at the
// accepted state, and the curve and damage files appended at every listing.
#include <string>
#include <string_view>

#include "core/analysis/restart_file.h"
#include "core/run/control.h"
#include "core/run/curve_files.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/driver/runend2d.h"
#include "plane2d/output/output2d.h"
#include "plane2d/state2d.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace zelk {

namespace {

// Turns the accepted state into points of history curves. At each listing OUTCU_V2D opens one file
// per curve, asks BUSCUR_V2D for the value of both axes and appends the pair; one more file takes
// time and damage. The quantity is chosen by the five letters from the descriptor's third
// character on, so "X DISPL" gives DISPL, and its node, element or component by five integers per
// axis. Values are read through the shared work records, which must be loaded for the right node
// or point first.
std::string_view keyword(const std::string& descriptor) {
  std::string_view d(descriptor);
  return d.size() >= 7 ? d.substr(2, 5) : std::string_view();
}

bool isTemperatureCurve(int k) {
  return keyword(mdl.CURVA(k, 2)) == "TEMPE" || keyword(mdl.CURVA(k, 3)) == "TEMPE";
}

// Temperature curves are written only when NTYPE is 6 or more, all others only below 6, so a
// thermal and a mechanical pass do not both add points to one curve.
bool due(int k) { return isTemperatureCurve(k) == (ctl->NTYPE >= 6); }

int checked(int v, int lo, int hi, std::string_view what) {
  // The value comes back unchanged, so the check can wrap an index in place.
  if (v < lo || v > hi)
    stop2D("CURVE " + std::to_string(out2d.curveInHand) + ": " + std::string(what) + " OUTSIDE " +
               std::to_string(lo) + ".." + std::to_string(hi),
           v, hi);
  return v;
}

// Curve data hold input node numbers; LPNTN turns them into the numbering of the node records. The
// caller then reads LEQNOD and NDFNOD of the loaded node.
void fetchNode(int inputNode) { BASE6O_V2D(mdl.LPNTN(checked(inputNode, 1, ctl->NPOIN, "NODE"))); }

}  // namespace

void NUMGAU(int IELEM, int IPOINT, int& IGAUS, int& JGAUS) {
  BASE5O_V2D(IELEM);
  const int n = ctl->NGAUS;
  // Points of a quadrilateral are counted along IGAUS first: with NGAUS = 3, point 5 gives IGAUS =
  // 2, JGAUS = 2. Other elements have a single row.
  if (ctl->NNODE == 4 || ctl->NNODE == 8 || ctl->NNODE == 9) {
    if (IPOINT <= n)
      IGAUS = IPOINT, JGAUS = 1;
    else if (IPOINT <= 2 * n)
      IGAUS = IPOINT - n, JGAUS = 2;
    else
      IGAUS = IPOINT - 2 * n, JGAUS = 3;
  } else {
    IGAUS = IPOINT, JGAUS = 1;
  }
}

void BUSCUR_V2D(double& VALUE, double& X, double& Y, int ICURV, int IAXIS) {
  out2d.curveInHand = ICURV;
  const std::string& desc = mdl.CURVA(ICURV, IAXIS);
  const std::string_view K = keyword(desc);
  // Axis 2 uses columns 1 to 5 of KDATS and axis 3 columns 6 to 10.
  const int b = IAXIS == 2 ? 0 : 5;
  int D[6];
  for (int j = 1; j <= 5; ++j) D[j] = mdl.KDATS(ICURV, b + j);

  if (K == "IINCS" && (ctl->IDINA == 0 || ctl->IDINA == 1))
    VALUE = ctl->CYCLE != 0.0 ? ctl->CYCLE : ctl->TREAL;

  auto gaussRecord = [&](bool state2) {
    ctl->IELEM = checked(D[1], 1, ctl->NELEM, "ELEMENT");
    BASE5O_V2D(ctl->IELEM);
    // D[4] = 0 reads the point's own record; otherwise component D[4] of layer D[5] is read.
    const int slot = D[4] == 0 ? 0 : at(mdl.LOCMA, "LOCMA", m2d.MATNO(1), D[5], D[4]);
    int ig = 0, jg = 0;
    NUMGAU(ctl->IELEM, D[2], ig, jg);
    checked(ig, 1, ctl->NGAUX, "GAUSS POINT");
    checked(jg, 1, ctl->NGAUY, "GAUSS POINT");
    const int state = resultState2D(1, ctl->IPATH);
    if (state2)
      BASE2_V2D(ctl->IELEM, ig, jg, slot, state, 2);
    else
      BASE1_V2D(ctl->IELEM, ig, jg, slot, state, 2);
    return std::pair<int, int>(ig, jg);
  };
  auto vectorValue = [&](int offset, bool stress) {
    const auto [ig, jg] = gaussRecord(false);
    // Conversion works on this copy, so VB1 keeps its values, and components beyond NSTR1 read as
    // zero.
    double v[4] = {0.0, 0.0, 0.0, 0.0};
    for (int i = 0; i < ctl->NSTR1 && i < 4; ++i) v[i] = db2d.VB1_V2D(offset + i + 1);
    if (ctl->LARGE != 0 && ctl->KLAR2 == 2) {
      if (stress)
        CAUCHY(v, ig, jg);
      else
        ALMANS(v, ig, jg);
    }
    return v[checked(D[3], 1, 4, "COMPONENT") - 1];
  };

  if (ctl->NTYPE >= 6) {
    if (K == "TEMPE") {
      fetchNode(D[1]);
      VALUE = mdl.TDISP(c2d.LEQNOD - c2d.NDFNOD + 1, 1);
    } else if (K == "FLUXX") {
      VALUE = vectorValue(4 * ctl->MSTRE + 4, true);
    }
  } else if (K == "DISPL") {
    fetchNode(D[1]);
    // LEQNOD is the last equation of the node: with LEQNOD = 12 and NDFNOD = 3, DOF 1 is equation
    // 10.
    VALUE = mdl.TDISP(c2d.LEQNOD - c2d.NDFNOD + checked(D[2], 1, c2d.NDFNOD, "DOF OF THE NODE"),
                      checked(D[3], 1, 3, "DISPLACEMENT COLUMN"));
  } else if (K == "TREAC") {
    const int p = mdl.LPNTN(checked(D[1], 1, ctl->NPOIN, "NODE"));
    int found = 0;
    for (int i = 1; i <= ctl->NFIXN && !found; ++i) {
      const int n = mdl.NOFIX(i);
      // Both sides go through LPNTN, so two input numbers that stand for one node match. The
      // position in the list of fixed nodes is also the row in TREACM.
      if (n >= 1 && n <= ctl->NPOIN && mdl.LPNTN(n) == p) found = i;
    }
    if (!found)
      stop2D("ERROR EN BUSCUR: NO ENCUENTRO IPOIN = ", static_cast<double>(D[1]), 0.0,
             unheldReaction(ICURV, D[1]));
    VALUE = at(mdl.TREACM, "TREACM", found, D[2]);
  } else if (K == "RCTOT") {
    VALUE = 0.0;
    bool added = false;
    for (int i = 1; i <= ctl->NFIXN; ++i) {
      fetchNode(mdl.NOFIXM(i));
      const int q = c2d.LEQNOD - c2d.NDFNOD + D[1];
      // Only DOFs held at zero count towards the total; those with a prescribed nonzero value are
      // left out. The flag tells a sum that is really zero from one where nothing matched.
      if (at(mdl.IFFIXM, "IFFIXM", q, 1) == 1 && mdl.FIXEMM(q) == 0.0) {
        VALUE += at(mdl.TREACM, "TREACM", i, D[1]);
        added = true;
      }
    }
    if (!added) {
      ctl->STOP_TEXT = rt::fpad("ERROR EN BUSCUR: NO SE SUMAN REACC EN RCTOT ", 64);
      RUNEND_V3D(static_cast<double>(D[1]), 0.0, ctl->STOP_TEXT);
    }
  } else if (K == "FORCE") {
    ctl->IELEM = checked(D[1], 1, ctl->NELEM, "ELEMENT");
    BASE5O_V2D(ctl->IELEM);
    VALUE = at(elm->TLOAD, "TLOAD", D[2]);
  } else if (K == "STRES") {
    VALUE = vectorValue(0, true);
  } else if (K == "STRAI") {
    VALUE = vectorValue(ctl->MSTRE, false);
  } else if (K == "STRAP") {
    gaussRecord(false);
    VALUE = db2d.VB1_V2D(2 * ctl->MSTRE + checked(D[3], 1, 4, "COMPONENT"));
  } else if (K == "EHIST") {
    gaussRecord(true);
    VALUE = at(db2d.VB2_V2D, "VB2_V2D", D[3]);
  }

  // Only a leading X selects the X value; an empty descriptor falls to Y.
  if (!desc.empty() && desc[0] == 'X')
    X = VALUE;
  else
    Y = VALUE;
}

void OUTCU_V2D() {
  // The plane driver keeps the coupling code at 1: every call counts.
  if (ctl->ICOUP == 1) ++ctl->NOUT2;
  auto real20 = [](double v) { return rt::fmtEReadable(v, 20, 8); };
  for (int k = 1; k <= ctl->NCURV + 1; ++k) {
    const int unit = 35 + k;
    openCurveFile(unit, restart::curveName(k));
    if (k <= ctl->NCURV) {
      double X = 0.0, Y = 0.0;
      // The header and the starting point (0, 0) go in once, at the first counted call.
      if (ctl->NOUT2 == 1 && due(k)) {
        rt::writeRecord(unit, "#" + rt::fmtI(1, 5) + " (2E20.8)");
        rt::writeRecord(unit, "#" + rt::fmtI(ctl->NOUT2, 5) + "    0");
        rt::writeRecord(unit, "#" + rt::fpad(mdl.CURVA(k, 1), 16));
        for (int ax = 2; ax <= 3; ++ax) {
          std::string line = "#" + rt::fpad(mdl.CURVA(k, ax), 16);
          for (int j = 1; j <= 5; ++j) line += rt::fmtI(mdl.KDATS(k, (ax - 2) * 5 + j), 4);
          rt::writeRecord(unit, line);
        }
        rt::writeRecord(unit, real20(0.0) + real20(0.0));
      }
      for (int ax = 2; ax <= 3; ++ax) {
        double value = 0.0;
        BUSCUR_V2D(value, X, Y, k, ax);
      }
      // A keyword that matches nothing leaves the zero set before the call, so the point is still
      // written.
      if (due(k)) rt::writeRecord(unit, real20(X) + real20(Y));
    } else if (ctl->NTYPE < 6) {
      rt::writeRecord(unit, real20(ctl->TREAL) + real20(c2d.DAMAGI) + real20(out2d.DAMFOR));
    }
    rt::close(unit);
  }
}

}  // namespace zelk
