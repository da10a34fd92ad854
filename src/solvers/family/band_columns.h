// LU without exchanges of a band stored by columns: K(i, j), 0-based, at
// ab[ku + i - j + j * ld] with ld >= kl + ku + 1, LAPACK's general band
// layout without the rows kept for pivoting. The factorisation is blocked:
// a narrow panel is factorised column by column and the rest of the band
// is updated with matrix products, so wide bands run at the speed of the
// BLAS.
#pragma once

namespace zelk::solv {

// Factorises in place: below the diagonal the multipliers of the unit lower
// factor, on and above it the upper factor. `diag` holds the diagonal before
// the factorisation; a pivot that is not a number or kept no more than
// `lost` of its diagonal stops the factorisation. Returns -1 when every
// pivot passed, else the 0-based equation of the first that did not, whose
// pivot goes to `pivot` (when given).
int factorColumnBand(double* ab, long ld, int n, int kl, int ku, const double* diag, double lost,
                     double* pivot = nullptr);

// Forward (unit lower) and backward (upper) substitution on b, in place.
void lowerColumnBand(const double* ab, long ld, int n, int kl, int ku, double* b);
void upperColumnBand(const double* ab, long ld, int n, int ku, double* b);

}  // namespace zelk::solv
