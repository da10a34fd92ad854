// Constants of the hyperelastic laws 16, 17 and 23 from the material file
// (the data file's name with ".mat" in place of ".dts").
#include <string>

#include "core/run/control.h"
#include "core/run/free_read.h"
#include "core/run/model_arrays.h"
#include "core/run/read_line.h"
#include "core/run/run_records.h"
#include "runtime/channels.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "solid3d/materials/material_steps.h"

namespace zelk::matin {
namespace {

constexpr int kUnit = 700;
constexpr double kNearlyIncompressible = 0.4999000132083893;  // 0.4999 in single precision

// Next line of the material file, `what` of material imat, and its count of
// numbers; a file that ends before the data of a card, or a line short of
// them, is a fault of the file, not a card with zero constants.
int readLine(rt::Array<double>& nums, int imat, const std::string& what, int least) {
  std::string w[5];
  int iend = 0, nnum = 0;
  READ_LINE(kUnit, iend, w[0], w[1], w[2], w[3], w[4], nnum, nums);
  const std::string of = imat > 0 ? " of hyperelastic material " + std::to_string(imat) : "";
  if (iend == 1) rt::ioError(kUnit, "end of file where the " + what + of + " was expected");
  if (nnum < least)
    rt::ioError(kUnit, "the " + what + of + " holds " + std::to_string(nnum) + " of the " +
                           std::to_string(least) + " numbers it needs");
  return nnum;
}

}  // namespace

void hyperelasticStep(int imat, HyperelasticFile& file) {
  rt::Array<double> nums;
  if (file.h == 0) {
    const std::string& dts = ctl->FILES[files::DTS];
    const std::size_t blank = dts.find(' ');
    const long p =
        blank == std::string::npos ? static_cast<long>(dts.size()) + 1 : static_cast<long>(blank) + 1;
    const long len = std::max(p - 5, 0L);
    const std::string name = dts.substr(0, static_cast<std::size_t>(len)) + ".mat";
    if (!rt::exists(name))
      rt::stop(2, "zelk: cannot open file " + name + ", the law-constants file of hyperelastic material " +
                      std::to_string(imat) + " (the data file's name with .mat in place of .dts)");
    rt::open(kUnit, name, {rt::Status::Old});
    file.open = true;
    readLine(nums, 0, "count line", 1);
    // The count sizes the table of entries: a whole number, at most one
    // entry a material.
    const int n = wholeDataValue(kUnit, nums(1), "number of hyperelastic materials");
    if (n > ctl->NMATS)
      rt::ioError(kUnit, "the number of hyperelastic materials is " + std::to_string(n) +
                             ", more than the NMATS = " + std::to_string(ctl->NMATS) +
                             " materials of the model");
    file.N = n;
    file.KA.allocate(std::max(file.N, 0), 2);
  }
  // A card beyond the count the file announces has no entry to take.
  if (file.h >= file.N || !file.open)
    stopRun("** MAS MATS. HIPERELASTICOS QUE EN EL FICHERO .mat  **", imat, file.N);
  const int h = ++file.h;
  readLine(nums, imat, "material-number and model-type line", 2);
  file.KA(h, 1) = truncInt(nums(1));
  file.KA(h, 2) = truncInt(nums(2));
  if (file.KA(h, 1) != imat)
    stopRun("** ORDEN DE LOS MATS. HIPERELASTICOS INCORRECTOS  **", imat, file.KA(h, 1));
  const int type = static_cast<int>(file.KA(h, 2));
  readLine(nums, imat, "constants line", type == 1 ? 2 : type == 2 ? 7 : 0);
  if (type == 1) {
    slot(imat, 80) = nums(1);
    slot(imat, 81) = nums(2);
  } else if (type == 2) {
    for (int k = 0; k < 7; ++k) slot(imat, 80 + k) = nums(k + 1);
  } else {
    stopRun("** TIPO DE MAT. HIPERELASTICO NO EXISTE  **", file.KA(h, 1), file.KA(h, 2));
  }
  if (h == file.N) {
    rt::close(kUnit);
    file.open = false;
  }
  double mu;
  if (mdl.NTINT(imat) == 16)
    mu = 2.0 * slot(imat, 81);
  else
    mu = (slot(imat, 81) * slot(imat, 84) + slot(imat, 82) * slot(imat, 85) +
          slot(imat, 83) * slot(imat, 86)) *
         0.5;
  slot(imat, 43) = mu;
  if (slot(imat, 43) <= 0.0) stopRun("** CONST. DEL MAT. HIPERELASTICO INCORRECTAS  **", imat, 0.0);
  slot(imat, 2) = kNearlyIncompressible;
  slot(imat, 1) = (1.0 + slot(imat, 2)) * (2.0 * slot(imat, 43));
  slot(imat, 37) = slot(imat, 40) = slot(imat, 1);
  for (int k : {36, 38, 39, 41, 42}) slot(imat, k) = slot(imat, 2);
  slot(imat, 68) = slot(imat, 69) = slot(imat, 43);
  slot(imat, 8) = slot(imat, 14) = 1.0;
}

}  // namespace zelk::matin
