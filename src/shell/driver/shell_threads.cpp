// Element loops of the shell program on the solves' team of threads. Each
// thread works in its own copies of the control variables and the
// constitutive module and in its own tangent buffers; the model arrays and
// databases are shared, each element writing only its own records. A
// thread that comes to a write, an allocation or a stop gives the loop up
// (runtime/parallel_guard.h) and the caller runs it again on one thread.
#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include "constitutive/interface/constmod.h"
#include "core/control.h"
#include "runtime/fpenv.h"
#include "runtime/parallel_guard.h"
#include "shell/driver/shell_driver.h"
#include "shell/element/element_routines.h"
#include "shell/model/shell_module.h"
#include "solvers/element_loop_threads.h"
#include "solvers/factor_threads.h"
#include "solvers/solver_state.h"
#include "solvers/supernodal_solve.h"

namespace zelk {

namespace {

constexpr int kParallelShellElements = 2000;
constexpr int kMaxShellThreads = 16;
constexpr int kBlock = 64;  // elements per block of work

struct ShellThreadState {
  ControlVars ctl;
  ConstMod cmod;
  ShellTangentBuffers tsm;
};

std::vector<std::unique_ptr<ShellThreadState>>& states() {
  static std::vector<std::unique_ptr<ShellThreadState>> s;
  return s;
}

}  // namespace

int shellElementThreads(int nelem) {
  return elementLoopThreads(nelem, kParallelShellElements, kMaxShellThreads);
}

bool shellElementLoop(int nelem, const std::function<void(int e)>& body) {
  const int nblocks = (nelem + kBlock - 1) / kBlock;
  const int threads = std::min(shellElementThreads(nelem), nblocks);
  if (threads <= 1) {
    for (int e = 1; e <= nelem; ++e) body(e);
    return true;
  }
  const rt::FpSettings caller = rt::FpSettings::current();
  auto& st = states();
  while (static_cast<int>(st.size()) < threads - 1) st.push_back(std::make_unique<ShellThreadState>());
  for (int k = 0; k < threads - 1; ++k) {
    st[static_cast<std::size_t>(k)]->ctl = *ctl;
    st[static_cast<std::size_t>(k)]->cmod = *cmod;
  }
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  auto take = [&] {
    rt::inParallelLoop = true;
    try {
      for (;;) {
        if (failed.load(std::memory_order_relaxed)) break;
        const int b = next.fetch_add(1);
        if (b >= nblocks) break;
        const int last = std::min(nelem, (b + 1) * kBlock);
        for (int e = b * kBlock + 1; e <= last; ++e) body(e);
      }
    } catch (...) {
      failed = true;
    }
    rt::inParallelLoop = false;
  };
  solv::runOnTeam(threads, [&](int member, int) {
    if (member == 0) {
      take();
      return;
    }
    ShellThreadState& s = *st[static_cast<std::size_t>(member - 1)];
    ControlVars* const ownCtl = ctl;
    ConstMod* const ownCmod = cmod;
    ShellTangentBuffers* const ownTsm = tsmBuf;
    ctl = &s.ctl;
    cmod = &s.cmod;
    tsmBuf = &s.tsm;
    {
      const rt::AdoptFpSettings fp(caller);
      take();
    }
    ctl = ownCtl;
    cmod = ownCmod;
    tsmBuf = ownTsm;
  });
  return !failed.load();
}

void shellAssembleElements(bool tangent) {
  const int nelem = ctl->NELEM;
  // Matrices of a chunk of elements are formed on the threads, then added
  // in element order on the calling thread.
  const int chunk = std::min(std::max(nelem, 1), 4096);
  std::vector<ShMat18> K(static_cast<std::size_t>(chunk));
  std::vector<std::array<int, 3>> nodes(static_cast<std::size_t>(chunk));
  for (int first = 1; first <= nelem; first += chunk) {
    const int count = std::min(chunk, nelem - first + 1);
    auto one = [&](int k) {
      shellGlobalElementMatrix(first + k - 1, tangent, nodes[static_cast<std::size_t>(k - 1)].data(),
                               K[static_cast<std::size_t>(k - 1)]);
    };
    if (!shellElementLoop(count, one))
      for (int k = 1; k <= count; ++k) one(k);
    for (int k = 1; k <= count; ++k)
      DKTOPTPARDISOASSEMBLE(nodes[static_cast<std::size_t>(k - 1)].data(),
                            K[static_cast<std::size_t>(k - 1)].a.data(), kShellNodes, kShellDofn, 1);
  }
}

}  // namespace zelk
