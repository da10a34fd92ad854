// A small pool of threads that sleep between element loops (no spinning on
// processors other work may want), and the per-thread copies of the state an
// element loop writes.
#include "solid3d/iteration/element_threads3d.h"

#include <fenv.h>
#include <xmmintrin.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "constitutive/interface/constmod.h"
#include "core/control.h"
#include "core/model_arrays.h"
#include "runtime/parallel_guard.h"
#include "solid3d/database/database3d.h"
#include "solid3d/iteration/element_side.h"
#include "solvers/factor_threads.h"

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
  fenv_t env{};
  unsigned csr = 0;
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

class Pool {
 public:
  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  // Runs the job on the calling thread and pool threads 0 .. helpers-1.
  // Their copies of the caller's state are taken here, before the caller's
  // own blocks change it.
  void run(Job& job, int helpers) {
    grow(helpers);
    for (int k = 0; k < helpers; ++k) {
      ThreadState3D& s = state(k);
      s.ctl = *job.ctl;
      s.cmod = *job.cmod;
      s.elm = *job.elm;
      s.vb3d = *job.vb3d;
      s.elw = *job.elw;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = &job;
      wanted_ = helpers;
      running_ = helpers;
      ++generation_;
    }
    wake_.notify_all();
    runGuarded(job, true);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return running_ == 0; });
    job_ = nullptr;
  }

  ThreadState3D& state(int k) { return *states_[static_cast<std::size_t>(k)]; }

 private:
  void grow(int n) {
    while (static_cast<int>(threads_.size()) < n) {
      const int k = static_cast<int>(threads_.size());
      states_.push_back(std::make_unique<ThreadState3D>());
      threads_.emplace_back([this, k] { loop(k); });
    }
  }

  void loop(int k) {
    long seen = 0;
    for (;;) {
      Job* job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return quit_ || (generation_ != seen && k < wanted_); });
        if (quit_) return;
        seen = generation_;
        job = job_;
      }
      work(*job, *states_[static_cast<std::size_t>(k)]);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        --running_;
      }
      done_.notify_one();
    }
  }

  static void work(Job& job, ThreadState3D& s) {
    ctl = &s.ctl;
    cmod = &s.cmod;
    elm = &s.elm;
    vb3d = &s.vb3d;
    elw3d = &s.elw;
    fenv_t own;
    fegetenv(&own);
    const unsigned ownCsr = _mm_getcsr();
    fesetenv(&job.env);
    _mm_setcsr(job.csr);
    runGuarded(job, false);
    fesetenv(&own);
    _mm_setcsr(ownCsr);
  }

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::vector<std::thread> threads_;
  std::vector<std::unique_ptr<ThreadState3D>> states_;
  Job* job_ = nullptr;
  long generation_ = 0;
  int wanted_ = 0, running_ = 0;
  bool quit_ = false;
};

Pool& pool() {
  static Pool p;
  return p;
}

}  // namespace

int elementThreads3D(int nelem) {
  if (const char* v = std::getenv("ZELK_ELEMENT_THREADS"); v && std::atoi(v) > 0)
    return std::min(std::atoi(v), 64);
  if (nelem < kParallelElements) return 1;
  return solv::chooseThreads(solv::sampleCpuLoad(1, 0), kMaxElementThreads).threads;
}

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
  fegetenv(&job.env);
  job.csr = _mm_getcsr();
  job.nblocks = nblocks;
  job.body = &body;
  // The calling thread's own state, put back if the loop is given up half
  // way (a point left open, an element half loaded).
  const ThreadState3D before{*ctl, *cmod, *elm, *vb3d, *elw3d};
  Pool& p = pool();
  p.run(job, threads - 1);
  if (job.failed) {
    *ctl = before.ctl;
    *cmod = before.cmod;
    *elm = before.elm;
    *vb3d = before.vb3d;
    *elw3d = before.elw;
    return false;
  }
  if (gather)
    for (int k = 0; k < threads - 1; ++k) gather(p.state(k).ctl);
  return true;
}

}  // namespace zelk
