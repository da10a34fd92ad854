#include "core/numerics/small_inverse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace zelk::test {
namespace {

// The order-6 kernels give the bits of the elimination of any order, and
// the inverse.
TEST(GaussJordanInverse, OrderSixGivesTheBitsOfThePlainEliminationAndInverts) {
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  struct Case {
    const char* what;
    int zeroRow;  // row of A set to zero (-1: none)
    double diagonal;
  };
  const Case cases[] = {{"well conditioned", -1, 4.0},
                        {"no dominant diagonal", -1, 0.0},
                        {"pivot raised from zero", 2, 0.0},
                        {"a pivot that stays below tiny", 5, 0.0}};
  for (const Case& c : cases)
    for (int trial = 0; trial < 50; ++trial) {
      double A[36], B[36], A2[36], B2[36];
      for (int k = 0; k < 36; ++k) A[k] = u(gen);
      for (int i = 0; i < 6; ++i) A[i + 6 * i] += c.diagonal * (i % 2 ? -1.0 : 1.0);
      if (c.zeroRow >= 0)
        for (int k = 0; k < 6; ++k) A[c.zeroRow + 6 * k] = 0.0;
      // With a zero row the raised pivot of row 2 still inverts (to a huge
      // inverse); a tiny of 1e300 makes the last pivot fail instead.
      const double tiny = c.zeroRow == 5 ? 1e300 : 1e-30, raised = 1e-15;
      std::memcpy(A2, A, sizeof A);
      double Acopy[36];
      std::memcpy(Acopy, A, sizeof A);
      double B3[36];
      const int lean = gaussJordanInverse6Lean(A, B3, tiny, raised);
      EXPECT_EQ(std::memcmp(A, Acopy, sizeof A), 0) << c.what << ": the lean elimination keeps A";
      const int got = gaussJordanInverse(A, B, 6, tiny, raised);
      const int want = gaussJordanAnyOrder(A2, B2, 6, tiny, raised);
      ASSERT_EQ(got, want) << c.what;
      ASSERT_EQ(lean, want) << c.what;
      // The lean one leaves out work on unit columns: the same bits, but
      // for the sign of a zero.
      if (got < 0) {
        for (int k = 0; k < 36; ++k)
          if (B2[k] != 0.0 || B3[k] != 0.0) {
            EXPECT_EQ(std::memcmp(&B3[k], &B2[k], sizeof(double)), 0)
                << c.what << " trial " << trial << " entry " << k;
          }
      }
      EXPECT_EQ(std::memcmp(A, A2, sizeof A), 0) << c.what << " trial " << trial;
      if (got < 0) {
        EXPECT_EQ(std::memcmp(B, B2, sizeof B), 0) << c.what << " trial " << trial;
      }
      if (got >= 0 || c.zeroRow >= 0) continue;
      // And it is the inverse: A B = I to round-off of the conditioning.
      double worst = 0.0;
      for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
          double s = 0.0;
          for (int k = 0; k < 6; ++k) s += Acopy[i + 6 * k] * B[k + 6 * j];
          worst = std::max(worst, std::fabs(s - (i == j ? 1.0 : 0.0)));
        }
      EXPECT_LT(worst, c.diagonal > 0 ? 1e-13 : 1e-8) << c.what << " trial " << trial;
    }
}

}  // namespace
}  // namespace zelk::test
