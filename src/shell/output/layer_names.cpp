// Names of the layer results and the map from an element to its record of
// one (composite group, layer, simple material).
#include <array>
#include <string>

#include "core/run/control.h"
#include "runtime/format.h"
#include "runtime/text.h"
#include "shell/model/shell_module.h"
#include "shell/output/shell_output.h"

namespace zelk {

namespace {
// Builds the GiD names of layer results and, for one composite group, layer and material, finds
// where each element keeps its record. The name joins two-digit numbers, the material name and a
// type segment from the table. The record map reads the shell module's prefix tables, so those
// must be filled first.
constexpr std::array<std::string_view, 7> kTypeSegment = {"Stress-Membrane",
                                                          "Stress-Tangen",
                                                          "Strain-Membrane",
                                                          "Strain-Tangen",
                                                          "Plastic_Stain-Membrane",
                                                          "Plastic_Stain-Tangen",
                                                          ""};
}  // namespace

std::string shellTwoDigits(int n) { return n <= 9 ? "0" + rt::fmtI(n, 1) : rt::fmtI(n, 2); }

// Group 1, layer 2, material 3 named STEEL with ITYPE 1 gives
// "LayerInfo//Composite-01//Layer-02//03-STEEL//Stress-Membrane". An ITYPE outside 1..7 leaves the
// name ending at the last "//".
std::string shellLayerResultName(int IGROUP, int ILAYER, int IMAT, int ITYPE, std::string_view matName) {
  std::string name = "LayerInfo//Composite-" + shellTwoDigits(IGROUP) + "//Layer-" + shellTwoDigits(ILAYER) +
                     "//" + shellTwoDigits(IMAT) + "-" + std::string(matName) + "//";
  if (ITYPE >= 1 && ITYPE <= 7) name += kTypeSegment[static_cast<std::size_t>(ITYPE - 1)];
  return name;
}

void DKTOPT_OUTPUT_TO_GID_POSTPROCESS_GET_LAYER_NAME(int IGROUP, int ILAYER, int IMAT, int ITYPE,
                                                     std::string& NAMELAYS, int& NLEN) {
  std::string_view mat;
  // An IMAT outside the table leaves the material name empty; its number still appears in the
  // result name.
  if (IMAT >= 1 && IMAT <= shl.MATERIALNAME.extent(1)) {
    const ShellMaterialName& m = shl.MATERIALNAME(IMAT);
    // The clamp keeps a negative LEN from turning into a huge unsigned length.
    mat = std::string_view(m.TEXT).substr(0, static_cast<std::size_t>(std::clamp(m.LEN, 0, kShellMatName)));
  }
  NAMELAYS = shellLayerResultName(IGROUP, ILAYER, IMAT, ITYPE, mat);
  NLEN = static_cast<int>(NAMELAYS.size());
}

void DKTOPT_OUTPUT_TO_GID_GET_SMFLAG(int IGROUP, int ILAYER, int IMAT, std::string_view DATA_FAG,
                                     rt::Array<int>& SMFLAG) {
  // The mark is -1 because 0 is a valid offset, that of the very first record.
  for (int e = 1; e <= ctl->NELEM; ++e) SMFLAG(e) = -1;
  const int lrec = rt::feq(DATA_FAG, "D_Base1")   ? shl.IPOS_BAS1MS[20] - 1
                   : rt::feq(DATA_FAG, "D_Base2") ? kShellRec2
                                                  : 0;
  for (int e = 1; e <= ctl->NELEM; ++e) {
    if (shl.EL_STRUCCOMP(e) != IGROUP) continue;
    const int c = shl.VBAS5SH(e).IMATC;
    // I_MATS holds running offsets, so the difference of two neighbouring entries is the layer's
    // material count.
    const int s = shl.I_MATS(shl.I_LAY(c) + ILAYER);
    const int n = shl.I_MATS(shl.I_LAY(c) + ILAYER + 1) - s;
    // With a first record of 4, the material second in the layer and lrec 10, the offset is (4 + 2
    // - 1) * 10 = 50.
    for (int k = 1; k <= n; ++k)
      if (shl.J_MATS(s + k) == IMAT) SMFLAG(e) = (shl.I_BAS1MS(shl.I_BAS1L(e) + ILAYER) + k - 1) * lrec;
  }
}

}  // namespace zelk
