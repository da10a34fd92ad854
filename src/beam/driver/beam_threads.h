// Element loops of the beam program on the free processors (the shared
// element team): each thread works in its own copies of the control
// variables, the beam control variables, the element arrays and the work
// records; the tables are shared and each element writes only its own
// records. Results are added into global vectors in element order on the
// calling thread afterwards, so that a run writes the same bits on any
// number of threads (ZELK_ELEMENT_THREADS).
#pragma once

#include <functional>

#include "beam/kinematics/beam_element.h"
#include "core/run/control.h"

namespace zelk {

struct SolverElement;

// Threads for a loop over nelem elements.
int beamElementThreads(int nelem);
// body(ie) for ie = 1..nelem. Elements a thread left undone when the loop
// was given up (it came to a write, an allocation or a stop) run after it on
// the calling thread, in order.
void beamElementLoop(int nelem, const std::function<void(int ie)>& body);
// f(el) for every element, fetched and gathered, on the free processors.
template <class F>
void forEachBeamElementOnThreads(F&& f) {
  beamElementLoop(ctl->NELEM, [&](int ie) {
    BeamElement el;
    fetchBeamElement(ie, el);
    f(el);
  });
}
// The solvers' element hook: element ie in hand with its tangent (RIGIB3D,
// task 1). On several threads the matrices of a run of elements are formed
// together when the solver asks for the first of them, and handed out one
// by one in the order the solver asks.
void beamElementMatrices(int ie, SolverElement& e);

}  // namespace zelk
