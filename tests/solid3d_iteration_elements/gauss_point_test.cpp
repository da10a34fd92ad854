// The material-point step: initial tensors and the "Co.txt" export at the
// start of a stage, point evaluation through rotated layers, the numerical
// tangent and the secant matrix of composite points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "iteration_fixture.h"
#include "runtime/stop.h"
#include "runtime/text.h"

namespace zelk::itertest {
namespace {

std::string slurp(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

double elastic(int i, int j) {  // D(i, j) of the fixture's material, i, j 1-based
  std::array<double, 6> e{};
  e[j - 1] = 1.0;
  return hooke(200000.0, 0.3, e)[i - 1];
}

using GaussPoint = IterationModel;

// The stage-start call leaves the composite's elastic matrix and compliance
// in its tangent record and, in stage 1 with the frequency option, appends
// one "Co.txt" record per composite: number, matrix row by row, density.
TEST_F(GaussPoint, StageStartComputesTensorsAndExportsThem) {
  ctl->IFREQ = 1;
  build(latticeMesh(8, 1, 0.0, 2));
  BASE4_V3D(1, 0, 2);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) {
      EXPECT_NEAR(vb3d->VB4_V3D(57 + 6 * (i - 1) + j), elastic(i, j), 1e-7);
      double id = 0.0;  // D * D^-1 = I
      for (int k = 1; k <= 6; ++k) id += elastic(i, k) * vb3d->VB4_V3D(99 + 6 * (k - 1) + j);
      EXPECT_NEAR(id, i == j ? 1.0 : 0.0, 1e-12);
    }
  rt::flushAll();
  const std::string co = slurp("Co.txt");
  ASSERT_EQ(co.size(), 308u);
  std::int32_t head, tail, ic;
  std::memcpy(&head, co.data(), 4);
  std::memcpy(&ic, co.data() + 4, 4);
  std::memcpy(&tail, co.data() + 304, 4);
  EXPECT_EQ(head, 300);
  EXPECT_EQ(tail, 300);
  EXPECT_EQ(ic, 1);
  double v[37];
  std::memcpy(v, co.data() + 8, sizeof v);
  EXPECT_NEAR(v[0 * 6 + 1], elastic(1, 2), 1e-7);
  EXPECT_NEAR(v[2 * 6 + 2], elastic(3, 3), 1e-7);
  EXPECT_EQ(v[36], 7.8);
  const std::string text = slurp("fort.38");
  EXPECT_EQ(text.size(), 553u);  // one 552-character line
  EXPECT_EQ(text.substr(0, 3), " 1 ");

  // A later stage recomputes the tensors without a second record.
  ctl->ISTAGE = 2;
  ctl->IPASS = 1;
  double zero6[6] = {}, z36[36] = {}, vb2[52] = {}, f9[9] = {}, s6[6], p6[6], t36[36];
  int ig = 0;
  double dv = 0.0;
  RESI2D_V3D(s6, zero6, zero6, p6, zero6, zero6, ig, dv, z36, vb2, t36, f9, ctl->DETF);
  rt::flushAll();
  EXPECT_EQ(slurp("Co.txt").size(), 308u);
}

// Layer angles are undone on the way back: an isotropic layer turned by any
// angles gives Hooke's stress in global axes, and the point stays elastic.
TEST_F(GaussPoint, RotatedLayerGivesGlobalStress) {
  build(latticeMesh(8, 1, 0.0, 2), {}, {10.0, -25.0, 40.0});
  mdl.LAEULER(1, 1, 1) = 35.0;
  mdl.LAEULER(1, 1, 2) = 50.0;
  mdl.LAEULER(1, 1, 3) = -20.0;
  const double G[9] = {1e-3, 2e-4, 0, -1e-4, 5e-4, 3e-4, 0, 1e-4, -7e-4};
  linearField(G, {0, 0, 0});
  RESIDU_V3D();
  const auto sig = hooke(200000.0, 0.3, {G[0], G[4], G[1] + G[3], G[8], G[2] + G[6], G[5] + G[7]});
  const auto s = stressOf(1, 5);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(s[i], sig[i], 1e-9);
  BASE2_V3D(1, 5, 0, 2, 2);
  EXPECT_EQ(vb3d->VB2_V3D(9), 1.0);
  EXPECT_FALSE(db3d.TANCOMP(tangentEntry(1, 5)).REDATA.allocated());
}

// The forward-difference tangent of an elastic point is its elastic matrix,
// row by row.
TEST_F(GaussPoint, NumericalTangentOfElasticPoint) {
  build(latticeMesh(8, 1, 0.0, 2));
  const double G[9] = {1e-3, 2e-4, 0, -1e-4, 5e-4, 3e-4, 0, 1e-4, -7e-4};
  linearField(G, {0, 0, 0});
  RESIDU_V3D();
  const std::array<double, 6> eps = {G[0], G[4], G[1] + G[3], G[8], G[2] + G[6], G[5] + G[7]};
  const auto sig = hooke(200000.0, 0.3, eps);
  double zero[6] = {}, F[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, T[36];
  ctl->IELEM = 1;
  BASE5O_V3D(1);
  ctl->IMATC = 1;
  CTANCOMP(sig.data(), eps.data(), zero, zero, zero, 1, 0.125, T, F, 1.0);
  for (int i = 1; i <= 6; ++i)
    for (int k = 1; k <= 6; ++k) EXPECT_NEAR(T[(i - 1) * 6 + (k - 1)], elastic(i, k), 1e-3) << i << "," << k;
  // A zero strain still gives the elastic matrix.
  double z6[6] = {};
  CTANCOMP(z6, z6, zero, zero, zero, 1, 0.125, T, F, 1.0);
  EXPECT_NEAR(T[0], elastic(1, 1), 1e-3);
}

// Secant matrix of a one-component "P" layer: the elastic matrix scaled by
// one minus the component's damage.
TEST_F(GaussPoint, SecantMatrixScalesWithDamage) {
  build(latticeMesh(8, 1, 0.0, 2));
  ctl->IMATC = 1;
  for (double d : {0.0, 0.3}) {
    BASE2_V3D(1, 2, mdl.LOCMA(1, 1, 1), 2, 2);
    vb3d->VB2_V3D(6) = d;
    BASE2_V3D(1, 2, mdl.LOCMA(1, 1, 1), 2, 1);
    double R[36];
    CALCSEC_V3D(1, 2, R);
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j) EXPECT_NEAR(R[(i - 1) * 6 + j - 1], (1 - d) * elastic(i, j), 1e-7);
  }
}

// A serial/parallel layer of two like components is that component: the
// secant is the elastic matrix scaled by one minus the damage, whatever the
// fractions.
TEST_F(GaussPoint, SerialParallelSecantOfLikeComponents) {
  build(latticeMesh(8, 1, 0.0, 2));
  ctl->IMATC = 1;
  mdl.TYLAY(1, 1) = rt::fpad("SP", 64);
  mdl.NUCOMF(1, 1) = 2;
  mdl.PARTV.allocate(1, 1, 2);
  mdl.PARTV(1, 1, 1) = 0.35;
  mdl.PARTV(1, 1, 2) = 0.65;
  mdl.LCPRO(1, 1, 2) = 1;
  mdl.LOCMA(1, 1, 2) = mdl.LOCMA(1, 1, 1);  // one record serves both
  for (double d : {0.0, 0.4}) {
    BASE2_V3D(1, 2, mdl.LOCMA(1, 1, 1), 2, 2);
    vb3d->VB2_V3D(6) = d;
    BASE2_V3D(1, 2, mdl.LOCMA(1, 1, 1), 2, 1);
    double R[36];
    CALCSEC_V3D(1, 2, R);
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j)
        EXPECT_NEAR(R[(i - 1) * 6 + j - 1], (1 - d) * elastic(i, j), 1e-7) << d << " " << i << j;
  }
}

// Payloads of the unformatted records of a file, in order.
std::vector<std::string> records(const std::string& name) {
  const std::string b = slurp(name);
  std::vector<std::string> out;
  for (std::size_t at = 0; at + 8 <= b.size();) {
    std::int32_t n = 0, tail = 0;
    std::memcpy(&n, b.data() + at, 4);
    std::memcpy(&tail, b.data() + at + 4 + n, 4);
    EXPECT_EQ(tail, n);
    out.push_back(b.substr(at + 4, n));
    at += 8 + n;
  }
  return out;
}
std::int32_t intAt(const std::string& r, int k) {  // k-th 4-byte integer, from 0
  std::int32_t v;
  std::memcpy(&v, r.data() + 4 * k, 4);
  return v;
}

// The stress export: the point's number, its three indices as decimal
// digits, stage, increment and the six stresses. The secant export numbers
// its records by the (stage, increment) pairs met, one number for all
// calls within a pair, and a restart continues the numbering of its file.
TEST_F(GaussPoint, StressAndSecantExportRecords) {
  ctl->ISTAGE = 2;
  ctl->IINCS = 3;
  const double S[6] = {1, -2, 3, -4, 5, -6};
  EXGRANDEF(17, 1, 2, 3, S);
  EXGRANDEF(18, 0, 0, 7, S);
  double C[36];
  for (int k = 0; k < 36; ++k) C[k] = 0.5 * k;
  struct Call {
    int stage, incs, a1;
    std::int32_t k;
  };
  const std::vector<Call> calls = {{1, 1, 5, 1}, {1, 1, 6, 1}, {1, 2, 5, 2}, {2, 1, 5, 3}, {2, 1, 6, 3}};
  for (const Call& c : calls) {
    ctl->ISTAGE = c.stage;
    ctl->IINCS = c.incs;
    EXCSEC(c.a1, 9, C);
  }
  rt::flushAll();
  const std::vector<std::string> st = records("Strsg.txt");
  ASSERT_EQ(st.size(), 2u);
  EXPECT_EQ(st[0].size(), 64u);
  EXPECT_EQ(intAt(st[0], 0), 17);
  EXPECT_EQ(intAt(st[0], 1), 123);
  EXPECT_EQ(intAt(st[1], 1), 7);
  EXPECT_EQ(intAt(st[0], 2), 2);
  EXPECT_EQ(intAt(st[0], 3), 3);
  double v[6];
  std::memcpy(v, st[0].data() + 16, sizeof v);
  EXPECT_EQ(v[5], -6.0);

  std::vector<std::string> cs = records("Csec.txt");
  ASSERT_EQ(cs.size(), calls.size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    ASSERT_EQ(cs[i].size(), 308u);
    EXPECT_EQ(intAt(cs[i], 0), calls[i].k) << i;
    EXPECT_EQ(intAt(cs[i], 1), calls[i].a1);
    EXPECT_EQ(intAt(cs[i], 2), 9);
    EXPECT_EQ(intAt(cs[i], 3), calls[i].stage);
    EXPECT_EQ(intAt(cs[i], 4), calls[i].incs);
  }
  std::memcpy(v, cs[0].data() + 20 + 8 * 30, 8);
  EXPECT_EQ(v[0], 15.0);

  // A restart run: its first record follows on from the file's last.
  rt::closeAll();
  elw3d->reset();
  ctl->RESTART = rt::fpad("START2", 64);
  ctl->ISTAGE = 2;
  ctl->IINCS = 2;
  EXCSEC(5, 9, C);
  rt::flushAll();
  cs = records("Csec.txt");
  ASSERT_EQ(cs.size(), calls.size() + 1);
  EXPECT_EQ(intAt(cs.back(), 0), 4);
}

}  // namespace
}  // namespace zelk::itertest
