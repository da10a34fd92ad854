// One material point handed straight to a law: module values of a single
// material, the point's internal variables and its tangent block, and the
// checks every law's test needs (finite-difference tangents, stops).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constmod.h"
#include "runtime/stop.h"
#include "support/scratch_dir.h"

namespace zelk::test {

using Vec = std::array<double, 6>;
using Mat = std::array<double, 36>;  // column-major 6 x 6

// The module set for material 1 with N components, element kind `kind`.
// INTVAR holds 17 + N internal variables and then the N x N tangent block.
inline void setupPoint(int N, int kind = 6) {
  ConstMod& c = *cmod;
  c.reset();
  c.NSTRE = N;
  c.NUMAT = 1;
  c.IELEM = 7;
  c.IGAUS = 3;
  c.MATPROPS.allocate(100, 1);
  for (auto* t : {&c.NMATX_M, &c.FLXCRIT, &c.POTSCH, &c.TYPEFLUX, &c.INTSCH, &c.HARTYP}) t->allocate(1);
  c.NMATX_M(1) = 1;
  c.TYPEFLUX(1) = 2;
  c.ELVAR.allocate(7);
  c.ELVAR(3) = kind;
  c.NTYPEL = kind;
  c.NINTV = 17 + N;
  c.LTANG = N * N;
  c.LAYOUT[21] = c.NINTV;
  c.INTVAR.allocate(c.NINTV + N * N);
  c.VARFAT.allocate(8);
  c.KRESL = 2;
  c.TOLER = 1e-3;
}

inline double& prop(int slot) { return cmod->MATPROPS(slot, 1); }
inline double& iv(int slot) { return cmod->INTVAR(slot); }
inline double* tangentBlock() { return cmod->INTVAR.ptr(cmod->NINTV + 1); }

// Isotropic elastic matrix of N = 4 or 6 components (engineering shears).
inline Mat isoMatrix(double E, double nu, int N) {
  Mat D{};
  const double lam = E * nu / ((1 + nu) * (1 - 2 * nu)), G = E / (2 * (1 + nu));
  const int normal[3] = {0, 1, 3};
  for (int a : normal)
    for (int b : normal)
      if (a < N && b < N) D[a + N * b] = lam + (a == b ? 2 * G : 0.0);
  for (int s : {2, 4, 5})
    if (s < N) D[s + N * s] = G;
  return D;
}

inline Vec matVec(const Mat& D, const Vec& e, int N) {
  Vec s{};
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) s[i] += D[i + N * j] * e[j];
  return s;
}

// Largest |A - B| over the largest |B|: a relative gap on the scale of B.
inline double relGap(const double* A, const double* B, int n) {
  double gap = 0.0, scale = 0.0;
  for (int i = 0; i < n; ++i) {
    gap = std::max(gap, std::fabs(A[i] - B[i]));
    scale = std::max(scale, std::fabs(B[i]));
  }
  return gap / scale;
}

// Central finite difference of a stress function of N strain components,
// returned column-major: column n is dS/de_n.
inline Mat centralDifference(const std::function<Vec(const Vec&)>& stress, const Vec& e0, int N, double h) {
  Mat D{};
  for (int n = 0; n < N; ++n) {
    Vec ep = e0, em = e0;
    ep[n] += h;
    em[n] -= h;
    const Vec sp = stress(ep), sm = stress(em);
    for (int m = 0; m < N; ++m) D[m + N * n] = (sp[m] - sm[m]) / (2 * h);
  }
  return D;
}

// The tangent block (row by row) as a column-major matrix.
inline Mat blockMatrix(const double* DMATP, int N) {
  Mat D{};
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) D[i + N * j] = DMATP[i * N + j];
  return D;
}

// Runs f, which must end the run; returns the stop's console message. Runs
// in a scratch directory because the fatal exit writes ErrMsg.dat.
inline std::string stopMessage(const std::function<void()>& f) {
  testsupport::ScratchDir dir("zelk_laws");
  try {
    f();
  } catch (const rt::RunStop& s) {
    EXPECT_NE(s.status, 0);
    return s.message;
  }
  ADD_FAILURE() << "the run did not stop";
  return {};
}

}  // namespace zelk::test
