// The agreement tests of the SP and NT iterations: relative to the smaller
// stress, with a reference from the stiffnesses when a stress vanishes and
// an absolute floor.
#include <gtest/gtest.h>

#include <vector>

#include "constitutive/mixing/managers.h"
#include "constitutive/mixing/mixing_algebra.h"

using namespace zelk;

namespace {

// Diagonal 6 x 6 matrix.
std::vector<double> diag(double d) {
  // Entry (i, i) lies at i + 6 * i, so times a strain vector this matrix gives simply d times each
  // component.
  std::vector<double> C(36, 0.0);
  for (int i = 0; i < 6; ++i) C[i + 6 * i] = d;
  return C;
}

}  // namespace

TEST(MixingConvergence, SerialParallelTest) {
  struct Case {
    const char* what;
    // A flag of 1 makes the component parallel and 0 serial; only serial stresses have to agree,
    // so the first case passes with xx at 5 against -9.
    std::vector<int> flags;
    std::vector<double> m, f, strat;
    int conv;
  };
  // The reference for a zero matrix stress is 1000 * 1e-3 = 1, so 5e-5 passes the 1e-4 tolerance
  // and 2e-4 fails. The parallel strain of 7 must stay out of it: it would raise the reference to
  // about 7000 and let 2e-4 pass.
  const std::vector<double> e0(6, 0.0), e1 = {7, 1e-3, 0, 0, 0, 0};
  // Matrix serial stress of norm 1 in components 2 and 4 (xx parallel).
  const std::vector<Case> cases = {
      {"parallel parts differ", {1, 0, 0, 0, 0, 0}, {5, 0.6, 0, 0.8, 0, 0}, {-9, 0.6, 0, 0.8, 0, 0}, e0, 1},
      {"fibre 1.000099 times",
       {1, 0, 0, 0, 0, 0},
       {5, 0.6, 0, 0.8, 0, 0},
       {5, 0.6000594, 0, 0.8000792, 0, 0},
       e0,
       1},
      {"fibre 1.000101 times",
       {1, 0, 0, 0, 0, 0},
       {5, 0.6, 0, 0.8, 0, 0},
       {5, 0.6000606, 0, 0.8000808, 0, 0},
       e0,
       0},
      {"zero matrix: stiffness reference",
       {1, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, 0},
       {0, 5e-5, 0, 0, 0, 0},
       e1,
       1},
      {"zero matrix: beyond it", {1, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 2e-4, 0, 0, 0, 0}, e1, 0},
      {"floor: 5e-14 apart", {0, 0, 0, 0, 0, 0}, {1e-12, 0, 0, 0, 0, 0}, {1.05e-12, 0, 0, 0, 0, 0}, e0, 1},
      {"floor: 2e-13 apart", {0, 0, 0, 0, 0, 0}, {1e-12, 0, 0, 0, 0, 0}, {1.2e-12, 0, 0, 0, 0, 0}, e0, 0},
      {"all parallel", {1, 1, 1, 1, 1, 1}, {1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1}, e0, 1}};
  const std::vector<double> C = diag(1000);
  for (const Case& c : cases) {
    int PP[36], PS[36];
    const int np = mix::buildProjectors(c.flags.data(), 6, PP, PS);
    // Starts at neither verdict, so a call that leaves ICONV unset fails both kinds of case.
    int ICONV = -1;
    double d[6];
    CONVER_SP3D(ICONV, c.strat.data(), C.data(), c.m.data(), C.data(), c.f.data(), d, PS, 6, np);
    EXPECT_EQ(ICONV, c.conv) << c.what;
    // The difference is matrix minus fibre over all six components, parallel ones included: 5 -
    // (-9) = 14 in the first case, although it converges.
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(d[i], c.m[i] - c.f[i]) << c.what;
  }
}

// No component is exempt here, and the relative tolerance is 1e-5, ten times tighter than in the
// serial-parallel test.
TEST(MixingConvergence, NtTest) {
  struct Case {
    const char* what;
    std::vector<double> s5, s4, strat;
    int conv;
  };
  // With stiffness 1000, strain e gives a reference stress of 1: 5e-6 is accepted and 2e-5
  // refused. With z the reference vanishes too, leaving only the absolute floor, between 5e-16 and
  // 2e-15.
  const std::vector<double> z(6, 0.0), e = {1e-3, 0, 0, 0, 0, 0};
  const std::vector<Case> cases = {
      {"equal", {3, 1, 4, 1, 5, 9}, {3, 1, 4, 1, 5, 9}, z, 1},
      {"1e-5 of the smaller", {1, 0, 0, 0, 0, 0}, {1.0000099, 0, 0, 0, 0, 0}, z, 1},
      {"beyond 1e-5", {1, 0, 0, 0, 0, 0}, {1.0000101, 0, 0, 0, 0, 0}, z, 0},
      {"one zero: stiffness reference", {5e-6, 0, 0, 0, 0, 0}, z, e, 1},
      {"one zero: beyond it", {2e-5, 0, 0, 0, 0, 0}, z, e, 0},
      {"both zero, zero strain", z, z, z, 1},
      {"floor: 5e-16 apart", {5e-16, 0, 0, 0, 0, 0}, z, z, 1},
      {"floor: 2e-15 apart", {2e-15, 0, 0, 0, 0, 0}, z, z, 0}};
  const std::vector<double> C = diag(1000);
  for (const Case& c : cases) {
    int ICONV = -1;
    double r[6];
    CONVER_NT3D(ICONV, c.strat.data(), C.data(), c.s5.data(), C.data(), c.s4.data(), r, 6);
    EXPECT_EQ(ICONV, c.conv) << c.what;
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(r[i], c.s5[i] - c.s4[i]) << c.what;
  }
}
