// The path from element code to a material point: transfer tables, layer
// records, layer dispatch, component driver, law switch and numerical
// tangent, on small elastic composites with closed-form answers.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constitutive.h"
#include "constitutive/interface/constmod.h"
#include "constitutive/interface/transfer.h"
#include "constitutive/laws/laws.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "model_fixture.h"
#include "runtime/stop.h"

using namespace zelk;

namespace {

// Gauss-point databases of one element with one point: records by
// (base, layer component).
struct FakeDb {
  std::map<std::pair<int, int>, std::vector<double>> db1, db2;
  const rt::Array<double>* bas4 = nullptr;
  int nmats = 0;
};
FakeDb fake;

void base12(std::map<std::pair<int, int>, std::vector<double>>& db, int len, int ilayc, int ibase, int itask,
            double* rec) {
  auto& r = db[{ibase == 1 ? 1 : 2, ilayc}];
  r.resize(len, 0.0);
  if (itask == 1)
    std::copy(rec, rec + len, r.begin());
  else
    std::copy(r.begin(), r.end(), rec);
}

void connectFakeDb(const test::Model& m) {
  fake = FakeDb{};
  fake.bas4 = &m.BAS4;
  fake.nmats = m.NMATS;
  gaussDb.base1 = [](int, int, int ilayc, int ibase, int itask, double* rec) {
    base12(fake.db1, cmod->LREC1(), ilayc, ibase, itask, rec);
  };
  gaussDb.base2 = [](int, int, int ilayc, int ibase, int itask, double* rec) {
    base12(fake.db2, cmod->LREC2(), ilayc, ibase, itask, rec);
  };
  gaussDb.base4 = [](int imat, int irec, int, double* rec) {
    const int col = irec == 0 ? fake.nmats + imat : irec;
    for (int i = 1; i <= LREC4_3D; ++i) rec[i - 1] = (*fake.bas4)(i, col);
  };
}

double iso(int i, int j, double E, double nu) {
  const double lam = E * nu / ((1 + nu) * (1 - 2 * nu)), mu = E / (2 * (1 + nu));
  auto normal = [](int k) { return k == 0 || k == 1 || k == 3; };
  if (normal(i) && normal(j)) return lam + (i == j ? 2 * mu : 0.0);
  return (i == j) ? mu : 0.0;
}

// Layer copies sized for the current layer.
struct LayerCopies {
  std::vector<double> vb1, vb2, vb4;
  int L1, LI, L4, NC;
  LayerCopies() {
    L1 = cmod->LREC1();
    LI = cmod->LREC2L();
    L4 = cmod->LREC4();
    NC = cmod->NUMATS(cmod->ILAY);
    vb1.assign(static_cast<size_t>(L1) * 2 * (NC + 1), 0.0);
    vb2.assign(static_cast<size_t>(LI) * 2 * (NC + 1), 0.0);
    vb4.assign(static_cast<size_t>(L4) * (NC + 1), 0.0);
  }
  double& v1(int s, int copy, int k) {
    return vb1[(s - 1) + static_cast<size_t>(L1) * ((copy - 1) + 2 * (k - 1))];
  }
  double& v2(int s, int copy, int k) {
    return vb2[(s - 1) + static_cast<size_t>(LI) * ((copy - 1) + 2 * (k - 1))];
  }
};

class ConstitutivePath : public ::testing::Test {
 protected:
  void SetUp() override { cmod->reset(); }
  void TearDown() override {
    cmod->reset();
    gaussDb = GaussDbAccess{};
  }
};

const double EPS[6] = {1e-3, -4e-4, 6e-4, 2e-4, -3e-4, 5e-4};

}  // namespace

