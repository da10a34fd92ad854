// The model arrays shared by the 2D, 3D and beam programs, allocated with
// each program's own shapes through module MEMORY. One instance: `mdl`.
#pragma once

#include <string>

#include "runtime/array.h"

namespace zelk {

struct ModelArrays {
  rt::Array<double> COORD;  // 3D: 3 x (NPOIN + 1)

  // --- materials and composites, read by the shared helpers ---
  rt::Array<double> PROPS;        // NMATS x 100
  rt::Array<int> NTINT;           // NMATS: model code of each simple material
  rt::Array<int> NUCOM;           // NMATC: components of each composite
  rt::Array<int> NULAY;           // NMATC: layers of each composite
  rt::Array<int> NUCOMF;          // NMATC x MLAYR: components of each layer (may be unallocated)
  rt::Array<double> PVLAY;        // NMATC x MLAYR: volume fraction of each layer
  rt::Array<int> LCPRO;           // NMATC x MLAYR x (NMATS + 2): material of each component
  rt::Array<double> PARTV;        // NMATC x MLAYR x NMATS: volume fraction of each component
  rt::Array<std::string> TYLAY;   // NMATC x MLAYR: layer kind "P", "SP" or "NT" (64 characters)

  void reset() { *this = ModelArrays{}; }
};

inline ModelArrays mdl;

}  // namespace zelk
