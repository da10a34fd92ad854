// Element-level routines of the shell program over the module data: data
// gathering, elastic and tangent assembly, the numerical generalized
// tangent and its layer buffers.
#pragma once

#include <string_view>

#include "shell/element/element_matrices.h"

namespace zelk {

// Node numbers, frame, local coordinates, thickness and laminate matrices
// of element IELEM; FLAG_COROTATIONAL "Small_Deform" or "Corotational".
void DKTOPTELEMENTINFO(int IELEM, std::string_view FLAG_COROTATIONAL, ShXY& XYCOORD, ShMat3& BASE,
                       double& THICK, int ENOD[3], ShMat3& DMANX, ShMat3& DBENX, ShMat3& DMEBEN);

// Global sparse matrix of the small-deformation iteration, element by
// element: elastic everywhere, or the numerical tangent for flagged elements.
void TSM_MAIN_ASSEMBLE_ELASTIC();
void TSM_MAIN_ASSEMBLE_TANGENT();
// The element matrix in global axes as the two assemblies add it (inactive
// elements scaled down); TANGENT selects the numerical tangent for a
// flagged element.
void shellGlobalElementMatrix(int IELEM, bool TANGENT, int ENOD[3], ShMat18& ESTIF);

// Numerical generalized tangent of a flagged element and the stiffness from it.
void TSM_GET_TANGENT_STIFFNESS_MATRIX(int IELEM, const ShXY& XYCOORD, double THICK, const ShMat3& DMANX,
                                      const ShMat3& DBENX, const ShMat3& DMEBEN, ShMat18& KT);
// Perturbations of the base strains in column 7 of TSM_GSTRA (6 x 7),
// perturbed states in columns 1..6. THICK turns the strain floor into a
// curvature floor.
void TSM_GET_STRAINS_PERT(ShMat<6, 7>& TSM_GSTRA, ShVec<6>& PERT, double THICK);
// Loads the layer buffers of the element from its converged material state.
void TSM_SET_VB1_VB2(int IELEM, int NL, int IC);

}  // namespace zelk
