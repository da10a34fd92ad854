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
constexpr int kMaxBlock = 64;  // elements per block of work, at most

struct ShellThreadState {
  ControlVars ctl;
  ConstMod cmod;
  ShellTangentBuffers tsm;
};

std::vector<std::unique_ptr<ShellThreadState>>& states() {
  static std::vector<std::unique_ptr<ShellThreadState>> s;
  return s;
}

long loopsGivenUp = 0;

}  // namespace

int shellElementThreads(int nelem) {
  return elementLoopThreads(nelem, kParallelShellElements, kMaxShellThreads);
}

long shellLoopsGivenUp() { return loopsGivenUp; }

bool shellElementLoop(int nelem, const std::function<void(int e)>& body, int threads) {
  if (nelem <= 0) return true;
  threads = std::min(threads > 0 ? threads : shellElementThreads(nelem), nelem);
  if (threads <= 1) {
    for (int e = 1; e <= nelem; ++e) body(e);
    return true;
  }
  // Blocks small enough that every thread gets several; they only share the
  // work out, each element's result stays its own.
  const int block = std::clamp(nelem / (4 * threads), 1, kMaxBlock);
  const int nblocks = (nelem + block - 1) / block;
  threads = std::min(threads, nblocks);
  const rt::FpSettings caller = rt::FpSettings::current();
  // The caller's own state, put back if the loop is given up half way.
  const ControlVars ctlBefore = *ctl;
  const ConstMod cmodBefore = *cmod;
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
        const int last = std::min(nelem, (b + 1) * block);
        for (int e = b * block + 1; e <= last; ++e) body(e);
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
  if (failed.load()) {
    ++loopsGivenUp;
    *ctl = ctlBefore;
    *cmod = cmodBefore;
    return false;
  }
  return true;
}

void shellFormThenAdd(int nelem, int chunk, const std::function<void(int e, int slot)>& form,
                      const std::function<void(int e, int slot)>& add) {
  chunk = std::max(chunk, 1);
  const int threads = shellElementThreads(nelem);  // once: the choice reads the processors' load
  for (int first = 1; first <= nelem; first += chunk) {
    const int count = std::min(chunk, nelem - first + 1);
    auto one = [&](int k) { form(first + k - 1, k - 1); };
    if (!shellElementLoop(count, one, threads))
      for (int k = 1; k <= count; ++k) one(k);
    for (int k = 0; k < count; ++k) add(first + k, k);
  }
}

void shellAddByRows(int count, int nrows, const std::function<void(int slot, int lo, int hi)>& add,
                    int threads) {
  const int parts =
      std::min(threads > 0 ? threads : shellElementThreads(ctl->NELEM), std::max(nrows / 64, 1));
  auto rows = [&](int part) {
    const int lo = static_cast<int>(1 + static_cast<long>(nrows) * (part - 1) / parts),
              hi = static_cast<int>(static_cast<long>(nrows) * part / parts);
    for (int k = 0; k < count; ++k) add(k, lo, hi);
  };
  // A part given up means the run is stopping (a row lacks an entry of the
  // pattern): on one thread the same element meets the same entry first.
  if (parts <= 1 || !shellElementLoop(parts, rows, parts))
    for (int k = 0; k < count; ++k) add(k, 1, nrows);
}

void shellAssembleElements(bool tangent) {
  const int nelem = ctl->NELEM;
  // Matrices of a chunk of elements are formed on the threads, then added
  // by rows, every entry taking its elements' values in element order.
  const int chunk = std::min(std::max(nelem, 1), 4096);
  std::vector<ShMat18> K(static_cast<std::size_t>(chunk));
  std::vector<std::array<int, 3>> nodes(static_cast<std::size_t>(chunk));
  const int threads = shellElementThreads(nelem);
  for (int first = 1; first <= nelem; first += chunk) {
    const int count = std::min(chunk, nelem - first + 1);
    auto one = [&](int k) {
      shellGlobalElementMatrix(first + k - 1, tangent, nodes[static_cast<std::size_t>(k - 1)].data(),
                               K[static_cast<std::size_t>(k - 1)]);
    };
    if (!shellElementLoop(count, one, threads))
      for (int k = 1; k <= count; ++k) one(k);
    shellAddByRows(
        count, slv.N_PARD,
        [&](int k, int lo, int hi) {
          shellAssembleRows(nodes[static_cast<std::size_t>(k)].data(),
                            K[static_cast<std::size_t>(k)].a.data(), kShellNodes, kShellDofn, 1, lo, hi);
        },
        threads);
  }
}

}  // namespace zelk
