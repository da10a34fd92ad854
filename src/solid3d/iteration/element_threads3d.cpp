// The per-thread copies of the state a 3D element loop writes, on the
// shared element team.
#include "solid3d/iteration/element_threads3d.h"

#include "constitutive/interface/constmod.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/element_loop_threads.h"
#include "runtime/element_team.h"
#include "solid3d/database/database3d.h"
#include "solid3d/iteration/element_side.h"

namespace zelk {

namespace {

// What one thread of a loop writes besides the databases.
using ThreadState3D = ThreadState<Taken<ControlVars, []() -> ControlVars*& { return ctl; }>,
                                  Taken<ConstMod, []() -> ConstMod*& { return cmod; }>,
                                  Taken<ElementArrays, []() -> ElementArrays*& { return elm; }>,
                                  Taken<Records3D, []() -> Records3D*& { return vb3d; }>,
                                  Taken<ElementWork3D, []() -> ElementWork3D*& { return elw3d; }>>;

ElementTeam<ThreadState3D>& team() {
  static ElementTeam<ThreadState3D> t;
  return t;
}

}  // namespace

int elementThreads3D(int nelem) { return elementThreads(nelem); }

long elementLoopsGivenUp3D() { return team().givenUp(); }

bool runElementBlocks3D(int nblocks, int threads, const std::function<void(int block)>& body,
                        const std::function<void(const ControlVars&)>& gather) {
  if (!gather) return team().run(nblocks, threads, body);
  return team().run(nblocks, threads, body, [&](const ThreadState3D& s) { gather(s.of<ControlVars>()); });
}

}  // namespace zelk
