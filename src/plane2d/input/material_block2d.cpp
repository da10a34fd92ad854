// The plane material block: model codes, property rows, the point curve,
// the derived values and the echo of every card.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "core/run/control.h"
#include "core/run/free_read.h"
#include "core/run/material_constants.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "plane2d/driver/checks2d.h"
#include "plane2d/driver/runend2d.h"
#include "plane2d/elements/elements2d.h"
#include "plane2d/input/input2d.h"
#include "plane2d/state2d.h"
#include "runtime/format.h"
#include "runtime/listread.h"
#include "runtime/text.h"

namespace zelk {

namespace {

// Reads `n` reals into PROPS(m, first..first+n-1) as one record.
void readProps(int m, int first, int n) {
  std::vector<double> v(static_cast<std::size_t>(n), 0.0);
  for (int k = 0; k < n; ++k) v[k] = mdl.PROPS(m, first + k);
  rt::readList(1, {v});
  for (int k = 0; k < n; ++k) {
    // No modulus, length or strength reaches 1e50 in any units: the
    // products of larger ones leave the double range.
    if (!(std::fabs(v[k]) <= kLargestDataValue))
      checkDataValue(1, v[k], "material " + std::to_string(m) + ", slot " + std::to_string(first + k));
    mdl.PROPS(m, first + k) = v[k];
  }
}

std::string readTitle() {
  std::string title(80, ' ');
  rt::readList(1, {rt::Target(title, 80)});
  const std::string_view t = rt::rtrim(title);
  return std::string(t.substr(std::min(t.find_first_not_of(' '), t.size())));
}

std::string gnum(double v) { return rt::gtext(v, 6); }

// Elastic and plastic constants no law can compute with. 1 - 2 nu divides the
// isotropic reference matrix of plane strain and axisymmetry (built from
// slot 2 whatever the constitutive matrix), so nu = 0.5 is refused there; in
// plane stress it divides nothing. The elasto-plastic laws start from the
// yield stress of slot 7: at zero or below their return has no surface to
// reach.
void checkCard(int m, const std::string& title, int type) {
  const std::string name = "MATERIAL " + std::to_string(m) + (title.empty() ? "" : " (" + title + ")");
  const double nu = mdl.PROPS(m, 2);
  if ((type == 4 || type == 5) && !(nu < 0.5 && nu > -1.0)) {
    const std::string text = " >>>> POISSON RATIO OUTSIDE (-1, 0.5) IN PLANE STRAIN OR AXISYMMETRY, " + name;
    stop2D(text, m, nu, text + ": nu = " + gnum(nu));
  }
  // In plane stress 1 - nu^2 divides the elastic matrix.
  if (type == 3 && !(nu < 1.0 && nu > -1.0)) {
    const std::string text = " >>>> POISSON RATIO OUTSIDE (-1, 1) IN PLANE STRESS, " + name;
    stop2D(text, m, nu, text + ": nu = " + gnum(nu));
  }
  // The plane-stress thickness multiplies every element volume (0 counts as
  // 1; the other types have none).
  if (mdl.PROPS(m, 3) < 0.0) {
    const std::string text = " >>>> NEGATIVE THICKNESS, " + name;
    stop2D(text, m, mdl.PROPS(m, 3), text + ": slot 3 = " + gnum(mdl.PROPS(m, 3)));
  }
  const int law = mdl.NTINT(m);
  // The laws the plane program has: 0 to 14 and 21; any other would run as
  // elastic, and 15 only stops the run at its first point.
  if (law < 0 || (law > 14 && law != 21)) {
    const std::string text = " >>>> UNKNOWN CONSTITUTIVE LAW, " + name;
    stop2D(text, m, law, text + ": law " + std::to_string(law) + " is not built in the plane program");
  }
  // Laws 11, 12 and 21 divide by their damage threshold (slot 30) and ratio
  // (slot 31): a plastic card that leaves them 0 would end on a trap.
  if (law == 11 || law == 12 || law == 21)
    for (int k : {30, 31})
      if (!(mdl.PROPS(m, k) > 0.0)) {
        const std::string text = " >>>> DAMAGE SLOT NOT POSITIVE, " + name;
        stop2D(text, k, mdl.PROPS(m, k),
               text + ": law " + std::to_string(law) + " takes its damage " +
                   (k == 30 ? "threshold" : "ratio") + " from slot " + std::to_string(k) +
                   ", which must be above 0");
      }
  const double yield = mdl.PROPS(m, 7);
  if (elastoPlasticLaw(law) && !(yield > 0.0)) {
    const std::string text = " >>>> YIELD STRESS ZERO OR NEGATIVE, " + name;
    stop2D(text, m, yield, text + ": yield stress = " + gnum(yield) + ", law " + std::to_string(law));
  }
  const HardeningFault f = hardeningFault(m);
  if (f.slot != 0) {
    const std::string text = " >>>> HARDENING DATA OUT OF RANGE, " + name;
    stop2D(text, f.slot, mdl.PROPS(m, f.slot), text + ": " + f.why);
  }
}

// The plastic laws and the damage law 5 take the gradient of the plastic
// potential by its code: a code outside the list has none, and the first
// plastic step would divide by zero.
void checkPotentialCode(int m, const std::string& title) {
  const int law = mdl.NTINT(m), code = mdl.NCRIP(m), crit = mdl.NCRIT(m);
  // Only criteria 1 to 5 have a yield function: under any other the plastic
  // laws would stay elastic whatever the stress.
  if (elastoPlasticLaw(law) && !(crit >= 1 && crit <= 5)) {
    const std::string text = " >>>> YIELD CRITERION CODE OUTSIDE 1..5, MATERIAL " + std::to_string(m);
    stop2D(text, m, crit,
           recordPlace(1) + ": MATERIAL " + std::to_string(m) + (title.empty() ? "" : " (" + title + ")") +
               ": the yield criterion code NCRIT " + std::to_string(crit) + " of law " + std::to_string(law) +
               " is outside 1 to 5 (no yield function: the law would stay elastic)");
  }
  const bool potential =
      (law >= 1 && law <= 3) || law == 5 || (law >= 8 && law <= 10) || (law >= 12 && law <= 14);
  if (!potential || (code >= 1 && code <= 7)) return;
  const std::string text = " >>>> PLASTIC POTENTIAL CODE OUTSIDE 1..7, MATERIAL " + std::to_string(m);
  stop2D(text, m, code,
         recordPlace(1) + ": MATERIAL " + std::to_string(m) + (title.empty() ? "" : " (" + title + ")") +
             ": the plastic potential code NCRIP " + std::to_string(code) + " of law " + std::to_string(law) +
             " is outside 1 to 7");
}

// Strength against temperature (slot 67 points of temperature and value),
// read by the plane laws' temperature factor. Only a material whose slot 66
// asks for temperature dependence has the table: elsewhere slot 67 holds
// other data (a bar's second moment of area) and no line follows it.
void readStrengthTable(int m) {
  if (static_cast<int>(mdl.PROPS(m, 66)) == 0) return;
  const double count = mdl.PROPS(m, 67);
  const int n = static_cast<int>(count);
  if (n == 0) return;
  if (n < 2 || n > 20) stop2D(" >>>> TEMPERATURE TABLE NEEDS 2 TO 20 POINTS (MATERIAL, POINTS)", m, count);
  if (!mdl.XTEMPS.allocated()) mdl.XTEMPS.allocate(20, ctl->NMATS), mdl.YDATAS.allocate(20, ctl->NMATS);
  for (int i = 1; i <= n; ++i) rt::readList(1, {mdl.XTEMPS(i, m), mdl.YDATAS(i, m)});
  for (int i = 2; i <= n; ++i)
    if (!(mdl.XTEMPS(i, m) > mdl.XTEMPS(i - 1, m)))
      stop2D(" >>>> TEMPERATURES OF A TABLE DO NOT INCREASE (MATERIAL, POINT)", m, i);
}

}  // namespace

void materialBlock2D() {
  bool curveTaken = false;
  for (int card = 1; card <= ctl->NMATS; ++card) {
    const std::string title = readTitle();
    int m = 0;
    rt::readList(1, {m});
    at(mdl.PROPS, "PROPS", m, 1);
    rt::readList(1, {mdl.NCRIT(m), mdl.NCRIP(m), mdl.NTINT(m), mdl.NFLUG(m), mdl.NHARD(m), mdl.NMATX(m)});
    checkPotentialCode(m, title);
    readProps(m, 1, 29);
    {
      std::vector<double> v{mdl.PROPS(m, 30), mdl.PROPS(m, 31), mdl.PROPS(m, 51),
                            mdl.PROPS(m, 52), mdl.PROPS(m, 53), mdl.PROPS(m, 54)};
      rt::readList(1, {v});
      const int cols[] = {30, 31, 51, 52, 53, 54};
      for (int k = 0; k < 6; ++k) {
        if (!(std::fabs(v[k]) <= kLargestDataValue))
          checkDataValue(1, v[k], "material " + std::to_string(m) + ", slot " + std::to_string(cols[k]));
        mdl.PROPS(m, cols[k]) = v[k];
      }
    }
    readProps(m, 32, 3);
    readProps(m, 36, 15);
    readProps(m, 55, 10);
    // The thickness belongs to plane stress; a bar read last does not decide it.
    const int t = planeElementType2D();
    if (t == 1 || t == 2 || t == 4 || t == 5) mdl.PROPS(m, 3) = 0.0;
    const double E = std::max(mdl.PROPS(m, 1), mdl.PROPS(m, 37));
    readProps(m, 65, 1);
    readProps(m, 66, 1);
    readProps(m, 67, 1);
    readStrengthTable(m);
    if (mdl.NHARD(m) == 3 && mdl.PROPS(m, 8) == 5.0) {
      // One point curve per model: a second would overwrite the first.
      if (curveTaken) stop2D("** SOLO UN MATERIAL PUEDE TENER CURVA POR PUNTOS **", m, 0.0);
      curveTaken = true;
      const double count = mdl.PROPS(m, 9);
      if (count > 5000.0) stop2D("** CURVA POR PUNTOS CON MAS DE 5000 PUNTOS **", m, count);
      const int n = std::max(0, static_cast<int>(count));
      mdl.XEPS.allocate(ctl->NMATS, n);
      mdl.YSIG.allocate(ctl->NMATS, n);
      for (int k = 1; k <= n; ++k) rt::readList(1, {mdl.XEPS(m, k), mdl.YSIG(m, k)});
    }
    deriveCardConstants(m);
    if (mdl.PROPS(m, 1) <= 0.0 || mdl.PROPS(m, 37) <= 0.0)
      stop2D("** MATERIAL CON MODULO ELASTICO NULO O NEGATIVO  **", m, 0.0,
             "MATERIAL " + std::to_string(m) + (title.empty() ? "" : " (" + title + ")") +
                 " HAS A ZERO OR NEGATIVE YOUNG MODULUS (SLOT 1 " + gnum(mdl.PROPS(m, 1)) + ", SLOT 37 " +
                 gnum(mdl.PROPS(m, 37)) + ")");
    checkCard(m, title, t);
    for (int col : {11, 17}) {
      const double p = mdl.PROPS(m, col);
      // p / (1 - p/E) is infinite at p = E and changes sign above it.
      if (p >= E) stop2D("** MATERIAL CON PENDIENTE MAYOR O IGUAL AL MODULO ELASTICO **", m, p);
      mdl.PROPS(m, col) = p / (1.0 - p / E);
    }
    if (!restart2D()) MATECHO_V2D(m);
  }
  noteMaterialsEnd(readTitle());
  CHECK2_V2D();
  INPCU_V2D();
}

}  // namespace zelk
