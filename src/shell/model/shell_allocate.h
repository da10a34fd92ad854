// Allocation of the shell data during model input.
#pragma once

namespace zelk {

// Tensor databases and element records (needs NMATS, NMATC, NELEM, LARGE).
void DKTOPTALLOCATEDB_4_5();
// Nodal and process vectors, corotational arrays, material arrays and the
// tangent records (needs NPOIN, NELEM, NMATS, NMATC, NNODM, LARGE).
void DKTOPTALLOCATEPROCESSVARIABLES();
// Construction-stage records from the elements' stages (after the elements).
void DKTOPTALLOCATEFASESDATA();
// State databases and, for small deformations, their starting values
// (after the elements, composites and materials).
void DKTOPTALLOCATEDB_1_2();

// The totals of the state databases: NLS slots and NMP material points.
int shellSlotCount();
int shellPointCount();

}  // namespace zelk
