// Positive definite systems through CHOLMOD's supernodal Cholesky factor.
#pragma once

#include <cstdint>

namespace zelk::rt {
class ArraysToRelease;
}

namespace zelk::solv {

enum class SpdOutcome {
  solved,       // X holds the solution
  notDefinite,  // a pivot was not positive, or null relative to its diagonal
  declined,     // the factor would not fit in the free memory, or CHOLMOD failed
};

// Solves A X = B for a symmetric matrix in one-based compressed rows (both
// triangles stored; the upper one is read). `pattern` identifies the
// pattern: its analysis is kept while it stays the same, and the factor
// while the values do. On any outcome but `solved` the factor is released
// and X is not written.
SpdOutcome spdCholeskySolve(const double* A, const double* B, double* X, const int* IA, const int* JA, int N,
                            int NRHS, std::uint64_t pattern);

// Releases the kept analysis and factor, and an analysis started ahead.
void spdCholeskyRelease();
// The same for a run that solves no more: handed to `into`, to go while
// the run writes its results (freeing gigabytes takes the system a while).
void spdCholeskyTake(rt::ArraysToRelease& into);

// Starts the analysis of a pattern on a thread of its own; the first
// spdCholeskySolve with the same `pattern` takes it over, the next call of
// either discards it. Nothing starts when this pattern is analysed already.
// The thread reads IA and JA: they must not change before
// spdCholeskyWaitAhead, spdCholeskyRelease or the solve.
void spdCholeskyAnalyseAhead(const int* IA, const int* JA, int N, std::uint64_t pattern);
void spdCholeskyWaitAhead();

}  // namespace zelk::solv
