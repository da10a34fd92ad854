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

namespace zelk::test {

struct PointFixture : ::testing::Test {
  void SetUp() override { setPoint(6, 6); }
  void TearDown() override { cmod.reset(); }

  static void setPoint(int nstre, int kind) {
    cmod.reset();
    cmod.NSTRE = nstre;
    cmod.NTYPEL = kind;
    cmod.ELVAR.allocate(7);
    cmod.ELVAR(3) = kind;
    cmod.NUMAT = 1;
    cmod.MATPROPS.allocate(100, 1);
    for (auto* t : {&cmod.FLXCRIT, &cmod.POTSCH, &cmod.INTSCH, &cmod.HARTYP, &cmod.TYPEFLUX, &cmod.NMATX_M})
      t->allocate(1);
    cmod.INTSCH(1) = 1;
    cmod.AXISX.allocate(1, 20);
    cmod.AXISY.allocate(1, 20);
    cmod.INTVAR.allocate(60);
    cmod.INTVAR(11) = 1.0;  // strength factor of a sound point
    cmod.VARFAT.allocate(8);
  }
  static double& P(int slot) { return cmod.MATPROPS(slot, 1); }
};

using Vec6 = std::array<double, 6>;

// Central difference of f along component i of x.
inline double centralDiff(const std::function<double(const Vec6&)>& f, Vec6 x, int i, double h) {
  Vec6 a = x, b = x;
  a[i] += h;
  b[i] -= h;
  return (f(a) - f(b)) / (2.0 * h);
}

}  // namespace zelk::test
