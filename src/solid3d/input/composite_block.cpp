// Composite block of the 3D model: layers with their kind, fraction, angles
// and component materials.
#include <cmath>
#include <string>

#include "core/numerics/numeric_helpers.h"
#include "core/run/control.h"
#include "core/run/free_read.h"
#include "core/run/model_arrays.h"
#include "core/run/read_line.h"
#include "core/run/runend.h"
#include "runtime/listread.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "solid3d/input/input3d.h"

namespace zelk {

namespace {

// The texts end with the labels of the two values: the console line has
// the whole text followed by the values.
[[noreturn]] void compositeEnd(int layer, int ic, const std::string& msg) {
  ctl->STOP_TEXT = rt::fpad(msg, 64);
  endRunWithErrorBlock(layer, ic, ctl->STOP_TEXT,
                       msg + " " + std::to_string(layer) + " " + std::to_string(ic));
}

// Whether the product of the first n data of a line is positive, told
// from their signs: the product of large values leaves the double range.
bool productPositive(const rt::Array<double>& nums, int n) {
  bool positive = true;
  for (int k = 1; k <= n; ++k) {
    if (!(nums(k) != 0.0) || nums(k) != nums(k)) return false;
    if (nums(k) < 0.0) positive = !positive;
  }
  return positive;
}

}  // namespace

void readCompositeBlock3D() {
  std::string w1, w2, w3, w4, w5;
  int nnum = 0, iend = 0;
  rt::Array<double> nums;
  nums.allocate(100);
  bool haveData = false;
  auto num = [&](int k) { return nums(k); };
  // The counts, material numbers and flags of a data line are integers;
  // the participations are fractions of a layer (their products and
  // reciprocals enter the stiffness).
  auto whole = [&](int k, int j, int ic, const char* what) {
    return wholeDataValue(
        1, nums(k),
        std::string(what) + " of layer " + std::to_string(j) + " of composite " + std::to_string(ic));
  };
  auto fraction = [&](double v, int j, int ic, const char* what, double largest) {
    if (v != 0.0 && !(std::fabs(v) >= kSmallestFraction && std::fabs(v) <= largest))
      rt::ioError(1, std::string("the ") + what + " " + rt::gtext(v, 10) + " of layer " + std::to_string(j) +
                         " of composite " + std::to_string(ic) + " is not a fraction of 1e-50 to " +
                         (largest > 1.0 ? "1 (the participations add up to at most 1)" : "1"));
  };
  // The sign test of the data line lets an even number of negative
  // participations through: no component fills a negative volume.
  auto nonNegative = [&](int c, int j, int ic, const char* kind) {
    for (int l = 1; l <= c; ++l)
      if (mdl.PARTV(ic, j, l) < 0.0)
        compositeEnd(j, ic, std::string("Part. Vol. negativa en la Layer ") + kind + " nro, Compuesto nro,");
  };
  auto validMaterial = [&](int m, int j, int ic) {
    if (m < 1 || m > ctl->NMATS)
      compositeEnd(j, ic, "Material fuera de 1..NMATS en la Layer nro, Compuesto nro,");
  };

  for (int i = 1; i <= ctl->NMATC; ++i) {
    int ic = 0, nl = 0;
    rt::readList(1, {ic, nl});
    if (ic < 1 || ic > ctl->NMATC)
      compositeEnd(0, ic, "Numero de Compuesto fuera de 1..NMATC, Compuesto nro,");
    if (nl > ctl->MLAYR) compositeEnd(nl, ic, "Numero de Layers mayor que MLAYR, Layers nro, Compuesto nro,");
    mdl.NULAY(ic) = nl;
    for (int j = 1; j <= nl; ++j) {
      std::string kind(64, ' ');
      double pv = 0, a1 = 0, a2 = 0, a3 = 0;
      rt::readList(1, {rt::Target(kind, 64), pv, a1, a2, a3});
      mdl.TYLAY(ic, j) = kind;
      fraction(pv, j, ic, "volume fraction", 1.0);
      for (double a : {a1, a2, a3})
        checkDataValue(1, a,
                       "an angle of layer " + std::to_string(j) + " of composite " + std::to_string(ic));
      mdl.PVLAY(ic, j) = pv;
      mdl.LAEULER(ic, j, 1) = a1;
      mdl.LAEULER(ic, j, 2) = a2;
      mdl.LAEULER(ic, j, 3) = a3;
      const bool isP = rt::feq(kind, "P"), isSP = rt::feq(kind, "SP"), isNT = rt::feq(kind, "NT");
      // Another kind has no data line: the line written for it would be read
      // as the next record, and the layer would give no stiffness.
      if (!isP && !isSP && !isNT) {
        ctl->STOP_TEXT = rt::fpad(" >>> UNKNOWN MIXING RULE OF A COMPOSITE LAYER (LAYER, COMPOSITE)", 64);
        endRunWithErrorBlock(j, ic, ctl->STOP_TEXT,
                             std::string(rt::rtrim(ctl->STOP_TEXT)) + ": the kind \"" +
                                 std::string(rt::rtrim(kind)) + "\" of layer " + std::to_string(j) +
                                 " of composite " + std::to_string(ic) + " (" + recordPlace(1) +
                                 ") is not P (parallel), SP (serial/parallel) or NT, written in upper case");
      }

      READ_LINE(1, iend, w1, w2, w3, w4, w5, nnum, nums);
      if (iend != 0) compositeEnd(j, ic, "Fin del archivo en la Layer nro, Compuesto nro,");
      if (!w1.empty() && w1[0] == '!') {
        // A comment line leaves the previous data line in force; there is
        // none for the first layer of the block.
        if (!haveData) compositeEnd(j, ic, "Falta la linea de datos en la Layer nro, Compuesto nro,");
      } else {
        haveData = true;
      }

      if (isP) {
        const int c = whole(1, j, ic, "material count");
        mdl.NUCOMF(ic, j) = c;
        if (2L * c + 1 != nnum)
          compositeEnd(j, ic, "Falta o sobra algun dato en la Layer P nro, Compuesto nro,");
        if (c > ctl->NMATS)
          compositeEnd(j, ic, "Mas componentes que NMATS en la Layer P nro, Compuesto nro,");
        for (int l = 1; l <= c; ++l) {
          mdl.LCPRO(ic, j, l) = whole(2 * l, j, ic, "material number");
          mdl.PARTV(ic, j, l) = num(2 * l + 1);
          fraction(num(2 * l + 1), j, ic, "participation", kLargestDataValue);
        }
        if (!productPositive(nums, nnum))
          compositeEnd(j, ic, "Algun dato es cero en la Layer P nro, Compuesto nro,");
        nonNegative(c, j, ic, "P");
        double sum = 0.0;
        for (int l = 1; l <= c; ++l) sum += mdl.PARTV(ic, j, l);
        if (sharesExceedWhole(sum, c))
          compositeEnd(j, ic, "Suma Part. Vol. es mayor a 1 en la Layer P nro, Compuesto nro,");
        for (int l = 1; l <= c; ++l) validMaterial(mdl.LCPRO(ic, j, l), j, ic);
      } else if (isSP) {
        if (nnum != 10) compositeEnd(j, ic, "Falta o sobra algun dato en la Layer SP nro, Compuesto nro,");
        if (ctl->NMATS < 2) compositeEnd(j, ic, "Layer SP requiere NMATS >= 2, Layer nro, Compuesto nro,");
        for (int l = 1; l <= 2; ++l) {
          mdl.LCPRO(ic, j, l) = whole(2 * l - 1, j, ic, "material number");
          mdl.PARTV(ic, j, l) = num(2 * l);
          fraction(num(2 * l), j, ic, "participation", kLargestDataValue);
        }
        for (int k = 1; k <= 6; ++k) mdl.SPDFLAG(ic, j, k) = whole(4 + k, j, ic, "serial/parallel flag");
        mdl.NUCOMF(ic, j) = 2;
        if (!productPositive(nums, 4))
          compositeEnd(j, ic, "Alguno de los primeros 4 datos es cero en la Layer SP nro, Compuesto nro,");
        nonNegative(2, j, ic, "SP");
        if (sharesExceedWhole(mdl.PARTV(ic, j, 1) + mdl.PARTV(ic, j, 2), 2))
          compositeEnd(j, ic, "Suma Part. Vol. es mayor a 1 en la Layer SP nro, Compuesto nro,");
        int s = 0, s2 = 0;
        for (int k = 1; k <= 6; ++k) {
          s += mdl.SPDFLAG(ic, j, k);
          s2 += mdl.SPDFLAG(ic, j, k) * mdl.SPDFLAG(ic, j, k);
        }
        if (s != s2)
          compositeEnd(j, ic, "Algun data Serie/paralelo no es 0 o 1 en la Layer SP nro, Compuesto nro,");
        for (int l = 1; l <= 2; ++l) validMaterial(mdl.LCPRO(ic, j, l), j, ic);
      } else {
        if (nnum != 9) compositeEnd(j, ic, "Falta o sobra algun dato en la Layer NT nro, Compuesto nro,");
        if (ctl->NMATS < 3) compositeEnd(j, ic, "Layer NT requiere NMATS >= 3, Layer nro, Compuesto nro,");
        for (int l = 1; l <= 3; ++l) {
          mdl.LCPRO(ic, j, l) = whole(2 * l - 1, j, ic, "material number");
          mdl.PARTV(ic, j, l) = num(2 * l);
          fraction(num(2 * l), j, ic, "participation", kLargestDataValue);
          mdl.NTDATA(l, j, ic) = num(6 + l);
        }
        mdl.LCPRO(ic, j, 4) = mdl.LCPRO(ic, j, 2);
        mdl.LCPRO(ic, j, 5) = mdl.LCPRO(ic, j, 3);
        mdl.NUCOMF(ic, j) = 5;
        if (!productPositive(nums, 9))
          compositeEnd(j, ic, "Falta o algun dato es cero en la Layer NT nro, Compuesto nro,");
        nonNegative(3, j, ic, "NT");
        if (sharesExceedWhole(mdl.PARTV(ic, j, 1) + mdl.PARTV(ic, j, 2) + mdl.PARTV(ic, j, 3), 3))
          compositeEnd(j, ic, "Suma Part. Vol. es mayor a 1 en la Layer NT nro, Compuesto nro,");
        if (num(9) > 1.0)
          compositeEnd(j, ic, "Par\xE1metro distribuci\xF3n > 1 en la Layer NT nro, Compuesto nro,");
        for (int l = 1; l <= 3; ++l) validMaterial(mdl.LCPRO(ic, j, l), j, ic);
      }
    }
    // Layers share the point volume: more than all of it would make a
    // composite stiffer than its stiffest material. Less leaves the rest void.
    double layers = 0.0;
    for (int j = 1; j <= nl; ++j) layers += mdl.PVLAY(ic, j);
    if (sharesExceedWhole(layers, nl))
      compositeEnd(nl, ic, "Suma Frac. Vol. de Layers mayor a 1, Layers nro, Compuesto nro,");
  }
}

}  // namespace zelk
