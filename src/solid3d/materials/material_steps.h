// Per-card steps of the material reader, shared by its source files.
#pragma once

#include <string>
#include <vector>

#include "runtime/array.h"

namespace zelk::matin {

// Stress-strain points of the card being read (strains, stresses).
struct CardPoints {
  std::vector<double> EPS, SIG;
};

// The hyperelastic material file of one reading of the block.
struct HyperelasticFile {
  int h = 0;  // hyperelastic cards met so far
  int N = 0;  // cards the file describes
  bool open = false;
  rt::Array<double> KA;  // N x 2: material number, model type
};

inline constexpr int kMaxTablePoints = 20;

double& slot(int imat, int k);
// Integer part of a stored double, clamped to the int range.
int truncInt(double v);
// Name of material imat, trimmed, for messages.
std::string materialName(int imat);
// "material 3 (STEEL)", for messages.
std::string materialText(int imat);
// Sets STOP_TEXT (blank-padded) and ends the run through RUNEND_V3D; `why`,
// when given, follows the text on the console line.
[[noreturn]] void stopRun(const std::string& text, double v1, double v2, const std::string& why = {});

void hyperelasticStep(int imat, HyperelasticFile& file);
void derivedConstants(int imat, double& eref);
void hardeningCurves(int imat, double eref, CardPoints& points);
void echoFirstHalf(int imat);
void echoSecondHalf(int imat);
// The second half's derivations of the elastic constants, without lines.
void completeElasticConstants(int imat);

}  // namespace zelk::matin
