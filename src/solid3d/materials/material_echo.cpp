// Echo of a material card in the results listing; completes the
// orthotropic constants on the way.
#include <string>
#include <string_view>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/text.h"
#include "solid3d/materials/material_steps.h"

namespace zelk::matin {
namespace {

constexpr int kListing = 2;

// Names printed for the model codes (widths as the tables hold them).
constexpr std::string_view YIELDC[8] = {"TRESCA",         "VON MISES",      "MOHR-COULOMB",
                                        "DRUCKER-PRAGER", "LUBLINER-OLLER", "DAMAGE P. STRESS",
                                        "DAMAGE SIMO JU", "DAMAGE CORTANTE"};
// Law codes start at 0, so law n takes entry n + 1. The empty name holds the place of law 21,
// which CONSTITUTIVAS refuses; without it law 23 would lose its name and law 22 would print the
// wrong one.
constexpr std::string_view INTEC[24] = {"ELASTIC",           "EULER",
                                        "HINTON AND OWEN",   "LUBLINER",
                                        "KACHANOV DAM.",     "GENERAL. DAM.",
                                        "VISCOELASTIC",      "VISCOELASTIC",
                                        "BACK. EULER",       "BACK. EULER",
                                        "NUMERIC BACK.",     "VISCO-DAMAGE",
                                        "DAMAGE-PLASTIC",    "DAMAGE-PLASTIC",
                                        "DEBOUNDING",        "USER DEFINED",
                                        "INCOMP. NEO-HOOKE", "INCOMP. OGDEN",
                                        "DMDM-MCM",          "DMDMD",
                                        "MICRO-MODEL",       "",
                                        "COMP. NEO-HOOKE",   "COMP. OGDEN"};
constexpr std::string_view FLUGC[2] = {"CONSTANT", "VARIABLE"};
constexpr std::string_view HARDC[3] = {"WORK", "STRAIN (E.C.)", "STRAIN"};
constexpr std::string_view MATXC[3] = {"CONTINUOS", "ALGORITHMIC", "NUM. PERTURB"};
constexpr std::string_view CURVC[6] = {"STRAIGHT",  "EXPONENTIAL", "EXP. W/MAX.",
                                       "POLINOMIC", "HARD. STEEL", "Curv. Fitt."};

// Entry `index` (from 1) of a names table of the given width; a code with no
// name prints as blanks rather than reading outside the table.
template <std::size_t N>
std::string entry(const std::string_view (&table)[N], int width, int index) {
  if (index < 1 || index > static_cast<int>(N)) return std::string(width, ' ');
  return rt::fpad(table[index - 1], width);
}

// Fills with dots up to 41 characters so that the values line up in a column; a longer text is
// kept whole and pushes its value to the right.
std::string label(std::string_view text) {
  std::string s(text);
  if (s.size() < 41) s.append(41 - s.size(), '.');
  return s;
}

// The listing lines of both halves pass through here, so clearing echoMaterialLines silences the
// echo while the calculations between the lines still run.
void put(const std::string& line) {
  if (ctl->echoMaterialLines) rt::writeRecord(kListing, line);
}
void blank(int n = 1) {
  for (int k = 0; k < n; ++k) put("");
}
// The caller gives the length of the underline; it is not taken from the text.
void heading(const char* text, int hyphens) {
  blank(2);
  put("      " + std::string(text));
  put("      " + std::string(hyphens, '-'));
}
void item(std::string_view text, const std::string& field, std::string_view tag = {}) {
  std::string line = "      " + label(text) + ".....:  " + field;
  if (!tag.empty()) {
    line += ' ';
    line += tag;
  }
  put(line);
}
std::string F(double v, int w = 14, int d = 6) { return rt::fmtF(v, w, d); }
std::string E(double v, int w = 14, int d = 6) { return rt::fmtE(v, w, d); }
std::string A(const std::string& s, int w) { return rt::fmtA(s, w); }

// Tension uses slots 8 to 13 and compression slots 14 to 19 in the same layout, hence the offset
// of 6: the curve type is in slot 8 or 14, the fracture energy in slot 13 or 19.
void hardening(int imat, bool tension) {
  const int o = tension ? 0 : 6;
  const int nhard = mdl.NHARD(imat);
  const double type = slot(imat, 8 + o), sw = slot(imat, 12 + o);
  heading(tension ? "HARDENING TENSION" : "HARDENING COMPRESION", tension ? 17 : 20);
  // Only hardening code 1 picks the curve name by its type; the other codes print the fourth name,
  // whatever the type slot holds.
  const std::string curve = nhard == 1 ? entry(CURVC, 12, truncInt(type)) : entry(CURVC, 12, 4);
  item("CURVE TYPE", A(curve, 12));
  if (type == 2.0 || type == 3.0) {
    item("NORMALIZED PLASTIC DISIPATION ", F(slot(imat, 9 + o)));
    item("YIELD STRESS (PEAK VALUE)", F(slot(imat, 10 + o)));
  }
  const char* given = "SLOPE STRAIGHT CURVE";
  const char* automatic = "SLOPE CURVE STRAIGHT CURVE (AUTOMATIC)";
  if (type == 4.0 && sw == 1.0) item(given, F(slot(imat, 11 + o)));
  if (type == 4.0 && sw == 0.0) item(automatic, F(slot(imat, 11 + o)));
  // The same slot is printed as the peak yield stress for types 2 and 3, so its meaning depends on
  // the curve type and the hardening code.
  if (type == 1.0 && nhard == 2) item("Q EXPONENT", F(slot(imat, 10 + o), 18, 3));
  if (nhard == 2 || nhard == 3) item(sw == 1.0 ? given : automatic, F(slot(imat, 11 + o)));
  item("FRACTURE ENERGY", E(slot(imat, 13 + o), 18, 3));
}

void lublinerOller(int imat, int first) {
  item("ALPHA T PARAMETER", F(slot(imat, first)));
  item("GAMMA T PARAMETER", F(slot(imat, first + 1)));
  item("DELTA PARAMETER", F(slot(imat, first + 2)));
}

}  // namespace

// Only reads the card. CONSTITUTIVAS calls it before echoSecondHalf, so the Poisson ratio and
// Young modulus printed here are those from before the orthotropic constants are completed.
void echoFirstHalf(int imat) {
  blank(2);
  put(std::string(20, ' ') + "MATERIAL NAME:  " + A(mdl.MATNAME[imat], 30));
  put(std::string(20, ' ') + "--------------");
  blank();
  item("YIELD FUNCTION", A(entry(YIELDC, 16, mdl.NCRIT(imat)), 14));
  item("POTENTIAL FUNCTION", A(entry(YIELDC, 16, mdl.NCRIP(imat)), 14));
  // NTINT counts from 0 and the table from 1: law 4 prints entry 5, KACHANOV DAM.
  item("INTEGRATION ALGORITHM", A(entry(INTEC, 17, mdl.NTINT(imat) + 1), 17));
  item("FLOW TYPE", A(entry(FLUGC, 8, mdl.NFLUG(imat)), 10));
  item("INTERNAL VARIABLE", A(entry(HARDC, 14, mdl.NHARD(imat)), 13));
  item("CONSTITUTIVE MATRIX", A(entry(MATXC, 12, mdl.NMATX(imat)), 12));
  item("YOUNG MODULUS FOR ISOTROPY", E(slot(imat, 1)), "(ExxO)");
  item("POISSON COEFFICIENT FOR ISOTROPY", F(slot(imat, 2)), "(NUxyO)");
  item("THICKNESS PLAIN STRESS", F(slot(imat, 3)));
  item("DENSITY", F(slot(imat, 4)));
  item("DILATANCY ANGLE", F(slot(imat, 5)));
  item("INTERNAL FRICTION", F(slot(imat, 6)));
  item("YIELD STRESS (COMPRESION)", F(slot(imat, 7)));
  hardening(imat, true);
  hardening(imat, false);
  item("RELATION BETWEEN TENSION-COMPRESION", F(slot(imat, 20)));
  // Slots 21 and 22 hold 0 for CONSTANT and 1 for VARIABLE, one less than the flow code NFLUG,
  // which indexes the same table without the shift.
  item("INTERNAL FRICTION", A(entry(FLUGC, 8, truncInt(slot(imat, 21)) + 1), 8));
  item("INTERNAL DILATANCE", A(entry(FLUGC, 8, truncInt(slot(imat, 22)) + 1), 8));
  if (mdl.NCRIP(imat) == 5) {
    blank(2);
    put("      DATA FOR LUBLINER-OLLER YIELD CRITERIA");
    put("      " + std::string(38, '-'));
    // The yield parameters are in slots 23 to 25. Those of the potential are in 27 to 29, because
    // slot 26 holds its tension-compression relation.
    lublinerOller(imat, 23);
    put("      DATA FOR LUBLINER-OLLER POTENTIAL CRITERIA");
    put("      " + std::string(42, '-'));
    item("RELATION BETWEEN TENSION-COMPRESION", F(slot(imat, 26)));
    lublinerOller(imat, 27);
    blank();
  }
}

namespace {

// Which slots of the card give a reciprocal ratio above 0.5: most often a
// modulus changed in slot 1 and left as it was in the orthotropy group.
std::string ratioDisagreement(int imat, const char* const (&n)[3], int nu, int ej, int ei, double derived) {
  // Prints what the slot holds at the time of the call, so the moduli and the ratio in the message
  // are the ones that entered the product.
  auto term = [&](int k, int s) {
    return std::string(n[k]) + " (slot " + std::to_string(s) + ") " + rt::gtext(slot(imat, s), 6);
  };
  return materialText(imat) + ": " + term(0, nu) + " x " + term(1, ej) + " / " + term(2, ei) + " = " +
         rt::gtext(derived, 6) + ": the moduli of slots " + std::to_string(ei) + " and " +
         std::to_string(ej) +
         " disagree with the ratio (an isotropic material gives the same modulus in slots 1, 37 and 40 and "
         "the same ratio in slots 2, 36, 38, 39, 41 and 42)";
}

}  // namespace

// Runs the second half for its effect on the slots alone, so a restart gets the same ratios and
// shear moduli as a run that prints them. A derived ratio above 0.5 still stops the run with its
// messages, as those do not pass through put.
void completeElasticConstants(int imat) {
  ctl->echoMaterialLines = false;
  echoSecondHalf(imat);
  ctl->echoMaterialLines = true;
}

// Prints and modifies the card: it may overwrite the ratios in slots 36, 39 and 42 and fill zero
// shear moduli in 43, 68 and 69. The ratios must come first, since the shear moduli are computed
// from them. CONSTITUTIVAS runs checkOrthotropicRatios afterwards, on the completed values.
void echoSecondHalf(int imat) {
  const int law = mdl.NTINT(imat);
  if (law == 4 || law == 5) {
    heading("DAMAGE MODEL", 15);
    item("DAMAGE STRESS", F(slot(imat, 30)));
    item("RELATION BETWEEN TENSION-COMPRESION", F(slot(imat, 31)));
  }
  heading("ORTHOTROPY DATA", 15);
  item("YOUNG MODULUS xx DIRECTION", E(slot(imat, 1)), "(Exx)");
  item("YOUNG MODULUS yy DIRECTION", E(slot(imat, 37)), "(Eyy)");
  item("YOUNG MODULUS zz DIRECTION", E(slot(imat, 40)), "(Ezz)");
  item("POISSON COEFFICIENT IN (x-y) PLANE", F(slot(imat, 2)), "(NUxy)");
  item("POISSON COEFFICIENT IN (x-z) PLANE", F(slot(imat, 38)), "(NUxz)");
  item("POISSON COEFFICIENT IN (y-z) PLANE", F(slot(imat, 41)), "(NUyz)");

  // Reciprocal Poisson ratios nu_ji = nu_ij E_j / E_i. A zero modulus gives
  // no ratio: the card's value is kept.
  struct Ratio {
    // Slot numbers, not values: nu and ej are multiplied, ei divides, and target receives the
    // reciprocal ratio.
    int nu, ej, ei, target;
    const char* plane;
    const char* tag;
    const char* name;
    const char* terms[3];  // the names of nu, ej and ei
  };
  const Ratio ratios[3] = {{2, 37, 1, 36, "(y-x)", "(NUyx)", "Nuyx", {"NUxy", "Eyy", "Exx"}},
                           {38, 40, 1, 39, "(z-x)", "(NUzx)", "Nuzx", {"NUxz", "Ezz", "Exx"}},
                           {41, 40, 37, 42, "(z-y)", "(NUzy)", "Nuzy", {"NUyz", "Ezz", "Eyy"}}};
  for (const Ratio& r : ratios) {
    const std::string plain = std::string("POISSON COEFFICIENT IN ") + r.plane + " PLANE";
    const double div = slot(imat, r.ei);
    // With NUxy = 0.3, Eyy = 100 and Exx = 200, slot 36 becomes 0.3 * 100 / 200 = 0.15. With a
    // zero divisor the derived value is the slot's own, so the test below takes the unchanged
    // path.
    const double derived = div != 0.0 ? (slot(imat, r.nu) * slot(imat, r.ej)) / div : slot(imat, r.target);
    // The comparison is exact, so a card value that differs only by rounding is also replaced and
    // marked (NEW).
    if (derived == slot(imat, r.target)) {
      item(plain, F(slot(imat, r.target)), r.tag);
      continue;
    }
    slot(imat, r.target) = derived;
    item(plain + " (NEW)", F(derived), r.tag);
    // Reached only by a ratio that has just been replaced. Doubling Eyy alone in an isotropic card
    // with ratio 0.3 gives 0.6 and stops here.
    if (derived > 0.5) {
      const std::string msg = std::string("Poisson ") + r.name + " greater than 0.5";
      rt::writeList(6, {msg, derived});
      rt::writeList(6, {"Press any key to stop program"});
      std::string ignored;
      // Holds the run until a record can be read from channel 5; its content is discarded.
      rt::readRecord(5, ignored);
      stopRun(msg, derived, 0.0, ratioDisagreement(imat, r.terms, r.nu, r.ej, r.ei, derived));
    }
  }

  // Shear moduli left at zero: 1 / ((1 + nu_ji)/E_i + (1 + nu_ij)/E_j).
  struct Shear {
    // Slot numbers again: a is the ratio that goes with modulus b, c the ratio that goes with
    // modulus d, and target the shear modulus.
    int a, b, c, d, target;
    const char* dir;
    const char* tag;
  };
  const Shear shears[3] = {{36, 1, 2, 37, 43, "xy", "(Gxy)"},
                           {39, 1, 38, 40, 68, "xz", "(Gxz)"},
                           {42, 37, 41, 40, 69, "yz", "(Gyz)"}};
  for (const Shear& s : shears) {
    const std::string plain = std::string("SHEAR MODULUS ") + s.dir + " DIRECTION";
    // A nonzero modulus is kept as it is, whether it comes from the card or from hyperelasticStep,
    // which fills these three slots before the echo.
    if (slot(imat, s.target) != 0.0) {
      item(plain, E(slot(imat, s.target)), s.tag);
      continue;
    }
    const double b = slot(imat, s.b), d = slot(imat, s.d);
    if (b == 0.0 || d == 0.0) {  // no moduli to derive it from
      item(plain, E(slot(imat, s.target)), s.tag);
      continue;
    }
    // For an isotropic material this is E / (2 * (1 + nu)): E = 200 and nu = 0.3 give q = 2.6 /
    // 200 = 0.013 and a shear modulus of 76.92.
    const double q = (1.0 + slot(imat, s.a)) / b + (1.0 + slot(imat, s.c)) / d;
    // Two ratios of -1 make the sum zero; the slot then stays at zero instead of receiving the
    // result of a division by zero.
    if (q == 0.0) {
      item(plain, E(slot(imat, s.target)), s.tag);
      continue;
    }
    slot(imat, s.target) = 1.0 / q;
    item(plain + " (NEW)", E(slot(imat, s.target)), s.tag);
  }

  heading("EULER ANGLES", 12);
  // The three angles are not in neighbouring slots: they follow the card's reading group 44, 72,
  // 73.
  item("ANGLE PHI   (ROTATION ABOUT Z)", E(slot(imat, 44)), "(PHI)");
  item("ANGLE THETA (ROTATION ABOUT X)", E(slot(imat, 72)), "(THETA)");
  item("ANGLE PSI   (ROTATION ABOUT Z)", E(slot(imat, 73)), "(PSI)");
  heading("STRENGTH RELATIONS", 18);
  // These six ratios are printed before checkOrthotropicRatios tests them, so a value it refuses
  // is already in the listing of a run that echoes its cards.
  item("XX DIRECTION", F(slot(imat, 45)));
  item("YY DIRECTION", F(slot(imat, 46)));
  item("XY DIRECTION", F(slot(imat, 47)));
  item("ZZ DIRECTION", F(slot(imat, 48)));
  item("XZ DIRECTION", F(slot(imat, 70)));
  item("YZ DIRECTION", F(slot(imat, 71)));
  // Slots 49 and 50 are read for every card, whatever its law, but are listed only for law 6.
  if (law == 6) {
    heading("VISCOELASTIC MODEL", 18);
    item("YOUNG MODULUS OF PARALEL SPRING", E(slot(imat, 49)));
    item("TIME", F(slot(imat, 50)));
  }
}

}  // namespace zelk::matin
