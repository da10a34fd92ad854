// The composite block (parallel mixtures and serial/parallel layers with
// fibre-buckling data) and the curve block of the plane model.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/numerics/numeric_helpers.h"
#include "core/run/control.h"
#include "core/run/free_read.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/driver/runend2d.h"
#include "plane2d/input/input2d.h"
#include "plane2d/state2d.h"
#include "runtime/channels.h"
#include "runtime/listread.h"
#include "runtime/stop.h"
#include "runtime/text.h"

namespace zelk {

void AFF_MATRX(double& F, double& D, double& W, double& V) {
  const double t = V / (1.0 - V) * 2.0 * D;
  F = 2.0 * W >= t ? 1.0 : 2.0 * W / t;
}

void FRAC_LEN(double& L, double& A, double& W) {
  const double b = W / 4.0;
  const double R = (A * A + b * b) / (2.0 * A);
  L = 2.0 * R * std::asin(b / R);
}

// A component made of a material the model does not have would only fail
// later, under a message about its properties.
static int componentMaterial(int m, const std::string& what) {
  if (m < 1 || m > ctl->NMATS) stop2D("COMPONENT MATERIAL OUTSIDE 1..NMATS IN " + what, m, ctl->NMATS);
  return m;
}

namespace {

std::string layerOf(int L, const std::string& what) { return "layer " + std::to_string(L) + " of " + what; }

// Shares of a layer (participations): none below 0, together not more than
// the whole.
void participations(int c, int L, const double* p, int n, bool sp, const std::string& what) {
  double sum = 0.0;
  for (int k = 0; k < n; ++k) {
    // A serial/parallel component of no volume would take the layer's
    // strain divided by nothing.
    if (p[k] < 0.0 || (sp && !(p[k] > 0.0)))
      stop2D((sp ? "SP PARTICIPATION NOT ABOVE 0 IN " : "NEGATIVE PARTICIPATION IN ") + what, c, L,
             "participation " + std::to_string(k + 1) + " of " + layerOf(L, what) + " is " +
                 rt::gtext(p[k], 12) + (sp ? ": each of the two components needs a volume" : ", below 0"));
    sum += p[k];
  }
  if (sharesExceedWhole(sum, n))
    stop2D("PARTICIPATIONS ADD UP TO MORE THAN 1 IN " + what, c, L,
           "the participations of " + layerOf(L, what) + " add up to " + rt::gtext(sum, 12) +
               ", more than the whole layer");
}

}  // namespace

void compositeBlock2D() {
  for (int rec = 1; rec <= ctl->NMATC; ++rec) {
    int c = 0, n = 0;
    std::string kind(2, ' ');
    rt::readList(1, {c, rt::Target(kind, 2), n});
    at(m2d.TYCOM, "TYCOM", c) = kind;
    mdl.NUCOM(c) = n;
    const std::string what = "composite " + std::to_string(c);
    // Any other kind is a parallel mixture of one record: an "sp" in another
    // case would take the first layer's line for it, and the lines after it
    // for the records that follow.
    if (kind != "SP" && (kind[0] == 'S' || kind[0] == 's') && (kind[1] == 'P' || kind[1] == 'p'))
      stop2D("SERIAL/PARALLEL KIND NOT IN UPPER CASE IN " + what, c, n,
             "the kind \"" + std::string(rt::rtrim(kind)) + "\" of " + what + " (" + recordPlace(1) +
                 ") is written SP for serial/parallel layers; any other kind, P, is a parallel mixture");
    if (kind == "SP") {
      if (n > ctl->MLAYR)
        stop2D("MORE SP LAYERS THAN MLAYR IN " + what, n, ctl->MLAYR,
               what + " has " + std::to_string(n) + " serial/parallel layers, more than MLAYR = " +
                   std::to_string(ctl->MLAYR) + " of the header");
      mdl.NULAY(c) = n;
      mdl.NUCOM(c) = 2;
      double layers = 0.0;
      for (int L = 1; L <= n; ++L) {
        FreeRead rd(1, "layer " + std::to_string(L) + " of " + what);
        const double pv = rd.real();
        const int m1 = rd.integer();
        const double p1 = rd.real();
        const int m2 = rd.integer();
        const double p2 = rd.real();
        double fb[6] = {};
        for (int k = 1; k <= 5; ++k) fb[k] = rd.real();
        if (pv < 0.0)
          stop2D("NEGATIVE LAYER FRACTION IN " + what, c, L,
                 "the fraction of " + layerOf(L, what) + " is " + rt::gtext(pv, 12) + ", below 0");
        const double share[2] = {p1, p2};
        participations(c, L, share, 2, true, what);
        // A misaligned fibre's arc spans half its wavelength.
        if (fb[1] != 0.0 && fb[2] != 0.0 && fb[3] == 0.0)
          stop2D("FIBRE WAVELENGTH 0 WITH A MISALIGNMENT IN " + what, c, L,
                 layerOf(L, what) + ": a misaligned fibre (amplitude " + rt::gtext(fb[2], 12) +
                     ") needs a wavelength above 0");
        layers += pv;
        at(mdl.PVLAY, "PVLAY", c, L) = pv;
        at(mdl.LCPRO, "LCPRO", c, L, 1) = componentMaterial(m1, what);
        mdl.PARTV(c, L, 1) = p1;
        at(mdl.LCPRO, "LCPRO", c, L, 2) = componentMaterial(m2, what);
        mdl.PARTV(c, L, 2) = p2;
        for (int k = 1; k <= 5; ++k) m2d.FIBUCK(c, L, k) = fb[k];
        double D = fb[1], A = fb[2], W = fb[3], V = p1;
        if (fb[4] == 0.0 && D != 0.0) AFF_MATRX(m2d.FIBUCK(c, L, 4), D, A, V);
        if (fb[5] == 0.0 && D != 0.0 && A != 0.0) FRAC_LEN(m2d.FIBUCK(c, L, 5), A, W);
      }
      // Less than the whole leaves the rest of the point void.
      if (sharesExceedWhole(layers, n))
        stop2D("LAYER FRACTIONS ADD UP TO MORE THAN 1 IN " + what, c, n,
               "the layer fractions of " + what + " add up to " + rt::gtext(layers, 12) +
                   ", more than the whole point");
    } else {
      mdl.NULAY(c) = 1;
      at(mdl.PVLAY, "PVLAY", c, 1) = 1.0;
      FreeRead rd(1, "component record of " + what);
      for (int k = 1; k <= n; ++k) {
        const int m = rd.integer();
        const double p = rd.real();
        at(mdl.LCPRO, "LCPRO", c, 1, k) = componentMaterial(m, what);
        mdl.PARTV(c, 1, k) = p;
      }
      if (n > 0) {
        std::vector<double> share(n);
        for (int k = 1; k <= n; ++k) share[k - 1] = mdl.PARTV(c, 1, k);
        participations(c, 1, share.data(), n, false, what);
      }
      if (n <= 0) {  // the record is still there; its values are ignored
        double skip = 0.0;
        rd.real(skip);
      }
    }
  }
}

namespace {

// Integers an axis reads for its keyword (characters 3 to 7 of the descriptor).
int axisCount(const std::string& desc) {
  const std::string key = rt::fpad(desc, 64).substr(2, 5);
  if (key == "IINCS") return 0;
  if (key == "DISPL" || key == "FORCE") return 3;
  if (key == "RCTOT" || key == "TEMPE") return 1;
  if (key == "TREAC") return 2;
  return 5;
}

// The DOF column of a "FORCE" axis becomes the DOF's place in the element's vectors.
void forceAxis(int i, int col0) {
  BASE5O_V2D(mdl.KDATS(i, col0 + 1));
  const int node = mdl.KDATS(i, col0 + 3);
  for (int j = 1; j <= ctl->NNODE; ++j) {
    if (elm->LNODS(j) != node) continue;
    mdl.KDATS(i, col0 + 2) += (j - 1) * ctl->NDOFN;
    return;
  }
  stop2D("** EL PUNTO NO PERTENECE AL ELEMENTO **", node, mdl.KDATS(i, col0 + 1));
}

}  // namespace

void INPCU_V2D() {
  std::string line;
  for (int k = 0;; ++k) {
    if (!rt::readRecord(1, line))
      stop2D(" >>>>  ERROR !!!. No encuentro: CURV", 0.0, 0.0,
             ">>>>  ERROR !!!. No encuentro: CURV: " + curveBlockNotFound());
    if (k > 100 || rt::fpad(line, 5) != "CURV,") continue;
    const std::string field = rt::fpad(line, 10).substr(5, 5);
    std::string digits;
    for (char ch : field)
      if (ch != ' ') digits += ch;
    int n = 0;
    if (!digits.empty()) {
      std::size_t used = 0;
      try {
        n = std::stoi(digits, &used);
      } catch (...) {
        used = 0;
      }
      if (used != digits.size())
        rt::ioError(1, "an integer was expected in columns 6-10, found \"" + field + "\"");
    }
    // Curve files are named by two letters: "AA" to "ZY".
    if (n > 650) stop2D(" >>>>  NUMERO DE CURVAS MAYOR QUE 650", n, 650.0);
    ctl->NCURV = n;
    break;
  }
  const int nc = ctl->NCURV;
  mdl.KDATS.allocate(std::max(nc, 0), 10);
  mdl.CURVA.allocate(std::max(nc + 1, 0), 3);
  mdl.CURVA.fill(std::string(64, ' '));
  for (int i = 1; i <= nc; ++i) {
    if (!rt::readRecord(1, line)) rt::ioError(1, "end of file: title of curve " + std::to_string(i));
    mdl.CURVA(i, 1) = rt::fpad(rt::fpad(line, 16), 64);
    for (int axis = 0; axis < 2; ++axis) {
      std::string desc(64, ' ');
      rt::readList(1, {rt::Target(desc, 64)});
      mdl.CURVA(i, 2 + axis) = desc;
      const int cnt = axisCount(desc);
      if (cnt == 0) continue;
      std::vector<int> v(static_cast<std::size_t>(cnt), 0);
      rt::readList(1, {v});
      for (int k = 1; k <= cnt; ++k) mdl.KDATS(i, 5 * axis + k) = v[k - 1];
    }
    for (int axis = 1; axis >= 0; --axis)
      if (rt::fpad(mdl.CURVA(i, 2 + axis), 64).substr(2, 5) == "FORCE") forceAxis(i, 5 * axis);
  }
}

}  // namespace zelk
