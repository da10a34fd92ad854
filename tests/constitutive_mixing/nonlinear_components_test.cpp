// Layers with a damaging or a plastic matrix: the iterations converge
// within their limit to states that satisfy the rule, and the run totals
// of damage and dissipation are those of the converged state alone, counted
// once however many passes or perturbed evaluations it took, each component
// by its share of the point volume.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "constitutive_mixing/layer_fixture.h"

using namespace zelk;
using test::Layer;
using test::MixingTest;

namespace {

constexpr double TAU0 = 0.03;

// Material m: isotropic damage with the energy norm, exponential softening.
void damaging(Layer& L, int m, double E) {
  L.m.isotropic(m, E, 0.2);
  L.m.NTINT(m) = 4;
  L.m.PROPS(m, 30) = TAU0;
  L.m.PROPS(m, 31) = 1.0;
  L.m.PROPS(m, 54) = 1e-3;
}

}  // namespace

TEST_F(MixingTest, DamagingMatrixCountsItsDissipationOnce) {
  struct Case {
    const char* rule;
    int kresl, nmatx;  // kresl 2 with nmatx 3: the matrix's tangent by perturbation
  };
  const double e[6] = {1.5e-3, 1.2e-3, 8e-4, 1e-3, -5e-4, 4e-4};
  for (const Case& k : {Case{"SP", 1, 1}, Case{"NT", 1, 1}, Case{"P", 2, 3}, Case{"SP", 2, 3}}) {
    SCOPED_TRACE(::testing::Message() << k.rule << " KRESL " << k.kresl);
    cmod->reset();
    Layer L(5);
    const std::string rule = k.rule;
    int matrix = 1;
    if (rule == "SP") {
      damaging(L, 1, 4000);
      L.m.isotropic(2, 80000, 0.25);
      L.serialParallel(1, 0.4, 2, 0.6, {1, 0, 0, 1, 0, 0});
    } else if (rule == "NT") {
      matrix = 3;
      L.m.isotropic(1, 30000, 0.3);
      L.m.isotropic(2, 200000, 0.2);
      damaging(L, 3, 4000);
      L.nt(1, 0.2, 2, 0.5, 3, 0.3, 1.0, 15.0, 1.0);
    } else {
      damaging(L, 1, 4000);
      L.m.isotropic(2, 80000, 0.25);
      L.rule("P", {1, 2}, {0.4, 0.6});
    }
    L.open(k.kresl);
    cmod->FLXCRIT(matrix) = 7;
    cmod->NMATX_M(matrix) = k.nmatx;
    const int NC = cmod->NUMATS(1);
    // The point database starts the damage threshold at tau0.
    for (int c = 1; c <= NC; ++c)
      if (cmod->IDMATS(c, 1) == matrix) L.v2(8, 1, c) = L.v2(8, 2, c) = TAU0;
    L.damnum = 10.0;  // totals of earlier points
    L.disinc = 20.0;
    L.damden = 30.0;
    L.run(e);
    ASSERT_EQ(cmod->IERR_SP, 1);
    ASSERT_EQ(cmod->IERR_NT, 1);
    if (rule != "P") {
      EXPECT_GT(cmod->NPASS, 1) << "damage makes the iteration work";
      EXPECT_LT(cmod->NPASS, 160);
    }
    // One pass over the converged components, each by its share of the
    // point volume (V = 1 here): its fraction, and in an NT layer the
    // matrix's n k3 in parallel and (1 - n) k3 in series.
    double n = 1.0;
    if (rule == "NT") CALNPAR(0.0, n);
    double num = 0, dis = 0, den = 0;
    for (int c = 1; c <= NC; ++c) {
      if (cmod->IDMATS(c, 1) != matrix) continue;
      const double w = rule != "NT" ? cmod->VOLFMAT(c, 1) : c == 3 ? n * 0.3 : (1 - n) * 0.3;
      const double d = L.v2(6, 2, c);
      num += w * d;
      dis += w * (L.v2(7, 2, c) - L.v2(7, 1, c));
      den += w * (d > 0 ? 1.0 : 0.0);
    }
    EXPECT_GT(dis, 0.0);
    EXPECT_NEAR(L.damnum, 10.0 + num, 1e-12);
    EXPECT_NEAR(L.disinc, 20.0 + dis, 1e-12);
    EXPECT_NEAR(L.damden, 30.0 + den, 1e-12);
    if (rule == "NT") {
      // A damaging step recomposes the layer tangent from the components'
      // tangents, here their elastic ones (initial stiffness): the initial tensor.
      EXPECT_EQ(L.v2(9, 2, 6), 0.0);
      // Layer damage: matrix share n k3 in parallel, (1 - n) k3 in series.
      double n;
      CALNPAR(0.0, n);
      EXPECT_NEAR(L.v2(6, 2, 6), n * 0.3 * L.v2(6, 2, 3) + (1 - n) * 0.3 * L.v2(6, 2, 5), 1e-15);
      for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) EXPECT_NEAR(L.tangent(i, j), L.m.BAS4(58 + 6 * i + j, 6), 1e-6) << i << j;
    }
    if (rule == "SP") {
      EXPECT_NEAR(L.v2(6, 2, 3), 0.4 * L.v2(6, 2, 1), 1e-15);  // layer damage
      // The converged state satisfies the rule: equal serial stresses.
      for (int i : {1, 2, 4, 5})
        EXPECT_NEAR(L.v1(i + 1, 2, 1), L.v1(i + 1, 2, 2), 1e-4 * std::fabs(L.v1(i + 1, 2, 2)) + 1e-9) << i;
    }
    DEALLOCTRANSFERDATA();
  }
}

