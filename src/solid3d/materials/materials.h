// Material data of the 3D program: the material block reader with its
// per-card steps (hyperelastic constants from the material file, derived
// constants, hardening curves from stress-strain points, echo), the
// polynomial fit of stress-strain points and the initial damage set-up.
//
// Results live in the model arrays: mdl.MATNAME, mdl.NCRIT ... mdl.NMATX,
// mdl.NTINT, mdl.PROPS (NMATS x 100), the temperature tables mdl.XTEMPE ...
// mdl.YDATAS (20 x NMATS) and the curve tables mdl.XEPS, mdl.YSIG.
#pragma once

namespace zelk {

// Reads the material block of the data file (channel 1) from the line after
// the composite block, echoes every card to the listing (channel 2) unless
// the run restarts ("START2"), reads the closing line and runs the model
// checks that need the materials. Ends the run on bad cards.
void CONSTITUTIVAS();

// Least-squares polynomial of degree 6 through N points: EXFIT[0..6] are the
// coefficients of 1, x, ..., x^6. Needs at least seven distinct abscissae.
void EXPONFIT(double* EXFIT, int N, const double* XEPS, const double* YSIG);

// Initial damage threshold of every component of the element's composite at
// one Gauss point, from the initial damage stored in database 2 (element
// file runs, first iteration). VOLUM = weight * Jacobian determinant.
void INIDAM_V3D(double VOLUM, int IGAUS, int IELEM);
// Lambert W, principal branch, for X > 0.
double LAMBERTW(double X);

}  // namespace zelk
