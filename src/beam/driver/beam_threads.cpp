#include "beam/driver/beam_threads.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "beam/kinematics/beam_element.h"
#include "beam/model/beam_state.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/element_loop_threads.h"
#include "runtime/element_team.h"
#include "runtime/phase_clock.h"
#include "solvers/family/element_in_hand.h"

namespace zelk {

namespace {

constexpr int kBlock = 32;   // elements per block of work
constexpr int kChunk = 512;  // elements whose matrices are kept at once

using BeamThreadState = ThreadState<Taken<ControlVars, []() -> ControlVars*& { return ctl; }>,
                                    Taken<ElementArrays, []() -> ElementArrays*& { return elm; }>,
                                    Taken<ControlB3D, []() -> ControlB3D*& { return cb3; }>,
                                    Taken<WorkB3D, []() -> WorkB3D*& { return wb3; }>>;

ElementTeam<BeamThreadState>& team() {
  static ElementTeam<BeamThreadState> t;
  return t;
}

// Tangents of the elements first .. last, E x E each (E the largest element
// DOF count), and the last element handed out.
struct MatrixRun {
  int first = 1, last = 0, served = 0, E = 0;
  bool dynamic = false;
  bool direct = true;  // one thread: each element formed as the solver asks
  std::vector<double> K, C, M;
};

MatrixRun& matrices() {
  static MatrixRun m;
  return m;
}

void copyOut(const rt::Array<double>& a, int n, double* to, int E) {
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) to[(i - 1) + static_cast<std::size_t>(j - 1) * E] = a(i, j);
}

void copyIn(const double* from, int n, rt::Array<double>& a, int E) {
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) a(i, j) = from[(i - 1) + static_cast<std::size_t>(j - 1) * E];
}

void formRun(int first) {
  MatrixRun& m = matrices();
  m.first = first;
  m.last = std::min(ctl->NELEM, first + kChunk - 1);
  m.served = first - 1;
  m.E = static_cast<int>(elm->ESTIF.extent(1));
  m.dynamic = ctl->IDINA == 1;
  const std::size_t n = static_cast<std::size_t>(m.last - first + 1) * m.E * m.E;
  m.K.resize(n);
  m.C.resize(n);
  if (m.dynamic) m.M.resize(n);
  const phase::LightScope timing(phase::elementMatrices);
  beamElementLoop(m.last - first + 1, [&](int k) {
    const int ie = first + k - 1;
    RIGIB3D(ie, 1);
    const std::size_t at = static_cast<std::size_t>(k - 1) * m.E * m.E;
    const int nevab = 6 * ctl->NNODE;
    copyOut(elm->ESTIF, nevab, m.K.data() + at, m.E);
    copyOut(elm->EDAMP, nevab, m.C.data() + at, m.E);
    if (m.dynamic) copyOut(elm->EMASA, nevab, m.M.data() + at, m.E);
  });
}

}  // namespace

int beamElementThreads(int nelem) { return elementThreads(nelem); }

void beamElementLoop(int nelem, const std::function<void(int ie)>& body) {
  const int nblocks = (nelem + kBlock - 1) / kBlock;
  const int threads = std::min(beamElementThreads(nelem), nblocks);
  if (threads <= 1) {
    for (int ie = 1; ie <= nelem; ++ie) body(ie);
    return;
  }
  std::vector<char> done(static_cast<std::size_t>(nelem) + 1, 0);
  const bool whole = team().run(nblocks, threads, [&](int b) {
    const int last = std::min(nelem, (b + 1) * kBlock);
    for (int ie = b * kBlock + 1; ie <= last; ++ie) {
      body(ie);
      done[static_cast<std::size_t>(ie)] = 1;
    }
  });
  if (whole) return;
  // An element's own records are written once: the large-rotation triads
  // turn by the iteration's increment, so an element done is not run again.
  for (int ie = 1; ie <= nelem; ++ie)
    if (!done[static_cast<std::size_t>(ie)]) body(ie);
}

void beamElementMatrices(int ie, SolverElement& e) {
  MatrixRun& m = matrices();
  // A solver's sweep asks for the elements in ascending order; anything
  // else (a new sweep, another solution) starts a new run of them, and the
  // threads are chosen once for it.
  if (ie < m.first || ie > m.last || ie <= m.served) {
    m.direct = beamElementThreads(ctl->NELEM) <= 1;
    if (m.direct) {
      m.first = ie;
      m.last = ctl->NELEM;
    } else {
      formRun(ie);
    }
  }
  m.served = ie;
  if (m.direct) {
    const phase::LightScope timing(phase::elementMatrices);
    RIGIB3D(ie, 1);
  } else {
    BeamElement el;
    fetchBeamElement(ie, el);
    const std::size_t at = static_cast<std::size_t>(ie - m.first) * m.E * m.E;
    copyIn(m.K.data() + at, el.nevab, elm->ESTIF, m.E);
    copyIn(m.C.data() + at, el.nevab, elm->EDAMP, m.E);
    if (m.dynamic) copyIn(m.M.data() + at, el.nevab, elm->EMASA, m.E);
  }
  takeElementMatricesInHand(e);
  e.active = true;
  // What the solver does after its last element is the factorisation and
  // the solution.
  if (ie == ctl->NELEM && phase::times.on && std::this_thread::get_id() == phase::times.owner)
    phase::times.enterLight(phase::factorisation);
}

}  // namespace zelk
