// Element loops on the solves' team of threads (they sleep between jobs: no
// spinning on processors other work may want), and the per-thread copies of
// the state an element loop writes.
#include "solid3d/iteration/element_threads3d.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "constitutive/interface/constmod.h"
#include "core/control.h"
#include "core/model_arrays.h"
#include "runtime/fpenv.h"
#include "runtime/parallel_guard.h"
#include "solid3d/database/database3d.h"
#include "solid3d/iteration/element_side.h"
#include "solvers/element_loop_threads.h"
#include "solvers/factor_threads.h"
#include "solvers/phase_clock.h"
#include "solvers/supernodal_solve.h"

namespace zelk {

namespace {

// What one thread of a loop writes besides the databases.
struct ThreadState3D {
  ControlVars ctl;
  ConstMod cmod;
  ElementArrays elm;
  Records3D vb3d;
  ElementWork3D elw;
};

// The calling thread's state and floating-point settings at the start of a
// loop, and the loop's blocks.
struct Job {
  const ControlVars* ctl = nullptr;
  const ConstMod* cmod = nullptr;
  const ElementArrays* elm = nullptr;
  const Records3D* vb3d = nullptr;
  const ElementWork3D* elw = nullptr;
  rt::FpSettings fp;
  int nblocks = 0;
  const std::function<void(int)>* body = nullptr;
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
};

// Blocks 0 .. nblocks-2 as they come; the last is the calling thread's.
void takeBlocks(Job& job) {
  for (;;) {
    if (job.failed.load(std::memory_order_relaxed)) return;
    const int b = job.next.fetch_add(1);
    if (b >= job.nblocks - 1) return;
    (*job.body)(b);
  }
}

void runGuarded(Job& job, bool last) {
  rt::inParallelLoop = true;
  try {
    takeBlocks(job);
    if (last && !job.failed.load()) (*job.body)(job.nblocks - 1);
  } catch (...) {
    job.failed = true;
  }
  rt::inParallelLoop = false;
}

// Runs the job on a thread of the solves' team in the copy `s` of the
// caller's state, with the caller's floating-point settings; the thread's
// own pointers and settings are put back for the team's other work.
void work(Job& job, ThreadState3D& s) {
  ControlVars* const ownCtl = ctl;
  ConstMod* const ownCmod = cmod;
  ElementArrays* const ownElm = elm;
  Records3D* const ownVb3d = vb3d;
  ElementWork3D* const ownElw = elw3d;
  ctl = &s.ctl;
  cmod = &s.cmod;
  elm = &s.elm;
  vb3d = &s.vb3d;
  elw3d = &s.elw;
  {
    const rt::AdoptFpSettings fp(job.fp);
    runGuarded(job, false);
  }
  ctl = ownCtl;
  cmod = ownCmod;
  elm = ownElm;
  vb3d = ownVb3d;
  elw3d = ownElw;
}

long loopsGivenUp = 0;

// The other threads' copies, kept from loop to loop (the element arrays are large).
std::vector<std::unique_ptr<ThreadState3D>>& states() {
  static std::vector<std::unique_ptr<ThreadState3D>> s;
  return s;
}

}  // namespace

int elementThreads3D(int nelem) { return elementLoopThreads(nelem, kParallelElements, kMaxElementThreads); }

long elementLoopsGivenUp3D() { return loopsGivenUp; }

bool runElementBlocks3D(int nblocks, int threads, const std::function<void(int block)>& body,
                        const std::function<void(const ControlVars&)>& gather) {
  if (nblocks <= 0) return true;
  threads = std::min(threads, nblocks);
  if (threads <= 1) {
    for (int b = 0; b < nblocks; ++b) body(b);
    return true;
  }
  Job job;
  job.ctl = ctl;
  job.cmod = cmod;
  job.elm = elm;
  job.vb3d = vb3d;
  job.elw = elw3d;
  job.fp = rt::FpSettings::current();
  job.nblocks = nblocks;
  job.body = &body;
  // The calling thread's own state, put back if the loop is given up half
  // way (a point left open, an element half loaded).
  const ThreadState3D before{*ctl, *cmod, *elm, *vb3d, *elw3d};
  // The other threads' copies are taken here, before the caller's own
  // blocks change its state.
  std::vector<std::unique_ptr<ThreadState3D>>& st = states();
  while (static_cast<int>(st.size()) < threads - 1) st.push_back(std::make_unique<ThreadState3D>());
  for (int k = 0; k < threads - 1; ++k) {
    ThreadState3D& s = *st[static_cast<std::size_t>(k)];
    s.ctl = *ctl;
    s.cmod = *cmod;
    s.elm = *elm;
    s.vb3d = *vb3d;
    s.elw = *elw3d;
  }
  const int ran = solv::runOnTeam(threads, [&](int member, int) {
    if (member == 0)
      runGuarded(job, true);
    else
      work(job, *st[static_cast<std::size_t>(member - 1)]);
  });
  if (job.failed) {
    ++loopsGivenUp;
    phase::countGivenUp();
    *ctl = before.ctl;
    *cmod = before.cmod;
    *elm = before.elm;
    *vb3d = before.vb3d;
    *elw3d = before.elw;
    return false;
  }
  if (gather)
    for (int k = 0; k < ran - 1; ++k) gather(st[static_cast<std::size_t>(k)]->ctl);
  return true;
}

}  // namespace zelk
