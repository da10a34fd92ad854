// Newmark loads of one unit-cube hexahedron against hand-computed ones.
//
// E = 1000, nu = 0, rho = 3, consistent mass. The velocity is the uniform
// stretching v = v0 z e_z, the acceleration the rigid a = a0 e_z. On the z
// rows (x and y rows get nothing):
//   M v: rho v0 / 12 at the top nodes, rho v0 / 24 at the bottom ones
//        (the integral of N_i z over the cube);
//   M a: rho a0 / 8 at every node;
//   K v: +-E v0 / 4 at the top and bottom nodes (the traction of the
//        stretching, a quarter of the face each); K a = 0;
//   C = alpha M + beta K (Rayleigh).
#include <gtest/gtest.h>

#include <cmath>

#include "iteration_fixture.h"
#include "solid3d/iteration/iteration.h"

namespace zelk::itertest {
namespace {

using NewmarkLoads = IterationModel;

TEST_F(NewmarkLoads, FirstIterationAndIterateLoadsOfOneElement) {
  const double E = 1000.0, rho = 3.0, v0 = 0.4, a0 = -2.5, dt = 0.1, bN = 0.3025, gN = 0.6;
  struct Case {
    const char* name;
    int scheme;  // 1 Newmark, 2 first order
    double alpha, beta;
    bool active;
  };
  const Case cases[] = {
      {"Newmark, Rayleigh damping", 1, 0.7, 0.003, true},
      {"Newmark, no damping", 1, 0.0, 0.0, true},
      {"Newmark, stiffness damping alone", 1, 0.0, 0.003, true},
      {"first order, Rayleigh damping", 2, 0.7, 0.003, true},
      {"Newmark, Rayleigh damping, inactive element", 1, 0.7, 0.003, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    build(latticeMesh(8, 1, 0.0, 2), Material{E, 0.0, rho});
    elm->EDISP.allocate(ctl->MEVAB, 3);
    ctl->IDINA = 1;
    ctl->IMASS = 1;
    ctl->ITIMS = c.scheme;
    ctl->DTIME = dt;
    ctl->BETAN = bN;
    ctl->GAMMN = gN;
    ctl->RAYLM = c.alpha;
    ctl->RAYLK = c.beta;
    mdl.ACTIV(1) = c.active ? 1 : 0;
    for (int n = 1; n <= ctl->NPOIN; ++n) {
      mdl.TDISP(3 * n, 2) = v0 * mdl.COORD(3, n);
      mdl.TDISP(3 * n, 3) = a0;
    }
    // External load and internal force of the last state, distinct per row.
    BASE5O_V3D(1);
    const int nev = ctl->NEVAB;
    for (int i = 1; i <= nev; ++i) elm->TLOAD(i) = 10.0 + i, elm->ELOAD(i, 2) = 0.5 * i;
    BASE5I_V3D(1);

    // Hand-computed products on row i of the element.
    const auto products = [&](int i, double& Mv, double& Ma, double& Cv, double& Ca) {
      Mv = Ma = Cv = Ca = 0.0;
      if (i % 3 != 0) return;
      const bool top = mdl.COORD(3, std::abs(elm->LNODS(i / 3))) > 0.5;
      Mv = rho * v0 * (top ? 1.0 / 12 : 1.0 / 24);
      Ma = rho * a0 / 8;
      Cv = c.alpha * Mv + c.beta * E * v0 * (top ? 0.25 : -0.25);
      Ca = c.alpha * Ma;
    };
    const double a3 = 1 / (bN * dt), a4 = 1 / (2 * bN) - 1, c1 = 1 - gN / bN, c2 = dt * (1 - gN / (2 * bN));
    const bool damped = c.alpha != 0.0 || c.beta != 0.0;
    const double tol = 1e-11;  // round-off of sums of terms up to 1e2

    EQFOR0_V3D();
    BASE5O_V3D(1);
    for (int i = 1; i <= nev; ++i) {
      double Mv, Ma, Cv, Ca, want = (10.0 + i) - 0.5 * i;
      products(i, Mv, Ma, Cv, Ca);
      if (c.active && c.scheme == 1) want += a3 * Mv + a4 * Ma - (damped ? c1 * Cv + c2 * Ca : 0.0);
      EXPECT_NEAR(elm->ELOAD(i, 1), want, tol) << "EQFOR0 row " << i;
      EXPECT_EQ(elm->ELOAD(i, 2), 0.5 * i) << "column 2 untouched";
    }

    for (int i = 1; i <= nev; ++i) elm->ELOAD(i, 1) = -1.0 * i;
    BASE5I_V3D(1);
    EQFOR1_V3D();
    BASE5O_V3D(1);
    for (int i = 1; i <= nev; ++i) {
      double Mv, Ma, Cv, Ca, want = -1.0 * i;
      products(i, Mv, Ma, Cv, Ca);
      if (c.active) want += c.scheme == 1 ? Ma + (damped ? Cv : 0.0) : Cv;
      EXPECT_NEAR(elm->ELOAD(i, 1), want, tol) << "EQFOR1 row " << i;
    }
  }
}

}  // namespace
}  // namespace zelk::itertest
