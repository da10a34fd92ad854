// Dynamics of the 3D program: element mass and Rayleigh damping, the
// effective stiffness of the time-integration scheme, the ground-acceleration
// record and its inertial loads. No global mass or damping matrix exists:
// every term is formed element by element into the current-element work
// arrays (elm->EMASA, elm->EDAMP, elm->ESTIF).
//
// Scheme factors live in ctl: AZERO = 1/(beta dt^2), AONE = gamma/(beta dt),
// DTINV = 1/dt, refreshed by every EQSTIF_V3D call.
#pragma once

namespace zelk {

// Mass matrix of element IELEM into EMASA (fetches the element itself):
// ctl->IMASS 1 consistent, otherwise lumped (row sums on the diagonal).
void MASMATV3D(int IELEM);
// MASMATV3D of every element in turn (IELEM left at NELEM + 1); the last
// element's matrix stays in EMASA. No path calls it.
void MASMAT1V3D();
// EDAMP += RAYLM * EMASA + RAYLK * ESTIF over the current element.
void DAMPM_V3D();
// Element ie of a stage the current one leaves inactive keeps a negligible
// share of its mass and damping (EMASA, EDAMP in hand): the Newmark loads
// and the energy lines take them so.
void scaleInactiveDynamics3D(int ie);
// Effective stiffness of the current element: ESTIF += a0 EMASA + a1 EDAMP
// (Newmark, ctl->ITIMS 1) or ESTIF += EDAMP / dt (first order). A zero time
// step or Newmark beta ends the run.
void EQSTIF_V3D();
// Adds a0 EMASA + a1 EDAMP once per element number to the work matrices in
// hand, without fetching elements; kept beside EQSTIF_V3D, not called by the
// analysis.
void EQSTIF1_V3D();

// Accelerogram block of the dynamic data file (channel 16): reads, scales,
// resamples when asked, and copies the record into ACL.
void ACELER_V3D();
// Inertial reference loads of the increment's ground-acceleration change:
// RLOAD(:,1) = EMASA * (dx, dy, 0) rigid-body acceleration, every element.
void FMASICV3D();

}  // namespace zelk
