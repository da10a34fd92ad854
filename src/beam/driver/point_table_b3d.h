// Tables 1, 2 and 3 of the beam program, each record in two states (1
// accepted, 2 current iteration): the 53-word record of every axis point,
// and the material (48 words) and tensor (36 words) records of every
// section point, that is axis point, patch of the element's cross section
// (0 the section as a whole) and component of the patch's material (0 the
// point as a whole).
#pragma once

#include "beam/model/beam_state.h"
#include "runtime/array.h"

namespace zelk {

namespace b3d {
constexpr int kPointWords = 53;
constexpr int kAxisPoints = 3;
// Word before each vector of a point record.
constexpr int kSTRSG = 0, kSTRAT = 6, kSTRAP = 12, kVSTRAT = 22, kSTRSGT = 28, kSTRATT = 34, kVSTRATT = 40;
constexpr int kSW1 = 19, kSW2 = 20;
// Material record: twelve internal variables, then the 6 x 6 matrix.
constexpr int kMaterialWords = 48, kDMATX = 12;
constexpr int kKAPAD = 9;  // elastic-state indicator
// Tensor record: stresses, total strains, plastic strains, stress and
// strain increments, strain rates, 6 words each.
constexpr int kTensorWords = 36;
constexpr int kSTRSGC = 0, kSTRATC = 6, kSTRAPC = 12, kSTRESC = 18, kSTRANC = 24, kVSTRATC = 30;
}  // namespace b3d

struct PointTableB3D {
  rt::Array<double> BASE1;  // 53 x 2 x (0..NMATS) x 3 x NELEM: word, state, component, point, element
  // Section-point records, word fastest, then state, component, patch,
  // axis point, element.
  rt::Array<double> BASE2, BASE3;
  int NPATCH = 0;  // MAXC + 1 places of the patch index
  int NCOMPS = 0;  // NMATS + 1 places of the component index
  void reset() { *this = PointTableB3D{}; }
};
inline PointTableB3D pt3;

// Creates and zeroes tables 1, 2 and 3 for NELEM elements, MAXC patches and
// NMATS components.
void allocatePointTableB3D();
// Moves VB1 to (ITASK 1) or from (other) the record of point IGAUS of
// element IELEM, component KCOMP, in state ISTAT.
void BASE1_B3D(int IELEM, int IGAUS, int KCOMP, int ISTAT, int ITASK);
// The same for VB2 and VB3 and the section point (IGAUS, IQUAD, KCOMP).
void BASE2_B3D(int IELEM, int IGAUS, int IQUAD, int KCOMP, int ISTAT, int ITASK);
void BASE3_B3D(int IELEM, int IGAUS, int IQUAD, int KCOMP, int ISTAT, int ITASK);
// State 2 of every record becomes state 1.
void acceptPointTableB3D();
// Initial section-point records of every element: the material's values in
// the internal variables, zero tensors; patch 0 a copy of patch 1.
void initialSectionPointsB3D();
// Elastic stresses of every patch point of axis point IGAUS of element
// IELEM (cross section ISECC, type NTYPE) from its generalised strains
// STRAT, into the tensor records of state 2.
void sectionPointStressesB3D(int IELEM, int IGAUS, int ISECC, int NTYPE, const double* STRAT);

}  // namespace zelk
