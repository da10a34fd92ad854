// The shell program's run loop: increment lines, the compressed-row system
// of the small-deformation path and the driver's own state.
//
// Settings of the increment in hand live in the shared control variables:
//   NREPT  increments of the current line (count copy)
//   DFACT  line load factor (increment of the load factor per increment)
//   DTIME  time increment; TREAL the analysis time (sum of DTIME)
//   TOLER  tolerance; MITER iteration limit; KRESL stiffness option
//   IARCL, ARCLN, NODAR, IDFAR arc-length data (not used by the shell)
//   IPOSTF post-process switch; ISTAGE the phase in hand; ILAST the phases
// The phase's construction stage is shl.ISTAGE_ACT.
#pragma once

#include <functional>

#include "runtime/array.h"

namespace zelk {

struct ShellDriverState {
  int ILINE = 0;  // current line of the phase's increment table
  int NCONV = 0;  // convergence flag of the increment: 1 converged
  // Per iteration of the increment in hand: the residual ratio and the
  // largest residual (columns 1 and 2), for the iteration history.
  rt::Array<double> RATIO_VECTOR;
  void reset() { *this = ShellDriverState{}; }
};
inline ShellDriverState shd;

// Loads (mode 1, phase start) or counts down (mode 2, after an increment)
// the increment lines of the phase ctl->ISTAGE.
void DKTOPT_SET_INCREMENT_DATA(int& ILINE, int MODE);

// ---- compressed-row system (module PARDPARAM in `slv`) ----
void DKTOPTSOLVERPARDISONEIGHBORNODES();
void DKTOPTSOLVERPARDISOPOSITIONVECTORS();
void DKTOPTSOLVERPARDISODEALLOCATESPOSVECTORS();
// Adds one element matrix ESTIF (NNODE*NDOFN square, column-major, global
// axes) into A_PARD; at the first iteration with IFLAG 1 moves the
// prescribed increments J_DELTA_FIXED of the unnumbered DOFs into B_PARD.
void DKTOPTPARDISOASSEMBLE(const int* ENOD, const double* ESTIF, int NNODE, int NDOFN, int IFLAG);
// The same for the rows rowLo..rowHi of the system only: threads that own
// disjoint row ranges add a chunk of elements at once, every entry still
// taking its elements' values in element order.
void shellAssembleRows(const int* ENOD, const double* ESTIF, int NNODE, int NDOFN, int IFLAG, int rowLo,
                       int rowHi);
// One small-deformation iteration: right-hand side, assembly, solution,
// displacement update.
void DKTOPTSOLVERPARDISOASSEMBLEANDSOLVE();

// The elastic (tangent false) or tangent element loop of the iteration
// (TSM_MAIN_ASSEMBLE_ELASTIC, TSM_MAIN_ASSEMBLE_TANGENT) on the free
// processors: the element matrices are formed on the threads and added to
// the system in element order, so the sums do not depend on the thread
// count.
void shellAssembleElements(bool tangent);
// Threads of a shell element loop over nelem elements (ZELK_ELEMENT_THREADS
// when set, one for small models, else the free processors).
int shellElementThreads(int nelem);
// Runs body(e) for e = 1..nelem on the free processors; the elements must
// write only their own records. False when a thread gave the loop up (it
// came to a write, an allocation or a stop): the caller runs it again on
// one thread. `threads` 0: shellElementThreads(nelem).
bool shellElementLoop(int nelem, const std::function<void(int e)>& body, int threads = 0);
// Adds the `count` element results of a formed chunk into a system of
// nrows rows: add(slot, lo, hi) adds slot's values to rows lo..hi only.
// Threads own disjoint row ranges and each takes the slots in order, so
// every entry receives its elements' values in element order, as on one
// thread.
// threads 0: shellElementThreads(NELEM).
void shellAddByRows(int count, int nrows, const std::function<void(int slot, int lo, int hi)>& add,
                    int threads = 0);
// Loops given up over the process's life (their results are those of one
// thread: only this count tells that the threads no longer work).
long shellLoopsGivenUp();
// Elements 1..nelem in chunks of `chunk`: form(e, slot) on the free
// processors into the caller's scratch slot (0..chunk-1), then add(e, slot)
// on the calling thread in element order, so that every sum the adds make
// is the same on any number of threads.
void shellFormThenAdd(int nelem, int chunk, const std::function<void(int e, int slot)>& form,
                      const std::function<void(int e, int slot)>& add);

}  // namespace zelk
