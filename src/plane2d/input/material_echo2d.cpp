// Echo of one plane material card: the names of its model codes.
#include <string>
#include <vector>

#include "core/run/material_listing.h"
#include "plane2d/input/input2d.h"

namespace zelk {

namespace {

// Shown for a code outside its name table, or for an entry the table does
// not name, instead of reading past the table.
constexpr const char* kNoName = "UNDEFINED";

const std::vector<std::string> YIELDC = {"TRESCA",         "VON MISES",      "MOHR-COULOMB",
                                         "DRUCKER-PRAGER", "LUBLINER-OLLER", "DAMAGE P. STRESS"};
const std::vector<std::string> FLUGC = {"CONSTANT", "VARIABLE"};
const std::vector<std::string> HARDC = {"WORK", "STRAIN (E.C.)", "STRAIN"};
const std::vector<std::string> MATXC = {"CONTINUOS", "ALGORITHMIC", "NUM. PERTURB"};
const std::vector<std::string> CURVC = {"EXPONENTIAL", "EXP. W/MAX.", "POLINOMIC", "STRAIGHT"};

std::string INTEC(int entry) {
  static const char* names[] = {"ELASTIC",        "EULER",          "HINTON Y OWEN",  "LUBLINER",
                                "SIMPLE DAMAGE",  "GENER. DAMAGE",  "VISCOELASTIC",   "VISCOELASTIC",
                                "BACK. EURLER",   "BACK. EURLER",   "NUMERIC BACK.",  "VISCO-DAMAGE",
                                "DAMAGE-PLASTIC", "DAMAGE-PLASTIC", "EULER + FIBRES", "USER MODEL"};
  if (entry >= 1 && entry <= 16) return names[entry - 1];
  if (entry == 21) return "BCKL MATR DMGE";
  return kNoName;
}

std::string name(const std::vector<std::string>& table, int entry) {
  return entry >= 1 && entry <= static_cast<int>(table.size()) ? table[entry - 1] : kNoName;
}

std::string yieldName(int k) { return name(YIELDC, k); }
// The plane program stores NTINT from 0 and names it from 1.
std::string integrationName(int k) { return INTEC(k + 1); }
std::string flowName(int k) { return name(FLUGC, k); }
std::string hardeningName(int k) { return name(HARDC, k); }
std::string matrixName(int k) { return name(MATXC, k); }
std::string curveName(int k) { return name(CURVC, k); }

}  // namespace

void MATECHO_V2D(int m) {
  static const MaterialListingStyle plane{yieldName, integrationName, flowName, hardeningName, matrixName,
                                          curveName, false,           false,    false};
  listMaterialCard(m, plane);
}

}  // namespace zelk