TEST_F(ConstitutivePath, ParallelLayerOfTwoElasticComponents) {
  test::Model m(2);
  m.isotropic(1, 200.0, 0.3);
  m.isotropic(2, 10.0, 0.45);
  const double f = 0.3;
  m.parallelLayer({1, 2}, {f, 1 - f});
  m.buildRecords();
  connectFakeDb(m);
  m.importPoint();
  cmod->ILAY = 1;
  LayerCopies L;
  IMPORTINFON3(1, 1, 1, 2, 2, m.LOCMA, 1, L.vb1.data(), L.vb2.data(), L.vb4.data());
  double stran[6], strat[6], zero[6] = {}, F[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, sig[6], spl[6];
  std::copy(EPS, EPS + 6, stran);
  std::copy(EPS, EPS + 6, strat);
  double s1 = 0, s2 = 0, s3 = 0;
  CONSTITUTIVEMAIN(L.vb1.data(), L.vb2.data(), L.vb4.data(), stran, strat, zero, zero, F, 1.0, 1.0, 6, s1, s2,
                   s3, sig, spl, 20.0);
  for (int i = 0; i < 6; ++i) {
    double expect = 0;
    for (int j = 0; j < 6; ++j) {
      const double Cij = f * iso(i, j, 200, 0.3) + (1 - f) * iso(i, j, 10, 0.45);
      expect += Cij * EPS[j];
      EXPECT_NEAR(L.v2(16 + i * 6 + j + 1, 2, 3), Cij, 1e-11) << "layer tangent " << i << "," << j;
    }
    EXPECT_NEAR(sig[i], expect, 1e-13);
    EXPECT_EQ(spl[i], 0.0);
  }
  EXPECT_EQ(L.v2(9, 2, 3), 1.0);  // every component elastic
  // Component 2 keeps its own stress in block 2 of its record.
  double s20 = 0;
  for (int j = 0; j < 6; ++j) s20 += iso(0, j, 10, 0.45) * EPS[j];
  EXPECT_NEAR(L.v1(1, 2, 2), s20, 1e-14);
  EXPECT_NEAR(L.v1(7, 2, 2), EPS[0], 1e-18);  // total strain slot

  // Put: the iteration copy gets the new state, the accepted state stays.
  IMPORTINFON3(1, 1, 1, 2, 1, m.LOCMA, 1, L.vb1.data(), L.vb2.data(), L.vb4.data());
  EXPECT_NEAR((fake.db1[{2, 2}][0]), s20, 1e-14);
  EXPECT_EQ((fake.db1[{1, 2}][0]), 0.0);
  EXPECT_EQ(L.v2(9, 2, 3), 1.0);
  EXPECT_EQ(L.v2(20, 2, 3), 0.0);  // layer slot cleared
  // A new get starts again from the accepted state.
  IMPORTINFON3(1, 1, 1, 2, 2, m.LOCMA, 1, L.vb1.data(), L.vb2.data(), L.vb4.data());
  EXPECT_EQ(L.v1(1, 1, 2), 0.0);
  DEALLOCTRANSFERDATA();
}

// Fatigue: the cycle counters come from the last eight slots of the
// accepted record and go out in those of the iteration copy, while the
// layer copy keeps its own values there.
TEST_F(ConstitutivePath, FatigueCountersTravelWithTheRecords) {
  test::Model m(1);
  m.isotropic(1, 200.0, 0.3);
  m.parallelLayer({1}, {1.0});
  m.buildRecords();
  connectFakeDb(m);
  m.importPoint();
  cmod->ICYCL = 1;
  cmod->VARFAT.allocate(8);
  cmod->ILAY = 1;
  LayerCopies L;
  const int L1 = cmod->LREC1();
  std::vector<double>& accepted = fake.db1[{1, 1}];
  accepted.assign(L1, 0.0);
  accepted[0] = 5.0;
  for (int s = 1; s <= 8; ++s) accepted[L1 - 8 + s - 1] = 10.0 + s;
  IMPORTINFON3(1, 1, 1, 1, 2, m.LOCMA, 1, L.vb1.data(), L.vb2.data(), L.vb4.data());
  EXPECT_EQ(L.v1(1, 1, 1), 5.0);
  for (int s = 1; s <= 8; ++s) EXPECT_EQ(cmod->VARFAT(s), 10.0 + s) << s;

  L.v1(1, 2, 1) = 7.0;
  for (int s = 1; s <= 8; ++s) {
    cmod->VARFAT(s) = 20.0 + s;
    L.v1(L1 - 8 + s, 2, 1) = -1.0;
  }
  IMPORTINFON3(1, 1, 1, 1, 1, m.LOCMA, 1, L.vb1.data(), L.vb2.data(), L.vb4.data());
  const std::vector<double>& copy = fake.db1[{2, 1}];
  EXPECT_EQ(copy[0], 7.0);
  for (int s = 1; s <= 8; ++s) {
    EXPECT_EQ(copy[L1 - 8 + s - 1], 20.0 + s) << s;
    EXPECT_EQ(L.v1(L1 - 8 + s, 2, 1), -1.0) << s;
  }
  EXPECT_EQ(accepted[L1 - 1], 18.0);
  DEALLOCTRANSFERDATA();
}

TEST_F(ConstitutivePath, RotatedComponentAnswersInLayerAxes) {
  test::Model m(1);
  m.PROPS(1, 1) = 300;
  m.PROPS(1, 37) = m.PROPS(1, 40) = 40;
  m.PROPS(1, 72) = 30;
  m.PROPS(1, 44) = 20;
  m.PROPS(1, 73) = 10;
  m.parallelLayer({1}, {1.0});
  m.buildRecords();
  connectFakeDb(m);
  m.importPoint();
  cmod->ILAY = 1;
  LayerCopies L;
  IMPORTINFON3(1, 1, 1, 1, 2, m.LOCMA, 1, L.vb1.data(), L.vb2.data(), L.vb4.data());
  double e[6], zero[6] = {}, F[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, sig[6], spl[6];
  std::copy(EPS, EPS + 6, e);
  double s1 = 0, s2 = 0, s3 = 0;
  CONSTITUTIVEMAIN(L.vb1.data(), L.vb2.data(), L.vb4.data(), e, e, zero, zero, F, 1.0, 1.0, 6, s1, s2, s3,
                   sig, spl, 20.0);
  // Expected: the material stiffness turned into the layer axes, times the strain.
  double C[36];
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) C[i + 6 * j] = m.BAS4(58 + i * 6 + j, 1);
  const double ang[3] = {30, 20, 10};
  ROTM(C, ang, 6, 2);
  for (int i = 0; i < 6; ++i) {
    double s = 0;
    for (int j = 0; j < 6; ++j) s += C[i + 6 * j] * EPS[j];
    EXPECT_NEAR(sig[i], s, 1e-12);
  }
  DEALLOCTRANSFERDATA();
}

TEST_F(ConstitutivePath, LawSwitchTable) {
  test::Model m(1);
  m.parallelLayer({1}, {1.0});
  m.buildRecords();
  m.importPoint();
  cmod->NSTRE = 6;
  cmod->NUMAT = 1;
  double D[36];
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) D[i + 6 * j] = iso(i, j, 100, 0.25);
  const double strap[6] = {1e-4, 0, 0, 0, 2e-4, 0}, strant[6] = {3e-4, 3e-4, 0, 3e-4, 0, 0};
  std::vector<double> trial(6);
  for (int i = 0; i < 6; ++i) {
    trial[i] = 0;
    for (int j = 0; j < 6; ++j) trial[i] += D[i + 6 * j] * (EPS[j] - strap[j] - strant[j]);
  }
  struct Case {
    int law, potsch;
    double flagIn, flagOut;
    bool zeroStress, zeroTangent, shearZero;
  } cases[] = {
      {0, 0, 0.5, 1.0, false, false, false},  {15, 0, 0.5, 0.0, true, true, false},
      {14, 0, 0.5, 0.5, false, false, false}, {21, 0, 0.5, 0.5, false, false, false},
      {99, 0, 0.5, 0.5, false, false, false}, {15, 7, 0.5, 0.0, false, true, true},
  };
  for (const Case& k : cases) {
    cmod->INTSCH(1) = k.law;
    cmod->POTSCH(1) = k.potsch;
    cmod->INTVAR(9) = k.flagIn;
    double stres[6], strsg[6] = {1, 1, 1, 1, 1, 1}, strat[6], sp[6], st[6], z[6] = {}, eq = 0, A = 1, B = 1,
                     a = 0, b = 0, c = 0;
    std::vector<double> Dm(D, D + 36), I(36, 0.0);
    for (int i = 0; i < 6; ++i) I[i * 7] = 1.0;
    for (int i = 0; i < 6; ++i) {
      stres[i] = 0;
      for (int j = 0; j < 6; ++j) stres[i] += D[i + 6 * j] * EPS[j];
      strat[i] = EPS[i];
      sp[i] = strap[i];
      st[i] = strant[i];
    }
    double F[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    MODULP(stres, strsg, strat, strat, sp, st, z, z, eq, Dm.data(), Dm.data(), I.data(), I.data(), I.data(),
           I.data(), F, A, B, a, b, c);
    for (int i = 0; i < 6; ++i) {
      const bool shear = (i == 2 || i == 4 || i == 5);
      const double want = k.zeroStress || (k.shearZero && shear) ? 0.0 : trial[i];
      EXPECT_NEAR(strsg[i], want, 1e-14) << "law " << k.law << " comp " << i;
      EXPECT_NEAR(stres[i], trial[i] - 1.0, 1e-14) << "increment, law " << k.law;
    }
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j)
        EXPECT_EQ(cmod->INTVAR(16 + i * 6 + j + 1), k.zeroTangent ? 0.0 : D[i + 6 * j]) << "law " << k.law;
    EXPECT_EQ(cmod->INTVAR(9), k.flagOut) << "law " << k.law;
  }
  DEALLOCTRANSFERDATA();
}

