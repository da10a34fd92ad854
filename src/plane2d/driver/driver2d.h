// The plane driver's own steps: start-up, initial state, step control,
// commit, renumbering, restart and the small inverse.
#pragma once

#include "core/analysis/band_renumbering.h"
#include "core/analysis/restart_file.h"
#include "core/run/run_records.h"
#include "runtime/array.h"

namespace zelk {

// Copies the run records into the control variables; ELEMS gets CTRL word 20.
void BEGINS_V2D(RunRecords& R, int& ELEMS);
// Hands the plane element and node databases to the solver family.
void connectSolvers2D();

void ZERO_V2D();

// Step control of one iteration.
void ALGOR_V2D();
void CONVER_V2D();
// The convergence test after the reactions: residual, ratio, lines, stop.
void measureConvergence2D();
void UPDAT_V2D(int ITASK);
void ARCLE_V2D();
// Displacement increment of the last converged increment, the direction in
// which the spherical arc length goes on; kept after every increment.
rt::Array<double>& lastIncrement2D();
void keepLastIncrement2D();
void FINISH_V2D();

// Node renumbering.
void RENUMN_V2D();
void SETCON_V2D();
// The order of the smallest nodal bandwidth over the neighbour lists, into LPNINV.
void OPTBAN_V2D(int& MAXBW, const NeighbourLists& nb);
void RENUM0_V2D();

// Restart file: ITASK != 0 saves (and sets ITASK to 0), 0 restores.
void SAVE_START_V2D(int& ITASK);
// The save of SAVE_START_V2D in its two steps (restart::Save): begun once
// the increment is committed, ended (ITASK set to 0) after its results are
// written.
restart::Save beginSave2D();
void endSave2D(restart::Save& save, int& ITASK);
// Byte position of channel UNIT into IRES (ITASK != 0), or its positioning at POS.
void LASTLINE_V2D(int ITASK, int POS, int UNIT, int& IRES);
// Lengths of the NCURV + 1 curve files (ITASK != 0), or each cut back to its length.
void ARC_COMPLEMT_V2D(int ITASK, rt::Array<int>& POSITIONS);

// Gauss-Jordan inverse without exchanges: B = A^-1, A reduced (column-major, order N).
void INGAUS_V2D(double* A, double* B, int N);

}  // namespace zelk
