// One material point for calling a law directly: material 1 of a one-material
// table, six stress components, the internal variables of a 3D solid record.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "constitutive/interface/constmod.h"
#include "runtime/stop.h"
#include "support/scratch_dir.h"

namespace zelk::lawtest {

inline constexpr int NINT = 16;  // internal variables before the tangent block

struct LawPoint : ::testing::Test {
  testsupport::ScratchDir dir{"zelk-laws"};  // ErrMsg.dat of a stopped law lands here

  void SetUp() override {
    cmod->reset();
    ConstMod& c = *cmod;
    c.NSTRE = 6;
    c.NUMAT = 1;
    c.NMAT = 1;
    c.MATPROPS.allocate(100, 1);
    c.MATPROPS.fill(0.0);
    for (auto* t : {&c.NMATX_M, &c.FLXCRIT, &c.POTSCH, &c.TYPEFLUX, &c.INTSCH, &c.HARTYP}) {
      t->allocate(1);
      t->fill(0);
    }
    c.ELVAR.allocate(7);
    c.ELVAR.fill(0);
    setElementType(6);
    c.LAYOUT[21] = NINT;
    c.LAYOUT[23] = NINT + 36;
    c.NINTV = NINT;
    c.INTVAR.allocate(NINT + 36);
    c.INTVAR.fill(0.0);
    c.IELEM = 17;
    c.IGAUS = 3;
  }
  void TearDown() override { cmod->reset(); }

  static void setElementType(int t) {
    cmod->ELVAR(3) = t;
    cmod->NTYPEL = t;
  }
  static double& prop(int slot) { return cmod->MATPROPS(slot, 1); }
  static double* tangentBlock() { return cmod->INTVAR.ptr(NINT + 1); }

  // Runs f, expects the run to stop, and returns the report written to
  // ErrMsg.dat.
  std::string expectStop(const std::function<void()>& f) {
    try {
      f();
    } catch (const rt::RunStop& s) {
      EXPECT_NE(s.status, 0);
      return dir.read("ErrMsg.dat");
    }
    ADD_FAILURE() << "the law did not stop the run";
    return {};
  }
};

// Largest entry of a vector, for tolerances relative to a result's size.
inline double maxAbs(const double* v, int n) {
  double m = 0.0;
  for (int i = 0; i < n; ++i) m = std::max(m, std::fabs(v[i]));
  return m;
}

// Isotropic elastic matrix in the library's component order, column-major.
inline void isotropicD(double E, double nu, double* D) {
  const double lam = E * nu / ((1 + nu) * (1 - 2 * nu)), mu = E / (2 * (1 + nu));
  auto normal = [](int k) { return k == 0 || k == 1 || k == 3; };
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      D[i + 6 * j] = (normal(i) && normal(j)) ? lam + (i == j ? 2 * mu : 0.0) : (i == j ? mu : 0.0);
}

}  // namespace zelk::lawtest
