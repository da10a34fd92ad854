// Dynamics of the beam element with small rotations: element mass,
// Rayleigh damping, Newmark effective stiffness and forces, ground
// acceleration loads.
#pragma once

#include "beam/kinematics/beam_element.h"

namespace zelk {

// Newmark constants of the time step into AZERO (c0), AONE (c1), DTINV (c2):
// the beta terms for the Newmark scheme (ITIMS 1) only. A zero time step, or
// a beta that is not positive with the Newmark scheme, ends the run.
void newmarkConstantsB3D();
// Mass of the element in hand into M, integrated exactly along the axis:
// with IMASS 1 the consistent mass of the section density matrix, any other
// value the lumped one (each node its share of the density's diagonal, on
// its own block), turned from the section's local axes to the global DOFs.
void MASMATB3D(const BeamElement& el, BeamElemMat& M);
// EDAMP += RAYLM EMASA + RAYLK ESTIF; ESTIF += c0 EMASA + c1 EDAMP (Newmark)
// or c2 EDAMP, the latter for ITASK 1 only. Large rotations end the run.
void beamDynamicTail(const BeamElement& el, int ITASK);
// First-iteration right-hand side and the inertia and damping forces of an
// iteration, element by element into ELOAD column 1.
void EQFOR0_B3D();
void EQFOR1_B3D();
// Large rotations: the Newmark rates of point g of the element in hand
// (after its strains), the inertia tangent of the element (Newmark factors
// included), and the first-iteration and iteration inertia forces.
void DEFO1VL_B3D(const BeamElement& el, int g, const AxisPoint& p);
void MASMATLB3D(const BeamElement& el, BeamElemMat& K);
// A released end DOF belongs to the element alone, condensed out of its
// stiffness: it takes none of the element's inertia (rows and columns of
// K cleared), as under small rotations.
void releasedEndsCarryNoInertia(const BeamElement& el, BeamElemMat& K);
void EQFOR0L_B3D();
void EQFOR1L_B3D();
// Rate of the kinetic energy of the element in hand from the rates of its
// axis points (large rotations).
double kineticPowerL(const BeamElement& el);
// Inertia loads of the ground acceleration change of the increment into
// RLOAD column 1 of every element.
void FMASIC_B3D();

}  // namespace zelk
