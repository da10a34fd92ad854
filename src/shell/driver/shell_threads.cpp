// Element loops of the shell program on the shared element team. Each
// thread works in its own copies of the control variables and the
// constitutive module and in its own tangent buffers.
#include <algorithm>
#include <array>
#include <vector>

#include "constitutive/interface/constmod.h"
#include "core/run/control.h"
#include "runtime/element_loop_threads.h"
#include "runtime/element_team.h"
#include "shell/driver/shell_driver.h"
#include "shell/element/element_routines.h"
#include "shell/model/shell_module.h"
#include "solvers/family/solver_state.h"

namespace zelk {

namespace {

constexpr int kMaxBlock = 64;  // elements per block of work, at most

using ShellThreadState =
    ThreadState<Taken<ControlVars, []() -> ControlVars*& { return ctl; }>,
                Taken<ConstMod, []() -> ConstMod*& { return cmod; }>,
                Scratch<ShellTangentBuffers, []() -> ShellTangentBuffers*& { return tsmBuf; }>>;

ElementTeam<ShellThreadState>& team() {
  static ElementTeam<ShellThreadState> t;
  return t;
}

}  // namespace

int shellElementThreads(int nelem) { return elementThreads(nelem); }

long shellLoopsGivenUp() { return team().givenUp(); }

bool shellElementLoop(int nelem, const std::function<void(int e)>& body, int threads) {
  if (nelem <= 0) return true;
  threads = std::min(threads > 0 ? threads : shellElementThreads(nelem), nelem);
  // Blocks small enough that every thread gets several; they only share the
  // work out, each element's result stays its own.
  const int block = threads <= 1 ? nelem : std::clamp(nelem / (4 * threads), 1, kMaxBlock);
  const int nblocks = (nelem + block - 1) / block;
  return team().run(nblocks, threads, [&](int b) {
    const int last = std::min(nelem, (b + 1) * block);
    for (int e = b * block + 1; e <= last; ++e) body(e);
  });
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
