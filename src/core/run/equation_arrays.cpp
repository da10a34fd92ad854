/*
 * Sizes the per-equation arrays of the shared mdl with one row per equation, except TDISPT, which
 * has one row per point and three columns.
 */
#include "core/run/equation_arrays.h"

#include "core/run/model_arrays.h"

namespace zelk {

void allocateEquationArrays(int neq, int npoin) {
  ModelArrays& m = mdl;
  m.IFFIX.allocate(neq, 2);
  m.FIXEM.allocate(neq);
  m.IPERM.allocate(neq);
  m.FIXED.allocate(neq);
  m.FIXWO.allocate(neq);
  m.IFFIXT.allocate(neq, 2);
  m.FIXEMT.allocate(neq);
  m.TDISPT.allocate(npoin, 3);
  m.ASDIS.allocate(neq);
  m.DDISP.allocate(neq, 3);
  m.TDISP.allocate(neq, 3);
  m.TDISPM.allocate(neq, 3);
  m.DISPM.allocate(neq, 3);
}

}  // namespace zelk
