// The element a program's fetch or element routines leave in the control
// variables and element work arrays, as the solvers take it.
#pragma once

#include "core/control.h"
#include "core/model_arrays.h"
#include "solvers/solver_state.h"

namespace zelk {

inline void takeElementInHand(SolverElement& e) {
  e.NNODE = ctl->NNODE;
  e.NDOFN = ctl->NDOFN;
  e.NTYPE = ctl->NTYPE;
  e.LNODS = elm->LNODS.data();
  e.ELOAD = elm->ELOAD.data();
  e.RLOAD = elm->RLOAD.data();
}

}  // namespace zelk
