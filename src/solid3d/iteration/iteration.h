// The 3D equilibrium iteration as the driver calls it.
#pragma once

namespace zelk {

void ALGORV3D();
void EQFOR0_V3D();
void ARCLE_V3D();
void UPDAT_V3D(int MODE);
void RESIDU_V3D();
void EQFOR1_V3D();
void CONVER_V3D();
// SOLVER_V3D(MODE) for a Newton iteration: keeps what the forcing of the
// next one reads of its solution (its load's norm), before the other
// solutions of the iteration (a micro model's) overwrite it.
void solveWithForcing3D(int MODE);
void FINISH_V3D();
// Material-point evaluation (M = MSTRE = 6): STRSG(M) out, STRAT(M), STRAN(M) in,
// STRAP(M) out, VSTRAT(M), VSTRAN(M) in, IGAUS, DVOLU, DCOMP(M x M) in,
// VB2COM(16) out, TANG(M x M) out, FGRAD(3 x 3) in, DETF in.
void RESI2D_V3D(double* STRSG, double* STRAT, double* STRAN, double* STRAP, double* VSTRAT, double* VSTRAN,
                int& IGAUS, double& DVOLU, double* DCOMP, double* VB2COM, double* TANG, double* FGRAD,
                double& DETF);

// Element matrices of one element (MODE 1: for the solution, 2: for the
// Newmark loads) and the reactions the convergence test starts with.
void RIGIV3D(int IELEM, int MODE);
void REACT_V3D();
// Hands the solvers the 3D element matrices (RIGIV3D per element) and the
// start of every assembly pass; the driver calls it with its other hooks.
void connectElementMatrices3D();

}  // namespace zelk
