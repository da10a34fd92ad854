// Material block of the shell data file: one card per simple material
// (name, six model codes, 78 properties at fixed slots, an optional
// tabulated curve), its derived values and its echo in the listing.
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "core/run/control.h"
#include "core/run/free_read.h"
#include "core/run/material_constants.h"
#include "core/run/read_line.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "shell/model/shell_input.h"
#include "shell/model/shell_module.h"
#include "shell/model/shell_read.h"

namespace zelk {

namespace {

// Reads one card per simple material from unit 1, derives and checks its values, and echoes it to
// the listing on unit 2. Each card names its own material, and its values go to fixed slots of
// PROPS. Angles, strength ratios and slopes are then converted in place, in an order that matters
// because later steps use earlier results. The echo comes last, so the listing shows the derived
// values and not always those typed in the file.
constexpr int kListing = 2;
// Law codes of the constitutive library: 0 (elastic) to 23.
constexpr int kShellLastLaw = 23;

// Names of the model codes, indexed by the code (16 characters each).
constexpr std::string_view YIELDC[10] = {"",
                                         "TRESCA",
                                         "VON MISES",
                                         "MOHR-COULOMB",
                                         "DRUCKER-PRAGER",
                                         "LUBLINER-OLLER",
                                         "DAMAGE P. STRESS",
                                         "Simo Ju Energy",
                                         "",
                                         ""};
// The table ends at code 20 while the reader accepts laws up to 23; name() prints blanks for 21 to
// 23, as it does for the empty entries.
constexpr std::string_view INTEC[21] = {"ELASTIC",
                                        "EULER",
                                        "HINTON Y OWEN",
                                        "LUBLINER",
                                        "SIMPLE DAMAGE",
                                        "GENER. DAMAGE",
                                        "VISCOELASTIC",
                                        "VISCOELASTIC",
                                        "BACK. EURLER",
                                        "BACK. EURLER",
                                        "NUMERIC BACK.",
                                        "VISCO-DAMAGE",
                                        "DAMAGE-PLASTIC",
                                        "DAMAGE-PLASTIC",
                                        "EULER + FIBRES",
                                        "USER MODEL",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "BCKL MATR DMGE"};
// Also used for the flags in slots 21 and 22, which count from 0: the caller adds 1, so 0 prints
// CONSTANT and 1 prints VARIABLE.
constexpr std::string_view FLUGC[3] = {"", "CONSTANT", "VARIABLE"};
constexpr std::string_view HARDC[4] = {"", "WORK", "STRAIN (E.C.)", "STRAIN"};
constexpr std::string_view MATXC[4] = {"", "CONTINUOS", "ALGORITHMIC", "NUM. PERTURB"};
constexpr std::string_view CURVC[5] = {"", "EXPONENTIAL", "EXP. W/MAX.", "POLINOMIC", "STRAIGHT"};

// Entry of a names table, the first w characters; a code the table does
// not name prints as blanks.
template <std::size_t N>
std::string name(const std::string_view (&table)[N], long code, int w) {
  if (code < 0 || code >= static_cast<long>(N)) return std::string(w, ' ');
  // Longer names are cut to the column: at width 14 "DAMAGE P. STRESS" prints as "DAMAGE P. STRE".
  return rt::fpad(table[code], w);
}

// Codes kept among the real properties are cut to integers here. Converting a NaN or an oversized
// value to long is undefined, so those become -1, which prints as blanks, also after the caller's
// + 1, because entry 0 of FLUGC is empty.
long whole(double v) { return std::isfinite(v) && std::fabs(v) < 1e9 ? static_cast<long>(v) : -1; }

void put(const std::string& s) { rt::writeRecord(kListing, s); }
void blank(int n = 1) {
  for (int k = 0; k < n; ++k) put("");
}
void item(std::string_view label, const std::string& value, std::string_view tag = {}) {
  std::string s = "      " + std::string(label);
  // Dots fill up to column 52 so that the values line up; a longer label is kept whole and shifts
  // its value to the right.
  if (s.size() < 52) s.append(52 - s.size(), '.');
  put(s + ":  " + value + std::string(tag));
}
void heading(std::string_view text) {
  blank(2);
  put("      " + std::string(text));
  put("      " + std::string(text.size(), '-'));
}
std::string F(double v) { return rt::fmtF(v, 14, 6); }
std::string E(double v) { return rt::fmtE(v, 14, 6); }

// Tension and compression keep the same six values 6 slots apart: curve type in 8 or 14, fracture
// energy in 13 or 19. The offset o lets one body print both.
void hardening(int m, bool tension) {
  const int o = tension ? 0 : 6;
  auto P = [&](int k) { return shl.PROPS(k, m); };
  const int nhard = shl.NHARD(m);
  heading(tension ? "HARDENING TENSION" : "HARDENING COMPRESION");
  // The curve type slot is named only for hardening code 1; the other codes print STRAIGHT
  // whatever the slot holds.
  item("CURVE TYPE", nhard == 1 ? name(CURVC, whole(P(8 + o)), 12) : rt::fpad("STRAIGHT", 12));
  const double type = P(8 + o);
  if (type == 2.0 || type == 3.0) {
    item("NORMALIZED PLASTIC DISIPATION ", F(P(9 + o)));
    item("YIELD STRESS (PEAK VALUE)", F(P(10 + o)));
  }
  const char* given = "SLOPE STRAIGHT CURVE";
  const char* automatic = "SLOPE CURVE STRAIGHT CURVE (AUTOMATIC)";
  // Slot 12 + o tells whether the slope was given (1) or automatic (0); with another value neither
  // line is printed.
  if (type == 4.0 && P(12 + o) == 1.0) item(given, F(P(11 + o)));
  if (type == 4.0 && P(12 + o) == 0.0) item(automatic, F(P(11 + o)));
  if (type == 1.0 && nhard == 2) item("Q EXPONENT", rt::fmtF(P(10 + o), 18, 3));
  // Both groups print the tension slope here.
  if (nhard == 2 || nhard == 3) item(P(12) == 1.0 ? given : automatic, F(P(11)));
  item("FRACTURE ENERGY", rt::fmtE(P(13 + o), 18, 3));
}

}  // namespace

// Called by the reader once the card is fully converted. The dilatancy and friction angles
// therefore print in radians, and the slopes in slots 11 and 17 as plastic moduli.
void DKTOPTWRITEMATERIALSDATAUNIT2(int IMAT) {
  const int m = IMAT;
  auto P = [&](int k) { return shl.PROPS(k, m); };
  put(std::string(20, ' ') + "MATERIAL NUMBER:" + rt::fmtI(m, 5));
  put(std::string(20, ' ') + std::string(15, '-'));
  blank();
  item("YIELD FUNCTION", name(YIELDC, shl.NCRIT(m), 14));
  item("POTENTIAL FUNCTION", name(YIELDC, shl.NCRIP(m), 14));
  item("INTEGRATION ALGORITHM", name(INTEC, shl.NTINT(m), 13));
  item("FLOW TYPE", name(FLUGC, shl.NFLUG(m), 10));
  item("INTERNAL VARIABLE", name(HARDC, shl.NHARD(m), 13));
  item("CONSTITUTIVE MATRIX", name(MATXC, shl.NMATX(m), 12));
  item("YOUNG MODULUS FOR OTHOTROPY", E(P(1)), "(ExxO)");
  item("POISSON COEFICIENT FOR ORTHOTROPY", F(P(2)), "(NUxyO)");
  item("THICKNESS PLAIN STRESS", F(P(3)));
  item("DENSITY", F(P(4)));
  item("DILATANCY ANGLE", F(P(5)));
  item("INTERNAL FRICTION", F(P(6)));
  item("YIELD STRESS (COMPRESION)", F(P(7)));
  hardening(m, true);
  hardening(m, false);
  item("RELATION BETWEEN TENSION-COMPRESION", F(P(20)));
  item("INTERNAL FRICTION", name(FLUGC, whole(P(21)) + 1, 8));
  item("INTERNAL DILATANCE", name(FLUGC, whole(P(22)) + 1, 8));
  // These slots are printed only for potential code 5; the yield code does not decide it, although
  // the first part is headed as yield criteria.
  if (shl.NCRIP(m) == 5) {
    blank(2);
    put("      DATA FOR LUBLINER-OLLER YIELD CRITERIA");
    put("      " + std::string(38, '-'));
    item("ALPHA T PARAMETER", F(P(23)));
    item("GAMMA T PARAMETER", F(P(24)));
    item("DELTA PARAMETER", F(P(25)));
    put("      DATA FOR LUBLINER-OLLER POTENTIAL CRITERIA");
    put("      " + std::string(42, '-'));
    item("RELATION BETWEEN TENSION-COMPRESION", F(P(26)));
    item("ALPHA T PARAMETER", F(P(27)));
    item("GAMMA T PARAMETER", F(P(28)));
    item("DELTA PARAMETER", F(P(29)));
    blank();
  }
  // Only law codes 4 and 5 print the damage slots, though slots 30 and 31 are read for every
  // material.
  if (shl.NTINT(m) == 4 || shl.NTINT(m) == 5) {
    blank(2);
    put("      DAMAGE MODEL");
    item("DAMAGE STRESS", F(P(30)));
    item("RELATION BETWEEN TENSION-COMPRESION", F(P(31)));
  }
  heading("ANISOTROPY DATA");
  item("POISON COEFICIENT IN (y-x) PLANE", F(P(36)), "(NUyx)");
  item("YOUNG MODULUS yy DIRECTION", E(P(37)), "(Eyy)");
  item("POISON COEFICIENT IN (x-z) PLANE", F(P(38)), "(NUxz)");
  item("POISON COEFICIENT IN (z-x) PLANE", F(P(39)), "(NUzx)");
  item("YOUNG MODULUS zz DIRECTION", E(P(40)), "(Ezz)");
  item("POISON COEFICIENT IN (y-z) PLANE", F(P(41)), "(NUyz)");
  item("POISON COEFICIENT IN (z-y) PLANE", F(P(42)), "(NUzy)");
  item("G MODULUS xy DIRECTION", E(P(43)), "(Gxy)");
  item("ANGLE BETWEEN LOCAL AND GLOBAL X AXES", F(P(44)));
  blank();
  put("      COMPRESION RELATION BETWEEN ISOTROPYC AND REAL SPACE");
  blank(2);
  item("XX DIRECTION", F(P(45)));
  item("YY DIRECTION", F(P(46)));
  item("XY DIRECTION", F(P(47)));
  item("ZZ DIRECTION", F(P(48)));
  if (shl.NTINT(m) == 6) {
    heading("VISCOELASTIC MODEL");
    item("YOUNG MODULUS OF PARALEL SPRING", E(P(49)));
    item("TIME", F(P(50)));
  }
}

// The records of a card have no keywords, so the order of the reads below is the file format.
// Moving one shifts every value after it into the wrong slot.
void DKTOPTREADDTSMATERIALSDATA() {
  // Slot 35 is read by no record and keeps this zero.
  shl.PROPS.fill(0.0);
  std::string W[5];
  int nnum = 0, iend = 0;
  rt::Array<double> nums;
  for (int card = 1; card <= ctl->NMATS; ++card) {
    const std::string what = "material card " + std::to_string(card);
    W[0].assign(25, ' ');
    READ_LINE(1, iend, W[0], W[1], W[2], W[3], W[4], nnum, nums);
    // A name line starting with an exclamation mark counts as a comment, and the material gets a
    // generated name further down.
    const bool comment = !W[0].empty() && W[0][0] == '!';
    // The number comes from the card, not from the loop counter, so cards may stand in any order.
    // It indexes every table below and is checked first.
    const int m = [&] {
      FreeRead r(1, "the material number of " + what);
      return r.integer();
    }();
    shellread::inRange(m, 1, ctl->NMATS, "the material number of " + what);
    // The line each slot was read on, for the message of a value refused
    // once the card is read.
    std::vector<long> lineOf(101, 0);
    // Reads one record into the listed slots. The list follows the file, not the slot numbers: the
    // ratio record fills 74 to 79 before 45. The line is noted per value, since a record may run
    // over several lines.
    auto slots = [&](const std::string& rec, std::initializer_list<int> ks) {
      FreeRead r(1, rec + " of material " + std::to_string(m));
      for (int k : ks) r.need(shl.PROPS(k, m)), lineOf[k] = rt::lineNumber(1);
    };
    auto at = [&](int k) { return "file " + rt::fileName(1) + ", line " + std::to_string(lineOf[k]) + ": "; };
    {
      FreeRead r(1, "the model codes of material " + std::to_string(m));
      r.need(shl.NCRIT(m)), r.need(shl.NCRIP(m)), r.need(shl.NTINT(m));
      r.need(shl.NFLUG(m)), r.need(shl.NHARD(m)), r.need(shl.NMATX(m));
    }
    // The law code picks the constitutive law; a code no law has would run
    // the material as elastic.
    if (shl.NTINT(m) < 0 || shl.NTINT(m) > kShellLastLaw)
      rt::ioError(1, "the model codes of material " + std::to_string(m) + ": law code " +
                         std::to_string(shl.NTINT(m)) + " names no constitutive law (0.." +
                         std::to_string(kShellLastLaw) + ")");
    {
      FreeRead r(1, "the 29 properties of material " + std::to_string(m));
      for (int k = 1; k <= 29; ++k) r.need(shl.PROPS(k, m)), lineOf[k] = rt::lineNumber(1);
    }
    slots("the damage record", {30, 31, 51, 52, 53, 54});
    slots("the third property record", {32, 33, 34});
    slots("the anisotropy record", {36, 37, 38, 39, 40, 41, 42, 43, 68, 69});
    slots("the angle record", {44, 72, 73});
    slots("the ratio record", {74, 75, 76, 77, 78, 79, 45, 46, 47, 48, 70, 71});
    slots("the visco-elastic record", {49, 50});
    slots("the eleventh property record", {55, 56, 57, 58, 59, 60, 61, 62, 63, 64});

    ShellMaterialName& nm = shl.MATERIALNAME(m);
    std::string text;
    if (comment) {
      // Two digits with a leading zero, so material 7 becomes Sim-Mat07 and 12 becomes Sim-Mat12;
      // from 100 on the number is replaced by two asterisks.
      text = "Sim-Mat" + (m < 100 ? std::string(m < 10 ? "0" : "") + std::to_string(m) : std::string("**"));
    } else {
      // The words are joined without a blank between them: AB and CD give ABCD.
      for (const std::string& w : W) text += std::string(rt::rtrim(w));
    }
    nm.TEXT = rt::fpad(text, kShellMatName);
    // LEN counts the characters before the first blank, or the full width when the name fills the
    // field.
    const std::size_t b = nm.TEXT.find(' ');
    nm.LEN = b == std::string::npos ? kShellMatName : static_cast<int>(b);

    // The three angles are copied as read; only slots 5 and 6 are turned into radians below.
    shl.MAEULER(1, m) = shl.PROPS(44, m);
    shl.MAEULER(2, m) = shl.PROPS(72, m);
    shl.MAEULER(3, m) = shl.PROPS(73, m);
    // Returns a reference, so the assignments below change PROPS itself.
    auto P = [&](int k) -> double& { return shl.PROPS(k, m); };
    // The larger of the two in-plane Young's moduli, used at the end to convert the slopes.
    const double EMAX = P(1) >= P(37) ? P(1) : P(37);
    slots("the twelfth property record", {65});
    slots("the thirteenth property record", {66});
    slots("the fourteenth property record", {67});
    // Only hardening code 3 with curve type 5 has a tabulated curve, and slot 9 then holds its
    // point count. The points follow the fourteenth record, so that one must be read before them.
    if (shl.NHARD(m) == 3 && P(8) == 5.0) {
      const double v = P(9);
      // The cast happens only after clamping, since an oversized double does not fit a long.
      // Negative values and NaN fail v > 0 and give 0 points; 2e12 becomes 1e9, which the range
      // check refuses.
      const long n = v > 0.0 ? static_cast<long>(std::fmin(v, 1e9)) : 0;
      shellread::inRange(n, 0, 100000, "the curve point count of material " + std::to_string(m));
      // A later curve longer than the first widens the tables, keeping what they hold.
      if (!shl.XEPS.allocated() || shl.XEPS.extent(2) < n) {
        // Both tables have one row per material and are as wide as the longest curve so far. The
        // old points are copied before the move replaces the tables.
        rt::Array<double> x(ctl->NMATS, n), y(ctl->NMATS, n);
        if (shl.XEPS.allocated())
          for (long s = 1; s <= shl.XEPS.extent(2); ++s)
            for (int i = 1; i <= ctl->NMATS; ++i) x(i, s) = shl.XEPS(i, s), y(i, s) = shl.YSIG(i, s);
        shl.XEPS = std::move(x);
        shl.YSIG = std::move(y);
      }
      for (long s = 1; s <= n; ++s) {
        FreeRead r(1, "curve point " + std::to_string(s) + " of material " + std::to_string(m));
        r.need(shl.XEPS(m, s));
        r.need(shl.YSIG(m, s));
      }
    }
    const double rad = 3.141592653589793 / 180.0;
    // The conversion has to come before the sines below, which take radians.
    P(5) = P(5) * rad;
    P(6) = P(6) * rad;
    // For yield code 4 the ratio read from the file is replaced by one derived from the friction
    // angle. At 30 degrees the sine is 0.5, giving |3.5 / (1.5 - 3)| = 2.333; at 0 degrees the
    // ratio is 1.
    if (shl.NCRIT(m) == 4) P(20) = std::fabs((std::sin(P(6)) + 3.0) / (3.0 * std::sin(P(6)) - 3.0));
    // The same formula for the potential, with the dilatancy angle and slot 26.
    if (shl.NCRIP(m) == 4) P(26) = std::fabs((std::sin(P(5)) + 3.0) / (3.0 * std::sin(P(5)) - 3.0));
    // Done before the elastic checks, so for potential code 6 these see nu12 = 0 whatever the card
    // gave.
    if (shl.NCRIP(m) == 6) P(2) = P(38) = P(41) = 0.0;
    // Uses the ratio as possibly derived just above, and scales the slope in slot 11 before it
    // becomes a plastic modulus. A ratio of 0 counts as not given and leaves both values alone.
    if (P(20) != 0.0 && shl.NHARD(m) == 1) {
      P(10) *= P(20);
      P(11) *= P(20);
    }
    // The elastic tensors divide by 1 - nu12 nu21 and, for the isotropic
    // reference of the stress mapping, by 1 - nu^2 and 1 + nu (nu = nu12).
    {
      const std::string mat = "material " + std::to_string(m) + ": ";
      // Written as negated comparisons so that a NaN is refused too. The message points at the
      // line of the first modulus that fails.
      if (!(P(1) > 0.0) || !(P(37) > 0.0))
        shellread::modelError(at(P(1) > 0.0 ? 37 : 1) + mat + "Young's moduli E1 " + shellread::number(P(1)) +
                              " and E2 " + shellread::number(P(37)) + " must both be positive");
      if (!(P(2) > -1.0 && P(2) < 1.0))
        shellread::modelError(at(2) + mat + "Poisson's ratio " + shellread::number(P(2)) +
                              " outside -1 < nu < 1");
      if (!(P(2) * P(36) < 1.0))
        shellread::modelError(at(36) + mat + "Poisson's ratios nu12 " + shellread::number(P(2)) +
                              " and nu21 " + shellread::number(P(36)) +
                              " give no plane-stress stiffness (nu12 nu21 >= 1)");
      // The mapped stress is divided by these values, as in the 3D and
      // plane programs.
      for (int k : {45, 46, 47, 48, 70, 71})
        if (P(k) == 0.0)
          shellread::modelError(
              at(k) + mat + "ZERO STRESS-MAPPING VALUE IN MATERIAL PROPERTY SLOT " + std::to_string(k) +
              " of the ratio record (1 leaves the stress of its direction as it is; the ninth "
              "record gives 74 to 79 first)");
      // Only a G12 of 0 is tested, as it asks for a derived value. With E1 = E2 = 200 and both
      // ratios 0.25 the sum is 0.00625 + 0.00625 = 0.0125, which passes.
      if (P(43) == 0.0 && !((1.0 + P(36)) / P(1) + (1.0 + P(2)) / P(37) > 0.0))
        shellread::modelError(at(43) + mat + "the shear modulus G12 given as 0 is derived from nu21 " +
                              shellread::number(P(36)) + " and nu12 " + shellread::number(P(2)) +
                              ", and is not positive");
    }
    // Tangent slope to plastic modulus: H / (1 - H/EMAX).
    for (int k : {11, 17}) {
      // A zero slope would stay zero, so it needs no conversion.
      if (P(k) == 0.0) continue;
      // With EMAX = 200 a slope of 40 gives d = 0.8 and a modulus of 50, and a softening slope of
      // -50 gives d = 1.25 and -40. A slope equal to EMAX makes d zero and is refused.
      const double d = 1.0 - P(k) / EMAX;
      if (!(EMAX != 0.0) || d == 0.0)
        rt::ioError(1, "material " + std::to_string(m) + ": the slope in property " + std::to_string(k) +
                           " cannot be turned into a plastic modulus with the largest Young's modulus " +
                           std::to_string(EMAX));
      P(k) = P(k) / d;
    }
    DKTOPTWRITEMATERIALSDATAUNIT2(m);
    // The corotational path has only the elastic tensors: an inelastic
    // layer would be answered elastically without a word.
    if (ctl->LARGE == 2 && !elasticLaw(shl.NTINT(m))) {
      // This is a note, not an error: the run goes on, and the line goes to the listing and to the
      // error output so that it is noticed.
      const std::string line = "note: material " + std::to_string(m) + " (" +
                               std::string(rt::rtrim(nm.TEXT)) + ") has law " + std::to_string(shl.NTINT(m)) +
                               ", which is not elastic: the corotational path (LARGE 2) answers it with the "
                               "elastic tensors: its layers stay elastic there";
      blank();
      put(" " + line);
      rt::errorLine(line);
    }
  }
  // The block ends with a text line that must be consumed even though its content is not used;
  // otherwise the next read would start on it.
  std::string closing;
  shellread::text(closing, 125, "the closing line of the material block");
}

}  // namespace zelk
