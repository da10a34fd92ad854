// Loads and increments of the plane program: the loads block of a load case
// (point loads, gravity, loaded edges, thermal records, dynamic data and
// accelerogram), the fixity block, the increment card and the swap between
// the mechanical boundary-condition set and the working arrays.
#pragma once

#include <string>

#include "runtime/array.h"

namespace zelk {

void LOADPS_V2D();
void PROBLEM_V2D();
void LOADPT_V2D();
void ACELER_V2D();
// Resamples one accelerogram component onto the time step; NPTS in: record
// points, out: values on the time grid (S + 1).
void INTERP_V2D(int& NPTS, const rt::Array<double>& TC1A, rt::Array<double>& X1, rt::Array<double>& F);
// Fetches element IELEM; nodes and Gauss points per side.
void NODEG1_V2D(int IELEM, int& NSIDE, int& NGSIDE);

void INPU3_V2D(const std::string& TITLE);
void INPU2T_V2D();
void TERMEC_V2D(int ITASK);
// 1 when the data file ends where a card is due, 0 otherwise.
int INCREM_V2D();

// Title of the current load case (record 1 of its loads block).
std::string& loadCaseTitle2D();

}  // namespace zelk
