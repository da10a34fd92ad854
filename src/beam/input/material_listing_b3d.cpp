// The listing of the beam material block: the names of its model codes.
#include <string>

#include "core/run/material_listing.h"
#include "core/run/model_arrays.h"
#include "runtime/channels.h"
#include "runtime/text.h"

namespace zelk {

namespace {

// Each table's texts have the table's width; a code without a label shows
// a blank field.
std::string pick(std::size_t width, std::initializer_list<const char*> table, int entry, int first = 1) {
  const int k = entry - first;
  if (k < 0 || k >= static_cast<int>(table.size())) return std::string(width, ' ');
  return rt::fpad(*(table.begin() + k), width);
}

std::string YIELDC(int k) {
  return pick(16,
              {"TRESCA", "VON MISES", "MOHR-COULOMB", "DRUCKER-PRAGER", "LUBLINER-OLLER", "DAMAGE P. STRESS",
               "   CRIT. SIMO-JU", ""},
              k);
}
std::string INTEC(int k) {
  return pick(16,
              {"ELASTIC", "EULER", "HINTON Y OWEN", "LUBLINER", "SIMPLE DAMAGE", "GENER. DAMAGE",
               "VISCOELASTIC", "VISCOELASTIC", "BACK. EURLER", "BACK. EURLER", "NUMERIC BACK.",
               "VISCO-DAMAGE", "DAMAGE-PLASTIC", "DAMAGE-PLASTIC", "", "", "PLASTICO PMA"},
              k, 0);
}
std::string FLUGC(int k) { return pick(8, {"CONSTANT", "VARIABLE"}, k); }
std::string HARDC(int k) { return pick(14, {"WORK", "STRAIN (E.C.)", "STRAIN"}, k); }
std::string MATXC(int k) { return pick(12, {"CONTINUOS", "ALGORITHMIC"}, k); }
std::string CURVC(int k) { return pick(12, {"EXPONENTIAL", "EXP. W/MAX.", "POLINOMIC", "STRAIGHT"}, k); }

}  // namespace

void MATHEAD_B3D() {
  for (const std::string& line :
       {std::string(), std::string(), std::string("       MATERIAL PROPERTIES DEFINITION :"),
        "      " + std::string(31, '-'), std::string(), std::string()})
    rt::writeRecord(2, line);
}

// The sections answer linearly: a law other than the elastic one is read
// and listed but never applied, which the user must hear of.
void noteLinearSectionB3D(int m, const std::string& name) {
  const std::string law = std::to_string(mdl.NTINT(m));
  const std::string label(rt::rtrim(INTEC(mdl.NTINT(m))));
  const std::string note = " NOTICE: material " + std::to_string(m) + " (" + std::string(rt::rtrim(name)) +
                           ") names law " + law + (label.empty() ? "" : " (" + label + ")") +
                           ", but the beam sections answer linearly: their matrices come from the elastic "
                           "constants alone, and law " +
                           law + " is not applied";
  rt::writeRecord(2, "");
  rt::writeRecord(2, note);
  rt::writeRecord(2, "");
  rt::writeRecord(0, note);
}

void MATLIST_B3D(int m) {
  static const MaterialListingStyle beam{YIELDC, INTEC, FLUGC, HARDC, MATXC, CURVC, true, true, true};
  listMaterialCard(m, beam);
}

}  // namespace zelk
