// Beam model input: run set-up and element types, the mesh reader with its
// checks, the material cards, the loads block, the fixity block, the
// boundary-condition sets, the increment card and the curve requests.
#pragma once

#include <string>

#include "core/run/run_records.h"
#include "runtime/array.h"

namespace zelk {

// --- run set-up and element types ---
void BEGINS_B3D(const RunRecords& R, int& NELTOT);
void TYPE_B3D();
void INTE_B3D(int npoint);
void NGLIB1_B3D(int IPOIN);
// TASK 1 unpacks VECT into DMAT (both triangles), any other packs the upper triangle.
void COMPON_B3D(rt::Array<double>& VECT, rt::Array<double>& DMAT, int ITASK);
void COMPON_B3D(double* VECT, rt::Array<double>& DMAT, int ITASK);

// --- mesh reader, model arrays and checks ---
void INPUB3D();
void ALOKA_B3D();
void ALOKA2_B3D();
void CHECK1_B3D();
void CHECK2_B3D();
// Refuses a solver code the beam program cannot solve with, alone or with
// large rotations.
void checkSolverCodeB3D();
[[noreturn]] void CHECK4_B3D(double V1, double V2);
// CHECK4_B3D with the console line naming `where` (the record) in place of the two values.
[[noreturn]] void check4B3D(double V1, double V2, const std::string& where);
void ECHO_B3D();

// --- materials and curve requests ---
void CONSTI_B3D();
void INPCU_B3D();

// --- load cases ---
void LOADPSB3D();
void ACELER_B3D();
void INTERP_B3D(int& NPTS, rt::Array<double>& X1, int column, rt::Array<double>& F);
void INPU3_B3D(const std::string& TITLE = {});
void INPU2T_B3D();
void TERMECB3D(int ITASK);
void CHECK3_B3D();
void CHECKT_B3D();
// 1 at the end of the data file where a card is due, else 0.
int INCREM_B3D();

}  // namespace zelk
