// Fixed-size dense helpers of the shell mechanics: column-major N x N
// matrices held in plain arrays, (i, j) at i + j*N counted from 0.
#pragma once

namespace zelk::shell_mat {

// C := A * B.
template <int N>
inline void mul(const double* A, const double* B, double* C) {
  double t[N * N];
  for (int j = 0; j < N; ++j)
    for (int i = 0; i < N; ++i) {
      double s = 0.0;
      for (int k = 0; k < N; ++k) s += A[i + k * N] * B[k + j * N];
      t[i + j * N] = s;
    }
  for (int i = 0; i < N * N; ++i) C[i] = t[i];
}

// C := A^T * B.
template <int N>
inline void mulTN(const double* A, const double* B, double* C) {
  double t[N * N];
  for (int j = 0; j < N; ++j)
    for (int i = 0; i < N; ++i) {
      double s = 0.0;
      for (int k = 0; k < N; ++k) s += A[k + i * N] * B[k + j * N];
      t[i + j * N] = s;
    }
  for (int i = 0; i < N * N; ++i) C[i] = t[i];
}

// y := A * x (y may be x).
template <int N>
inline void mulVec(const double* A, const double* x, double* y) {
  double t[N];
  for (int i = 0; i < N; ++i) {
    double s = 0.0;
    for (int k = 0; k < N; ++k) s += A[i + k * N] * x[k];
    t[i] = s;
  }
  for (int i = 0; i < N; ++i) y[i] = t[i];
}

// y := A^T * x (y may be x).
template <int N>
inline void mulTVec(const double* A, const double* x, double* y) {
  double t[N];
  for (int i = 0; i < N; ++i) {
    double s = 0.0;
    for (int k = 0; k < N; ++k) s += A[k + i * N] * x[k];
    t[i] = s;
  }
  for (int i = 0; i < N; ++i) y[i] = t[i];
}

// C := T^T * C * T.
template <int N>
inline void congruence(const double* T, double* C) {
  double W[N * N];
  mul<N>(C, T, W);
  mulTN<N>(T, W, C);
}

// out := L * C * R.
template <int N>
inline void sandwich(const double* L, const double* C, const double* R, double* out) {
  mul<N>(L, C, out);
  mul<N>(out, R, out);
}

template <int N>
inline void identity(double* A) {
  for (int i = 0; i < N * N; ++i) A[i] = 0.0;
  for (int i = 0; i < N; ++i) A[i + i * N] = 1.0;
}

template <int N>
inline void zero(double* A) {
  for (int i = 0; i < N * N; ++i) A[i] = 0.0;
}

}  // namespace zelk::shell_mat
