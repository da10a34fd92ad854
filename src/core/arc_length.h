// Load-factor correction of arc-length control (3D and plane programs).
#pragma once

namespace zelk {

// Global DOF `dof` of the node with input number p; 0 when there is none.
using GlobalDof = int (*)(int p, int dof);

// The correction of the load factor for the arc-length type ctl.IARCL and
// length ctl.ARCLN from DDISP, ASDIS and the reference solution DISPM
// (column 1); point pairs from NPM. `forwardRoot` picks, on the spherical
// paths, the root that goes on in the direction of the increment; in the
// first iteration of an increment, whose increment so far is zero, the
// direction is that of `previous` (NEQNS values, the last converged
// increment; null: none, the larger root).
double arcLengthFactor(GlobalDof globalDof, bool forwardRoot, const double* previous = nullptr);

}  // namespace zelk
