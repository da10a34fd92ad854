// The component-law dispatcher: trial stress, the records of states 1 and 2,
// the rules around the law and the run ends it owns.
#include <map>
#include <tuple>
#include <vector>

#include "laws_fixture.h"

namespace zelk::testlaws {
namespace {

using Record = std::array<double, kLawRecord>;

struct Dispatch : LawFixture {
  RecordTables tables;
  std::map<RecordTables::Key, Record>& table = tables.material;
  Mat6 D = isotropic(1000.0, 0.25);
  void SetUp() override {
    LawFixture::SetUp();
    tables.connect();
    // an elasto-plastic material (law 8, von Mises, linear hardening)
    codes(2, 2, 8, 2, 3, 0);
    for (int m : {1, 2}) {
      P(1, m) = 1000.0;
      P(2, m) = 0.25;
      P(7, m) = 10.0;
      P(8, m) = P(9, m) = P(10, m) = P(20, m) = P(26, m) = P(12, m) = 1.0;
      P(11, m) = 100.0;
    }
    for (int c : {1, 2}) freshRecord(c, 10.0 * c);
  }
  void freshRecord(int comp, double threshold) {
    Record r{};
    r[3] = threshold;
    r[8] = 1.0;
    r[10] = 1.0;
    table[{ctl->IELEM, 1, 0, comp, 1}] = r;
  }
  Record stored(int comp) { return table[{ctl->IELEM, 1, 0, comp, 2}]; }

