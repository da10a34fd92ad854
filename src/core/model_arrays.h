// The model arrays shared by the 2D, 3D and beam programs, allocated with
// each program's own shapes through module MEMORY. One instance: `mdl`.
#pragma once

#include "runtime/array.h"

namespace zelk {

struct ModelArrays {
  rt::Array<double> COORD;  // 3D: 3 x (NPOIN + 1)

  void reset() { *this = ModelArrays{}; }
};

inline ModelArrays mdl;

}  // namespace zelk
