// Blocked LU of a band stored by columns. In that layout a rectangle of the
// band is an ordinary column-major matrix with leading dimension ld - 1, so
// the updates go to dgemm in place; only the two corner triangles of each
// step, whose out-of-band part belongs to other columns, go through small
// zero-filled copies (as LAPACK's own band factorisation does).
#include "solvers/family/band_columns.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "solvers/family/solver_common.h"

extern "C" {
void dgemm_(const char*, const char*, const int*, const int*, const int*, const double*, const double*,
            const int*, const double*, const int*, const double*, double*, const int*);
void dtrsm_(const char*, const char*, const char*, const char*, const int*, const int*, const double*,
            const double*, const int*, double*, const int*);
void dtrtri_(const char*, const char*, const int*, double*, const int*, int*);
}

namespace zelk::solv {

namespace {

// Columns per step: wide enough for dgemm to run at speed, narrow enough
// that the panel and the triangular solve beside it stay a small share.
constexpr int kPanel = 128, kMinPanel = 32;
// Columns a dense panel leaf does one by one.
constexpr int kLeaf = 8;
// Below this many off-diagonals the band is done column by column throughout.
constexpr int kBlockedFrom = 16;

struct View {
  double* p;
  long lda;
  double& operator()(long i, long j) const { return p[i + j * lda]; }
};

void gemmMinus(int m, int n, int k, const double* a, long lda, const double* b, long ldb, double* c,
               long ldc) {
  if (m <= 0 || n <= 0 || k <= 0) return;
  const double minus = -1.0, one = 1.0;
  const int la = static_cast<int>(lda), lb = static_cast<int>(ldb), lc = static_cast<int>(ldc);
  dgemm_("N", "N", &m, &n, &k, &minus, a, &la, b, &lb, &one, c, &lc);
}

void unitLowerSolve(int m, int n, const double* l, long ldl, double* b, long ldb) {
  if (m <= 0 || n <= 0) return;
  const double one = 1.0;
  const int ll = static_cast<int>(ldl), lb = static_cast<int>(ldb);
  dtrsm_("L", "L", "N", "U", &m, &n, &one, l, &ll, b, &lb);
}

// Inverse of the unit lower triangle of a (jb x jb, leading dimension lda)
// into inv (jb x jb, dense, zero above the diagonal).
void invertUnitLower(const double* a, long lda, int jb, std::vector<double>& inv) {
  inv.assign(static_cast<std::size_t>(jb) * jb, 0.0);
  for (int c = 0; c < jb; ++c)
    for (int r = c + 1; r < jb; ++r) inv[r + static_cast<std::size_t>(c) * jb] = a[r + c * lda];
  int info = 0;
  dtrtri_("L", "U", &jb, inv.data(), &jb, &info);
  for (int c = 0; c < jb; ++c) inv[c + static_cast<std::size_t>(c) * jb] = 1.0;  // unit, not stored
}

// b := inv b for the jb x n block b, through a dense product into `tmp`:
// with the panel's rows strided across the band, dtrsm runs several times
// slower per operation than dgemm, which here does twice the operations.
void applyInverse(const std::vector<double>& inv, int jb, int n, double* b, long ldb,
                  std::vector<double>& tmp) {
  if (n <= 0) return;
  tmp.resize(static_cast<std::size_t>(jb) * n);
  const double one = 1.0, zero = 0.0;
  const int lb = static_cast<int>(ldb);
  dgemm_("N", "N", &jb, &n, &jb, &one, inv.data(), &jb, b, &lb, &zero, tmp.data(), &jb);
  for (int c = 0; c < n; ++c) std::copy_n(tmp.data() + static_cast<std::size_t>(c) * jb, jb, b + c * ldb);
}

// LU without exchanges of a dense m x n panel (m >= n), recursively: halves
// of its columns, the right one updated by a matrix product, so that the
// panel too runs on the BLAS. Returns the first lost pivot (its value in
// `pivot`) or -1.
int densePanelLU(double* a, int m, int n, long lda, const double* diag, double lost, double& pivot) {
  if (n <= kLeaf) {
    for (int j = 0; j < n; ++j) {
      const double p = a[j + j * lda];
      if (solv::pivotLost(p, diag[j], lost)) {
        pivot = p;
        return j;
      }
      const double r = 1.0 / p;
      double* l = a + j * lda;
      for (int i = j + 1; i < m; ++i) l[i] *= r;
      for (int jj = j + 1; jj < n; ++jj) {
        double* c = a + jj * lda;
        const double u = c[j];
        if (u == 0.0) continue;
        for (int i = j + 1; i < m; ++i) c[i] -= l[i] * u;
      }
    }
    return -1;
  }
  const int n1 = n / 2, n2 = n - n1;
  int bad = densePanelLU(a, m, n1, lda, diag, lost, pivot);
  if (bad >= 0) return bad;
  unitLowerSolve(n1, n2, a, lda, a + n1 * lda, lda);
  gemmMinus(m - n1, n2, n1, a + n1, lda, a + n1 * lda, lda, a + n1 + n1 * lda, lda);
  bad = densePanelLU(a + n1 + n1 * lda, m - n1, n2, lda, diag + n1, lost, pivot);
  return bad >= 0 ? bad + n1 : -1;
}

}  // namespace

int factorColumnBand(double* ab, long ld, int n, int kl, int ku, const double* diag, double lost,
                     double* pivot) {
  if (n <= 0) return -1;
  double lostValue = 0.0;
  double& held = pivot ? *pivot : lostValue;
  const View K{ab + ku, ld - 1};
  const bool blocked = std::min(kl, ku) >= kBlockedFrom;
  // About a twelfth of the band a step: the triangular solves beside the
  // panel, slower than dgemm, then stay near 4 % of the work.
  const int step = blocked ? std::min({kPanel, kl, ku, std::max(kMinPanel, std::min(kl, ku) / 12)}) : n;
  std::vector<double> w13, w31, panel, inv, tmp;
  for (int k = 0; k < n; k += step) {
    const int jb = std::min(step, n - k);
    if (blocked) {
      // Panel: columns k..k+jb-1 down to the last row they reach, dense,
      // zeros outside the band (they stay zero: no exchanges, no fill).
      const int mp = std::min(jb + kl, n - k);
      panel.assign(static_cast<std::size_t>(mp) * jb, 0.0);
      for (int c = 0; c < jb; ++c)
        for (int r = std::max(0, c - ku); r < std::min(mp, c + kl + 1); ++r)
          panel[r + static_cast<std::size_t>(c) * mp] = K(k + r, k + c);
      const int bad = densePanelLU(panel.data(), mp, jb, mp, diag + k, lost, held);
      if (bad >= 0) return k + bad;
      for (int c = 0; c < jb; ++c)
        for (int r = std::max(0, c - ku); r < std::min(mp, c + kl + 1); ++r)
          K(k + r, k + c) = panel[r + static_cast<std::size_t>(c) * mp];
    }
    // Narrow band: columns one by one, each pivot's update over the band.
    for (int j = k; !blocked && j < k + jb; ++j) {
      const double p = K(j, j);
      if (solv::pivotLost(p, diag[j], lost)) {
        held = p;
        return j;
      }
      const int km = std::min(kl, n - 1 - j);
      const double r = 1.0 / p;
      double* l = &K(j + 1, j);
      for (int t = 0; t < km; ++t) l[t] *= r;
      const int jend = std::min(k + jb - 1, j + ku);
      for (int jj = j + 1; jj <= jend; ++jj) {
        const double u = K(j, jj);
        if (u == 0.0) continue;
        double* a = &K(j + 1, jj);
        for (int t = 0; t < km; ++t) a[t] -= l[t] * u;
      }
    }
    if (!blocked) break;
    // The rest of the block the panel reaches. Columns c2 (all panel rows
    // in band) and c3 (upper-right triangle out of band); rows r2 (all
    // panel columns in band) and r3 (lower-left triangle out of band).
    const int c2a = k + jb, c2b = std::min(k + ku, n - 1), j2 = std::max(0, c2b - c2a + 1);
    const int c3a = k + ku + 1, c3b = std::min(k + jb - 1 + ku, n - 1), j3 = std::max(0, c3b - c3a + 1);
    const int r2a = k + jb, r2b = std::min(k + kl, n - 1), i2 = std::max(0, r2b - r2a + 1);
    const int r3a = k + kl + 1, r3b = std::min(k + jb - 1 + kl, n - 1), i3 = std::max(0, r3b - r3a + 1);
    const double* L11 = &K(k, k);
    invertUnitLower(L11, K.lda, jb, inv);
    applyInverse(inv, jb, j2, &K(k, c2a), K.lda, tmp);
    w13.assign(static_cast<std::size_t>(jb) * std::max(j3, 1), 0.0);
    for (int c = 0; c < j3; ++c)
      for (int r = 0; r < jb; ++r)
        if (c3a + c - (k + r) <= ku) w13[r + static_cast<std::size_t>(c) * jb] = K(k + r, c3a + c);
    applyInverse(inv, jb, j3, w13.data(), jb, tmp);
    for (int c = 0; c < j3; ++c)
      for (int r = 0; r < jb; ++r)
        if (c3a + c - (k + r) <= ku) K(k + r, c3a + c) = w13[r + static_cast<std::size_t>(c) * jb];
    w31.assign(static_cast<std::size_t>(std::max(i3, 1)) * jb, 0.0);
    for (int c = 0; c < jb; ++c)
      for (int r = 0; r < i3; ++r)
        if (r3a + r - (k + c) <= kl) w31[r + static_cast<std::size_t>(c) * i3] = K(r3a + r, k + c);
    const long l3 = std::max(i3, 1);
    gemmMinus(i2, j2, jb, &K(r2a, k), K.lda, &K(k, c2a), K.lda, &K(r2a, c2a), K.lda);
    gemmMinus(i2, j3, jb, &K(r2a, k), K.lda, w13.data(), jb, &K(r2a, c3a), K.lda);
    gemmMinus(i3, j2, jb, w31.data(), l3, &K(k, c2a), K.lda, &K(r3a, c2a), K.lda);
    gemmMinus(i3, j3, jb, w31.data(), l3, w13.data(), jb, &K(r3a, c3a), K.lda);
  }
  return -1;
}

void lowerColumnBand(const double* ab, long ld, int n, int kl, int ku, double* b) {
  const double* P = ab + ku;
  const long lda = ld - 1;
  for (int j = 0; j < n; ++j) {
    const double bj = b[j];
    if (bj == 0.0) continue;
    const int km = std::min(kl, n - 1 - j);
    const double* l = P + (j + 1) + j * lda;
    for (int t = 0; t < km; ++t) b[j + 1 + t] -= l[t] * bj;
  }
}

void upperColumnBand(const double* ab, long ld, int n, int ku, double* b) {
  const double* P = ab + ku;
  const long lda = ld - 1;
  for (int i = n - 1; i >= 0; --i) {
    b[i] /= P[i + i * lda];
    const double bi = b[i];
    const int m0 = std::max(0, i - ku);
    const double* u = P + m0 + i * lda;
    for (int r = m0; r < i; ++r) b[r] -= u[r - m0] * bi;
  }
}

}  // namespace zelk::solv
