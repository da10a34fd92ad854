// One plane Gauss point with one component material, driven through the
// dispatcher as the mixing manager would: trial stress from the total
// strain, the component's records in the Gauss-point database, and a commit
// that makes the current iteration the converged state.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/state2d.h"

namespace zelk::test2d {

using Vec = std::array<double, 4>;
using Mat = std::array<double, 16>;  // column-major 4 x 4

inline Mat identity4() {
  Mat m{};
  for (int i = 0; i < 4; ++i) m[i * 5] = 1.0;
  return m;
}

// Isotropic elastic matrix of the plane element types (xx, yy, xy, zz).
inline Mat elasticMatrix(double E, double nu, int ntype) {
  Mat d{};
  auto at = [&](int i, int j) -> double& { return d[(i - 1) + 4 * (j - 1)]; };
  if (ntype == 3) {
    const double c = E / (1.0 - nu * nu);
    at(1, 1) = at(2, 2) = c, at(1, 2) = at(2, 1) = c * nu, at(3, 3) = c * (1.0 - nu) / 2.0;
    return d;
  }
  const double l = E * nu / ((1.0 + nu) * (1.0 - 2.0 * nu)), g = E / (2.0 * (1.0 + nu));
  for (int i : {1, 2, 4})
    for (int j : {1, 2, 4}) at(i, j) = l + (i == j ? 2.0 * g : 0.0);
  at(3, 3) = g;
  return d;
}

class LawPoint : public ::testing::Test {
 protected:
  Mat D{}, Dman{}, aemx = identity4(), asmt = identity4(), asmti = identity4();
  Vec stress{}, plastic{}, strain{}, thermal{}, rate{}, rateInc{};
  double rotm3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, fgrad[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double dvolu = 1.0, scalA = 0.0, scalB = 0.0;
  int numtan = 0;
  Mat tangent{};

  void SetUp() override {
    resetPlaneState();
    law2d.reset();
  }
  void TearDown() override {
    resetPlaneState();
    law2d.reset();
  }

  // One material (law `code`) in a one-component composite, plane type ntype.
  void setup(int code, int ntype, double E, double nu) {
    stress = plastic = strain = thermal = rate = rateInc = last = lastStrain = lastPlastic = lastRate = Vec{};
    lastScalA = convergedScalA = 0.0;
    aemx = asmt = asmti = identity4();
    numtan = 0, scalA = scalB = 0.0, dvolu = 1.0;
    ctl->NTYPE = ntype, ctl->MSTRE = 4, ctl->NSTRE = ntype == 3 ? 3 : 4, ctl->NSTR1 = 4;
    ctl->NMATS = ctl->NMATC = 1, ctl->IMAT = ctl->IMATC = 1, ctl->NCOMP = 1, ctl->IELEM = 1;
    mdl.PROPS.allocate(1, 100);
    mdl.PROPS(1, 1) = E, mdl.PROPS(1, 2) = nu;
    for (auto* a : {&mdl.NTINT, &mdl.NCRIT, &mdl.NCRIP, &mdl.NFLUG, &mdl.NHARD, &mdl.NMATX, &mdl.NUCOM})
      a->allocate(1);
    mdl.NTINT(1) = code, mdl.NUCOM(1) = 1;
    mdl.LOCMA.allocate(1, 1, 3);
    mdl.LOCMA(1, 1, 1) = 1;
    mdl.NULAY.allocate(1), mdl.LCPRO.allocate(1, 1, 3), mdl.PARTV.allocate(1, 1, 3), mdl.PVLAY.allocate(1, 1);
    mdl.NULAY(1) = 1, mdl.LCPRO(1, 1, 1) = 1, mdl.PARTV(1, 1, 1) = 1.0, mdl.PVLAY(1, 1) = 1.0;
    c2d.MAXCOM = 1, c2d.NVINT = 17, c2d.NVB2 = 33;
    db2d.POS_12.allocate(1, 3, 3, 4);
    for (int r = 1; r <= 4; ++r) db2d.POS_12(1, 1, 1, r) = r;
    db2d.VB2_V2D.allocate(33);
    db2d.BAS2_V2D.allocate(4, 33);
    for (int r = 1; r <= 4; ++r) db2d.BAS2_V2D(r, 9) = 1.0;
    D = Dman = elasticMatrix(E, nu, ntype);
  }

  // Integrates the component from the converged state to the total strain
  // eps (rate v): returns the stress. Nothing is kept until commit().
  Vec step(const Vec& eps, const Vec& v = Vec{}) {
    Vec inc{}, trial{};
    for (int i = 0; i < 4; ++i) inc[i] = eps[i] - strain[i], rateInc[i] = v[i] - rate[i];
    for (int i = 0; i < ctl->NSTRE; ++i)
      for (int j = 0; j < ctl->NSTRE; ++j) trial[i] += Dman[i + 4 * j] * eps[j];
    Vec out = stress, strat = eps, strap = plastic, vrate = v;
    tangent = D;
    MODULP_V2D(out.data(), trial.data(), strap.data(), thermal.data(), tangent.data(), dvolu, scalA, scalB,
               strat.data(), inc.data(), aemx.data(), asmt.data(), Dman.data(), rotm3, asmti.data(),
               rateInc.data(), vrate.data(), fgrad, numtan, 0.0, 0.0, 1, 1);
    last = out, lastStrain = eps, lastPlastic = strap, lastRate = v, lastScalA = scalA;
    scalA = convergedScalA;
    return out;
  }
  // The current iteration becomes the converged state.
  void commit() {
    stress = last, strain = lastStrain, plastic = lastPlastic, rate = lastRate;
    scalA = convergedScalA = lastScalA;
    for (int w = 1; w <= 33; ++w) db2d.BAS2_V2D(2, w) = db2d.BAS2_V2D(4, w);
  }
  // Von Mises yield and potential with flow switch nflug, strain hardening
  // (scheme 3) on the table (0, s0), (10, s0 + 10 H); the converged record
  // holds the virgin threshold.
  void vonMisesTable(double s0, double H, int nflug = 2) {
    mdl.NCRIT(1) = mdl.NCRIP(1) = 2, mdl.NFLUG(1) = nflug, mdl.NHARD(1) = 3;
    mdl.PROPS(1, 7) = s0, mdl.PROPS(1, 8) = 5, mdl.PROPS(1, 9) = 2;
    mdl.XEPS.allocate(1, 100), mdl.YSIG.allocate(1, 100);
    mdl.XEPS(1, 1) = 0.0, mdl.XEPS(1, 2) = 10.0, mdl.YSIG(1, 1) = s0, mdl.YSIG(1, 2) = s0 + 10.0 * H;
    convergedWord(4) = s0, convergedWord(11) = 1.0, convergedWord(12) = s0;
  }
  double word(int k, int state = 2) { return db2d.BAS2_V2D(state == 1 ? 2 : 4, k); }
  double& convergedWord(int k) { return db2d.BAS2_V2D(2, k); }
  Vec lastPlastic{};  // plastic strain of the last step

 private:
  Vec last{}, lastStrain{}, lastRate{};
  double lastScalA = 0.0, convergedScalA = 0.0;
};

}  // namespace zelk::test2d
