// One component of a beam section point with one material, set up for the
// beam component laws: 6 stored components, identity maps, a fresh record.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>

#include "beam/laws/laws_b3d.h"
#include "constitutive_laws/law_fixture.h"
#include "constitutive_plasticity/fixture.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/stop.h"
#include "support/scratch_dir.h"

namespace zelk::testlaws {

// The elastic matrices of the constitutive library's tests serve here too.
using test::identity;
using test::isotropic;
using test::Mat6;
using test::stopMessage;
using test::Vec6;

// Tables of component records keyed by (element, axis point, quadrilateral,
// component, state), behind the record hooks of the laws.
struct RecordTables {
  using Key = std::tuple<int, int, int, int, int>;
  std::map<Key, std::array<double, kLawRecord>> material;
  std::map<Key, std::array<double, 36>> stress;
  void connect() {
    lb3.BASE2 = [this](int e, int g, int q, int c, int s, int task) {
      const Key k{e, g, q, c, s};
      if (task == 1)
        material[k] = lb3.VB2;
      else
        lb3.VB2 = material.count(k) ? material[k] : std::array<double, kLawRecord>{};
    };
    lb3.BASE3 = [this](int e, int g, int q, int c, int s, int task) {
      const Key k{e, g, q, c, s};
      if (task == 1)
        stress[k] = lb3.VB3;
      else
        lb3.VB3 = stress.count(k) ? stress[k] : std::array<double, 36>{};
    };
  }
};

inline Vec6 times(const Mat6& D, const Vec6& e) {
  Vec6 s{};
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) s[i] += D[i + 6 * j] * e[j];
  return s;
}

// Entry (i, j) of a tangent slot of a 6-component record (row by row).
inline double slot(const double* DMATP, int i, int j) { return DMATP[i * 6 + j]; }

struct LawFixture : ::testing::Test {
  // A stopped law writes its error block in the working directory.
  testsupport::ScratchDir scratch_{"beamlaws"};
  Mat6 I = identity();
  double F0[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

  void SetUp() override {
    ctl->reset();
    mdl.reset();
    lb3.reset();
    ctl->MSTRE = ctl->NSTRE = ctl->NSTR1 = 6;
    ctl->NTYPE = 1;
    ctl->TOLER = 1.0e-2;
    ctl->KRESL = 2;
    ctl->IELEM = 3;
    mdl.PROPS.allocate(2, 100);
    for (auto* t : {&mdl.NCRIT, &mdl.NCRIP, &mdl.NTINT, &mdl.NFLUG, &mdl.NHARD, &mdl.NMATX}) t->allocate(2);
    mdl.NOUTP.allocate(4);
    lb3.NUMAT = 1;
    lb3.ICOMP = 1;
    lb3.NCOMP = 1;
    lb3.VB2[10] = 1.0;  // word 11 of a fresh record
  }
  void TearDown() override {
    ctl->reset();
    mdl.reset();
    lb3.reset();
  }
  static double& P(int k, int m = 1) { return mdl.PROPS(m, k); }
  // Material m with the model codes (criterion, potential, law, flow, hardening, tangent).
  static void codes(int crit, int pot, int law, int flow, int hard, int tangent, int m = 1) {
    mdl.NCRIT(m) = crit;
    mdl.NCRIP(m) = pot;
    mdl.NTINT(m) = law;
    mdl.NFLUG(m) = flow;
    mdl.NHARD(m) = hard;
    mdl.NMATX(m) = tangent;
  }
};

}  // namespace zelk::testlaws
