// Table 1 of the beam program: the 53-word record of every axis point of
// every element, in two states (1 accepted, 2 current iteration). Only the
// record of the point as a whole is kept: the linear section law writes no
// component records.
#pragma once

#include "runtime/array.h"

namespace zelk {

namespace b3d {
constexpr int kPointWords = 53;
constexpr int kAxisPoints = 3;
// Word before each vector of a point record.
constexpr int kSTRSG = 0, kSTRAT = 6, kSTRAP = 12, kVSTRAT = 22, kSTRSGT = 28, kSTRATT = 34, kVSTRATT = 40;
constexpr int kSW1 = 19, kSW2 = 20;
}  // namespace b3d

struct PointTableB3D {
  rt::Array<double> BASE1;  // 53 x 2 x 3 x NELEM: word, state, point, element
  rt::Array<double> VB1;    // 53
  void reset() { *this = PointTableB3D{}; }
};
inline PointTableB3D pt3;

// Creates and zeroes table 1 for NELEM elements.
void allocatePointTableB3D();
// Moves VB1 to (ITASK 1) or from (other) the record of point IGAUS of
// element IELEM in state ISTAT; KCOMP must be 0.
void BASE1_B3D(int IELEM, int IGAUS, int KCOMP, int ISTAT, int ITASK);
// State 2 of every record becomes state 1.
void acceptPointTableB3D();

}  // namespace zelk
