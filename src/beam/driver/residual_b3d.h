// Internal forces of the beam elements with the linear section law, the
// step routines of an equilibrium iteration and the increment acceptance.
#pragma once

namespace zelk {

// Internal forces of every element into both columns of ELOAD; strains and
// stresses of every axis point into the state-2 point records.
void RESIDU_B3D();
// The same for element ie alone.
void beamElementResidual(int ie);
// STRES = DMATX STRAT over NSTRE (DMATX column-major, leading dimension 6).
void CALTEN_B3D(const double* DMATX, double* STRES, const double* STRAT);
// New stresses DMATX STRAT into STRSG, their increment into STRES; marks the
// state-2 material record of axis point IGAUS of element IELEM elastic.
void MODULI_B3D(double* STRSG, double* STRES, const double* STRAT, const double* DMATX, double& SW2,
                double& SW1, int IGAUS);

// Reassemble flag from KRESL; clears FIXED after the first iteration.
void ALGOR_B3D();
// Task 1: the small- or large-rotation update; other tasks: reactions into
// TREACM and the loads of one element per restrained DOF.
void UPDAT_B3D(int ITASK);
void REACT_B3D();
void CONVER2_B3D();
void FINISH_B3D();
// Large-rotation configuration update.
void RLG_UPDAT();

}  // namespace zelk
