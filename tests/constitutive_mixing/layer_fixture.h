// One composite layer of one Gauss point ready for its mixing manager:
// materials and composite of test::Model, the imports of the 3D residual,
// and the layer copies filled as a fresh point fills them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "constitutive/interface/constitutive.h"
#include "constitutive/interface/constmod.h"
#include "constitutive/interface/transfer.h"
#include "constitutive/mixing/managers.h"
#include "constitutive/model_fixture.h"
#include "runtime/text.h"

namespace zelk::test {

// Isotropic stiffness entry (i, j) in the order xx, yy, xy, zz, xz, yz.
inline double isoC(int i, int j, double E, double nu) {
  const double lam = E * nu / ((1 + nu) * (1 - 2 * nu)), mu = E / (2 * (1 + nu));
  auto normal = [](int k) { return k == 0 || k == 1 || k == 3; };
  if (normal(i) && normal(j)) return lam + (i == j ? 2 * mu : 0.0);
  return (i == j) ? mu : 0.0;
}

struct Layer {
  Model m;
  std::vector<double> vb1, vb2, vb4;
  double sig[6] = {}, spl[6] = {};
  double damnum = 0, disinc = 0, damden = 0;

  explicit Layer(int nmats) : m(nmats) {}

  // "SP" layer: matrix m1 and fibre m2 with their fractions and six flags.
  void serialParallel(int m1, double v1, int m2, double v2, std::vector<int> flags) {
    rule("SP", {m1, m2}, {v1, v2});
    for (int i = 0; i < 6; ++i) m.SPDFLAG(1, 1, i + 1) = flags[i];
  }
  // "NT" layer of materials a (parallel), f (fibre), x (matrix).
  void nt(int a, double ka, int f, double kf, int x, double kx, double r, double L, double f2) {
    rule("NT", {a, f, x, f, x}, {ka, kf, kx});
    m.NTDATA(1, 1, 1) = r;
    m.NTDATA(2, 1, 1) = L;
    m.NTDATA(3, 1, 1) = f2;
  }
  void rule(const char* kind, const std::vector<int>& mats, const std::vector<double>& fr) {
    m.NULAY(1) = 1;
    m.TYLAY(1, 1) = rt::fpad(kind, 64);
    m.PVLAY(1, 1) = 1.0;
    m.NUCOMF(1, 1) = static_cast<int>(mats.size());
    for (size_t k = 0; k < mats.size(); ++k) {
      m.LCPRO(1, 1, static_cast<int>(k) + 1) = mats[k];
      m.LOCMA(1, 1, static_cast<int>(k) + 1) = static_cast<int>(k) + 1;
    }
    for (size_t k = 0; k < fr.size(); ++k) m.PARTV(1, 1, static_cast<int>(k) + 1) = fr[k];
  }
  // Tangent database, imports, and a fresh point's layer copies.
  void open(int KRESL = 1) {
    m.buildRecords();
    m.importPoint(KRESL);
    cmod->ILAY = 1;
    const int NC = cmod->NUMATS(1);
    vb1.assign(static_cast<size_t>(cmod->LREC1()) * 2 * (NC + 1), 0.0);
    vb2.assign(static_cast<size_t>(cmod->LREC2L()) * 2 * (NC + 1), 0.0);
    vb4.assign(static_cast<size_t>(cmod->LREC4()) * (NC + 1), 0.0);
    for (int k = 1; k <= NC + 1; ++k) {
      v2(9, 1, k) = v2(9, 2, k) = 1.0;
      if (k <= NC)
        for (int s = 1; s <= cmod->LREC4(); ++s) v4(s, k) = m.BAS4(s, cmod->IDMATS(k, 1));
    }
  }
  double& v1(int s, int state, int k) {
    return vb1[(s - 1) + static_cast<size_t>(cmod->LREC1()) * ((state - 1) + 2 * (k - 1))];
  }
  double& v2(int s, int state, int k) {
    return vb2[(s - 1) + static_cast<size_t>(cmod->LREC2L()) * ((state - 1) + 2 * (k - 1))];
  }
  double& v4(int s, int k) { return vb4[(s - 1) + static_cast<size_t>(cmod->LREC4()) * (k - 1)]; }
  // Stored layer tangent, entry (i, j), 0-based.
  double tangent(int i, int j) { return v2(cmod->LREC2() + i * 6 + j + 1, 2, cmod->NUMATS(1) + 1); }
  // Accept the iteration state as converged (state 2 -> state 1).
  void accept() {
    const int NC = cmod->NUMATS(1);
    for (int k = 1; k <= NC; ++k) {
      for (int s = 1; s <= cmod->LREC1(); ++s) v1(s, 1, k) = v1(s, 2, k);
      for (int s = 1; s <= cmod->LREC2L(); ++s) v2(s, 1, k) = v2(s, 2, k);
    }
  }

  // The layer through the dispatch, from the strain e (increment from the
  // accepted strain de).
  void run(const double* e, const double* de = nullptr) {
    double strat[6], stran[6], zero[6] = {}, F[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 6; ++i) {
      strat[i] = e[i];
      stran[i] = de ? de[i] : e[i];
    }
    CONSTITUTIVEMAIN(vb1.data(), vb2.data(), vb4.data(), stran, strat, zero, zero, F, 1.0, 1.0, 6, damnum,
                     disinc, damden, sig, spl, 20.0);
  }
  // Central-difference derivative of the layer stress at e (column-major),
  // and the largest entry of the stored tangent.
  double centralDifference(const double* e, double h, double* D) {
    double Cmax = 0;
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) Cmax = std::max(Cmax, std::fabs(tangent(i, j)));
    for (int j = 0; j < 6; ++j) {
      double ep[6], em[6], sp[6];
      for (int i = 0; i < 6; ++i) ep[i] = em[i] = e[i];
      ep[j] += h;
      em[j] -= h;
      run(ep);
      std::copy(sig, sig + 6, sp);
      run(em);
      for (int i = 0; i < 6; ++i) D[i + 6 * j] = (sp[i] - sig[i]) / (2 * h);
    }
    return Cmax;
  }
};

class MixingTest : public ::testing::Test {
 protected:
  void SetUp() override { cmod->reset(); }
  void TearDown() override {
    DEALLOCTRANSFERDATA();
    cmod->reset();
  }
};

}  // namespace zelk::test
