// Threads for the element loops of the 3D program (internal forces and
// material-point updates, element matrices and their assembly).
//
// Each thread works in its own copies of the control variables, the
// constitutive module, the element arrays, the records in hand and the
// element work arrays, taken from the calling thread when the loop starts;
// the databases and model arrays are shared, and each element writes only
// its own records. A thread that comes to a write, an allocation or a stop
// gives the loop up (runtime/parallel_guard.h): the caller runs it again on
// one thread, which writes, allocates or stops as a serial run does.
#pragma once

#include <functional>

namespace zelk {

struct ControlVars;

// Threads for an element loop over `nelem` elements (elementThreads).
int elementThreads3D(int nelem);

// Runs body(b) once for every block b = 0 .. nblocks-1 on `threads` threads
// (the calling thread among them), blocks taken in ascending order as
// threads come free; the calling thread runs the last block after all the
// others have started, so that what it holds afterwards (the element in
// hand, its records) is what a loop on one thread leaves. Afterwards
// gather(c) is called on the calling thread with each other thread's
// control variables. With threads <= 1 the blocks run in order on the
// calling thread. False when a thread gave the loop up or met any other
// exception: no block's result may then be used.
// Each loop given up is counted: here, over the process's life, and in the
// phase-times file, per increment. The results of a loop given up are those
// of one thread, so only the count tells that the threads no longer work.
bool runElementBlocks3D(int nblocks, int threads, const std::function<void(int block)>& body,
                        const std::function<void(const ControlVars&)>& gather = {});
long elementLoopsGivenUp3D();

}  // namespace zelk
