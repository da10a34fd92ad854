// Banded LU without exchanges: STIFFG(i, j - i + NBAND) holds K(i, j); the
// factors overwrite it and are kept while the reassemble flag is 2.
#include <cmath>
#include <vector>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/one_based.h"
#include "solvers/cholesky/factor_threads.h"
#include "solvers/family/band_columns.h"
#include "solvers/family/solver_common.h"
#include "solvers/family/solvers.h"

namespace zelk {

namespace {

void factorise(const SolverProgram& prog) {
  const int neq = ctl->NEQ;
  if (neq < 1) return;
  const solv::DiagonalBand A = solv::diagonalBand();
  std::vector<double> diag(static_cast<std::size_t>(neq) + 1);
  for (int i = 1; i <= neq; ++i) diag[i] = A(i, i);
  // The band is stored by diagonals, so A(k, k + d) runs contiguously in k.
  // Each step's pivot column and pivot row are copied out once and the
  // rank-one update sweeps the trailing block diagonal by diagonal: the same
  // operations on every entry in the same order, at unit stride.
  std::vector<double> lcol(static_cast<std::size_t>(A.nband) + 1), urow(lcol.size());
  const double share = solv::bandLostPivotShare(A.nband);
  for (int i = 1; i <= neq - 1; ++i) {
    if (solv::pivotLost(A(i, i), diag[i], share)) solv::singularAt(prog, i, A(i, i), diag[i]);
    const double r = 1.0 / A(i, i);
    const int m = std::min(i + A.nband - 1, neq);
    const int w = m - i;  // trailing block is w x w, entries i+1..m
    for (int t = 1; t <= w; ++t) {
      A(i + t, i) *= r;
      lcol[t] = A(i + t, i);
      urow[t] = A(i, i + t);
    }
    for (int d = -(w - 1); d <= w - 1; ++d) {
      const int t0 = std::max(1, 1 - d), t1 = std::min(w, w - d);
      if (t0 > t1) continue;
      double* a = &A(i + t0, i + t0 + d);
      const double* l = &lcol[t0];
      const double* u = &urow[t0 + d];
      const int n = t1 - t0 + 1;
      for (int q = 0; q < n; ++q) a[q] -= l[q] * u[q];
    }
  }
  if (solv::pivotLost(A(neq, neq), diag[neq], share)) solv::singularAt(prog, neq, A(neq, neq), diag[neq]);
}

void lower() {
  const int neq = ctl->NEQ;
  const solv::DiagonalBand A = solv::diagonalBand();
  const auto b = rt::oneBased<double>(mdl.ELOADG.data());
  for (int i = 1; i <= neq; ++i) {
    const int m = std::min(i + A.nband - 1, neq);
    const double bi = b[i];
    for (int j = i + 1; j <= m; ++j) b[j] -= A(j, i) * bi;
  }
}

void upper(const SolverProgram& prog, int MODE) {
  const int neq = ctl->NEQ;
  const auto b = rt::oneBased<double>(mdl.ELOADG.data());
  if (neq > 0) {
    const solv::DiagonalBand A = solv::diagonalBand();
    for (int i = neq; i >= 1; --i) {
      b[i] /= A(i, i);
      const int m = std::max(i - A.nband + 1, 1);
      const double bi = b[i];
      for (int j = m; j <= i - 1; ++j) b[j] -= A(j, i) * bi;
    }
  }
  solv::scatterSolution(prog, MODE, mdl.ELOADG.data());
}

// ---- the beam program's band, stored by columns -----------------------------
// STIFFG(NBAND + i - j, j) holds K(i, j): a rectangle of the band is then a
// plain matrix, and the factorisation runs on matrix products.

struct ColumnBand {
  double* a;
  long ld;
  int neq, w;  // equations and off-diagonals on each side (NBAND - 1)
};

ColumnBand columnBand(const SolverProgram& prog) {
  const int neq = ctl->NEQ, nband = ctl->NBAND;
  // Only the sizing of the beam's bandwidth evaluation gives this shape.
  if (neq > 0 && (nband < 1 || !mdl.STIFFG.allocated() || mdl.STIFFG.extent(1) < 2L * nband - 1 ||
                  mdl.STIFFG.extent(2) < neq))
    solv::runEnd(prog, ">>>> MAXIMO ANCHO DE BANDA SUPERADO SOLVER ASIMETRICO", 2.0 * nband, ctl->MBANDA);
  return {mdl.STIFFG.data(), neq > 0 ? mdl.STIFFG.extent(1) : 1, neq, std::max(nband - 1, 0)};
}

void factoriseColumns(const SolverProgram& prog) {
  const ColumnBand B = columnBand(prog);
  if (B.neq < 1) return;
  std::vector<double> diag(static_cast<std::size_t>(B.neq));
  for (int i = 0; i < B.neq; ++i) diag[i] = B.a[B.w + i * B.ld];
  solv::applyFactorThreads(2.0 * B.neq * double(B.w) * B.w);
  double pivot = 0.0;
  const int lost = solv::factorColumnBand(B.a, B.ld, B.neq, B.w, B.w, diag.data(),
                                          solv::bandLostPivotShare(B.w + 1), &pivot);
  solv::applySolveThreads();
  if (lost >= 0) solv::singularAt(prog, lost + 1, pivot, diag[lost]);
}

void lowerColumns(const SolverProgram& prog) {
  const ColumnBand B = columnBand(prog);
  solv::lowerColumnBand(B.a, B.ld, B.neq, B.w, B.w, mdl.ELOADG.data());
}

void upperColumns(const SolverProgram& prog, int MODE) {
  const ColumnBand B = columnBand(prog);
  double* b = mdl.ELOADG.data();
  solv::upperColumnBand(B.a, B.ld, B.neq, B.w, b);
  solv::scatterSolution(prog, MODE, b);
}

}  // namespace

void SOLV_LU_V3D(int MODE) { solv::bandedSolution(MODE, KGLOB_V3D, COMP_LU_V3D, S_LOWER_V3D, S_UPPER_V3D); }
void SOLV_LU_V2D(int MODE) { solv::bandedSolution(MODE, KGLOB_V2D, COMP_LU_V2D, S_LOWER_V2D, S_UPPER_V2D); }
void SOLV_LU_B3D(int MODE) { solv::bandedSolution(MODE, KGLOB_B3D, COMP_LU_B3D, S_LOWER_B3D, S_UPPER_B3D); }
void COMP_LU_V3D() { factorise(slv.v3d); }
void COMP_LU_V2D() { factorise(slv.v2d); }
void COMP_LU_B3D() { factoriseColumns(slv.b3d); }
void S_LOWER_V3D() { lower(); }
void S_LOWER_V2D() { lower(); }
void S_LOWER_B3D() { lowerColumns(slv.b3d); }
void S_UPPER_V3D(int MODE) { upper(slv.v3d, MODE); }
void S_UPPER_V2D(int MODE) { upper(slv.v2d, MODE); }
void S_UPPER_B3D(int MODE) { upperColumns(slv.b3d, MODE); }

}  // namespace zelk