  struct Out {
    Vec6 strsg{}, stres{};
    Mat6 tangent{};
    double eb2 = -1.0, flag = 0.0;
  };
  // The component's accepted stress `start`, total strain `eps`.
  Out call(const Vec6& start, const Vec6& eps, double flag = 0.0) {
    Out o;
    o.strsg = start;
    o.stres = times(D, eps);
    o.tangent = D;
    o.flag = flag;
    Vec6 strap{}, strant{}, strat = eps, stran{}, vz{}, strapm{};
    double seqpr = 0.0, eta = 0.0, exi = 0.0, tran3[9] = {};
    MODULP_B3D(1, o.strsg.data(), o.stres.data(), strap.data(), strant.data(), o.tangent.data(), 1.0, seqpr,
               o.eb2, strat.data(), stran.data(), I.data(), I.data(), D.data(), tran3, I.data(), vz.data(),
               vz.data(), F0, strapm.data(), o.flag, eta, exi);
    return o;
  }
};

TEST_F(Dispatch, CodeZeroReturnsTheTrialStressAndTheMatrixGiven) {
  codes(2, 2, 0, 2, 3, 0);
  const Vec6 eps = {0.02, -0.01, 0.005, 0.0, 0.003, -0.004}, start = {1, 2, 3, 4, 5, 6};
  const Out o = call(start, eps);
  const Vec6 trial = times(D, eps);
  for (int i = 0; i < 6; ++i) {
    EXPECT_DOUBLE_EQ(o.strsg[i], trial[i]);
    EXPECT_DOUBLE_EQ(o.stres[i], trial[i] - start[i]);  // the increment over the accepted stress
  }
  EXPECT_EQ(o.tangent, D);
  EXPECT_EQ(o.flag, 0.0);
  EXPECT_EQ(stored(1)[8], 1.0);
  EXPECT_EQ(stored(1)[12 + 6 * 1 + 2], D[1 + 6 * 2]);  // the slot row by row
  // a code outside the table runs no law: the trial stress, the record's indicator
  codes(2, 2, 20, 2, 3, 0);
  freshRecord(1, 10.0);
  table[{ctl->IELEM, 1, 0, 1, 1}][8] = 0.5;
  const Out u = call(start, eps);
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(u.strsg[i], trial[i]);
  EXPECT_EQ(stored(1)[8], 0.5);
}

// Under potential code 7 the law sees the stress without its entries 1, 2
// and 4, which come back as the trial values.
TEST_F(Dispatch, SettingAsideKeepsTrialEntriesAndPassesTheOthers) {
  mdl.NCRIP(1) = 7;
  const Vec6 eps = {0.03, 0.01, 0.02, -0.01, 0.015, 0.0};
  const Out o = call({}, eps);
  const Vec6 trial = times(D, eps);
  for (int i : {0, 1, 3}) EXPECT_DOUBLE_EQ(o.strsg[i], trial[i]);
  // the other entries are the law's return of the stress (0, 0, s3, 0, s5, s6)
  mdl.NCRIP(1) = 2;
  Vec6 sigma = trial, strap{}, deepp{};
  for (int i : {0, 1, 3}) sigma[i] = 0.0;
  Vec6 sg = sigma;
  std::array<double, 12> eb{};
  eb[3] = 10.0;
  double ind = 1.0, tangent[36];
  ECUAD_B3D(sigma.data(), strap.data(), eb.data(), ind, D.data(), sg.data(), 1.0, tangent, deepp.data(),
            I.data(), I.data(), I.data(), eps.data(), F0);
  ASSERT_EQ(ind, 0.0);
  for (int i : {2, 4, 5}) EXPECT_NEAR(o.strsg[i], sg[i], 1e-12);
  EXPECT_EQ(o.flag, 1.0);
}

// The strength ratio of the code pair (6, 14): the smallest threshold of the
// point's components over the component's own (word 4 over word 4, written
// into word 11).
TEST_F(Dispatch, StrengthRatioOfTheWeakestComponent) {
  for (int m : {1, 2}) codes(2, 6, 14, 2, 3, 0, m);
  lb3.NCOMP = 2;
  for (int c : {1, 2}) {
    lb3.ICOMP = c;
    lb3.NUMAT = c;
    call({}, {1e-4, 0, 0, 0, 0, 0});
  }
  EXPECT_DOUBLE_EQ(stored(1)[10], 1.0);
  EXPECT_DOUBLE_EQ(stored(2)[10], 0.5);
  lb3.NCOMP = lb3.ICOMP = lb3.NUMAT = 1;
  freshRecord(1, 20.0);
  call({}, {1e-4, 0, 0, 0, 0, 0});
  EXPECT_DOUBLE_EQ(stored(1)[10], 1.0);  // alone, a component is its own weakest
}

TEST_F(Dispatch, InelasticFlagIsRaisedAndNotLowered) {
  Out o = call({}, {0.04, 0, 0, 0, 0, 0});
  EXPECT_EQ(o.flag, 1.0);
  EXPECT_EQ(stored(1)[8], 0.0);
  EXPECT_DOUBLE_EQ(o.eb2, stored(1)[0]);  // word 1 as the law left it
  EXPECT_GT(o.eb2, 0.0);
  lb3.ICOMP = 2;
  o = call({}, {1e-4, 0, 0, 0, 0, 0}, 1.0);
  EXPECT_EQ(stored(2)[8], 1.0);
  EXPECT_EQ(o.flag, 1.0);
}

TEST_F(Dispatch, LawsThatEndTheRun) {
  struct Case {
    int law, idina;
    const char* says;
  };
  for (const Case& c : std::vector<Case>{{7, 0, "dynamic"}, {15, 1, "law 15"}}) {
    mdl.NTINT(1) = c.law;
    ctl->IDINA = c.idina;
    EXPECT_NE(stopMessage([&] { call({}, {0.01, 0, 0, 0, 0, 0}); }).find(c.says), std::string::npos) << c.law;
  }
}

TEST_F(Dispatch, InPlaceProductTasks) {
  Mat6 A{};
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) A[i + 6 * j] = 1.0 + i + 10.0 * j;
  const Vec6 v = {1, -2, 3, 0.5, 2, -1};
  Vec6 x = v;
  PROVEC_B3D(A.data(), x.data(), 1, 4);
  for (int i = 0; i < 4; ++i) {
    double s = 0.0, rows = 0.0;
    for (int j = 0; j < 4; ++j) {
      s += A[i + 6 * j] * v[j];
      rows += A[i + 6 * j];
    }
    EXPECT_DOUBLE_EQ(x[i], s);
    Vec6 y = v;
    PROVEC_B3D(A.data(), y.data(), 2, 4);
    EXPECT_DOUBLE_EQ(y[i], v[i] * rows);  // each entry scaled by its row sum
    Vec6 z = v;
    PROVEC_B3D(A.data(), z.data(), 3, 4);
    EXPECT_EQ(z[i], 0.0);
  }
  EXPECT_EQ(x[4], v[4]);  // entries beyond N untouched
}

}  // namespace
}  // namespace zelk::testlaws
