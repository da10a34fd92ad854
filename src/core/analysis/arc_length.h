// Load-factor correction of arc-length control (3D, plane and beam programs).
#pragma once

namespace zelk {

// Global DOF `dof` of the node with input number p; 0 when there is none.
using GlobalDof = int (*)(int p, int dof);

// The correction of the load factor for the arc-length type ctl->IARCL and
// length ctl->ARCLN from DDISP, ASDIS and the reference solution DISPM
// (column 1); point pairs from NPM. `forwardRoot` picks, on the spherical
// paths, the root whose increment makes the smaller angle with the
// increment so far. `lastIncrement` (NEQNS values, or null) is the
// displacement increment of the last converged increment: at the first
// iteration, where the increment so far is zero, the spherical paths take
// the root nearer to it.
double arcLengthFactor(GlobalDof globalDof, bool forwardRoot, const double* lastIncrement = nullptr);

}  // namespace zelk
