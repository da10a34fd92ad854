// The element a program's fetch or element routines leave in the control
// variables and element work arrays, as the solvers take it.
#pragma once

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "solvers/family/solver_state.h"

namespace zelk {

inline void takeElementInHand(SolverElement& e) {
  e.NNODE = ctl->NNODE;
  e.NDOFN = ctl->NDOFN;
  e.NTYPE = ctl->NTYPE;
  e.LNODS = elm->LNODS.data();
  e.ELOAD = elm->ELOAD.data();
  e.RLOAD = elm->RLOAD.data();
}

// With the matrices the element routines formed; a mass or damping matrix
// not made for this run is passed as none.
inline void takeElementMatricesInHand(SolverElement& e) {
  takeElementInHand(e);
  e.LDE = static_cast<int>(elm->ESTIF.extent(1));
  e.ESTIF = elm->ESTIF.data();
  e.EMASA = elm->EMASA.allocated() ? elm->EMASA.data() : nullptr;
  e.EDAMP = elm->EDAMP.allocated() ? elm->EDAMP.data() : nullptr;
}

}  // namespace zelk
