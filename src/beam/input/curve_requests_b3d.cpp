// The curve block of the beam data: history curves asked for after the
// material cards.
#include <string>

#include "beam/input/input_b3d.h"
#include "beam/model/beam_state.h"
#include "beam/model/tables_b3d.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/channels.h"
#include "runtime/listread.h"
#include "runtime/stop.h"
#include "runtime/text.h"

namespace zelk {

namespace {

// Curve files are named by two letters, "AA" to "ZY".
constexpr int kMaxCurves = 650;

// A "FORCE" axis names element, DOF and node: the DOF becomes the element DOF.
void forceAxis(int l, int k0) {
  ControlVars& c = *ctl;
  const int ie = mdl.KDATS(l, k0 + 1);
  const int node = mdl.KDATS(l, k0 + 3);
  BASE5O_B3D(ie);
  for (int p = 1; p <= c.NNODE; ++p)
    if (elm->LNODS(p) == node) {
      mdl.KDATS(l, k0 + 2) += (p - 1) * c.NDOFN;
      return;
    }
  stopB3D("** EL PUNTO NO PERTENECE AL ELEMENTO **", node, ie,
          "CURVE " + std::to_string(l) + ": NODE " + std::to_string(node) + " IS NOT A NODE OF ELEMENT " +
              std::to_string(ie));
}

}  // namespace

void INPCU_B3D() {
  ControlVars& c = *ctl;
  std::string line;
  for (int k = 0;; ++k) {
    if (!rt::readRecord(1, line))
      stopB3D(" >>>>  ERROR !!!. No encuentro: CURV", 0.0, 0.0,
              "NO \"CURV,\" RECORD AMONG THE FIRST 101 RECORDS AFTER THE MATERIAL CARDS: " +
                  curveBlockNotFound());
    if (k > b3d::kCurveSearch - 1 || rt::fpad(line, 5) != "CURV,") continue;
    int n = 0;
    // Columns 6 to 10 hold the count: blank is none, a word is a typing slip
    // that would drop every curve unnoticed.
    const std::string field = rt::fpad(line, 10).substr(5, 5);
    if (rt::readListFrom(field, {n}) == rt::ReadStatus::Error)
      stopB3D(" >>>>  ERROR !!!. No encuentro: CURV", 0.0, 0.0,
              "THE \"CURV,\" RECORD HOLDS \"" +
                  std::string(rt::rtrim(field.substr(field.find_first_not_of(' ')))) +
                  "\" IN COLUMNS 6 TO 10 WHERE THE NUMBER OF CURVES GOES");
    if (n > kMaxCurves) stopB3D(" >>>>  NUMERO DE CURVAS MAYOR QUE 650", n, kMaxCurves);
    c.NCURV = n < 0 ? 0 : n;
    break;
  }
  const int nc = c.NCURV;
  mdl.KDATS.allocate(nc, 10);
  mdl.CURVA.allocate(nc + 1, 3);
  mdl.CURVA.fill(std::string(64, ' '));
  for (int l = 1; l <= nc; ++l) {
    if (!rt::readRecord(1, line)) rt::ioError(1, "end of file: title of curve " + std::to_string(l));
    mdl.CURVA(l, 1) = rt::fpad(rt::fpad(line, 16), 64);
    for (int axis = 0; axis < 2; ++axis) {
      std::string desc(8, ' ');
      int v[5] = {};
      if (rt::readFormattedStatus(1, "(A8,5I5)", {rt::Target(desc, 8), v[0], v[1], v[2], v[3], v[4]}) !=
          rt::ReadStatus::Ok)
        // The reader's text already names the file, line and item.
        rt::stop(2, rt::errorText() + " (" + (axis == 0 ? "X" : "Y") + " axis of curve " + std::to_string(l) +
                        ")");
      mdl.CURVA(l, 2 + axis) = rt::fpad(desc, 64);
      for (int k = 1; k <= 5; ++k) mdl.KDATS(l, 5 * axis + k) = v[k - 1];
    }
    if (mdl.CURVA(l, 3).substr(2, 5) == "FORCE") forceAxis(l, 5);
    if (mdl.CURVA(l, 2).substr(2, 5) == "FORCE") forceAxis(l, 0);
  }
}

}  // namespace zelk
