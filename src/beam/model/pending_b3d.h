// Routines of the beam kinematics and dynamics that the beam input calls.
// The line-element shape functions and Jacobian are here; the local axes,
// the post-process set-up and the inertia loads of a ground acceleration
// are stubs that end the run naming what is missing until the beam
// kinematics, output and dynamics exist.
#pragma once

namespace zelk {

// SHAPEN and DERIV of the current element at natural coordinate S.
void SFR1D_B3D(double S);
// Length factor, point coordinates (GPCOD column KGPNT), CARTD and TRANF
// from ELCOD; a length factor not above 0 stops the run.
void JACOB1D_B3D(double& DJACB);
// Local axes of every element at its axis points.
void LOCVERT(int ITASK);
// GiD mesh and result headers and the section post-process block.
void GEOPOST();
// Inertia loads of the increment's ground acceleration into RLOAD column 1.
void FMASIC_B3D();

}  // namespace zelk
