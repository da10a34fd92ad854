// One material point of one material, set up in the constitutive module for
// the plasticity and damage routines.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

#include "constitutive/interface/constmod.h"
#include "constitutive/plasticity/plasticity.h"
#include "runtime/fpenv.h"
#include "support/scratch_dir.h"

namespace zelk::test {

struct PointFixture : ::testing::Test {
  // A stopped law writes its error report in the working directory.
  testsupport::ScratchDir scratch_{"point"};
  void SetUp() override { setPoint(6, 6); }
  void TearDown() override { cmod->reset(); }

  static void setPoint(int nstre, int kind) {
    cmod->reset();
    cmod->NSTRE = nstre;
    cmod->NTYPEL = kind;
    cmod->ELVAR.allocate(7);
    cmod->ELVAR(3) = kind;
    cmod->NUMAT = 1;
    cmod->MATPROPS.allocate(100, 1);
    for (auto* t :
         {&cmod->FLXCRIT, &cmod->POTSCH, &cmod->INTSCH, &cmod->HARTYP, &cmod->TYPEFLUX, &cmod->NMATX_M})
      t->allocate(1);
    cmod->INTSCH(1) = 1;
    cmod->AXISX.allocate(1, 20);
    cmod->AXISY.allocate(1, 20);
    cmod->INTVAR.allocate(60);
    cmod->INTVAR(11) = 1.0;  // strength factor of a sound point
    cmod->VARFAT.allocate(8);
  }
  static double& P(int slot) { return cmod->MATPROPS(slot, 1); }
};

using Vec6 = std::array<double, 6>;

// Central difference of f along component i of x.
inline double centralDiff(const std::function<double(const Vec6&)>& f, Vec6 x, int i, double h) {
  Vec6 a = x, b = x;
  a[i] += h;
  b[i] -= h;
  return (f(a) - f(b)) / (2.0 * h);
}

// Isotropic elastic matrix (engineering shears) and the identity, 6 x 6 column-major.
using Mat6 = std::array<double, 36>;
inline Mat6 isotropic(double E, double nu) {
  Mat6 D{};
  const double l = E * nu / ((1 + nu) * (1 - 2 * nu)), G = E / (2 * (1 + nu));
  for (int i : {0, 1, 3})
    for (int j : {0, 1, 3}) D[i + 6 * j] = l + (i == j ? 2 * G : 0.0);
  for (int i : {2, 4, 5}) D[i + 6 * i] = G;
  return D;
}
inline Mat6 identity() {
  Mat6 I{};
  for (int i = 0; i < 6; ++i) I[i + 6 * i] = 1.0;
  return I;
}

}  // namespace zelk::test
