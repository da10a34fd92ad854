// Frontal solver (solver code 1): the elements in element order enter a
// dense front of at most 100 variables (the beam program's front is as wide
// as its element order needs); a variable is eliminated at the
// last appearance of its node. The eliminated equations go out of core,
// buffer by buffer, to the equation file; the destination file keeps the
// front bookkeeping of every element so that a reuse pass (reassemble flag
// 2) reduces a new right-hand side with the stored factors alone, keeping
// its reduced right-hand sides in the reduced-load file.
//
// The three scratch files are opened in the working directory and unlinked
// at once: they belong to this solver alone and leave nothing on the disk
// whatever way the run ends.
#include <sys/types.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/format.h"
#include "runtime/stop.h"
#include "solvers/family/solver_common.h"
#include "solvers/family/solvers.h"

namespace zelk {

namespace {
constexpr int kFrontCapacity = 100;
constexpr int kFrontMatrixLength = 10000;
// Share of the free memory the beam program's front and its buffer may take.
constexpr double kFrontMemoryShare = 0.5;
}  // namespace

// A private sequential file of fixed-length binary records.
class ScratchFile {
 public:
  ScratchFile() = default;
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile() {
    if (f_) std::fclose(f_);
  }
  bool open(const std::string& name) {
    if (f_) std::fclose(f_);
    f_ = std::fopen(name.c_str(), "w+b");
    if (!f_) return false;
    ::unlink(name.c_str());
    return true;
  }
  void setRecordLength(long bytes) { len_ = bytes; }
  void rewind() { std::fseek(f_, 0, SEEK_SET); }
  // One record back; false at the start of the file.
  bool backspace() {
    const off_t pos = ftello(f_);
    if (pos < len_) return false;
    return fseeko(f_, pos - len_, SEEK_SET) == 0;
  }
  void beginWrite() { writing_ = 0; }
  void put(const void* p, std::size_t bytes) {
    if (std::fwrite(p, 1, bytes, f_) != bytes) ok_ = false;
    writing_ += static_cast<long>(bytes);
  }
  bool endWrite() { return ok_ && writing_ == len_; }
  bool get(void* p, std::size_t bytes) { return std::fread(p, 1, bytes, f_) == bytes; }
  // Makes the record just written the last one of the file.
  void endFile() {
    std::fflush(f_);
    if (ftruncate(fileno(f_), ftello(f_)) != 0) ok_ = false;
  }

 private:
  std::FILE* f_ = nullptr;
  long len_ = 0, writing_ = 0;
  bool ok_ = true;
};

struct FrontalState {
  int B = 0;            // buffer capacity: NELEM + 1 eliminated equations
  int capacity = 0;     // element-variable capacity: largest NEVAB
  int maxWidth = 0;     // maximum front width of the element order
  int frontRows = 0;    // capacity of the front: the rows of EQUAT
  bool formed = false;  // a formation pass has written factors in this run

  std::vector<double> GSTIF, GLOAD, VECRV, EQUAT, EQRHS, diagSum;
  // Eliminations made when each variable entered the front: those after it
  // are the updates its pivot sums.
  std::vector<int> enteredAt;
  std::vector<int> NACVA, NPIVO, NAMEV, LOCEL, NDEST;
  // Last appearance of every node: element e owns entries
  // markStart[e] .. markStart[e+1]-1, one per node position.
  std::vector<int> markStart;
  std::vector<unsigned char> mark;

  ScratchFile equations, reducedLoads, destinations;
  bool filesOpen = false;

