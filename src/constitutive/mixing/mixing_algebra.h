// Small dense algebra shared by the serial/parallel and "NT" routines:
// column-major matrices of order at most 6, integer projectors taken as
// numbers, and the layer-record addressing of the managers.
#pragma once

#include <cmath>
#include <cstddef>

#include "constitutive/interface/constmod.h"

namespace zelk::mix {

inline constexpr int MAXN = 6;

// C (m x n) = A (m x k) * B (k x n).
inline void mul(int m, int k, int n, const double* A, const double* B, double* C) {
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) {
      double s = 0.0;
      for (int l = 0; l < k; ++l) s += A[i + l * m] * B[l + j * k];
      C[i + j * m] = s;
    }
}

// The integer projectors in real form with their transposes (pp may be
// null where only the serial side is used).
struct Split {
  int N = 0, NP = 0, NS = 0;
  double PP[MAXN * MAXN], PPt[MAXN * MAXN], PS[MAXN * MAXN], PSt[MAXN * MAXN];
  Split(const int* pp, const int* ps, int n, int np)
      : N(n), NP(np > 0 ? np : 0), NS(n - np > 0 ? n - np : 0) {
    for (int i = 0; i < NP; ++i)
      for (int j = 0; j < N; ++j) PPt[j + i * N] = PP[i + j * NP] = pp ? pp[i + j * NP] : 0;
    for (int i = 0; i < N; ++i)
      for (int j = 0; j < NS; ++j) PSt[j + i * NS] = PS[i + j * N] = ps[i + j * N];
  }
  // Parallel and serial parts of a vector.
  void par(const double* x, double* xp) const { mul(NP, N, 1, PP, x, xp); }
  void ser(const double* x, double* xs) const { mul(NS, N, 1, PSt, x, xs); }
  // x = PP^T xp + PS xs.
  void join(const double* xp, const double* xs, double* x) const {
    double a[MAXN], b[MAXN];
    mul(N, NP, 1, PPt, xp, a);
    mul(N, NS, 1, PS, xs, b);
    for (int i = 0; i < N; ++i) x[i] = a[i] + b[i];
  }
  // Blocks of X: PP X PP^T, PP X PS, PS^T X PP^T, PS^T X PS (null skips one).
  void blocks(const double* X, double* XPP, double* XPS, double* XSP, double* XSS) const {
    double XPt[MAXN * MAXN], XS[MAXN * MAXN];
    mul(N, N, NP, X, PPt, XPt);
    mul(N, N, NS, X, PS, XS);
    if (XPP) mul(NP, N, NP, PP, XPt, XPP);
    if (XPS) mul(NP, N, NS, PP, XS, XPS);
    if (XSP) mul(NS, N, NP, PSt, XPt, XSP);
    if (XSS) mul(NS, N, NS, PSt, XS, XSS);
  }
};

// Projectors from one flag per component (1 parallel, else serial); returns NPAR.
inline int buildProjectors(const int* flags, int n, int* PP, int* PS) {
  int np = 0;
  for (int i = 0; i < n; ++i) np += (flags[i] == 1);
  const int ns = n - np;
  for (int i = 0; i < np * n; ++i) PP[i] = 0;
  for (int i = 0; i < n * ns; ++i) PS[i] = 0;
  for (int i = 0, p = 0, s = 0; i < n; ++i) {
    if (flags[i] == 1)
      PP[p++ + i * np] = 1;
    else
      PS[i + n * s++] = 1;
  }
  return np;
}

// AI = A^-1 through the 3D inversion routine. False, with AI untouched, for
// an exactly singular matrix of order 2 or 3, which that routine skips
// without a word.
bool invert(int n, const double* A, double* AI);
// The same where no way on exists: a singular matrix ends the run with the
// message of the general inversion.
void invertOrStop(int n, const double* A, double* AI);

inline double norm(const double* v, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += v[i] * v[i];
  return std::sqrt(s);
}

// Record (state, component) of the layer copies.
inline double* rec1(double* VB1, int state, int comp) {
  return VB1 + static_cast<std::size_t>(cmod->LREC1()) * ((state - 1) + 2 * (comp - 1));
}
inline double* rec2(double* VB2, int state, int comp) {
  return VB2 + static_cast<std::size_t>(cmod->LREC2L()) * ((state - 1) + 2 * (comp - 1));
}
inline const double* rec1(const double* VB1, int state, int comp) {
  return rec1(const_cast<double*>(VB1), state, comp);
}
inline const double* rec2(const double* VB2, int state, int comp) {
  return rec2(const_cast<double*>(VB2), state, comp);
}
inline double* rec4(double* VB4, int comp) {
  return VB4 + static_cast<std::size_t>(cmod->LREC4()) * (comp - 1);
}
inline const double* rec4(const double* VB4, int comp) { return rec4(const_cast<double*>(VB4), comp); }

// Tangent block of a VB2 record (row by row) into a column-major matrix and back.
inline void getTangent(const double* r, int n, double* C) {
  const int K = cmod->LREC2();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) C[i + j * n] = r[K + i * n + j];
}
inline void putTangent(const double* C, int n, double* r) {
  const int K = cmod->LREC2();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) r[K + i * n + j] = C[i + j * n];
}

// Shear-lag abscissa a/beta of an "NT" layer (where cosh(beta x) is a third
// of cosh(beta L)); the parallel share is it over L, times 1 - damage.
double shearLagAbscissa(double kf, double km, double Ef, double Em, double num, double Gm, double r,
                        double L);

}  // namespace zelk::mix
