// Our supernodal factorisation into CHOLMOD's factor: the same factor as
// CHOLMOD's of the same analysis, solutions as a dense Cholesky gives, the
// same values on any count of threads, and the same failing column when the
// matrix is not positive definite; on factors of several tree shapes, with
// tiles small enough that small factors take the tiled path.
#include "solvers/cholesky/supernodal_factor.h"

#include <gtest/gtest.h>
#include <suitesparse/cholmod.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "factor_shapes.h"
#include "runtime/fpenv.h"
#include "solvers/cholesky/cholesky_spd.h"
#include "solvers/cholesky/supernodal_solve.h"
#include "support/env_var.h"

namespace zelk::test {
namespace {

// x = A^-1 b by a dense Cholesky of the whole matrix.
std::vector<double> denseSolve(const Sym& a, std::vector<double> b) {
  const int n = a.n;
  std::vector<double> m(static_cast<std::size_t>(n) * n, 0.0);  // lower triangle, column-major
  for (const auto& [cr, v] : a.lower) m[cr.second + static_cast<std::size_t>(cr.first) * n] = v;
  for (int j = 0; j < n; ++j) {
    double* cj = &m[static_cast<std::size_t>(j) * n];
    for (int k = 0; k < j; ++k) {
      const double* ck = &m[static_cast<std::size_t>(k) * n];
      for (int i = j; i < n; ++i) cj[i] -= ck[i] * ck[j];
    }
    cj[j] = std::sqrt(cj[j]);
    for (int i = j + 1; i < n; ++i) cj[i] /= cj[j];
  }
  for (int j = 0; j < n; ++j) {
    b[j] /= m[j + static_cast<std::size_t>(j) * n];
    for (int i = j + 1; i < n; ++i) b[i] -= m[i + static_cast<std::size_t>(j) * n] * b[j];
  }
  for (int j = n - 1; j >= 0; --j) {
    for (int i = j + 1; i < n; ++i) b[j] -= m[i + static_cast<std::size_t>(j) * n] * b[i];
    b[j] /= m[j + static_cast<std::size_t>(j) * n];
  }
  return b;
}

// The lower triangle of every supernode (the part the factor defines), of
// L's values or of values x in its layout.
template <class T = double>
std::vector<double> lowerValues(const cholmod_factor* L, const T* x = nullptr) {
  const Long* super = static_cast<const Long*>(L->super);
  const Long* pi = static_cast<const Long*>(L->pi);
  const Long* px = static_cast<const Long*>(L->px);
  if (!x) x = static_cast<const T*>(L->x);
  std::vector<double> v;
  for (std::size_t s = 0; s < L->nsuper; ++s) {
    const Long nc = super[s + 1] - super[s], nr = pi[s + 1] - pi[s];
    for (Long c = 0; c < nc; ++c)
      for (Long r = c; r < nr; ++r) v.push_back(x[px[s] + c * nr + r]);
  }
  return v;
}

// Entries of the upper triangles of the diagonal blocks that are not zero:
// the factor leaves them alone, and the single-precision copy reads them.
template <class T = double>
int upperNonZeros(const cholmod_factor* L, const T* x = nullptr) {
  const Long* super = static_cast<const Long*>(L->super);
  const Long* pi = static_cast<const Long*>(L->pi);
  const Long* px = static_cast<const Long*>(L->px);
  if (!x) x = static_cast<const T*>(L->x);
  int count = 0;
  for (std::size_t s = 0; s < L->nsuper; ++s) {
    const Long nc = super[s + 1] - super[s], nr = pi[s + 1] - pi[s];
    for (Long c = 1; c < nc; ++c)
      for (Long r = 0; r < c; ++r) count += x[px[s] + c * nr + r] != T(0);
  }
  return count;
}

// Our factorisation on a copy of the analysis of f; the factor is f's to free.
cholmod_factor* ownFactor(Factor& f, const solv::FactorTuning& tuning, int threads,
                          solv::SupernodalFactor& own) {
  rt::FpTrapsOff off;
  cholmod_factor* L = cholmod_l_copy_factor(f.symbolic, &f.c);
  EXPECT_TRUE(own.prepare(f.A, L, tuning));
  f.c.status = CHOLMOD_OK;
  EXPECT_TRUE(own.factorize(f.A, L, &f.c, threads));
  return L;
}

// The same in single precision, into fresh values whose every byte is set
// first (the factorisation must zero the upper triangles itself); the
// failing column, n when none.
std::size_t ownSingleFactor(Factor& f, const solv::FactorTuning& tuning, int threads,
                            solv::SupernodalFactor& own, std::vector<float>& values) {
  rt::FpTrapsOff off;
  EXPECT_TRUE(own.prepare(f.A, f.symbolic, tuning));
  values.assign(f.symbolic->xsize, 7.0f);
  return own.factorizeSingle(f.A, f.symbolic, values.data(), threads);
}

struct Shape {
  const char* name;
  Sym a;
};

struct Tuning {
  const char* name;
  solv::FactorTuning t;
};
const Tuning kTunings[] = {
    {"defaults", {}},
    // every supernode tiled, tiles of 1, 3 or 7, cuts deep and shallow
    {"tiles of 3", {8, 4, 3, 0.0}},
    {"tiles of 1, deep cut", {8, 16, 1, 0.0}},
    {"tiles of 7, shallow cut", {4, 1, 7, 0.0}},
    {"large ones in tiles of 5", {16, 4, 5, 60.0}},
};

// In double the factor is CHOLMOD's to rounding; in single precision it is
// off by about the float's precision times the growth of the elimination
// (here a few units), and the solve on it as close to the exact solution as
// the condition number allows. Either is the same to the bit on any count
// of threads.
TEST(SupernodalFactor, SameFactorAsCholmodOnEveryShapeTilingAndThreadCount) {
  const Shape shapes[] = {
      {"dense", denseSpd(45)}, {"2D grid", laplacian2d(31)}, {"arrow", arrow(60)},
      {"forest", forest()},    {"diagonal", diagonal(17)},   {"hexahedral cube", hexCube(6)},
  };
  struct Precision {
    const char* name;
    bool single;
    double factorTolerance, solveTolerance;  // relative to the largest value
  };
  const Precision precisions[] = {{"double", false, 1e-12, 1e-11}, {"single", true, 1e-5, 1e-4}};
  for (const Shape& shape : shapes) {
    Factor f(shape.a);
    ASSERT_TRUE(f.L->is_super) << shape.name;
    const std::vector<double> ref = lowerValues(f.L);
    std::vector<double> b(static_cast<std::size_t>(shape.a.n));
    for (int i = 0; i < shape.a.n; ++i) b[i] = std::cos(0.3 * i * i);
    const std::vector<double> exact = denseSolve(shape.a, b);
    for (const Precision& precision : precisions)
      for (const Tuning& tuning : kTunings) {
        std::vector<double> first;  // the values on one thread
        for (int threads : {1, 2, 3, 8}) {
          const std::string where = std::string(shape.name) + ", " + precision.name + ", " + tuning.name +
                                    ", " + std::to_string(threads) + " threads";
          solv::SupernodalFactor own;
          cholmod_factor* L = nullptr;
          std::vector<float> single;
          std::vector<double> mine;
          if (precision.single) {
            EXPECT_EQ(ownSingleFactor(f, tuning.t, threads, own, single), f.symbolic->n) << where;
            mine = lowerValues(f.symbolic, single.data());
            EXPECT_EQ(upperNonZeros(f.symbolic, single.data()), 0) << where;
          } else {
            L = ownFactor(f, tuning.t, threads, own);
            EXPECT_EQ(f.c.status, CHOLMOD_OK) << where;
            EXPECT_EQ(L->minor, L->n) << where;
            ASSERT_TRUE(L->is_super && L->is_ll && L->xtype == CHOLMOD_REAL) << where;
            mine = lowerValues(L);
            EXPECT_EQ(upperNonZeros(L), 0) << where;
          }
          double diff = 0.0;
          for (std::size_t k = 0; k < ref.size(); ++k) diff = std::max(diff, std::fabs(mine[k] - ref[k]));
          EXPECT_LE(diff, precision.factorTolerance * maxAbs(ref)) << where;
          if (threads == 1) {
            first = mine;
            // The solves on our factor give the dense solution.
            solv::SupernodalSolve solve;
            ASSERT_TRUE(solve.prepare(L ? L : f.L)) << where;
            std::vector<double> x(b.size());
            if (precision.single) {
              float* values = solv::singleValues(single.size());
              ASSERT_TRUE(values);
              std::copy(single.begin(), single.end(), values);
              ASSERT_TRUE(solve.adoptSingle(values, 2)) << where;
              solve.solveSingle(b.data(), x.data(), 2);
            } else {
              solve.solve(b.data(), x.data(), 2);
            }
            for (std::size_t i = 0; i < x.size(); ++i)
              EXPECT_NEAR(x[i], exact[i], precision.solveTolerance * maxAbs(exact)) << where << ", row " << i;
          } else {
            EXPECT_EQ(std::memcmp(mine.data(), first.data(), sizeof(double) * mine.size()), 0) << where;
          }
          if (L && threads == 1) {  // and CHOLMOD's solve on it
            f.c.status = CHOLMOD_OK;
            std::swap(f.L, L);
            const std::vector<double> y = f.reference(b);
            std::swap(f.L, L);
            for (std::size_t i = 0; i < y.size(); ++i)
              EXPECT_NEAR(y[i], exact[i], 1e-11 * maxAbs(exact)) << where << ", row " << i;
          }
          rt::FpTrapsOff off;
          if (L) cholmod_l_free_factor(&L, &f.c);
        }
      }
  }
}

// The matrix permuted ahead of the plan serves the ordering it was made
// for, and only that one: the factor is the same to the bit either way.
TEST(SupernodalFactor, MatrixPermutedAheadServesItsOrderingOnly) {
  Factor f(hexCube(6));
  solv::SupernodalFactor plain;
  cholmod_factor* L0 = ownFactor(f, {}, 2, plain);
  const std::vector<double> ref = lowerValues(L0);
  const auto* perm = static_cast<const std::int64_t*>(f.symbolic->Perm);
  std::vector<std::int64_t> other(perm, perm + f.symbolic->n);
  std::reverse(other.begin(), other.end());
  struct Case {
    const std::int64_t* ahead;
    int threads;
  };
  for (const Case& k : {Case{perm, 1}, Case{perm, 3}, Case{other.data(), 1}}) {
    const std::int64_t* ahead = k.ahead;
    solv::SupernodalFactor own;
    own.permuteAhead(f.A, ahead, k.threads);
    cholmod_factor* L = ownFactor(f, {}, 2, own);
    const std::vector<double> mine = lowerValues(L);
    ASSERT_EQ(mine.size(), ref.size());
    EXPECT_EQ(std::memcmp(mine.data(), ref.data(), sizeof(double) * ref.size()), 0)
        << (ahead == perm ? "made for this ordering" : "made for another ordering") << " on " << k.threads
        << " threads";
    rt::FpTrapsOff off;
    cholmod_l_free_factor(&L, &f.c);
  }
  rt::FpTrapsOff off;
  cholmod_l_free_factor(&L0, &f.c);
}

// Small tiles put the cube's large supernodes in tiles and cut its tree
// into subtrees; one thread planned for means no cut.
TEST(SupernodalFactor, PlanShape) {
  Factor f(hexCube(6));
  solv::SupernodalFactor own;
  ASSERT_TRUE(own.prepare(f.A, f.symbolic, {8, 4, 16, 2000.0}));
  EXPECT_GE(own.subtrees(), 8);
  EXPECT_GE(own.topSupernodes(), 1);
  EXPECT_GE(own.tiledSupernodes(), 1);
  ASSERT_TRUE(own.prepare(f.A, f.symbolic, {1, 4, 16, 2000.0}));
  EXPECT_EQ(own.topSupernodes(), 0);
}

// Not positive definite: the first failing column and the status are
// CHOLMOD's, on every tiling and thread count; in single precision the
// same column (these pivots fail by far, not by rounding).
TEST(SupernodalFactor, NotPositiveDefiniteReportsCholmodsColumn) {
  Shape shapes[] = {
      {"indefinite grid", laplacian2d(12)},        {"cube, one negative diagonal", hexCube(4)},
      {"dense, diagonal too small", denseSpd(40)}, {"arrow, root negative", arrow(30)},
      {"forest, a loose entry zero", forest()},
  };
  for (int k : {0, 2})
    for (auto& [cr, v] : shapes[k].a.lower)
      if (cr.first == cr.second) v = k == 0 ? 2.0 : 3.0;
  shapes[1].a.lower[{100, 100}] = -1.0;
  shapes[3].a.lower[{29, 29}] = -1.0;
  shapes[4].a.lower[{shapes[4].a.n - 2, shapes[4].a.n - 2}] = 0.0;
  for (const Shape& shape : shapes) {
    Factor f(shape.a);
    ASSERT_EQ(f.c.status, CHOLMOD_NOT_POSDEF) << shape.name;
    const std::size_t column = f.L->minor;
    ASSERT_LT(column, f.L->n) << shape.name;
    for (const Tuning& tuning : kTunings)
      for (int threads : {1, 3, 8}) {
        solv::SupernodalFactor own;
        cholmod_factor* L = ownFactor(f, tuning.t, threads, own);
        EXPECT_EQ(f.c.status, CHOLMOD_NOT_POSDEF) << shape.name << ", " << tuning.name << ", " << threads;
        EXPECT_EQ(L->minor, column) << shape.name << ", " << tuning.name << ", " << threads;
        std::vector<float> single;
        EXPECT_EQ(ownSingleFactor(f, tuning.t, threads, own, single), column)
            << shape.name << ", single, " << tuning.name << ", " << threads;
        rt::FpTrapsOff off;
        cholmod_l_free_factor(&L, &f.c);
      }
  }
}

// Through the solver code: a positive definite matrix is factorised by ours,
// one that is not is declined and solved by the symmetric mode with
// pivoting; both give the solution the loads were made from.
TEST(SupernodalFactor, ProgramPathFallsBackOnAnIndefiniteMatrix) {
  struct Case {
    const char* name;
    Sym a;
    bool definite;
  };
  Case cases[] = {{"cube", hexCube(4), true},
                  {"cube, one negative diagonal", hexCube(4), false},
                  {"indefinite grid", laplacian2d(12), false}};
  cases[1].a.lower[{100, 100}] = -1.0;
  for (auto& [cr, v] : cases[2].a.lower)
    if (cr.first == cr.second) v = 2.0;
  for (const Case& c : cases)
    for (int threads : {1, 4}) {
      ScratchDir dir;
      slv.reset();
      slv.blasThreads = threads;
      const Rows m(c.a);
      const int n = c.a.n;
      std::vector<double> x0(static_cast<std::size_t>(n)), x(x0.size());
      for (int i = 0; i < n; ++i) x0[i] = std::sin(0.37 * i) + 0.5;
      const std::vector<double> b = c.a.times(x0);
      SOLVER_PARDISO_NON_SYM(m.a.data(), b.data(), x.data(), m.ia.data(), m.ja.data(), n,
                             static_cast<int>(m.a.size()), 1);
      EXPECT_EQ(slv.lastDefinite, c.definite) << c.name;
      EXPECT_EQ(slv.lastOwnFactor && slv.lastCholmod, c.definite) << c.name;
      for (int i = 0; i < n; ++i)
        EXPECT_NEAR(x[i], x0[i], 1e-8) << c.name << ", " << threads << " threads, row " << i;
    }
  slv.reset();
}

// Many small independent blocks (6000 dense 6 x 6: as many supernodes, and
// 216,000 entries) take the threaded pivot check, the threaded copy of the
// values and the threaded backward error. CHOLMOD's own factorisation and
// solve (switched on by ZELK_SPD_OWN_FACTOR=0, ZELK_SPD_OWN_SOLVE=0) give
// the solution ours gives, and the loads' own; a pivot nearly zero in one
// block is found on the threads, and the factor is declined as not definite.
TEST(SupernodalFactor, ProgramPathOfManySupernodesOnEitherLibrarysFactorAndSolve) {
  constexpr int kBlocks = 6000, kSize = 6;
  Sym a;
  a.n = kBlocks * kSize;
  for (int k = 0; k < kBlocks; ++k)
    for (int i = 0; i < kSize; ++i)
      for (int j = 0; j <= i; ++j)
        a.add(k * kSize + i, k * kSize + j,
              i == j ? kSize + 1.0 + 0.001 * k : std::sin(1.0 + i + 0.3 * j + k));
  const Rows m(a);
  ASSERT_GE(m.a.size(), 200000u);
  std::vector<double> x0(static_cast<std::size_t>(a.n));
  for (int i = 0; i < a.n; ++i) x0[i] = std::cos(0.01 * i) + 0.5;
  const std::vector<double> b = a.times(x0);
  struct Case {
    const char* ownFactor;  // ZELK_SPD_OWN_FACTOR
    const char* ownSolve;   // ZELK_SPD_OWN_SOLVE
  };
  const Case cases[] = {{nullptr, nullptr}, {"0", nullptr}, {nullptr, "0"}, {"0", "0"}};
  std::vector<double> ours;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("own factor ") + (c.ownFactor ? "off" : "on") + ", own solve " +
                 (c.ownSolve ? "off" : "on"));
    const EnvVar factor("ZELK_SPD_OWN_FACTOR", c.ownFactor), solve("ZELK_SPD_OWN_SOLVE", c.ownSolve);
    ScratchDir dir;
    slv.reset();
    slv.blasThreads = 4;
    std::vector<double> x(x0.size(), 0.0);
    SOLVER_PARDISO_NON_SYM(m.a.data(), b.data(), x.data(), m.ia.data(), m.ja.data(), a.n,
                           static_cast<int>(m.a.size()), 1);
    EXPECT_TRUE(slv.lastDefinite && slv.lastCholmod);
    EXPECT_EQ(slv.lastOwnFactor, c.ownFactor == nullptr);
    double worst = 0.0;
    for (int i = 0; i < a.n; ++i) worst = std::max(worst, std::fabs(x[i] - x0[i]));
    EXPECT_LT(worst, 1e-12);  // condition near 2: round-off of the loads
    if (ours.empty()) ours = x;
    for (int i = 0; i < a.n; ++i) ASSERT_NEAR(x[i], ours[i], 1e-13) << i;
    solv::spdCholeskyRelease();
  }
  // New values too far from the kept factor's for two iterations: the next
  // factorisation is ours in single precision, its pivots checked on the
  // threads, its system solved by iterations on it.
  {
    const EnvVar plain("ZELK_SPD_RECYCLE", "0");
    ScratchDir dir;
    slv.reset();
    slv.blasThreads = 4;
    slv.krylovBudget = 2;
    slv.krylovMinIterations = 1;
    std::vector<double> x(x0.size(), 0.0);
    SOLVER_PARDISO_NON_SYM(m.a.data(), b.data(), x.data(), m.ia.data(), m.ja.data(), a.n,
                           static_cast<int>(m.a.size()), 1);
    Sym stiffer = a;
    for (auto& [cr, v] : stiffer.lower)
      if (cr.first == cr.second) v *= 1.0 + 2.0 * ((cr.first / kSize) % 3);
    const Rows ms(stiffer);
    const std::vector<double> bs = stiffer.times(x0);
    SOLVER_PARDISO_NON_SYM(ms.a.data(), bs.data(), x.data(), ms.ia.data(), ms.ja.data(), a.n,
                           static_cast<int>(ms.a.size()), 1);
    EXPECT_TRUE(slv.lastSingleFactor);
    EXPECT_EQ(slv.factorCount, 2);
    double worst = 0.0;
    for (int i = 0; i < a.n; ++i) worst = std::max(worst, std::fabs(x[i] - x0[i]));
    EXPECT_LT(worst, 1e-8);  // the iterations' stop, 1e-10 of the load, at condition near 2
    solv::spdCholeskyRelease();
  }
  // Rows 0 and 1 of the last block all but equal: positive definite, with a
  // pivot that keeps no digit of its diagonal (2e-15 of it).
  Sym near = a;
  const int last = (kBlocks - 1) * kSize;
  for (int i = 0; i < kSize; ++i)
    for (int j = 0; j <= i; ++j)
      near.lower[{last + j, last + i}] = i == j ? (i < 2 ? 1.0 : kSize + 1.0) : 0.0;
  near.lower[{last, last + 1}] = 1.0 - 1e-15;
  const Rows mn(near);
  for (const char* ownFactor : {static_cast<const char*>(nullptr), "0"}) {
    const EnvVar factor("ZELK_SPD_OWN_FACTOR", ownFactor);
    ScratchDir dir;
    slv.reset();
    slv.blasThreads = 4;
    std::vector<double> x(x0.size(), 0.0);
    const std::vector<double> bn = near.times(x0);
    EXPECT_EQ(
        solv::spdCholeskySolve(mn.a.data(), bn.data(), x.data(), mn.ia.data(), mn.ja.data(), near.n, 1, 7),
        solv::SpdOutcome::notDefinite)
        << (ownFactor ? "CHOLMOD's factor" : "ours");
    solv::spdCholeskyRelease();
  }
  slv.reset();
}

// A simplicial analysis or a matrix stored by its upper triangle is left
// to CHOLMOD.
TEST(SupernodalFactor, DeclinesWhatItCannotFactorise) {
  Factor f(laplacian2d(5));
  solv::SupernodalFactor own;
  rt::FpTrapsOff off;
  cholmod_common c{};
  cholmod_l_start(&c);
  c.print = 0;
  c.supernodal = CHOLMOD_SIMPLICIAL;
  cholmod_factor* L = cholmod_l_analyze(f.A, &c);
  EXPECT_FALSE(own.prepare(f.A, L));
  EXPECT_FALSE(own.ready());
  f.A->stype = 1;
  EXPECT_FALSE(own.prepare(f.A, f.symbolic));
  f.A->stype = -1;
  EXPECT_TRUE(own.prepare(f.A, f.symbolic));
  cholmod_l_free_factor(&L, &c);
  cholmod_l_finish(&c);
}

}  // namespace
}  // namespace zelk::test
