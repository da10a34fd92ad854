// The beam material block: model codes, property slots, the point-defined
// curve and the derived values, then the model checks and the curve block.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "beam/input/input_b3d.h"
#include "beam/model/beam_state.h"
#include "beam/model/tables_b3d.h"
#include "core/run/control.h"
#include "core/run/free_read.h"
#include "core/run/material_constants.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/format.h"
#include "runtime/listread.h"
#include "runtime/text.h"

namespace zelk {

void MATLIST_B3D(int m);
void MATHEAD_B3D();
void noteLinearSectionB3D(int m, const std::string& name);

namespace {

// The buffer starts as 80 blanks, so a shorter title leaves blanks behind it. CONSTI_B3D uses this
// for the name ahead of each card and again for the closing title after the last one.
std::string readTitle() {
  std::string title(80, ' ');
  rt::readList(1, {rt::Target(title, 80)});
  return title;
}

// Both ends are included: range(55, 64) gives ten slots. With a above b the list is empty and
// readSlots reads no values.
std::vector<int> range(int a, int b) {
  std::vector<int> v;
  for (int i = a; i <= b; ++i) v.push_back(i);
  return v;
}

// One record of reals into the slots listed, in that order.
void readSlots(int m, int card, int read, const std::vector<int>& slots) {
  FreeRead r(1, "material card " + std::to_string(card) + " (material " + std::to_string(m) + "), read " +
                    std::to_string(read));
  for (int s : slots) mdl.PROPS(m, s) = r.real();
}

// The section stiffness of the 2-node beams inverts the orthotropic
// compliance and derives each shear modulus given as 0 from the moduli and
// Poisson ratios: constants with no elastic matrix stop here, not there.
void checkElasticConstants(int m) {
  const auto P = [m](int k) { return mdl.PROPS(m, k); };
  const double Exx = P(1), NUxy = P(2), NUyx = P(36), Eyy = P(37), NUxz = P(38), NUzx = P(39), Ezz = P(40),
               NUyz = P(41), NUzy = P(42);
  // The tests below rely on stopB3D not returning: the shear check divides by E2 right after
  // refusing a zero one.
  const auto refuse = [m](const std::string& why) {
    stopB3D("** CONSTANTES ELASTICAS SIN MATRIZ ELASTICA **", m, 0.0,
            "MATERIAL " + std::to_string(m) + " " + why);
  };
  // A modulus given as nonzero is accepted here without a test. E1 is not tested because the calls
  // below pass slot 1 or slot 37 for it, and CONSTI_B3D has already stopped on either being zero
  // or negative.
  const auto shear = [&](int slot, const char* G, double nu1, double E1, double nu2, double E2) {
    if (P(slot) != 0.0) return;
    if (E2 <= 0.0) refuse("DERIVES " + std::string(G) + " FROM A ZERO OR NEGATIVE MODULUS " + numberText(E2));
    // This is the reciprocal of the derived shear modulus. With both moduli 200 and both ratios
    // 0.25 it is 1.25/200 + 1.25/200 = 0.0125, a modulus of 80. Writing the test as !(f > 0.0)
    // also catches a NaN.
    const double f = (1.0 + nu1) / E1 + (1.0 + nu2) / E2;
    if (!(f > 0.0))
      refuse("DERIVES " + std::string(G) + " FROM POISSON RATIOS " + numberText(nu1) + " AND " +
             numberText(nu2) + ": NO POSITIVE SHEAR MODULUS (A RATIO OF -1 OR LESS)");
  };
  // The isotropic reference matrix of the section takes the larger modulus
  // and the first Poisson ratio.
  if (!(NUxy > -1.0 && NUxy < 0.5))
    refuse("HAS POISSON RATIO " + numberText(NUxy) + ", OUTSIDE -1 < NU < 0.5");
  shear(43, "GXY", NUyx, Exx, NUxy, Eyy);
  shear(68, "GXZ", NUzx, Exx, NUxz, Ezz);
  shear(69, "GYZ", NUzy, Eyy, NUyz, Ezz);
  // This is the determinant of the compliance with the moduli scaled out. For one ratio of 0.25
  // throughout it is 1 - 3*0.0625 - 2*0.015625 = 0.78125; at 0.5 it reaches 0 and the matrix
  // cannot be inverted.
  const double d = 1.0 - NUxy * NUyx - NUxz * NUzx - NUyz * NUzy - NUxy * NUzx * NUyz - NUyx * NUxz * NUzy;
  if (!(d > 0.0))
    refuse("HAS POISSON RATIOS " + numberText(NUxy) + ", " + numberText(NUyx) + ", " + numberText(NUxz) +
           ", " + numberText(NUzx) + ", " + numberText(NUyz) + ", " + numberText(NUzy) +
           " WITH NO ELASTIC MATRIX (1 - SUM OF PRODUCTS = " + numberText(d) + ", ISOTROPIC: BELOW 0.5)");
}

}  // namespace

// Each card names its own row m, so cards may come in any order. The order of the reads is the
// order of the records on channel 1, and the derived values are worked out only once the card's
// last record is in.
void CONSTI_B3D() {
  ControlVars& c = *ctl;
  MATHEAD_B3D();
  for (int card = 1; card <= c.NMATS; ++card) {
    const std::string name = readTitle();
    int m = 0;
    {
      // The braces end this reader before the next one is made on the same channel.
      FreeRead r(1, "material card " + std::to_string(card) + ", material number");
      m = r.integer();
    }
    // From here on m indexes the code and property arrays, which have NMATS rows, so it is checked
    // before the first use.
    if (m < 1 || m > c.NMATS)
      stopB3D("** NUMERO DE MATERIAL FUERA DE 1..NMATS **", m, c.NMATS,
              "MATERIAL CARD " + std::to_string(card) + " NAMES MATERIAL " + std::to_string(m) +
                  ", OUTSIDE 1.." + std::to_string(c.NMATS));
    {
      FreeRead r(1, "material card " + std::to_string(card) + ", model codes");
      for (auto* a : {&mdl.NCRIT, &mdl.NCRIP, &mdl.NTINT, &mdl.NFLUG, &mdl.NHARD, &mdl.NMATX})
        (*a)(m) = r.integer();
    }
    readSlots(m, card, 4, range(1, 29));
    readSlots(m, card, 5, {30, 31, 51, 52, 53, 54});
    // Fourteen values: slots 32 to 43, then 68 and 69. Slots 43, 68 and 69 are the three shear
    // moduli that checkElasticConstants looks at.
    std::vector<int> s6 = range(32, 43);
    s6.push_back(68);
    s6.push_back(69);
    readSlots(m, card, 6, s6);
    // The record order is not the slot order: 44, 72, 73, then 74 to 79, then 45 to 48, 70 and 71,
    // fifteen values. Sorting this list would put values in the wrong slots.
    std::vector<int> s7 = {44, 72, 73};
    for (int s : range(74, 79)) s7.push_back(s);
    for (int s : {45, 46, 47, 48, 70, 71}) s7.push_back(s);
    readSlots(m, card, 7, s7);
    readSlots(m, card, 8, {49, 50});
    readSlots(m, card, 9, range(55, 64));
    // For these types the value read for slot 3 is discarded.
    if (c.NTYPE >= 1 && c.NTYPE <= 4) mdl.PROPS(m, 3) = 0.0;
    // The larger of the two moduli, taken from the values as read, before deriveCardConstants
    // runs. The slope conversion below uses it for both slots.
    const double Er = mdl.PROPS(m, 1) < mdl.PROPS(m, 37) ? mdl.PROPS(m, 37) : mdl.PROPS(m, 1);
    readSlots(m, card, 10, {65});
    readSlots(m, card, 11, {66});
    readSlots(m, card, 12, {67});
    // Point records follow the card only for this pair of codes. Slot 9 then holds the number of
    // points.
    if (mdl.NHARD(m) == 3 && mdl.PROPS(m, 8) == 5.0) {
      const double count = mdl.PROPS(m, 9);
      if (m > c.NMATC)
        stopB3D("** CURVA POR PUNTOS DE UN MATERIAL MAYOR QUE NMATC **", m, c.NMATC,
                "MATERIAL " + std::to_string(m) + " ASKS FOR A POINT CURVE, BUT THE CURVE TABLE HAS " +
                    std::to_string(c.NMATC) + " ROWS (NMATC)");
      // The count is compared as a real before the cast, because casting a value too large for an
      // int is undefined.
      if (count > b3d::kTableRows) stopB3D("** CURVA POR PUNTOS CON MAS DE 5000 PUNTOS **", m, count);
      // A negative count becomes 0 and a fraction is cut off, so 12.7 reads 12 points.
      const int n = std::max(0, static_cast<int>(count));
      // The tables are made at the first such card; a later one must fit them.
      if (!mdl.XEPS.allocated()) {
        mdl.XEPS.allocate(c.NMATC, n);
        mdl.YSIG.allocate(c.NMATC, n);
      } else if (n > mdl.XEPS.extent(2)) {
        stopB3D("** CURVA POR PUNTOS MAS LARGA QUE LA PRIMERA **", m, count);
      }
      for (int i = 1; i <= n; ++i) {
        FreeRead r(1, "point " + std::to_string(i) + " of the curve of material " + std::to_string(m));
        mdl.XEPS(m, i) = r.real();
        mdl.YSIG(m, i) = r.real();
      }
    }
    deriveCardConstants(m);
    // This must come before checkElasticConstants, which divides by these two moduli.
    if (mdl.PROPS(m, 1) <= 0.0 || mdl.PROPS(m, 37) <= 0.0)
      stopB3D("** MATERIAL CON MODULO ELASTICO NULO O NEGATIVO  **", m, 0.0,
              "MATERIAL " + std::to_string(m) + " HAS A ZERO OR NEGATIVE YOUNG MODULUS (SLOT 1 " +
                  numberText(mdl.PROPS(m, 1)) + ", SLOT 37 " + numberText(mdl.PROPS(m, 37)) + ")");
    if (c.NTYPE == 1 || c.NTYPE == 2) checkElasticConstants(m);
    for (int col : {11, 17}) {
      const double S = mdl.PROPS(m, col);
      // S / (1 - S/E) has no finite value at S = E.
      if (S == Er) stopB3D("** PENDIENTE IGUAL AL MODULO ELASTICO **", m, S);
      // With Er = 200 a slope of 40 becomes 40 / (1 - 0.2) = 50, and a slope of 0 stays 0. The
      // slot is overwritten, so the conversion may run only once per card.
      mdl.PROPS(m, col) = S / (1.0 - S / Er);
    }
    // For this pair of codes slot 30 is scaled in place: 50 with a modulus of 10000 becomes 0.5.
    if (mdl.NCRIT(m) == 7 && mdl.NTINT(m) == 4) mdl.PROPS(m, 30) /= std::sqrt(mdl.PROPS(m, 1));
    // Listed after the conversions, so slots 11, 17 and 30 already hold their final values.
    MATLIST_B3D(m);
    if (mdl.NTINT(m) != 0) noteLinearSectionB3D(m, name);
  }
  noteMaterialsEnd(readTitle());
  INTE_B3D(cb3->NGAUA);
  CHECK2_B3D();
  INPCU_B3D();
}

}  // namespace zelk
