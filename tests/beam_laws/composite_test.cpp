// The section point as a composite: fraction-weighted stresses, plastic
// strains and records of its components; the transfer of generalized
// strains to a point of the section.
#include "beam/input/input_b3d.h"
#include "beam/model/beam_state.h"
#include "beam/model/tables_b3d.h"
#include "laws_fixture.h"

namespace zelk::testlaws {
namespace {

// Sets up one section point made of two components with the same elastic matrix and plastic data,
// then compares its response with sums worked out by hand. SetUp fills the shared tables, the
// material records and the property columns; each composite test then picks the component laws and
// fractions and calls point, which runs MODUCO_B3D and reads back the composite record. The last
// test uses the same setup but calls TRANDI_B3D directly, to check the strains at a point of the
// section.
struct Composite : LawFixture {
  RecordTables tables;
  Mat6 D = isotropic(1000.0, 0.25);
  Mat6 aux = identity();
  void SetUp() override {
    LawFixture::SetUp();
    cb3->reset();
    tb3.reset();
    wb3->reset();
    mb3.reset();
    tables.connect();
    cb3->NSECC = cb3->MAXC = 1;
    ctl->NMATS = 2;
    ctl->NNODM = 2;
    ctl->MDOFN = 6;
    ctl->NPOIN = 2;
    ctl->NELEM = 3;
    OTABR_B3D();
    lb3.ISECC = lb3.IQUAD = 1;
    ctl->IMATC = 1;
    mdl.LCPRO.allocate(1, 1, 2);
    rt::Array<double> A(6, 6);
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j) A(i, j) = D[(i - 1) + 6 * (j - 1)];
    for (int k = 1; k <= 2; ++k) {
      mdl.LCPRO(1, 1, k) = k;
      // One work buffer serves both components, so it is cleared and refilled before each
      // BASE4_B3D call.
      for (int w = 1; w <= cb3->LREC4; ++w) wb3->VB4(w) = 0.0;
      COMPON_B3D(&wb3->VB4(cb3->KVDMATB + 1), A, 2);
      COMPON_B3D(&wb3->VB4(cb3->KVDMANB + 1), A, 2);
      // Each block becomes a 6 by 6 identity: the ones fall at offsets 1, 8, 15 up to 36, so row
      // or column storage makes no difference.
      for (int start : {cb3->KAEMB, cb3->KAEMBI, cb3->KASMT, cb3->KASMTI})
        for (int i = 1; i <= 6; ++i) wb3->VB4(start + (i - 1) * 6 + i) = 1.0;
      BASE4_B3D(1, 1, k, 1);
      P(1, k) = 1000.0;
      P(2, k) = 0.25;
      P(7, k) = 10.0;
      P(8, k) = P(9, k) = P(10, k) = P(20, k) = P(26, k) = P(12, k) = 1.0;
      P(11, k) = 100.0;
      std::array<double, kLawRecord> r{};
      // Word 3 starts at the yield stress given in P(7, k), and word 8 at 1, the value an elastic
      // point keeps.
      r[3] = 10.0;
      r[8] = r[10] = 1.0;
      tables.material[{ctl->IELEM, 1, 1, k, 1}] = r;
    }
    lb3.NCOMP = 2;
  }
  void TearDown() override {
    cb3->reset();
    tb3.reset();
    wb3->reset();
    mb3.reset();
    LawFixture::TearDown();
  }
  // Component number 0 in the key selects the composite's own record, while 1 and 2 are its
  // components.
  Vec6 point(const Vec6& eps, Vec6& strap, double& word9) {
    Vec6 sg{}, zero{};
    double seq = 0, eb2 = 0, poisc = 0;
    MODUCO_B3D(1, sg.data(), strap.data(), eps.data(), zero.data(), seq, eb2, poisc, aux.data(), 1.0,
               zero.data(), zero.data(), F0, 0.0, 0.0);
    word9 = tables.material[{ctl->IELEM, 1, 1, 0, 2}][8];
    return sg;
  }
};

TEST_F(Composite, FractionsWeighTheComponentsAsTheyStand) {
  codes(2, 2, 0, 2, 3, 0, 1);
  codes(2, 2, 0, 2, 3, 0, 2);
  // The fractions add up to 0.8 on purpose: normalised weights would return the full elastic
  // stress instead.
  P(35, 1) = 0.5;
  P(35, 2) = 0.3;
  const Vec6 eps = {0.004, -0.001, 0.002, 0.0, 0.001, 0.0};
  Vec6 strap{};
  double word9 = 0.0;
  const Vec6 s = point(eps, strap, word9);
  const Vec6 e = times(D, eps);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(s[i], 0.8 * e[i], 1e-12);  // fractions are not normalised
  EXPECT_EQ(word9, 1.0);
  // the composite record is the weighted sum of the component records
  const auto composite = tables.material[{ctl->IELEM, 1, 1, 0, 2}];
  EXPECT_NEAR(composite[3], 0.8 * 10.0, 1e-12);
}

TEST_F(Composite, OnePlasticComponentMakesThePointInelastic) {
  codes(2, 2, 0, 2, 3, 0, 1);
  codes(2, 2, 8, 2, 3, 0, 2);
  P(35, 1) = 0.6;
  P(35, 2) = 0.4;
  const Vec6 eps = {0.04, 0, 0, 0, 0, 0};
  Vec6 strap{};
  // Starts at the opposite of the expected 0, which a single plastic component must produce
  // although the other stays elastic.
  double word9 = 1.0;
  const Vec6 s = point(eps, strap, word9);
  // the plastic component alone, as law 8 returns it
  lb3.NUMAT = 2;
  Vec6 sigma = times(D, eps), sg = sigma, sp{}, deepp{};
  std::array<double, 12> eb{};
  eb[3] = 10.0;
  eb[10] = 1.0;
  double ind = 1.0, tangent[36];
  ECUAD_B3D(sigma.data(), sp.data(), eb.data(), ind, D.data(), sg.data(), 1.0, tangent, deepp.data(),
            I.data(), I.data(), I.data(), eps.data(), F0);
  // The elastic component adds no plastic part, so only 0.4 of D times the plastic strain remains
  // in strap.
  const Vec6 e = times(D, eps), dp = times(D, sp);
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(s[i], 0.6 * e[i] + 0.4 * sg[i], 1e-9);
    EXPECT_NEAR(strap[i], 0.4 * dp[i], 1e-9);  // AUXI = I: the summed plastic stress
  }
  EXPECT_EQ(word9, 0.0);
}

