// The beam driver's own routines beside the iteration steps: new-run
// initialisation, renumbering, per-increment tables, solver hooks, arc
// length, and the results the driver writes.
#pragma once

namespace zelk {

// Equilibrium iterations of the increment in hand up to convergence (the
// convergence test ends the run at the iteration limit), and what follows a
// converged increment: acceptance, energy, damage, listing, GiD results.
void iterationsB3D();
void convergedIncrementB3D();

void ZERO_B3D();
void RENUMN_B3D();
void ALLOCAUNO();
// Hands the beam element and node routines to the solver family.
void connectSolversB3D();
// Arc-length correction of the load factor on the beam tables.
void ARCLE_B3D();
// Results listing (ITASK: state of the point records), energy block,
// global damage lines.
void OUTPUT_B3D(int ITASK);
void MENERG_B3D();
void DAMAGE_B3D();
// GiD mesh and result headers (new run) and the results of an increment.
void GEOPOST();
void POSPRO_B3D(int ITASK);
// History curves: the value of axis IAXIS (2 X, 3 Y) of curve ICURV into X
// or Y; one record of every curve file and of the damage file; the pass of
// every composite component over the curves, which writes nothing.
void BUSCUR_B3D(double& VALUE, double& X, double& Y, int ICURV, int IAXIS);
void OUTCU_B3D();
void OUTCUPC_B3D();

}  // namespace zelk
