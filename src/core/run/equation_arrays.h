// The per-equation arrays of the plane and beam programs: fixity codes and
// values (with their thermal twins), the permutation, the displacement sets.
#pragma once

namespace zelk {

void allocateEquationArrays(int neq, int npoin);

}  // namespace zelk
