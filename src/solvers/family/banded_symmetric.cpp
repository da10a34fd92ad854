// Banded Cholesky (solver code 4) and LDLT (solver code 5) on the lower half
// band: STIFFG(i, j - i + NBAND) holds K(i, j) for j <= i. The factors
// overwrite it and are kept while the reassemble flag is 2.
#include <cmath>
#include <string>
#include <vector>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/one_based.h"
#include "solvers/cholesky/factor_threads.h"
#include "solvers/family/solver_common.h"
#include "solvers/family/solvers.h"

extern "C" {
void dpbtrf_(const char*, const int*, const int*, double*, const int*, int*);
void dtbsv_(const char*, const char*, const char*, const int*, const int*, const double*, const int*, double*,
            const int*);
}

namespace zelk {

namespace {

// A pivot the positive definite factorisation cannot take: negative, or
// lost. The run ends as the Cholesky solution always ended it (the equation
// and NBAND), saying in words where and what it measured. A negative pivot
// within the round-off of its diagonal is a lost one (a mechanism's, of
// either sign), which no other code would solve.
[[noreturn]] void notPositive(const SolverProgram& prog, int eq, int nband, double pivot, double diag,
                              double share) {
  const bool negative = !solv::pivotLost(pivot, diag, share) && pivot < 0.0;
  const std::string why = std::string("MATRIZ DEFINIDA NEGATIVA O PIVOT NULO: ") +
                          (negative ? "NEGATIVE PIVOT AT " : "NULL PIVOT AT ") +
                          solv::equationPlace(prog, eq) + " (" + solv::pivotMeasure(pivot, diag) + "): " +
                          (negative ? "THE MATRIX IS NOT POSITIVE DEFINITE (SOLVER CODE 5 TAKES IT)"
                                    : "A MECHANISM OR A MISSING SUPPORT");
  solv::runEnd(prog, "  >>>> MATRIZ DEFINIDA NEGATIVA O PIVOT NULO ", eq, nband, why);
}

// ---- Cholesky ---------------------------------------------------------------

void factoriseCholesky(const SolverProgram& prog) {
  const int neq = ctl->NEQ, nband = ctl->NBAND;
  const solv::DiagonalBand A = solv::diagonalBand();
  const double share = solv::bandLostPivotShare(nband);
  for (int i = 1; i <= neq; ++i) {
    const double diag = A(i, i);
    for (int l = std::max(i - nband + 1, 1); l <= i - 1; ++l) {
      const double ail = A(i, l);
      if (ail == 0.0) continue;  // adds nothing
      const int ml = std::min(l + nband - 1, neq);
      for (int m = i; m <= ml; ++m) A(m, i) -= ail * A(m, l);
    }
    const double p = A(i, i);
    // Only a positive pivot passes; one that is all round-off counts as null.
    if (solv::pivotNotPositive(p, diag, share)) notPositive(prog, i, nband, p, diag, share);
    const double root = std::sqrt(p);
    const double f = 1.0 / root;
    const int m = std::min(i + nband - 1, neq);
    for (int k = i + 1; k <= m; ++k) A(k, i) *= f;
    A(i, i) = p / root;
  }
}

void lowerCholesky() {
  const int neq = ctl->NEQ, nband = ctl->NBAND;
  if (neq < 1) return;
  const solv::DiagonalBand A = solv::diagonalBand();
  const auto b = rt::oneBased<double>(mdl.ELOADG.data());
  for (int i = 1; i <= neq; ++i) {
    b[i] /= A(i, i);
    const double bi = b[i];
    const int m = std::min(i + nband - 1, neq);
    for (int j = i + 1; j <= m; ++j) b[j] -= A(j, i) * bi;
  }
}

void upperCholesky(const SolverProgram& prog, int MODE) {
  const int neq = ctl->NEQ, nband = ctl->NBAND;
  const auto b = rt::oneBased<double>(mdl.ELOADG.data());
  if (neq > 0) {
    const solv::DiagonalBand A = solv::diagonalBand();
    for (int j = neq; j >= 1; --j) {
      b[j] /= A(j, j);
      const double bj = b[j];
      for (int k = std::max(j - nband + 1, 1); k <= j - 1; ++k) b[k] -= A(j, k) * bj;
    }
  }
  solv::scatterSolution(prog, MODE, mdl.ELOADG.data());
}

// ---- LDLT -------------------------------------------------------------------

void factoriseLDL(const SolverProgram& prog) {
  const int neq = ctl->NEQ, nband = ctl->NBAND;
  if (neq <= 0) return;
  const solv::DiagonalBand A = solv::diagonalBand();
  const double share = solv::bandLostPivotShare(nband);
  for (int i = 1; i <= neq; ++i) {
    const int l0 = std::max(i - nband + 1, 1);
    const double diag = A(i, i);
    double s = 0.0;
    for (int l = l0; l <= i - 1; ++l) s += A(i, l) * A(l, l) * A(i, l);
    A(i, i) -= s;
    const double d = A(i, i);
    // Any sign passes; a null pivot would divide by zero below and in the
    // division by D.
    if (solv::pivotLost(d, diag, share)) solv::singularAt(prog, i, d, diag);
    const int m = std::min(i + nband - 1, neq);
    for (int j = i + 1; j <= m; ++j) {
      double t = 0.0;
      for (int l = std::max(j - nband + 1, 1); l <= i - 1; ++l) t += A(j, l) * A(i, l) * A(l, l);
      A(j, i) = (A(j, i) - t) / d;
    }
  }
}

void lowerLDL() {
  const int neq = ctl->NEQ, nband = ctl->NBAND;
  if (neq < 1) return;
  const solv::DiagonalBand A = solv::diagonalBand();
  const auto b = rt::oneBased<double>(mdl.ELOADG.data());
  for (int i = 1; i <= neq; ++i) {
    const double bi = b[i];
    const int m = std::min(i + nband - 1, neq);
    for (int j = i + 1; j <= m; ++j) b[j] -= A(j, i) * bi;
  }
}

void diagonalLDL() {
  const int neq = ctl->NEQ;
  if (neq < 1) return;
  const solv::DiagonalBand A = solv::diagonalBand();
  const auto b = rt::oneBased<double>(mdl.ELOADG.data());
  for (int i = 1; i <= neq; ++i) b[i] /= A(i, i);
}

void upperLDL(const SolverProgram& prog, int MODE) {
  const int neq = ctl->NEQ, nband = ctl->NBAND;
  const auto b = rt::oneBased<double>(mdl.ELOADG.data());
  if (neq > 0) {
    const solv::DiagonalBand A = solv::diagonalBand();
    for (int i = neq; i >= 1; --i) {
      const double bi = b[i];
      for (int j = std::max(i - nband + 1, 1); j <= i - 1; ++j) b[j] -= A(i, j) * bi;
    }
  }
  solv::scatterSolution(prog, MODE, mdl.ELOADG.data());
}

// ---- the beam program's Cholesky, on the lower band stored by columns ----------
// STIFFG(1 + i - j, j) holds K(i, j), j <= i: LAPACK's band layout, whose
// blocked factorisation runs on matrix products.

double* lowerColumns(const SolverProgram& prog) {
  const int neq = ctl->NEQ, nband = ctl->NBAND;
  // Only the sizing of the beam's bandwidth evaluation gives this shape.
  if (neq > 0 &&
      (nband < 1 || !mdl.STIFFG.allocated() || mdl.STIFFG.extent(1) < nband || mdl.STIFFG.extent(2) < neq))
    solv::runEnd(prog, ">>>> MAXIMO ANCHO DE BANDA SUPERADO SOLVER SIMETRICO", nband, ctl->MBANDA);
  return mdl.STIFFG.data();
}

void factoriseCholeskyColumns(const SolverProgram& prog) {
  const int neq = ctl->NEQ, nband = ctl->NBAND;
  double* ab = lowerColumns(prog);
  if (neq < 1) return;
  const int ld = static_cast<int>(mdl.STIFFG.extent(1)), kd = nband - 1;
  std::vector<double> diag(static_cast<std::size_t>(neq));
  for (int i = 0; i < neq; ++i) diag[i] = ab[static_cast<std::size_t>(i) * ld];
  int info = 0;
  solv::applyFactorThreads(double(neq) * kd * kd);
  dpbtrf_("L", &neq, &kd, ab, &ld, &info);
  solv::applySolveThreads();
  // LAPACK stops at a pivot that is not positive, leaving it on the
  // diagonal; one that kept no more than round-off of its diagonal is as
  // null, and the first such is reported.
  int bad = info > 0 ? info : 0;
  double pivot = bad > 0 ? ab[static_cast<std::size_t>(bad - 1) * ld] : 0.0;
  const double share = solv::bandLostPivotShare(nband);
  for (int i = 0; i < (bad > 0 ? bad - 1 : neq); ++i) {
    const double l = ab[static_cast<std::size_t>(i) * ld];
    if (solv::pivotNotPositive(l * l, diag[i], share)) {
      bad = i + 1;
      pivot = l * l;
      break;
    }
  }
  if (bad > 0) notPositive(prog, bad, nband, pivot, diag[bad - 1], share);
}

// L y = b ("N") or L^T x = y ("T") on ELOADG in place.
void substituteCholeskyColumns(const SolverProgram& prog, const char* trans) {
  const int neq = ctl->NEQ, kd = ctl->NBAND - 1, one = 1;
  const double* ab = lowerColumns(prog);
  if (neq < 1) return;
  const int ld = static_cast<int>(mdl.STIFFG.extent(1));
  dtbsv_("L", trans, "N", &neq, &kd, ab, &ld, mdl.ELOADG.data(), &one);
}

}  // namespace

void SOLV_CHO_V3D(int MODE) {
  slv.caller = &slv.v3d;
  solv::bandedSolution(MODE, KGLOB_V3D, COMP_CHO_V3D, S_LO_CHO_V3D, S_UP_CHO_V3D);
}
void SOLV_CHO_V2D(int MODE) {
  slv.caller = &slv.v2d;
  solv::bandedSolution(MODE, KGLOB_V2D, COMP_CHO_V2D, S_LO_CHO_V2D, S_UP_CHO_V2D);
}
void SOLV_CHO_B3D(int MODE) {
  slv.caller = &slv.b3d;
  solv::bandedSolution(MODE, KGLOB_B3D, COMP_CHO_B3D, S_LO_CHO_B3D, S_UP_CHO_B3D);
}
void COMP_CHO_V3D() { factoriseCholesky(slv.v3d); }
void COMP_CHO_V2D() { factoriseCholesky(slv.v2d); }
void COMP_CHO_B3D() { factoriseCholeskyColumns(slv.b3d); }
void S_LO_CHO_V3D() { lowerCholesky(); }
void S_LO_CHO_V2D() { lowerCholesky(); }
void S_LO_CHO_B3D() { substituteCholeskyColumns(slv.b3d, "N"); }
void S_UP_CHO_V3D(int MODE) { upperCholesky(slv.v3d, MODE); }
void S_UP_CHO_V2D(int MODE) { upperCholesky(slv.v2d, MODE); }
void S_UP_CHO_B3D(int MODE) {
  substituteCholeskyColumns(slv.b3d, "T");
  solv::scatterSolution(slv.b3d, MODE, mdl.ELOADG.data());
}

// The forward substitution is followed by the division by the diagonal.
void SOLV_LDL_V3D(int MODE) {
  slv.caller = &slv.v3d;
  solv::bandedSolution(
      MODE, KGLOB_V3D, COMP_LDL_V3D,
      [] {
        S_LO_LDL_V3D();
        DIAGONAL_V3D();
      },
      S_UP_LDL_V3D);
}
void SOLV_LDL_V2D(int MODE) {
  slv.caller = &slv.v2d;
  solv::bandedSolution(
      MODE, KGLOB_V2D, COMP_LDL_V2D,
      [] {
        S_LO_LDL_V2D();
        DIAGONAL_V2D();
      },
      S_UP_LDL_V2D);
}
void SOLV_LDL_B3D(int MODE) {
  slv.caller = &slv.b3d;
  solv::bandedSolution(
      MODE, KGLOB_B3D, [] { factoriseLDL(slv.b3d); },
      [] {
        lowerLDL();
        diagonalLDL();
      },
      [](int mode) { upperLDL(slv.b3d, mode); });
}
void COMP_LDL_V3D() { factoriseLDL(slv.v3d); }
void COMP_LDL_V2D() { factoriseLDL(slv.v2d); }
void S_LO_LDL_V3D() { lowerLDL(); }
void S_LO_LDL_V2D() { lowerLDL(); }
void DIAGONAL_V3D() { diagonalLDL(); }
void DIAGONAL_V2D() { diagonalLDL(); }
void S_UP_LDL_V3D(int MODE) { upperLDL(slv.v3d, MODE); }
void S_UP_LDL_V2D(int MODE) { upperLDL(slv.v2d, MODE); }

}  // namespace zelk
