// The per-thread copies of the state a 3D element loop writes, on the
// shared element team.
#include "solid3d/iteration/element_threads3d.h"

#include "constitutive/interface/constmod.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "solid3d/database/database3d.h"
#include "solid3d/iteration/element_side.h"
#include "runtime/element_loop_threads.h"
#include "runtime/element_team.h"

namespace zelk {

namespace {

// What one thread of a loop writes besides the databases.
struct ThreadState3D {
  ControlVars ctl;
  ConstMod cmod;
  ElementArrays elm;
  Records3D vb3d;
  ElementWork3D elw;

  void capture() {
    ctl = *zelk::ctl;
    cmod = *zelk::cmod;
    elm = *zelk::elm;
    vb3d = *zelk::vb3d;
    elw = *elw3d;
  }
  void restore() const {
    *zelk::ctl = ctl;
    *zelk::cmod = cmod;
    *zelk::elm = elm;
    *zelk::vb3d = vb3d;
    *elw3d = elw;
  }
  struct Bind {
    explicit Bind(ThreadState3D& s)
        : c(zelk::ctl, &s.ctl),
          m(zelk::cmod, &s.cmod),
          e(zelk::elm, &s.elm),
          r(zelk::vb3d, &s.vb3d),
          w(elw3d, &s.elw) {}
    PointAt<ControlVars> c;
    PointAt<ConstMod> m;
    PointAt<ElementArrays> e;
    PointAt<Records3D> r;
    PointAt<ElementWork3D> w;
  };
};

ElementTeam<ThreadState3D>& team() {
  static ElementTeam<ThreadState3D> t;
  return t;
}

}  // namespace

int elementThreads3D(int nelem) { return elementLoopThreads(nelem, kParallelElements, kMaxElementThreads); }

long elementLoopsGivenUp3D() { return team().givenUp(); }

bool runElementBlocks3D(int nblocks, int threads, const std::function<void(int block)>& body,
                        const std::function<void(const ControlVars&)>& gather) {
  if (!gather) return team().run(nblocks, threads, body);
  return team().run(nblocks, threads, body, [&](const ThreadState3D& s) { gather(s.ctl); });
}

}  // namespace zelk