TEST_F(Composite, GeneralizedStrainsReachTheSectionPoint) {
  mb3.GAMAY.allocate(1);
  mb3.GAMAZ.allocate(1);
  mb3.GAMAY(1) = 1.2;
  mb3.GAMAZ(1) = 0.8;
  const double y = 0.3, z = -0.2, cy = 0.25, cz = 0.3;
  // axial strain, curvatures about y and z, twist, shear strains
  const Vec6 G = {0.001, 0.02, 0.03, 0.05, 0.004, 0.006};
  Vec6 sa{}, ea{}, aa{}, x{}, dx{}, vx{}, vdx{};
  // Both factors are updated in place by GAMAY and GAMAZ: 2.0 * 1.2 and 3.0 * 0.8 both give 2.4,
  // which then scales the shear strains.
  double shy = 2.0, shz = 3.0;
  TRANDI_B3D(1, sa.data(), ea.data(), aa.data(), cy, cz, x.data(), G.data(), dx.data(), G.data(), G.data(),
             G.data(), vx.data(), vdx.data(), y, z, shy, shz);
  // Here e = 0.001 + 0.03 * 0.3 - 0.02 * 0.2 = 0.006, so the lateral strains are -0.0015 and
  // -0.0018; the shears are 0.014 * 2.4 = 0.0336 and 0.021 * 2.4 = 0.0504.
  const double e = G[0] + G[2] * y + G[1] * z;
  const Vec6 want = {e, -cy * e, (G[4] - G[3] * z) * 2.4, -cz * e, (G[5] + G[3] * y) * 2.4, 0.0};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(x[i], want[i], 1e-15) << i;
  EXPECT_DOUBLE_EQ(shy, 2.4);
  EXPECT_DOUBLE_EQ(shz, 2.4);
  // the point's record of the iteration holds the strains
  const auto rec = tables.stress[{ctl->IELEM, 1, 1, 0, 2}];
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(rec[6 + i], x[i]);
}

}  // namespace
}  // namespace zelk::testlaws
