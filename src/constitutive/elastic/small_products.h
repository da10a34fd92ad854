// Products of the small column-major matrices of a material point. Each
// entry is summed over the inner index in ascending order from 0.0, as the
// plain loops of the laws do, so that results do not change by a bit; the
// order 6 of the solids is fixed at compile time, where the loops unroll.
#pragma once

#include "core/numerics/six_lanes.h"

namespace zelk {

// out = M v (M n x n, leading dimension n); out must not be v.
template <int NF>
inline void matVecOf(const double* M, const double* v, double* out, int nr) {
  if constexpr (NF == 6) {
    // By columns, rows 0-3 and 4-5 in two registers; each lane still sums
    // its entry in ascending order.
    using lanes::Pair, lanes::Quad;
    Quad s0 = {0.0, 0.0, 0.0, 0.0};
    Pair s1 = {0.0, 0.0};
    for (int j = 0; j < 6; ++j) {
      Quad m0;
      Pair m1;
      lanes::load6(M + 6 * j, m0, m1);
      const double b = v[j];
      const Quad b0 = {b, b, b, b};
      const Pair b1 = {b, b};
      s0 += m0 * b0;
      s1 += m1 * b1;
    }
    lanes::store6(out, s0, s1);
  } else if constexpr (NF > 0) {
    // By columns, which vectorise; each entry still sums in ascending order.
    double s[NF] = {};
    for (int j = 0; j < NF; ++j)
      for (int i = 0; i < NF; ++i) s[i] += M[i + NF * j] * v[j];
    for (int i = 0; i < NF; ++i) out[i] = s[i];
  } else {
    for (int i = 0; i < nr; ++i) {
      double s = 0.0;
      for (int j = 0; j < nr; ++j) s += M[i + nr * j] * v[j];
      out[i] = s;
    }
  }
}

inline void smallMatVec(const double* M, const double* v, double* out, int n) {
  if (n == 6)
    matVecOf<6>(M, v, out, 6);
  else
    matVecOf<0>(M, v, out, n);
}

// C = A B of order 6 (column-major; C must be neither): each entry summed
// over k in ascending order from 0.0, the rows of a column together.
void smallMatMat6(const double* A, const double* B, double* C);

// out = M^T v.
template <int NF>
inline void matTVecOf(const double* M, const double* v, double* out, int nr) {
  const int n = NF > 0 ? NF : nr;
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int j = 0; j < n; ++j) s += M[j + n * i] * v[j];
    out[i] = s;
  }
}

inline void smallMatTVec(const double* M, const double* v, double* out, int n) {
  if (n == 6)
    matTVecOf<6>(M, v, out, 6);
  else
    matTVecOf<0>(M, v, out, n);
}

}  // namespace zelk
