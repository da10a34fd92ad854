// Push-forward and pull-back of Voigt vectors and constitutive matrices by a
// deformation gradient.
#pragma once

namespace zelk {

// In-place transformation of a 6-component Voigt vector by F (3x3):
// MODE 1 F S F^T, 2 F^-1 S F^-T (stress-like); 3 F^-T E F^-1, 4 F^T E F
// (strain-like, engineering shears; xz and yz are shears for NTYPE 6 and 8).
void PFB_STR_V3D(double* SVE, const double* F, int MODE);
// In-place transformation of a constitutive matrix (ctl->MSTRE square):
// ITASK 1 push-forward, 2 pull-back, 3-6 mixed.
void PFB_C_V3D(double* SVE, const double* F, int ITASK);
void P_FB_4_V3D(double* SVE, const double* F1, const double* F2, const double* F3, const double* F4);
void P_FB_2_V3D(double* SVE, const double* F1, const double* F2);

}  // namespace zelk
