// Elastic records of simple materials and composites against closed forms.
#include "constitutive/elastic/elastic.h"

#include <gtest/gtest.h>

#include <vector>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constmod.h"
#include "model_fixture.h"
#include "runtime/channels.h"
#include "runtime/stop.h"

using namespace zelk;

namespace {

// Closed-form isotropic matrix (xx, yy, xy, zz, xz, yz; engineering shears).
double iso(int i, int j, double E, double nu) {
  const double lam = E * nu / ((1 + nu) * (1 - 2 * nu)), mu = E / (2 * (1 + nu));
  auto normal = [](int k) { return k == 0 || k == 1 || k == 3; };
  if (normal(i) && normal(j)) return lam + (i == j ? 2 * mu : 0.0);
  return (i == j) ? mu : 0.0;
}

// Full stiffness (row by row in the record) as C(i, j), 0-based.
double recordC(const rt::Array<double>& B, int col, int i, int j) { return B(58 + i * 6 + j, col); }

}  // namespace

TEST(ElasticRecord, IsotropicMatchesClosedForm) {
  test::Model m(1);
  m.isotropic(1, 210.0, 0.3);
  m.buildRecords();
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      EXPECT_NEAR(recordC(m.BAS4, 1, i, j), iso(i, j, 210, 0.3), 1e-12) << i << "," << j;
      // The inverse block is the compliance: C * Cinv = I.
      double s = 0;
      for (int k = 0; k < 6; ++k) s += recordC(m.BAS4, 1, i, k) * m.BAS4(100 + k * 6 + j, 1);
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-12);
      // The strain mapping is the identity for an isotropic material.
      EXPECT_NEAR(m.BAS4(22 + i * 6 + j, 1), i == j ? 1.0 : 0.0, 1e-12);
    }
  EXPECT_EQ(m.FLAGANI(1, 1), 0);
  EXPECT_EQ(m.FLAGANI(2, 1), 0);
  EXPECT_EQ(m.BAS4(200, 1), 0.0);  // no viscous block for a simple material
}

TEST(ElasticRecord, OrthotropicWithEqualConstantsIsIsotropic) {
  const double E = 70, nu = 0.33, G = E / (2 * (1 + nu));
  double full[36], packed[21];
  MODAN(full, 36, 1, E, nu, nu, E, nu, nu, E, nu, nu, G, G, G);
  MODAN(packed, 21, 0, E, nu, nu, E, nu, nu, E, nu, nu, G, G, G);
  int p = 0;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      EXPECT_NEAR(full[i * 6 + j], iso(i, j, E, nu), 1e-12);
      if (j >= i) {
        EXPECT_NEAR(packed[p++], iso(i, j, E, nu), 1e-12);
      }
    }
  // A zero in-plane shear modulus is derived from the moduli and ratios.
  test::Model m(1);
  m.PROPS(1, 1) = m.PROPS(1, 37) = 200;
  m.PROPS(1, 2) = m.PROPS(1, 36) = 0.25;
  m.PROPS(1, 43) = 0.0;
  m.buildRecords();
  EXPECT_NEAR(recordC(m.BAS4, 1, 2, 2), 80.0, 1e-12);
}

TEST(ElasticRecord, TemperatureAndViscoScaling) {
  test::Model m(2);
  m.isotropic(1, 100.0, 0.2);
  m.isotropic(2, 100.0, 0.2);
  // Material 1: modulus table 100 at 20 degrees, 50 at 120; analysed at 70.
  m.PROPS(1, 65) = 2;
  m.XT(1, 1) = 20;
  m.XT(2, 1) = 120;
  m.YT(1, 1) = 100;
  m.YT(2, 1) = 50;
  // Material 2: visco-elastic law with factor 0.5.
  m.NTINT(2) = 6;
  m.PROPS(2, 49) = 0.5;
  m.buildRecords(70.0);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      EXPECT_NEAR(recordC(m.BAS4, 1, i, j), iso(i, j, 75.0, 0.2), 1e-12);
      EXPECT_NEAR(recordC(m.BAS4, 2, i, j), 1.5 * iso(i, j, 100.0, 0.2), 1e-12);
    }
}

TEST(CompositeRecord, ParallelLayerIsVolumeWeighted) {
  test::Model m(2);
  m.isotropic(1, 200.0, 0.3);
  m.isotropic(2, 10.0, 0.45);
  m.PROPS(1, 4) = 7.8;
  m.PROPS(2, 4) = 1.2;
  const double f = 0.35;
  m.parallelLayer({1, 2}, {f, 1 - f});
  m.buildRecords();
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      EXPECT_NEAR(recordC(m.BAS4, 3, i, j), f * iso(i, j, 200, 0.3) + (1 - f) * iso(i, j, 10, 0.45), 1e-11);
  EXPECT_NEAR(m.DENSV(1), f * 7.8 + (1 - f) * 1.2, 1e-14);
  EXPECT_EQ(m.BAS4(1, 3), 0.0);  // composites keep the isotropic block empty

  // A component turned 90 degrees about z swaps the xx and yy stiffness of
  // an orthotropic material in the layer axes.
  test::Model o(1);
  o.PROPS(1, 1) = 300;
  o.PROPS(1, 37) = o.PROPS(1, 40) = 30;
  for (int s : {2, 36, 38, 39, 41, 42}) o.PROPS(1, s) = 0.0;
  o.PROPS(1, 72) = 90;
  o.parallelLayer({1}, {1.0});
  o.buildRecords();
  EXPECT_NEAR(recordC(o.BAS4, 1, 0, 0), 300, 1e-10);
  EXPECT_NEAR(recordC(o.BAS4, 2, 1, 1), 300, 1e-10);
  EXPECT_NEAR(recordC(o.BAS4, 2, 0, 0), 30, 1e-10);
}

TEST(CompositeRecord, UnknownRuleAndBadComponentStop) {
  struct Case {
    const char* rule;
    int material;
  } cases[] = {{"X", 1}, {"P", 5}};
  testsupport::ScratchDir tmp;
  for (const Case& k : cases) {
    test::Model m(1);
    m.parallelLayer({k.material}, {1.0});
    m.TYLAY(1, 1) = k.rule;
    rt::resetChannels();
    EXPECT_THROW(m.buildRecords(), rt::RunStop) << k.rule;
  }
}