// One point of one component of material 1, ready for the law switch.
void onePoint(test::Model& m) {
  m.parallelLayer({1}, {1.0});
  m.buildRecords();
  m.importPoint();
  cmod->NSTRE = 6;
  cmod->NUMAT = 1;
}

TEST_F(ConstitutivePath, StaticViscousLawStops) {
  testsupport::ScratchDir tmp;
  test::Model m(1);
  onePoint(m);
  struct Case {
    int law;
    std::string text;
  } cases[] = {{7, " >>> ERROR at VISCOK!! not for Static Cases"}};
  for (const Case& k : cases) {
    cmod->INTSCH(1) = k.law;
    double v[6] = {}, D[36] = {}, F[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, eq = 0, A = 1, B = 1, a = 0, b = 0,
           c = 0;
    try {
      MODULP(v, v, v, v, v, v, v, v, eq, D, D, D, D, D, D, F, A, B, a, b, c);
      FAIL() << "law " << k.law << " did not stop";
    } catch (const rt::RunStop& s) {
      EXPECT_NE(s.status, 0);
    }
    std::ifstream in("ErrMsg.dat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find(k.text), std::string::npos) << all;
    rt::resetChannels();
  }
  DEALLOCTRANSFERDATA();
}

// Law 20 is the 3D program's micro cell, reached through the hook its driver
// installs; without one the point has no micro record and the run ends.
TEST_F(ConstitutivePath, MultiscaleLawGoesThroughTheInstalledMicroCell) {
  testsupport::ScratchDir tmp;
  test::Model m(1);
  onePoint(m);
  cmod->INTSCH(1) = 20;
  static int calls = 0;
  microLaw = [](double* SGTOT, double* STRAT, double&, int& N, double*) {
    ++calls;
    for (int i = 0; i < N; ++i) SGTOT[i] = 2.0 * STRAT[i];
  };
  double strsg[6], strat[6] = {1, 2, 3, 4, 5, 6}, v[6] = {}, D[36] = {}, F[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double eq = 0, A = 1, B = 1, a = 0, b = 0, c = 0;
  MODULP(v, strsg, strat, v, v, v, v, v, eq, D, D, D, D, D, D, F, A, B, a, b, c);
  EXPECT_EQ(calls, 1);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(strsg[i], 2.0 * strat[i]) << i;
  microLaw = nullptr;
  try {
    MODULP(v, strsg, strat, v, v, v, v, v, eq, D, D, D, D, D, D, F, A, B, a, b, c);
    FAIL() << "a multiscale point without a micro cell went on";
  } catch (const rt::RunStop& s) {
    EXPECT_NE(s.status, 0);
    EXPECT_NE(ctl->STOP_TEXT.find("MULTISCALE POINT WITHOUT A MICRO RECORD"), std::string::npos);
  }
  EXPECT_EQ(calls, 1);
  rt::resetChannels();
  DEALLOCTRANSFERDATA();
}

// Numerical tangent of one point of the elastic law (E 150, nu 0.28,
// thermal expansion 1e-5, 80 degrees: a thermal strain exists) at the total
// strain `eps`, handed the law-0 stress of the strain from a zero start,
// D (eps - eps_th), minus `offset`. The module keeps the point's state.
void elasticTangent(const double* eps, double offset, double CMAT[36], double DMANX[36]) {
  test::Model m(1);
  m.isotropic(1, 150.0, 0.28);
  m.PROPS(1, 61) = m.PROPS(1, 62) = m.PROPS(1, 63) = 1e-5;  // thermal expansion
  m.parallelLayer({1}, {1.0});
  m.buildRecords();
  connectFakeDb(m);
  const double T = 80.0;
  m.importPoint(2, T);
  cmod->ILAY = 1;
  cmod->ICOMP = 1;
  cmod->NSTRE = 6;
  cmod->NUMAT = 1;
  LayerCopies L;
  IMPORTINFON3(1, 1, 1, 1, 2, m.LOCMA, 1, L.vb1.data(), L.vb2.data(), L.vb4.data());
  double DMATX[36], AEMX[36], AEMXI[36], ASMT[36], ASMTI[36];
  double sg[6], stres[6], strat[6], stran[6], sp[6], vt[6], vn[6], sth[6], zero[6] = {}, eq = 0;
  double F[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  DECOMP(DMATX, DMANX, sg, stres, strat, stran, sp, eps, eps, vt, vn, zero, zero, sth, eq, AEMX, AEMXI, ASMT,
         ASMTI, F, L.vb1.data(), L.vb2.data(), L.vb4.data(), 6, T);
  double ref[6];
  for (int i = 0; i < 6; ++i) {
    ref[i] = -offset;
    for (int j = 0; j < 6; ++j) ref[i] += DMANX[i + 6 * j] * (eps[j] - sth[j]);
  }
  double a = 0, b = 0, c = 0;
  CTANG(DMATX, DMANX, CMAT, ref, eps, sp, vt, eq, AEMX, AEMXI, ASMT, ASMTI, F, 1.0, L.vb1.data(),
        L.vb2.data(), 6, 1.0, a, b, c, sth, vn);
}

TEST_F(ConstitutivePath, NumericalTangentOfElasticLawIsAnalytic) {
  double CMAT[36], DMANX[36];
  elasticTangent(EPS, 0.0, CMAT, DMANX);
  // Forward differences of a linear law: exact up to rounding of stress/h.
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      EXPECT_NEAR(CMAT[i + 6 * j], DMANX[i + 6 * j], 1e-6 * 150) << i << "," << j;
      EXPECT_NEAR(cmod->INTVAR(16 + i * 6 + j + 1), DMANX[i + 6 * j], 1e-6 * 150);
    }
  EXPECT_EQ(cmod->INTVAR(9), 1.0);  // internal variables restored
  DEALLOCTRANSFERDATA();
}

// The step of each column, seen through the reference stress: handing the
// tangent the exact stress minus d makes column i of the elastic law's
// differences D(:, i) + d / h_i, so h_i = d / (CMAT - D). A strain with a
// zero component steps it by 1e-5 of the smallest non-zero magnitude; a
// step at or below 1e-10 of the largest magnitude takes that floor,
// positive whatever the strain's sign.
TEST_F(ConstitutivePath, NumericalTangentStepRule) {
  const double f5 = 9.999999747378752e-6, f10 = 1.000000013351432e-10;  // held in single precision
  const struct {
    const char* name;
    std::array<double, 6> strain, step;
  } cases[] = {
      {"one non-zero component",
       {1e-3, 0, 0, 0, 0, 0},
       {f5 * 1e-3, f5 * 1e-3, f5 * 1e-3, f5 * 1e-3, f5 * 1e-3, f5 * 1e-3}},
      {"a tiny negative component",
       {1e-3, -2e-9, 0, 0, 0, 0},
       {f5 * 1e-3, f10 * 1e-3, f10 * 1e-3, f10 * 1e-3, f10 * 1e-3, f10 * 1e-3}},
      {"negative strain",
       {-1e-3, 5e-4, 0, 0, 0, 0},
       {-f5 * 1e-3, f5 * 5e-4, f5 * 5e-4, f5 * 5e-4, f5 * 5e-4, f5 * 5e-4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cmod->reset();
    const double d = 1e-9;
    double CMAT[36], DMANX[36];
    elasticTangent(c.strain.data(), d, CMAT, DMANX);
    for (int i = 0; i < 6; ++i) {
      const double h = d / (CMAT[0 + 6 * i] - DMANX[0 + 6 * i]);
      // Rounding of stresses near 0.15 over the step, relative to d / h.
      EXPECT_NEAR(h / c.step[i], 1.0, 1e-5) << "column " << i + 1 << ": step " << h;
    }
    DEALLOCTRANSFERDATA();
  }
}

TEST_F(ConstitutivePath, TransferTablesAndCompositeDescription) {
  testsupport::ScratchDir tmp;
  test::Model m(3);
  // Material 2: third temperature table doubles slot 7 between 20 and 120 degrees.
  m.PROPS(2, 7) = 10;
  m.PROPS(2, 9) = 1;
  m.PROPS(2, 10) = 2;
  m.PROPS(2, 15) = 3;
  m.PROPS(2, 16) = 4;
  m.PROPS(2, 67) = 2;
  m.XT(1, 2) = 20;
  m.XT(2, 2) = 120;
  m.YT(1, 2) = 10;
  m.YT(2, 2) = 30;
  m.parallelLayer({1, 2}, {0.5, 0.5});
  m.TYLAY(1, 1) = "NT";
  m.PARTV(1, 1, 3) = 0.25;
  cmod->IERR_SP = 2;
  m.importPoint(2, 70.0);
  EXPECT_EQ(cmod->IERR_SP, 1);
  EXPECT_DOUBLE_EQ(cmod->MATPROPS(7, 2), 20.0);
  EXPECT_DOUBLE_EQ(cmod->MATPROPS(9, 2), 2.0);
  EXPECT_DOUBLE_EQ(cmod->MATPROPS(16, 2), 8.0);
  EXPECT_DOUBLE_EQ(cmod->MATPROPS(7, 1), 0.0);  // no table: unchanged
  EXPECT_EQ(cmod->TYPELAY(1), "NT  ");
  EXPECT_DOUBLE_EQ(cmod->VOLFMAT(3, 1), 0.25);  // an NT layer copies three fractions
  EXPECT_EQ(cmod->LREC2L(), 52);
  // A second pass keeps the tables of the first.
  DEALLOCTRANSFERDATA();
  m.PROPS(2, 7) = 99;
  m.importPoint(3, 70.0);
  EXPECT_DOUBLE_EQ(cmod->MATPROPS(7, 2), 20.0);
  EXPECT_EQ(cmod->KRESL, 3);
  // Importing again before the release, or with a composite out of range, stops.
  EXPECT_THROW(m.importPoint(), rt::RunStop);
  DEALLOCTRANSFERDATA();
  m.NMATC = 1;
  const int varelem[7] = {2, 0, 6, 0, 8, 2, 1};
  const double ea[3] = {};
  const auto lay = test::layout3d(6);
  EXPECT_THROW(
      IMPORTINFON2(1, 1, varelem, 0.1, 2, 1, 3, 1, 6, lay.data(), m.NULAY, m.NUCOMF, m.TYLAY, m.PVLAY,
                   m.PARTV, m.LCPRO, ea, m.LAEULER, m.MAEULER, m.SPDFLAG, m.FLAGANI, 1, m.PV, 0, m.NTDATA),
      rt::RunStop);
}

TEST(ShellRecords, ReorderSwapsXyAndZz) {
  double r[65], orig[65];
  for (int i = 0; i < 65; ++i) r[i] = orig[i] = i + 1;
  TRADDATABASE1(r);
  EXPECT_EQ(r[2], 4);
  EXPECT_EQ(r[3], 3);
  EXPECT_EQ(r[55], 57);
  EXPECT_EQ(r[56], 56);
  EXPECT_EQ(r[20], 21);  // slots 19-22 untouched
  TRADDATABASE1(r);
  for (int i = 0; i < 65; ++i) EXPECT_EQ(r[i], orig[i]);
}

TEST(TangentRecord, IsotropicPlaneStressRecordMapsToIdentity) {
  mdl.reset();
  ctl->reset();
  mdl.PROPS.allocate(1, 100);
  mdl.MAEULER.allocate(3, 1);
  const double E = 120, nu = 0.3;
  mdl.PROPS(1, 1) = mdl.PROPS(1, 37) = E;
  mdl.PROPS(1, 2) = mdl.PROPS(1, 36) = nu;
  for (int s : {45, 46, 47, 48, 70, 71}) mdl.PROPS(1, s) = 1.0;
  mdl.PROPS(1, 72) = 15;
  ctl->NTYPE = 6;
  double rec[213];
  TRADDATABASE4(rec, 1);
  // Plane-stress closed form in the isotropic block (packed upper triangle).
  EXPECT_NEAR(rec[0], E / (1 - nu * nu), 1e-12);
  EXPECT_NEAR(rec[1], nu * E / (1 - nu * nu), 1e-12);
  EXPECT_NEAR(rec[11], E / (2 * (1 + nu)), 1e-12);  // (3,3)
  // The derived shear makes the orthotropic matrix the isotropic one, so
  // the map and its inverse are the identity.
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      EXPECT_NEAR(rec[21 + i * 6 + j], i == j ? 1.0 : 0.0, 1e-9);
      EXPECT_NEAR(rec[141 + i * 6 + j], i == j ? 1.0 : 0.0, 1e-9);
    }
  EXPECT_NEAR(rec[99], 1.0 / E, 1e-14);  // plane-stress compliance (1,1)
  for (int i = 177; i < 213; ++i) EXPECT_EQ(rec[i], 0.0);
  EXPECT_EQ(mdl.MAEULER(1, 1), 15.0);
  mdl.reset();
  ctl->reset();
}

TEST_F(ConstitutivePath, FatigueHandshakeAndNormGrowth) {
  test::Model m(1);
  auto pass = [&](int iincs, int iiter, int jumpcy, int lastinc, int cycst) {
    IMPORTINFON1(0, 0, 0, 1, 2, 0.01, 0.1, 0, m.CODES, m.NMATX, m.CODES, m.CODES, m.NTINT, m.CODES, m.PROPS,
                 1, iincs, iiter, 1, 3.0, 2.5, 20.0, m.XT, m.YT, 2, m.XEPS, m.YSIG, jumpcy, lastinc, cycst);
  };
  pass(2, 1, 1, 4, 7);
  EXPECT_EQ(cmod->JMPOK, 1);
  EXPECT_EQ(cmod->JMPINC, 7);
  EXPECT_EQ(cmod->JUMPCY, 1);
  EXPECT_DOUBLE_EQ(cmod->VOLEL, 2.5);
  cmod->NORMA_FAT_M(2) = 0.4;  // what the damage law would leave
  cmod->NORMA_FAT_M(1) = 0.3;
  rt::Array<double> norms(6);
  int jumpcy = 1, cycst = 7;
  EXPORTINFON1(jumpcy, norms, cycst, 4);
  EXPECT_EQ(jumpcy, 1);  // restart flag still armed: driver untouched
  EXPECT_EQ(cycst, 7);
  EXPECT_DOUBLE_EQ(norms(2), 0.4);
  cmod->JMPOK = 0;
  cmod->JMPINC = 2;
  EXPORTINFON1(jumpcy, norms, cycst, 4);
  EXPECT_EQ(jumpcy, 0);
  EXPECT_EQ(cycst, 2);
  // A later stage with more increments than the first: the norms grow and keep
  // what they held; the entry of the increment starts at zero.
  pass(6, 2, 0, 6, 2);
  EXPECT_DOUBLE_EQ(cmod->NORMA_FAT_M(1), 0.3);
  EXPECT_DOUBLE_EQ(cmod->NORMA_FAT_M(6), 0.0);
  EXPECT_EQ(cmod->JUMPCY, 1);  // copied only at the first iteration
}

TEST_F(ConstitutivePath, MappedMaterialGivesItsRealElasticStress) {
  // An elastic law in the mapped isotropic space must give back the real
  // material's stress: the mappings in and out cancel.
  test::Model m(1);
  m.PROPS(1, 1) = 250;
  m.PROPS(1, 37) = m.PROPS(1, 40) = 60;
  m.PROPS(1, 45) = 2.0;
  m.PROPS(1, 47) = 0.5;
  m.parallelLayer({1}, {1.0});
  m.buildRecords();
  ASSERT_EQ(m.FLAGANI(1, 1), 1);
  ASSERT_EQ(m.FLAGANI(2, 1), 1);
  connectFakeDb(m);
  m.importPoint();
  cmod->ILAY = 1;
  LayerCopies L;
  IMPORTINFON3(1, 1, 1, 1, 2, m.LOCMA, 1, L.vb1.data(), L.vb2.data(), L.vb4.data());
  double e[6], zero[6] = {}, F[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, sig[6], spl[6], s1 = 0, s2 = 0, s3 = 0;
  std::copy(EPS, EPS + 6, e);
  CONSTITUTIVEMAIN(L.vb1.data(), L.vb2.data(), L.vb4.data(), e, e, zero, zero, F, 1.0, 1.0, 6, s1, s2, s3,
                   sig, spl, 20.0);
  for (int i = 0; i < 6; ++i) {
    double s = 0;
    for (int j = 0; j < 6; ++j) s += m.BAS4(58 + i * 6 + j, 1) * EPS[j];
    EXPECT_NEAR(sig[i], s, 1e-12);
  }
  DEALLOCTRANSFERDATA();
}
