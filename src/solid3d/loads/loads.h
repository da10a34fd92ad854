// 3D load-stage input: each stage's loads, dynamic data, boundary
// conditions and increment cards, turned into element reference loads and
// the stage's boundary-condition sets.
#pragma once

namespace zelk {

// --- called by the 3D driver ---
void LOADPS3D();       // loads block of the current stage (ctl->ISTAGE), dynamic block of ".din"
void INPU3_V3D();      // fixity block of the stage, then its thermal records
int INCREMV3D();       // increment card; 1 when the data file ended while a card was due,
                       // 2 when this increment completes the cyclic load programme (it is
                       // computed, and the run ends after it)
void ALOKAPRES_V3D();  // pressure arrays of the mixed element type 8
// The temperature the stage's material points are at: its stage temperature
// (the last value of the load control record), or NO_TEMPERATURE when that
// is 0, which every mechanical data file gives: then no material is heated.
double stageTemperature();

// --- stage readers and their checks ---
void FACELOADONELEMENTS_EP();  // face-pressure records of the loads block
// Older face-load records (no path reads them): per face the element, its
// corner nodes and a load vector per corner; ISWITCH counts the faces.
void OLDFACELOADING(int& ISWITCH);
void CHECK3_V3D();  // restrained-node list; stops the run on errors
void INPU2T_V3D();  // thermal counts; node temperatures and convection faces are refused
void CHECKTV3D();   // prescribed-temperature count; stops the run on errors

// --- dynamic data ---
void ALLOCAUNO_V3D();  // dynamic tables, allocated once
// Linear resampling of a record (times in the dynamic tables' TC) onto the
// time steps i*DTIME. NP: in the record's point count, out step count + 1.
// X1 and F hold 5000 values each (F is work).
void INTERP_V3D(int& NP, double* X1, double* F);
// One point of the cyclic decomposition of a load-factor history.
void LOADPRCSM(double CUR, double PREV, double VAL, int& NSEG, double LAST, int I, int& NPEAK, double TOL);

// Consistent nodal forces of a uniform pressure P on one face of a solid
// element. NNODE is the loaded element's own node count (4, 10, 8, 20);
// FACE lists the local positions (1-based, in the element's node list) of
// the face's nodes in the face-function order (corners and mid-side nodes
// alternating for quadratic faces, counter-clockwise seen from where the
// normal points); NFACE is 3, 4, 6 or 8. XYZ(3, NFACE) holds their
// coordinates column by column. The force on face node k is added to
// F[3*(k-1) + m], m = 0..2. A positive P pushes against the normal formed
// by the node order (right-hand rule).
void faceLoadConsistent(int NFACE, const double* XYZ, double P, double* F);
// The same for a traction (force per unit area, global axes) given at the
// face nodes, T(3, NFACE), interpolated by the face functions.
void faceTractionConsistent(int NFACE, const double* XYZ, const double* T, double* F);
// The face of an element with NNODE nodes (4, 10, 8, 20) whose corners sit at
// the local positions CORNER[0..NCORNER-1], listed around the face: fills
// FACE with the face's local positions in face-function order (mid-side
// nodes of quadratic elements included) and returns its node count, or 0
// when the corners are not a face of the element.
int faceLocalNodes(int NNODE, const int* CORNER, int NCORNER, int* FACE);

}  // namespace zelk
