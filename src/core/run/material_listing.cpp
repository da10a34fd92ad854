// The captioned lines of a material card in the results listing (channel 2).
#include "core/run/material_listing.h"

#include <cmath>
#include <utility>

#include "core/run/model_arrays.h"
#include "runtime/channels.h"
#include "runtime/format.h"

namespace zelk {

namespace {

// A code kept among the real properties, as a table entry: a value no int
// holds (1e49 typed for 1) lists as no label instead of trapping.
int codeOf(double v) { return std::fabs(v) < 1e6 ? static_cast<int>(v) : -1; }

// Labels are filled with dots to 41 characters (one has 42) before ".....:".
std::string caption(const std::string& label) {
  // "DENSITY" has 7 characters, so it gets 34 dots before the closing mark and the colon lands in
  // the same column for each label of up to 41. A longer label passes uncut; the size test also
  // keeps the unsigned subtraction from wrapping.
  std::string c = label;
  if (c.size() < 41) c += std::string(41 - c.size(), '.');
  return c + ".....:";
}
void text(const std::string& label, const std::string& value, int w) {
  rt::writeRecord(2, "      " + caption(label) + "  " + rt::fmtA(value, w));
}
void fixed(const std::string& label, double v, int w = 14, int d = 6, const std::string& tag = "") {
  rt::writeRecord(2, "      " + caption(label) + "  " + rt::fmtF(v, w, d) + tag);
}
void sci(const std::string& label, double v, int w = 14, int d = 6, const std::string& tag = "") {
  rt::writeRecord(2, "      " + caption(label) + "  " + rt::fmtE(v, w, d) + tag);
}
void heading(const std::string& h, bool dashes = true) {
  rt::writeRecord(2, "      " + h);
  if (dashes) rt::writeRecord(2, "      " + std::string(h.size(), '-'));
}
void blank(int n) {
  for (int i = 0; i < n; ++i) rt::writeRecord(2, "");
}

// c0 is the first of six consecutive slots: curve type, dissipation, peak stress or exponent,
// slope, slope flag and fracture energy. With c0 = 8 the fracture energy is slot 13; with c0 = 14
// it is slot 19.
void hardening(int m, const char* head, int c0, const MaterialListingStyle& s) {
  const auto P = [m](int c) { return mdl.PROPS(m, c); };
  const int nhard = mdl.NHARD(m);
  const double type = P(c0);
  blank(2);
  heading(head);
  // The curve type slot names the curve only for NHARD 1; any other code is listed as the straight
  // line, whatever the slot holds.
  text("CURVE TYPE", s.curve(nhard != 1 ? 4 : codeOf(type)), 12);
  if (type == 2.0 || type == 3.0) {
    fixed("NORMALIZED PLASTIC DISIPATION ", P(c0 + 1));
    fixed("YIELD STRESS (PEAK VALUE)", P(c0 + 2));
  }
  if (type == 4.0 && P(c0 + 4) == 1.0) fixed("SLOPE STRAIGHT CURVE", P(c0 + 3));
  if (type == 4.0 && P(c0 + 4) == 0.0) fixed("SLOPE CURVE STRAIGHT CURVE (AUTOMATIC)", P(c0 + 3));
  // The same slot that types 2 and 3 list as the peak stress is the exponent here.
  if (type == 1.0 && nhard == 2) fixed("Q EXPONENT", P(c0 + 2), 18, 3);
  // Here any flag other than 1 counts as automatic, while the type 4 lines above test for exactly
  // 1 or 0.
  if (nhard == 2 || nhard == 3)
    fixed(P(c0 + 4) == 1.0 ? "SLOPE STRAIGHT CURVE" : "SLOPE CURVE STRAIGHT CURVE (AUTOMATIC)", P(c0 + 3));
  sci("FRACTURE ENERGY", P(c0 + 5), 18, 3);
}

}  // namespace

// Prints the card as it stands in the model arrays and changes nothing. Once deriveCardConstants
// has run, the two angles of slots 5 and 6 therefore appear in radians, and slots 10 and 11 of a
// scaled NHARD 1 card appear scaled.
void listMaterialCard(int m, const MaterialListingStyle& s) {
  const auto P = [m](int c) { return mdl.PROPS(m, c); };
  rt::write(2, "(20X,'MATERIAL NUMBER:',I5,/,20X,15('-'),/)", {m});
  text("YIELD FUNCTION", s.yield(mdl.NCRIT(m)), 14);
  text("POTENTIAL FUNCTION", s.yield(mdl.NCRIP(m)), 14);
  text("INTEGRATION ALGORITHM", s.integration(mdl.NTINT(m)), 13);
  text("FLOW TYPE", s.flow(mdl.NFLUG(m)), 10);
  text("INTERNAL VARIABLE", s.hardening(mdl.NHARD(m)), 13);
  text("CONSTITUTIVE MATRIX", s.matrix(mdl.NMATX(m)), 12);
  sci("YOUNG MODULUS FOR OTHOTROPY", P(1), 14, 6, "(ExxO)");
  fixed("POISSON COEFICIENT FOR ORTHOTROPY", P(2), 14, 6, "(NUxyO)");
  fixed("THICKNESS PLAIN STRESS", P(3));
  fixed("DENSITY", P(4));
  fixed("DILATANCY ANGLE", P(5));
  fixed("INTERNAL FRICTION", P(6));
  fixed("YIELD STRESS (COMPRESION)", P(7));
  // The two calls cover slots 8 to 13 and 14 to 19 with the same layout.
  hardening(m, "HARDENING TENSION", 8, s);
  hardening(m, "HARDENING COMPRESION", 14, s);
  fixed("RELATION BETWEEN TENSION-COMPRESION", P(20));
  // Slots 21 and 22 count from 0 and the flow names from 1, hence the plus one: a stored 0 asks
  // for name 1. A value too large for a code becomes -1 and asks for name 0.
  text("INTERNAL FRICTION", s.flow(codeOf(P(21)) + 1), 8);
  text("INTERNAL DILATANCE", s.flow(codeOf(P(22)) + 1), 8);
  // The potential code alone decides this block, which lists both the yield slots 23 to 25 and the
  // potential slots 26 to 29.
  if (mdl.NCRIP(m) == 5) {
    blank(2);
    heading("DATA FOR LUBLINER-OLLER YIELD CRITERIA");
    fixed("ALPHA T PARAMETER", P(23));
    fixed("GAMMA T PARAMETER", P(24));
    fixed("DELTA PARAMETER", P(25));
    heading("DATA FOR LUBLINER-OLLER POTENTIAL CRITERIA");
    fixed("RELATION BETWEEN TENSION-COMPRESION", P(26));
    fixed("ALPHA T PARAMETER", P(27));
    fixed("GAMMA T PARAMETER", P(28));
    fixed("DELTA PARAMETER", P(29));
    blank(1);
  }
  if (mdl.NTINT(m) == 4 || mdl.NTINT(m) == 5) {
    blank(2);
    heading("DAMAGE MODEL", false);
    fixed("DAMAGE STRESS", P(30));
    fixed("RELATION BETWEEN TENSION-COMPRESION", P(31));
  }
  // This label is 42 characters with its dots, one more than caption fills to, so it is written
  // out in full and its value stands one column further right.
  if (s.volumeFraction)
    rt::writeRecord(2, "      FRACTION OF TOTAL VOLUME.................." + std::string(".....:") + "  " +
                           rt::fmtF(P(35), 14, 6));
  blank(2);
  heading("ANISOTROPY DATA");
  fixed("POISON COEFICIENT IN (y-x) PLANE", P(36), 14, 6, "(NUyx)");
  sci("YOUNG MODULUS yy DIRECTION", P(37), 14, 6, "(Eyy)");
  // For potential code 6, deriveCardConstants sets slots 2, 38 and 41 to zero, and the listing
  // then shows those zeros instead of the values typed.
  fixed("POISON COEFICIENT IN (x-z) PLANE", P(38), 14, 6, "(NUxz)");
  fixed("POISON COEFICIENT IN (z-x) PLANE", P(39), 14, 6, "(NUzx)");
  sci("YOUNG MODULUS zz DIRECTION", P(40), 14, 6, "(Ezz)");
  fixed("POISON COEFICIENT IN (y-z) PLANE", P(41), 14, 6, "(NUyz)");
  fixed("POISON COEFICIENT IN (z-y) PLANE", P(42), 14, 6, "(NUzy)");
  sci("G MODULUS xy DIRECTION", P(43), 14, 6, "(Gxy)");
  if (s.threeAxes) {
    const std::pair<int, const char*> angles[] = {
        {44, "(ROTATION ABOUT Z)"}, {72, "(ROTATION ABOUT Y)"}, {73, "(ROTATION ABOUT X)"}};
    // The three captions are identical, so the line after each value is what tells the rotations
    // apart.
    for (const auto& [slot, axis] : angles) {
      fixed("ANGLE BETWEEN LOCAL AND GLOBAL X AXES", P(slot));
      rt::writeRecord(2, std::string("      ") + axis);
      blank(1);
    }
  } else {
    fixed("ANGLE BETWEEN LOCAL AND GLOBAL X AXES", P(44));
    blank(1);
  }
  rt::writeRecord(2, "      COMPRESION RELATION BETWEEN ISOTROPYC AND REAL SPACE");
  blank(2);
  const std::pair<const char*, int> dirs[] = {{"XX DIRECTION", 45}, {"YY DIRECTION", 46},
                                              {"XY DIRECTION", 47}, {"ZZ DIRECTION", 48},
                                              {"XZ DIRECTION", 70}, {"YZ DIRECTION", 71}};
  // The order of the table matters: the four-direction listing stops before XZ and YZ, which must
  // stay last.
  for (int k = 0; k < (s.sixDirections ? 6 : 4); ++k) fixed(dirs[k].first, P(dirs[k].second));
  if (mdl.NTINT(m) == 6) {
    blank(2);
    heading("VISCOELASTIC MODEL");
    sci("YOUNG MODULUS OF PARALEL SPRING", P(49));
    fixed("TIME", P(50));
  }
}

}  // namespace zelk
