// What the shell element's assembly and numerical tangent take from the
// shell's sparse assembly and from its thickness integration. The routines
// that own them connect themselves here when the shell run starts; an
// element routine that finds one missing ends the run saying which.
#pragma once

#include "shell/element/element_matrices.h"

namespace zelk {

struct ShellElementServices {
  // Every element's elastic (false) or tangent (true) matrix, in global axes, into the
  // sparse system, the prescribed-displacement terms moved to the right-hand side.
  void (*assembleElements)(bool tangent) = nullptr;
  // Buffer extents of the layer loops: 65, 53, slots, layers, 213.
  void (*bufferParameters)(int& P1, int& P2, int& P3, int& P4, int& P5) = nullptr;
  // Loads the constitutive library's tables of the element in ctl->IELEM,
  // composite ctl->IMATC (the per-element import).
  void (*importElement)() = nullptr;
  // Runs the library on layer LAYER (global layer L) of element IELEM at the
  // generalized strains in words 1-6 of state 2 of its layer slot, from the
  // records of the layer's slots 1..n+1 (VB1 65 x 2, VB2 53 x 2, VB4 213 per
  // slot), with the layer's strain rotation T, mid-surface coordinate Z and
  // thickness TLAY, and adds its share of the six generalized stresses
  // (forces, then moments) to GSTRE, as the residual's thickness
  // integration does for the same strains.
  void (*layerStresses)(int IELEM, int IC, int LAYER, int L, int n, double* VB1, double* VB2, double* VB4,
                        const ShMat3& T, double Z, double TLAY, double VOLUME, double GSTRE[6]) = nullptr;
  void reset() { *this = ShellElementServices{}; }
};
inline ShellElementServices shellServices;

}  // namespace zelk