// A von Mises matrix with linear hardening yields under a transverse pull:
// the SP and NT iterations converge within their limit, with initial or
// current stiffnesses, to a state that satisfies the rule itself.
TEST_F(MixingTest, PlasticMatrixConvergesToTheRule) {
  const double S0 = 1.7320508075688772;
  const double e[6] = {1e-3, 4e-3, 1.5e-3, -5e-4, 0, 0};
  for (const char* rule : {"SP", "NT"})
    for (int kresl : {1, 2}) {
      SCOPED_TRACE(::testing::Message() << rule << " KRESL " << kresl);
      cmod->reset();
      Layer L(5);
      const bool sp = std::string(rule) == "SP";
      const int matrix = sp ? 1 : 3;
      L.m.isotropic(1, 30000, 0.3);
      L.m.isotropic(2, 20000, 0.2);
      L.m.isotropic(3, 30000, 0.3);
      L.m.isotropic(matrix, 1000, 0.25);
      L.m.NTINT(matrix) = 1;
      const std::pair<int, double> props[] = {{7, S0}, {8, 1}, {9, 1}, {10, 1}, {20, 1}, {11, 300}, {12, 1}};
      for (const auto& [slot, v] : props) L.m.PROPS(matrix, slot) = v;
      if (sp)
        L.serialParallel(1, 0.5, 2, 0.5, {1, 0, 0, 0, 0, 0});
      else
        L.nt(1, 0.2, 2, 0.5, 3, 0.3, 1.0, 15.0, 1.0);
      L.open(kresl);
      cmod->FLXCRIT(matrix) = cmod->POTSCH(matrix) = 2;
      cmod->TYPEFLUX(matrix) = 2;
      cmod->HARTYP(matrix) = 3;
      cmod->TOLER = 1e-6;
      const int NC = cmod->NUMATS(1);
      for (int c = 1; c <= NC; ++c)
        if (cmod->IDMATS(c, 1) == matrix) {
          L.v2(4, 1, c) = S0;  // yield threshold
          L.v2(11, 1, c) = 1.0;
        }
      L.run(e);
      ASSERT_EQ(cmod->IERR_SP, 1);
      ASSERT_EQ(cmod->IERR_NT, 1);
      EXPECT_GT(cmod->NPASS, 1);
      EXPECT_EQ(L.v2(9, 2, sp ? 1 : 5), 0.0) << "the matrix yielded";
      const int ISTRAT = cmod->LAYOUT[1];
      auto stress = [&](int c, int i) { return L.v1(i + 1, 2, c); };
      auto strain = [&](int c, int i) { return L.v1(ISTRAT + i + 1, 2, c); };
      for (int i = 0; i < 6; ++i) {
        if (sp) {
          // Serial stresses agree to the iteration's 1e-4, serial strains average.
          if (i > 0) {
            EXPECT_NEAR(stress(1, i), stress(2, i), 2e-4 * std::fabs(stress(2, i)) + 1e-9) << i;
            EXPECT_NEAR(0.5 * strain(1, i) + 0.5 * strain(2, i), e[i], 1e-15) << i;
          } else {
            EXPECT_NEAR(strain(1, 0), e[0], 1e-15);
            EXPECT_NEAR(strain(2, 0), e[0], 1e-15);
          }
          EXPECT_NEAR(L.sig[i], 0.5 * stress(1, i) + 0.5 * stress(2, i), 1e-12) << i;
        } else {
          double n;
          CALNPAR(0.0, n);
          EXPECT_NEAR(stress(4, i), stress(5, i), 1e-4) << i;
          EXPECT_NEAR(0.5 * strain(4, i) + 0.3 * strain(5, i), 0.8 * e[i], 1e-15) << i;
          EXPECT_NEAR(L.sig[i],
                      0.2 * stress(1, i) + n * (0.5 * stress(2, i) + 0.3 * stress(3, i)) +
                          (1 - n) * 0.8 * stress(4, i),
                      1e-9)
              << i;
        }
      }
      DEALLOCTRANSFERDATA();
    }
}