  double& equat(int q, int k) {
    return EQUAT[static_cast<std::size_t>(q - 1) + static_cast<std::size_t>(k - 1) * frontRows];
  }
  double& front(int i, int j) {
    return GSTIF[static_cast<std::size_t>(NFUNS(std::min(i, j), std::max(i, j)) - 1)];
  }
};

namespace {

enum class Copy { V3D, V2D, B3D };

const SolverProgram& programOf(Copy c) {
  return c == Copy::V2D ? slv.v2d : c == Copy::B3D ? slv.b3d : slv.v3d;
}

[[noreturn]] void fileFailed(const SolverProgram& prog) {
  solv::runEnd(prog, ">>>> FRONTAL SOLVER: SCRATCH FILE TRANSFER FAILED", ctl->IELEM, 0.0);
}

// Marks the last appearance of every node and measures the largest front
// that the element order needs, with the same choice of positions as the
// solve itself.
void prefront(const SolverProgram& prog, FrontalState& F) {
  const int nelem = ctl->NELEM;
  std::vector<int> lastElem(static_cast<std::size_t>(ctl->NPOIN) + 1, 0), lastPos(lastElem.size(), 0);
  F.markStart.assign(static_cast<std::size_t>(nelem) + 2, 0);
  SolverElement e;
  F.capacity = 0;
  for (int ie = 1; ie <= nelem; ++ie) {
    prog.fetchElement(ie, e);
    F.markStart[ie + 1] = F.markStart[ie] + e.NNODE;
    F.capacity = std::max(F.capacity, e.nevab());
    for (int i = 0; i < e.NNODE; ++i) {
      const int n = std::abs(e.LNODS[i]);
      if (n < 1 || n > ctl->NPOIN) continue;  // no node at this position
      lastElem[n] = ie;
      lastPos[n] = i;
    }
  }
  F.mark.assign(static_cast<std::size_t>(F.markStart[nelem + 1]), 0);
  for (int n = 1; n <= ctl->NPOIN; ++n)
    if (lastElem[n] > 0) F.mark[static_cast<std::size_t>(F.markStart[lastElem[n]] + lastPos[n])] = 1;

  // Front width: lowest free position first, freed at elimination.
  std::vector<int> where(static_cast<std::size_t>(ctl->NEQNS) + 1, 0), held;
  std::vector<int> dofs;
  int width = 0, widest = 0;
  for (int ie = 1; ie <= nelem; ++ie) {
    prog.fetchElement(ie, e);
    solv::elementDofs(prog, e, dofs);
    const int nd = e.NDOFN;
    for (int i = 0; i < e.NNODE; ++i) {
      if (std::abs(e.LNODS[i]) < 1) continue;
      for (int a = 0; a < nd; ++a) {
        const int g = dofs[static_cast<std::size_t>(i * nd + a)];
        if (g < 1 || g > ctl->NEQNS)
          solv::runEnd(prog, ">>>> FRONTAL SOLVER: DOF OUTSIDE THE MODEL (ELEMENT, DOF)", ie, g);
        if (where[g] != 0) continue;
        int p = 1;
        while (p <= static_cast<int>(held.size()) && held[p - 1] != 0) ++p;
        if (p > static_cast<int>(held.size())) held.push_back(0);
        held[p - 1] = g;
        where[g] = p;
        width = std::max(width, p);
      }
    }
    widest = std::max(widest, width);
    for (int i = 0; i < e.NNODE; ++i) {
      if (!F.mark[static_cast<std::size_t>(F.markStart[ie] + i)]) continue;
      for (int a = 0; a < nd; ++a) {
        const int g = dofs[static_cast<std::size_t>(i * nd + a)];
        if (where[g] == 0) continue;
        held[where[g] - 1] = 0;
        where[g] = 0;
      }
    }
    while (width >= 1 && held[width - 1] == 0) --width;
  }
  if (&prog == &slv.b3d) {
    // The beam program's front is the widest its element order needs, as
    // long as the buffer of eliminated equations fits in memory.
    const double B = ctl->NELEM + 1.0;
    const double need = 8.0 * widest * (B + 2.0 + (widest + 1.0) / 2.0);
    const double avail = solv::availableMegabytes() * 1048576.0;
    if (avail > 0.0 && need > kFrontMemoryShare * avail)
      solv::runEnd(prog, ">>>> FRONTAL SOLVER: FRONT WIDER THAN ITS CAPACITY", widest,
                   std::floor(kFrontMemoryShare * avail / (8.0 * (B + 2.0))));
    F.frontRows = std::max(widest, 1);
  } else {
    if (widest > kFrontCapacity)
      solv::runEnd(prog, ">>>> FRONTAL SOLVER: FRONT WIDER THAN ITS CAPACITY", widest, kFrontCapacity);
    F.frontRows = kFrontCapacity;
  }
  F.maxWidth = widest;
  slv.MAXFRONT = widest;
}

void allocate(const SolverProgram& prog, FrontalState& F) {
  F.B = ctl->NELEM + 1;
  const std::size_t w = static_cast<std::size_t>(F.frontRows);
  F.GSTIF.assign(std::max<std::size_t>(kFrontMatrixLength, w * (w + 1) / 2), 0.0);
  F.GLOAD.assign(w, 0.0);
  F.VECRV.assign(w, 0.0);
  F.NACVA.assign(w, 0);
  F.EQUAT.assign(w * F.B, 0.0);
  F.EQRHS.assign(static_cast<std::size_t>(F.B), 0.0);
  F.NPIVO.assign(static_cast<std::size_t>(F.B), 0);
  F.NAMEV.assign(static_cast<std::size_t>(F.B), 0);
  F.LOCEL.assign(static_cast<std::size_t>(F.capacity), 0);
  F.NDEST.assign(static_cast<std::size_t>(F.capacity), 0);
  F.diagSum.assign(static_cast<std::size_t>(ctl->NEQNS) + 1, 0.0);
  F.enteredAt.assign(F.diagSum.size(), 0);
  static int serial = 0;
  const std::string stem = "zelk_front_" + std::to_string(::getpid()) + "_" + std::to_string(++serial);
  if (!F.equations.open(stem + ".equ") || !F.reducedLoads.open(stem + ".red") ||
      !F.destinations.open(stem + ".dst"))
    solv::runEnd(prog, ">>>> FRONTAL SOLVER CANNOT OPEN ITS SCRATCH FILES", 0.0, 0.0);
  F.filesOpen = true;
  F.equations.setRecordLength(8L * (F.frontRows + 2) * F.B);
  F.reducedLoads.setRecordLength(8L * F.B);
  F.destinations.setRecordLength(8L * F.capacity + 4L * F.frontRows + 4);
}

void writeEquations(const SolverProgram& prog, FrontalState& F) {
  ScratchFile& f = F.equations;
  f.beginWrite();
  f.put(F.EQUAT.data(), F.EQUAT.size() * sizeof(double));
  f.put(F.EQRHS.data(), F.EQRHS.size() * sizeof(double));
  f.put(F.NPIVO.data(), F.NPIVO.size() * sizeof(int));
  f.put(F.NAMEV.data(), F.NAMEV.size() * sizeof(int));
  if (!f.endWrite()) fileFailed(prog);
}

void readEquations(const SolverProgram& prog, FrontalState& F) {
  ScratchFile& f = F.equations;
  if (!f.get(F.EQUAT.data(), F.EQUAT.size() * sizeof(double)) ||
      !f.get(F.EQRHS.data(), F.EQRHS.size() * sizeof(double)) ||
      !f.get(F.NPIVO.data(), F.NPIVO.size() * sizeof(int)) ||
      !f.get(F.NAMEV.data(), F.NAMEV.size() * sizeof(int)))
    fileFailed(prog);
}

void writeReducedLoads(const SolverProgram& prog, FrontalState& F) {
  F.reducedLoads.beginWrite();
  F.reducedLoads.put(F.EQRHS.data(), F.EQRHS.size() * sizeof(double));
  if (!F.reducedLoads.endWrite()) fileFailed(prog);
}

void readReducedLoads(const SolverProgram& prog, FrontalState& F) {
  if (!F.reducedLoads.get(F.EQRHS.data(), F.EQRHS.size() * sizeof(double))) fileFailed(prog);
}

void writeDestination(const SolverProgram& prog, FrontalState& F, int width) {
  ScratchFile& f = F.destinations;
  f.beginWrite();
  f.put(F.LOCEL.data(), F.LOCEL.size() * sizeof(int));
  f.put(F.NDEST.data(), F.NDEST.size() * sizeof(int));
  f.put(F.NACVA.data(), F.NACVA.size() * sizeof(int));
  f.put(&width, sizeof(int));
  if (!f.endWrite()) fileFailed(prog);
}

void readDestination(const SolverProgram& prog, FrontalState& F, int& width) {
  ScratchFile& f = F.destinations;
  if (!f.get(F.LOCEL.data(), F.LOCEL.size() * sizeof(int)) ||
      !f.get(F.NDEST.data(), F.NDEST.size() * sizeof(int)) ||
      !f.get(F.NACVA.data(), F.NACVA.size() * sizeof(int)) || !f.get(&width, sizeof(int)))
    fileFailed(prog);
}

// The listing's line, then a stop that says where and what was measured.
[[noreturn]] void zeroPivot(const SolverProgram& prog, int g, double pivot, double diag) {
  rt::write(2, "('0',3X,'PIVOTE CERO O NEGATIVO ENCONTRADO PARA LA VARIABLE. ',I4,' DE VALOR ',E17.6)",
            {g, pivot});
  rt::stop(1, "SINGULAR SYSTEM: NULL PIVOT IN THE FRONTAL SOLVER AT VARIABLE " + std::to_string(g) + ", " +
                  solv::dofPlace(prog, g) + " (" + solv::pivotMeasure(pivot, diag) +
                  "): A MECHANISM OR A MISSING SUPPORT");
}

void solveFront(Copy copy, int MODE) {
  const SolverProgram& prog = programOf(copy);
  slv.caller = &prog;
  if (!slv.front) slv.front = std::make_shared<FrontalState>();
  FrontalState& F = *slv.front;

  // Last appearances, at the first solve of a stage (and whenever the run
  // has none yet, as after a restart).
  const bool firstOfStage = ctl->IINCS <= 1 && ctl->IITER <= 1 && MODE == 1;
  if (firstOfStage || F.markStart.empty()) prefront(prog, F);
  if (!F.filesOpen || F.B != ctl->NELEM + 1 || F.GLOAD.size() != static_cast<std::size_t>(F.frontRows))
    allocate(prog, F);

  // A reuse pass needs the factors of an earlier formation pass of this run;
  // without them the only sound answer is to form them now.
  const bool formation = solv::rebuildDue() || !F.formed;
  const int B = F.B, maxw = F.maxWidth;
  const double* load = nullptr;
  double* fix = const_cast<double*>(solv::prescribedValues(MODE));
  double* result = solv::resultVector(MODE);
  const int* iffix = mdl.IFFIX.data();

  double tStart = solv::clockNow();
  std::fill(F.EQRHS.begin(), F.EQRHS.end(), 0.0);
  std::fill(F.GSTIF.begin(), F.GSTIF.end(), 0.0);
  for (int q = 1; q <= maxw; ++q) {
    F.GLOAD[q - 1] = F.VECRV[q - 1] = 0.0;
    F.NACVA[q - 1] = 0;
    for (int k = 1; k <= B; ++k) F.equat(q, k) = 0.0;
  }
  if (formation) std::fill(F.diagSum.begin(), F.diagSum.end(), 0.0);
  F.equations.rewind();
  F.reducedLoads.rewind();
  F.destinations.rewind();
  int width = 0, E = 0, slot = formation ? 0 : B;

  if (formation && prog.startAssembly) prog.startAssembly();
  static std::vector<int> dofs;
  SolverElement e;
  for (int ielem = 1; ielem <= ctl->NELEM; ++ielem) {
    ctl->IELEM = ielem;
    const unsigned char* marks = F.mark.data() + F.markStart[ielem];
    if (formation) {
      const double t1 = solv::clockNow();
      prog.elementMatrices(ielem, e);
      if (!e.active) solv::scaleInactive(e);
      tStart = solv::clockNow();
      solv::clockAdd(t1, tStart);
      solv::elementDofs(prog, e, dofs);
      for (int i = 0; i < e.NNODE; ++i)
        for (int a = 0; a < e.NDOFN; ++a) {
          const int u = i * e.NDOFN + a;
          const int g = std::abs(e.LNODS[i]) >= 1 ? dofs[static_cast<std::size_t>(u)] : 0;
          F.LOCEL[u] = marks[i] ? -g : g;
        }
      for (int i = 0; i < e.nevab(); ++i) {
        const int g = std::abs(F.LOCEL[i]);
        F.NDEST[i] = 0;
        if (g == 0) continue;  // no node at this position: nothing to assemble
        int p = 0;
        for (int q = 1; q <= width && p == 0; ++q)
          if (F.NACVA[q - 1] == g) p = q;
        if (p == 0) {
          for (int q = 1; q <= maxw && p == 0; ++q)
            if (F.NACVA[q - 1] == 0) p = q;
          if (p == 0)  // the element order changed since the front was measured
            solv::runEnd(prog, ">>>> FRONTAL SOLVER: FRONT WIDER THAN ITS CAPACITY", ielem, maxw);
          F.NACVA[p - 1] = g;
          F.enteredAt[g] = E;
        }
        F.NDEST[i] = p;
        width = std::max(width, p);
      }
      writeDestination(prog, F, width);
    } else {
      prog.fetchElement(ielem, e);
      readDestination(prog, F, width);
    }
    const int nevab = e.nevab();
    load = MODE == 1 ? e.ELOAD : e.RLOAD;

    // Assembly.
    for (int i = 0; i < nevab; ++i) {
      const int di = F.NDEST[i];
      if (di == 0) continue;
      F.GLOAD[di - 1] += load[i];
      if (!formation) continue;
      for (int j = 0; j <= i; ++j) {
        const int dj = F.NDEST[j];
        if (dj == 0) continue;
        F.front(di, dj) += e.ESTIF[i + static_cast<long>(j) * e.LDE];
      }
      F.diagSum[std::abs(F.LOCEL[i])] += e.ESTIF[i + static_cast<long>(i) * e.LDE];
    }

    // Elimination of the variables whose node appears for the last time.
    for (int i = 0; i < nevab; ++i) {
      if (F.LOCEL[i] >= 0) continue;
      const int g = -F.LOCEL[i];
      int p = 0;
      for (int q = 1; q <= width && p == 0; ++q)
        if (F.NACVA[q - 1] == g) p = q;
      if (p != 0) {
        if (++slot > B) {
          if (formation) {
            writeEquations(prog, F);
          } else {
            writeReducedLoads(prog, F);
            readEquations(prog, F);
          }
          slot = 1;
        }
        double* eq = &F.equat(1, slot);
        if (formation)
          for (int q = 1; q <= maxw; ++q) {
            double& f = F.front(p, q);
            eq[q - 1] = f;
            f = 0.0;
          }
        F.EQRHS[slot - 1] = F.GLOAD[p - 1];
        F.GLOAD[p - 1] = 0.0;
        ++E;
        F.NAMEV[slot - 1] = g;
        F.NPIVO[slot - 1] = p;
        const double pivot = eq[p - 1];
        const bool restrained = iffix[g - 1] != 0;
        // A restrained variable is never divided by its pivot; a reuse pass
        // divides by the pivots its formation pass let through.
        if (!restrained && formation &&
            solv::pivotLost(pivot, F.diagSum[g], solv::lostPivotShare(E - 1 - F.enteredAt[g])))
          zeroPivot(prog, g, pivot, F.diagSum[g]);
        eq[p - 1] = 0.0;
        if (restrained) {
          const double v = fix[g - 1];
          for (int q = 1; q <= width; ++q) F.GLOAD[q - 1] -= eq[q - 1] * v;
        } else {
          const double rhs = F.EQRHS[slot - 1];
          for (int q = 1; q <= width; ++q) {
            const double eqq = eq[q - 1];
            if (eqq == 0.0) continue;
            const double c = eqq / pivot;
            F.GLOAD[q - 1] -= rhs * c;
            if (!formation) continue;
            double* col = &F.GSTIF[static_cast<std::size_t>(q) * (q - 1) / 2];
            for (int r = 1; r <= q; ++r) col[r - 1] -= c * eq[r - 1];
          }
        }
        eq[p - 1] = pivot;
        F.NACVA[p - 1] = 0;
      }
      while (width >= 1 && F.NACVA[width - 1] == 0) --width;
    }
  }
  ctl->IELEM = ctl->NELEM + 1;
  ctl->IFRONT = 2;  // element volumes are not recomputed after a frontal pass

  if (formation) {
    writeEquations(prog, F);
    F.equations.endFile();
    F.destinations.endFile();
    F.formed = true;
  }
  // Back to the start of the record in memory (none when a reuse pass
  // eliminated nothing).
  F.equations.backspace();

  // Back-substitution, last eliminated equation first.
  int K = E / B;
  for (int n = 1; n <= E; ++n) {
    if (slot == 0) {
      if (K == 1) {
        F.equations.rewind();
      } else if (!F.equations.backspace()) {
        fileFailed(prog);
      }
      readEquations(prog, F);
      F.equations.backspace();
      --K;
      slot = B;
      if (!formation) {
        if (!F.reducedLoads.backspace()) fileFailed(prog);
        readReducedLoads(prog, F);
        F.reducedLoads.backspace();
      }
    }
    const int k = slot;
    const int p = F.NPIVO[k - 1], g = F.NAMEV[k - 1];
    double* eq = &F.equat(1, k);
    const double pivot = eq[p - 1];
    const bool restrained = iffix[g - 1] != 0;
    if (restrained)
      F.VECRV[p - 1] = fix[g - 1];
    else
      eq[p - 1] = 0.0;
    double s = F.EQRHS[k - 1];
    for (int q = 1; q <= maxw; ++q) s -= F.VECRV[q - 1] * eq[q - 1];
    F.EQRHS[k - 1] = s;
    if (restrained)
      fix[g - 1] = -s;  // the reaction K u - f
    else
      F.VECRV[p - 1] = s / pivot;
    --slot;
    result[g - 1] = F.VECRV[p - 1];
  }
  solv::clockAdd(tStart, solv::clockNow());
}

}  // namespace

int NFUNS(int I, int J) { return J * (J - 1) / 2 + I; }

void FRONT_V3D(int MODE) { solveFront(Copy::V3D, MODE); }
void FRONT_V2D(int MODE) { solveFront(Copy::V2D, MODE); }
void FRONT_B3D(int MODE) { solveFront(Copy::B3D, MODE); }

}  // namespace zelk
