// The direct, iterative and frontal paths behind the dispatch: every solver
// code against the sparse direct solution, the stops of each path, the
// frontal solver's reactions and reuse of its stored factors, GMRES limits.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "solver_fixture.h"

namespace zelk::test {
namespace {

// The same hooks for the three programs, so that every entry sees the model.
void shareHooks(Model& m) {
  slv.v2d = slv.v3d;
  slv.b3d = slv.v3d;
  ctl->MDOFN = m.ndofn;
}

enum class Entry { V3D, V2D, B3D };

// Numbering, band and diagonal storage as each program prepares its stage;
// the beam program sizes its band in its bandwidth evaluation.
void prepare(int code, Entry entry = Entry::V3D) {
  if (code == 1) return;  // the frontal solver needs neither
  if (code == 6) {
    prepareSparse();
    return;
  }
  if (entry == Entry::B3D) {
    PERMUT_B3D();
    CALC_NBA_B3D();
    return;
  }
  prepareBanded();
}

void solveWith(Entry entry, int mode) {
  switch (entry) {
    case Entry::V3D:
      SOLVER_V3D(mode);
      break;
    case Entry::V2D:
      SOLVER_V2D(mode);
      break;
    case Entry::B3D:
      SOLVER_B3D(mode);
      break;
  }
}

std::vector<double> result(int mode) {
  std::vector<double> u(static_cast<std::size_t>(ctl->NEQNS));
  for (int d = 1; d <= ctl->NEQNS; ++d) u[d - 1] = mode == 1 ? mdl.ASDIS(d) : mdl.DISPM(d, 1);
  return u;
}

// A bar of 1-DOF springs (k = 100, 200, ...), node 1 moved by 0.1, end load.
Model springChain(int n) {
  Model m;
  m.ndofn = 1;
  for (int i = 0; i <= n; ++i) m.X.push_back({double(i), 0, 0});
  for (int e = 1; e <= n; ++e) {
    const double k = 100.0 * e;
    m.addElement({e, e + 1}, {k, -k, -k, k});
  }
  m.force(n + 1, 1, 5.0);
  return m;
}

// A distorted hexahedral patch, bottom face held (one corner with a
// prescribed settlement), top face loaded.
Model loadedPatch() {
  Model m = hexBox(2, 2, 3, 1000.0, 0.3, 0.15);
  for (int n = 1; n <= m.npoin(); ++n)
    if (m.X[n - 1][2] == 3) m.force(n, 1, 0.5), m.force(n, 3, -2.0);
  return m;
}
void holdPatch(Model& m) {
  for (int n = 1; n <= m.npoin(); ++n)
    if (m.X[n - 1][2] == 0) m.restrain(n, 1, n == 1 ? 1e-3 : 0.0), m.restrain(n, 2), m.restrain(n, 3);
}

struct System {
  const char* name;
  Model (*build)();
  void (*hold)(Model&);
};
const System kSystems[] = {
    {"spring chain", [] { return springChain(7); }, [](Model& m) { m.restrain(1, 1, 0.1); }},
    {"hexahedral patch", loadedPatch, holdPatch},
};

// Solves with one solver code; `spd` picks the library of positive definite
// systems on the sparse path.
std::vector<double> solveSystem(const System& s, Entry entry, int code, int mode,
                                SolverState::SpdLibrary spd = SolverState::SpdLibrary::cholmod,
                                std::vector<double>* dense = nullptr) {
  Model m = s.build();
  m.install(code);
  s.hold(m);
  shareHooks(m);
  slv.spdLibrary = spd;
  ctl->TOLER = 1e-13;
  ctl->NKRYLO = 40;
  ctl->NITER = 400;
  if (dense) *dense = denseSolution(m);
  prepare(code, entry);
  solveWith(entry, mode);
  return result(mode);
}

TEST(SolverCodes, EveryPathGivesTheDenseSolution) {
  using Lib = SolverState::SpdLibrary;
  struct Case {
    Entry entry;
    int code;
    double tol;  // relative to the largest displacement
    Lib spd = Lib::cholmod;
  };
  // GMRES stops at a relative residual of 1e-13 of the scaled system; the
  // direct paths differ from the dense elimination by round-off only.
  const Case cases[] = {
      {Entry::V3D, 6, 1e-12, Lib::cholmod},
      {Entry::V3D, 6, 1e-12, Lib::mumps},
      {Entry::V2D, 6, 1e-12, Lib::cholmod},
      {Entry::V2D, 6, 1e-12, Lib::mumps},
      {Entry::B3D, 6, 1e-12, Lib::cholmod},
      {Entry::B3D, 6, 1e-12, Lib::mumps},
      {Entry::V3D, 1, 1e-12},
      {Entry::V3D, 2, 1e-12},
      {Entry::V3D, 3, 1e-9},
      {Entry::V3D, 4, 1e-12},
      {Entry::V3D, 5, 1e-12},
      {Entry::V2D, 1, 1e-12},
      {Entry::V2D, 3, 1e-9},
      {Entry::V2D, 4, 1e-12},
      {Entry::V2D, 5, 1e-12},
      {Entry::B3D, 1, 1e-12},
      {Entry::B3D, 2, 1e-12},
      {Entry::B3D, 3, 1e-9},
      {Entry::B3D, 4, 1e-12},
      {Entry::B3D, 5, 1e-12},
      {Entry::B3D, 10, 1e-12},
  };
  for (const System& s : kSystems) {
    for (int mode : {1, 2}) {
      for (const Case& c : cases) {
        ScratchDir dir;
        std::vector<double> ref;
        const auto u = solveSystem(s, c.entry, c.code, mode, c.spd, &ref);
        double umax = 0;
        for (double v : ref) umax = std::max(umax, std::fabs(v));
        ASSERT_GT(umax, 1e-3) << s.name;
        if (c.code == 6) {
          EXPECT_EQ(slv.lastCholmod, c.spd == Lib::cholmod) << s.name;
        }
        for (std::size_t d = 0; d < u.size(); ++d)
          ASSERT_NEAR(u[d], ref[d], c.tol * umax) << s.name << ", entry " << int(c.entry) << ", code "
                                                  << c.code << ", mode " << mode << ", DOF " << d + 1;
      }
    }
  }
}

TEST(SolverCodes, CodeWithoutAPathEndsTheRun) {
  struct Case {
    Entry entry;
    int code;
  };
  for (const Case& c :
       {Case{Entry::V3D, 10}, Case{Entry::V2D, 7}, Case{Entry::V2D, 0}, Case{Entry::B3D, 7}}) {
    ScratchDir dir;
    Model m = springChain(2);
    m.install(c.code);
    shareHooks(m);
    mdl.ASDIS.fill(42.0);
    try {
      solveWith(c.entry, 1);
      ADD_FAILURE() << "code " << c.code << " returned";
    } catch (const rt::RunStop& s) {
      EXPECT_NE(s.status, 0);
      EXPECT_NE(dir.read("fort.2").find("SOLVER CODE WITHOUT A SOLUTION PATH"), std::string::npos) << c.code;
    }
  }
}

// ---- the beam program's band, sized from the model ------------------------

// A chain of 1-DOF elements with a second chain of long elements across it,
// so that the half band is `reach` + 1 equations; the chain elements are
// unsymmetric (as a large-rotation tangent is) unless `symmetric`.
Model crossedChain(int n, int reach, bool symmetric) {
  Model m;
  m.ndofn = 1;
  for (int i = 0; i < n; ++i) m.X.push_back({double(i), 0, 0});
  for (int e = 1; e < n; ++e) {
    const double k = 100.0 + e % 7;
    m.addElement({e, e + 1}, symmetric ? std::vector<double>{2 * k, -k, -k, 2 * k}
                                       : std::vector<double>{2 * k, -0.7 * k, -1.3 * k, 2 * k});
  }
  for (int a = 1; a + reach <= n; a += 3) m.addElement({a, a + reach}, {10, -10, -10, 10});
  for (int i = 2; i <= n; i += 5) m.force(i, 1, 1.0 + i % 3);
  return m;
}

TEST(BeamBand, WiderThanFiveHundredColumnsSolves) {
  struct Case {
    int code;
    bool symmetric;
  };
  for (const Case& c : {Case{2, false}, Case{4, true}, Case{5, true}}) {
    ScratchDir dir;
    Model m = crossedChain(760, 560, c.symmetric);
    m.install(c.code);
    m.restrain(1, 1, 0.1);
    shareHooks(m);
    const std::vector<double> ref = denseSolution(m);
    prepare(c.code, Entry::B3D);
    ASSERT_EQ(ctl->NBAND, 561);
    // By columns for the LU (2 NBAND rows) and the Cholesky (NBAND rows),
    // NBAND columns for the LDLT.
    EXPECT_EQ(ctl->MBANDA, c.code == 2 ? 2 * 561 : 561);
    if (c.code == 5) {
      EXPECT_EQ(mdl.STIFFG.extent(2), 561);
    } else {
      EXPECT_EQ(mdl.STIFFG.extent(1), c.code == 2 ? 2 * 561 : 561);
      EXPECT_EQ(mdl.STIFFG.extent(2), ctl->NEQNS);
    }
    for (int mode : {1, 2}) {
      SOLVER_B3D(mode);
      double umax = 0.0;
      for (double v : ref) umax = std::max(umax, std::fabs(v));
      const auto u = result(mode);
      for (std::size_t d = 0; d < u.size(); ++d)
        ASSERT_NEAR(u[d], ref[d], 1e-11 * umax)
            << "code " << c.code << ", mode " << mode << ", DOF " << d + 1;
      ctl->IREAS = 2;  // the second solution reuses the factors
    }
  }
}

// The beam program's front is as wide as the element order needs; the other
// programs keep their front of 100.
TEST(BeamFront, WiderThanAHundredSolvesInTheBeamProgramOnly) {
  for (Entry entry : {Entry::B3D, Entry::V3D}) {
    ScratchDir dir;
    Model m = crossedChain(400, 150, true);  // the front is stored symmetric
    m.install(1);
    m.restrain(1, 1, 0.1);
    shareHooks(m);
    const std::vector<double> ref = denseSolution(m);
    try {
      solveWith(entry, 1);
      ASSERT_EQ(entry, Entry::B3D) << "the 3D front went past 100";
      EXPECT_GT(slv.MAXFRONT, 100);
      double umax = 0.0;
      for (double v : ref) umax = std::max(umax, std::fabs(v));
      const auto u = result(1);
      for (std::size_t d = 0; d < u.size(); ++d) ASSERT_NEAR(u[d], ref[d], 1e-11 * umax) << "DOF " << d + 1;
      ctl->IREAS = 2;  // the stored factors serve the reference loads
      solveWith(entry, 2);
      const auto v = result(2);
      for (std::size_t d = 1; d < v.size(); ++d) ASSERT_NEAR(v[d], ref[d], 1e-11 * umax) << "DOF " << d + 1;
    } catch (const rt::RunStop& s) {
      ASSERT_EQ(entry, Entry::V3D) << s.message;
      EXPECT_NE(dir.read("fort.2").find(">>>> FRONTAL SOLVER: FRONT WIDER THAN ITS CAPACITY"),
                std::string::npos);
    }
  }
}

// Internal nodes 1-3-2 in a chain that input order numbers 1-2-3: the
// renumbering widened the band (3 against 2). The codes that keep a band
// beyond the LU stop; the sparse path, which orders its equations itself,
// goes on.
TEST(BeamBand, RenumberingThatWidensTheBandStopsTheBandCodesOnly) {
  for (int code : {2, 4, 6}) {
    ScratchDir dir;
    Model m;
    m.ndofn = 1;
    m.X.resize(3);
    m.addElement({1, 3}, {1, -1, -1, 1});
    m.addElement({3, 2}, {1, -1, -1, 1});
    m.install(code);
    shareHooks(m);
    ctl->IRENU = 1;
    slv.b3d.inputNode = [](int n) { return n == 1 ? 1 : 5 - n; };
    PERMUT_B3D();
    try {
      CALC_NBA_B3D();
      EXPECT_NE(code, 4) << "went on";
      EXPECT_EQ(ctl->NBANDR, 3);
      EXPECT_EQ(ctl->NBANDI, 2);
    } catch (const rt::RunStop& s) {
      EXPECT_EQ(code, 4) << s.message;
      EXPECT_NE(dir.read("fort.2").find("RENUMERACION NO OPTIMIZA ANCHO DE BANDA"), std::string::npos);
    }
  }
}

TEST(BeamBand, BandTheMemoryCannotHoldEndsTheRunWithItsNumbers) {
  // 200,000 equations and a half band as wide: 640 GB by columns.
  ScratchDir dir;
  Model m;
  m.ndofn = 1;
  const int n = 200000;
  m.X.resize(n);
  m.addElement({1, n}, {1, -1, -1, 1});
  for (int e = 1; e < n; ++e) m.addElement({e, e + 1}, {1, -1, -1, 1});
  m.install(2);
  shareHooks(m);
  testing::internal::CaptureStderr();
  try {
    prepare(2, Entry::B3D);
    ADD_FAILURE() << "a band of " << ctl->NBAND << " was allocated";
  } catch (const rt::RunStop& s) {
    EXPECT_NE(s.status, 0);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(mdl.STIFFG.allocated());
  EXPECT_LT(ctl->MBANDA, 2 * n);
  EXPECT_NE(err.find("a band of 399999 columns for 200000 equations needs 610352 MB"), std::string::npos)
      << err;
  EXPECT_NE(dir.read("fort.2").find(">>>> MAXIMO ANCHO DE BANDA SUPERADO SOLVER ASIMETRICO"),
            std::string::npos);
}

// ---- banded Cholesky and LDLT ---------------------------------------------

// Two 1-DOF nodes joined by one element of matrix k (column-major) and loads f.
Model twoDofs(const std::vector<double>& k, const std::vector<double>& f) {
  Model m;
  m.ndofn = 1;
  m.X.resize(2);
  m.addElement({1, 2}, k);
  m.F[0] = f;
  return m;
}

// The worked 2x2 cases: factors in the band and the solution (1, 1).
TEST(BandedSymmetric, WorkedTwoByTwoFactors) {
  struct Case {
    int code;
    std::vector<double> k;  // column-major 2x2
    std::vector<double> f;
    double l11, l21, l22;  // STIFFG(1,2), STIFFG(2,1), STIFFG(2,2) after factorising
  };
  const Case cases[] = {
      {4, {4, 2, 2, 5}, {6, 7}, 2.0, 1.0, 2.0},  // L L^T
      {5, {2, 1, 1, 3}, {3, 4}, 2.0, 0.5, 2.5},  // d(1), L(2,1), d(2)
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    Model m = twoDofs(c.k, c.f);
    m.install(c.code);
    prepareBanded();
    ASSERT_EQ(ctl->NBAND, 2);
    mdl.STIFFG(1, 3) = 99.0;  // the upper band is neither filled nor read
    SOLVER_V3D(1);
    EXPECT_DOUBLE_EQ(mdl.STIFFG(1, 2), c.l11) << c.code;
    EXPECT_DOUBLE_EQ(mdl.STIFFG(2, 1), c.l21) << c.code;
    EXPECT_DOUBLE_EQ(mdl.STIFFG(2, 2), c.l22) << c.code;
    EXPECT_DOUBLE_EQ(mdl.ASDIS(1), 1.0) << c.code;
    EXPECT_DOUBLE_EQ(mdl.ASDIS(2), 1.0) << c.code;
  }
}

TEST(BandedSymmetric, CholeskyStopsAtAPivotThatIsNotPositive) {
  struct Case {
    std::vector<double> k;
    int equation;
    bool negative;  // else lost: the message sends the user to code 5 only for a pivot that kept digits
  };
  const Case cases[] = {
      {{-4, 1, 1, 3}, 1, true},          // negative first pivot
      {{1, 2, 2, 1}, 2, true},           // positive diagonal, indefinite: 1 - 4 at the second
      {{1, 1, 1, 1}, 2, false},          // singular: the second pivot vanishes
      {{1, 1, 1, 1 + 4e-16}, 2, false},  // the second pivot is two units in the last place of its diagonal
      {{1, 1, 1, 1 - 4e-16}, 2, false},  // as much below: round-off of either sign is lost
  };
  // The 3D program's band by rows, the beam program's by columns.
  for (Entry entry : {Entry::V3D, Entry::B3D}) {
    for (const Case& c : cases) {
      ScratchDir dir;
      Model m = twoDofs(c.k, {1, 1});
      m.install(4);
      shareHooks(m);
      prepare(4, entry);
      try {
        solveWith(entry, 1);
        ADD_FAILURE() << "an indefinite matrix was factorised";
      } catch (const rt::RunStop& s) {
        EXPECT_NE(s.status, 0);
        const std::string listing = dir.read("fort.2");
        EXPECT_NE(listing.find("AN ERROR HAS BEEN DETECTED :"), std::string::npos) << listing;
        EXPECT_NE(listing.find(">>>> MATRIZ DEFINIDA NEGATIVA O PIVOT NULO"), std::string::npos) << listing;
        // The equation and NBAND.
        const std::string numbers = "     0." + std::to_string(c.equation) + "000E+01     0.2000E+01";
        EXPECT_NE(listing.find(numbers), std::string::npos) << listing;
        EXPECT_NE(s.message.find(c.negative ? "NEGATIVE PIVOT AT EQUATION " + std::to_string(c.equation)
                                            : "NULL PIVOT AT EQUATION " + std::to_string(c.equation)),
                  std::string::npos)
            << s.message;
        EXPECT_NE(s.message.find(c.negative ? "NOT POSITIVE DEFINITE (SOLVER CODE 5 TAKES IT)"
                                            : "A MECHANISM OR A MISSING SUPPORT"),
                  std::string::npos)
            << s.message;
      }
      for (int d = 1; d <= 2; ++d) EXPECT_TRUE(std::isfinite(mdl.ASDIS(d)));
    }
  }
}

TEST(BandedSymmetric, LdltSolvesAnIndefiniteSystemAndReusesItsFactors) {
  ScratchDir dir;
  Model m = twoDofs({-2, 0, 0, 3}, {4, 9});
  m.install(5);
  prepareBanded();
  SOLVER_V3D(1);
  EXPECT_DOUBLE_EQ(mdl.ASDIS(1), -2.0);
  EXPECT_DOUBLE_EQ(mdl.ASDIS(2), 3.0);
  // Flag 2: the kept factors serve a new right-hand side, whatever the element says.
  m.K[0] = {1, 0, 0, 1};
  m.F[0] = {2, 3};
  ctl->IREAS = 2;
  SOLVER_V3D(2);
  EXPECT_DOUBLE_EQ(mdl.DISPM(1, 1), -1.0);
  EXPECT_DOUBLE_EQ(mdl.DISPM(2, 1), 1.0);
  EXPECT_DOUBLE_EQ(mdl.ASDIS(1), -2.0);  // mode 2 leaves ASDIS alone
}

// ---- beam Gauss elimination ------------------------------------------------

TEST(GaussElimination, PrescribedValueAndPivotStop) {
  struct Case {
    std::vector<double> k;
    bool fixFirst;
    std::vector<double> expect;  // empty: the run stops
  };
  const Case cases[] = {
      {{2, -1, -1, 2}, true, {1.0, 0.5}},   // DOF 1 held at 1, no load
      {{-4, 0, 0, 1}, false, {-2.0, 0.0}},  // a negative pivot passes
      {{1, 0, 0, 0}, false, {}},            // DOF 2 has no stiffness
      // The pivot is measured against its own diagonal, whatever the units:
      // a soft sound system solves, a stiff singular one (its second pivot
      // a round-off 1e-7, far above any absolute limit) stops.
      {{4e-12, -2e-12, -2e-12, 2e-12}, false, {4e12, 4e12}},
      {{1e9, 1e9, 1e9, 1e9 + 1e-7}, false, {}},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    std::ostringstream console;
    rt::setConsole(&console, nullptr);
    Model m = twoDofs(c.k, c.fixFirst ? std::vector<double>{0, 0} : std::vector<double>{8, 0});
    m.install(10);
    shareHooks(m);
    if (c.fixFirst) m.restrain(1, 1, 1.0);
    try {
      SOLVER_B3D(1);
      ASSERT_FALSE(c.expect.empty()) << "solved without a pivot";
      EXPECT_NEAR(mdl.ASDIS(1), c.expect[0], 1e-12 * std::fabs(c.expect[0]));
      EXPECT_NEAR(mdl.ASDIS(2), c.expect[1], 1e-12 * std::fabs(c.expect[0]));
    } catch (const rt::RunStop& s) {
      ASSERT_TRUE(c.expect.empty()) << s.message;
      EXPECT_NE(s.message.find("AGAINST ITS DIAGONAL"), std::string::npos) << s.message;
      EXPECT_NE(s.status, 0);
      rt::flushAll();
      EXPECT_NE(console.str().find("     INCORRECT PIVOT"), std::string::npos) << console.str();
    }
    rt::resetChannels();
  }
}

// A pivot's round-off comes from the updates its own equation took, not from
// every elimination before it: two thousand equations of their own and then
// a sound 2x2 block whose second pivot is 2^-40 of its diagonal (exact, and
// thousands of times its round-off) solve as a band code solves them.
TEST(GaussElimination, PivotIsMeasuredByTheUpdatesOfItsOwnEquation) {
  ScratchDir dir;
  const int free = 2000;
  const double d = std::ldexp(1.0, -40);
  Model m;
  m.ndofn = 1;
  m.X.resize(free + 2);
  for (int i = 1; i <= free; ++i) m.F[m.addElement({i}, {2.0}) - 1] = {2.0};
  m.F[m.addElement({free + 1, free + 2}, {1, 1, 1, 1 + d}) - 1] = {2.0, 2.0 + d};
  m.install(10);
  shareHooks(m);
  SOLVER_B3D(1);
  EXPECT_EQ(mdl.ASDIS(1), 1.0);
  EXPECT_EQ(mdl.ASDIS(free + 1), 1.0);
  EXPECT_EQ(mdl.ASDIS(free + 2), 1.0);
}

// ---- frontal solver --------------------------------------------------------

// Reactions K u - f at the restrained DOFs, from the element matrices.
std::vector<double> reactions(const Model& m, const std::vector<double>& u) {
  std::vector<double> r(u.size(), 0.0);
  for (std::size_t e = 0; e < m.conn.size(); ++e) {
    const auto& c = m.conn[e];
    const int nev = static_cast<int>(c.size()) * m.ndofn;
    for (int i = 0; i < nev; ++i) {
      const int gi = (c[i / m.ndofn] - 1) * m.ndofn + i % m.ndofn;
      r[gi] -= m.F[e][i];
      for (int j = 0; j < nev; ++j) {
        const int gj = (c[j / m.ndofn] - 1) * m.ndofn + j % m.ndofn;
        r[gi] += m.K[e][i + static_cast<std::size_t>(j) * nev] * u[gj];
      }
    }
  }
  return r;
}

bool scratchFilesLeft() {
  for (const auto& f : std::filesystem::directory_iterator(std::filesystem::current_path()))
    if (f.path().filename().string().rfind("zelk_front", 0) == 0) return true;
  return false;
}

// A chain of 2-node elements, one spring per DOF (stiffness by DOF and
// element), node 1 held at small prescribed values, end loads.
Model dofChain(int ndofn) {
  Model m;
  m.ndofn = ndofn;
  const int n = 6;
  for (int i = 0; i <= n; ++i) m.X.push_back({double(i), 0, 0});
  for (int e = 1; e <= n; ++e) {
    std::vector<double> k(static_cast<std::size_t>(4 * ndofn * ndofn), 0.0);
    const int nev = 2 * ndofn;
    for (int a = 0; a < ndofn; ++a) {  // one spring per DOF, stiffness by DOF and element
      const double s = 10.0 * e + a;
      k[a + a * nev] = k[(a + ndofn) + (a + ndofn) * nev] = s;
      k[a + (a + ndofn) * nev] = k[(a + ndofn) + a * nev] = -s;
    }
    m.addElement({e, e + 1}, k);
  }
  for (int a = 1; a <= ndofn; ++a) m.force(n + 1, a, 1.0 + a);
  return m;
}
void holdChain(Model& m) {
  for (int a = 1; a <= m.ndofn; ++a) m.restrain(1, a, 0.01 * a);
}

// Chains with E = B, 2B and 3B eliminated equations (B = NELEM + 1) and the
// patch with many buffers and a partial last one: the solution matches the
// banded solver, the reactions balance it, a reuse pass repeats it bit for
// bit and scales with the load, and no scratch file stays on the disk.
TEST(FrontalSolver, MatchesBandedSolutionAndReactionsAcrossBuffers) {
  struct Case {
    const char* name;
    Model (*build)();
    void (*hold)(Model&);
  };
  const Case cases[] = {
      {"chain, E = B", [] { return dofChain(1); }, holdChain},
      {"chain, E = 2B", [] { return dofChain(2); }, holdChain},
      {"chain, E = 3B", [] { return dofChain(3); }, holdChain},
      {"patch", loadedPatch, holdPatch},
  };
  for (const Case& c : cases) {
    // Banded references: mode 1 as held; mode 2 with twice the loads and no
    // prescribed values.
    std::vector<double> banded, bandedTwice;
    for (int mode : {1, 2}) {
      ScratchDir dir;
      Model m = c.build();
      m.install(2);
      c.hold(m);
      if (mode == 2) {
        mdl.FIXWO.fill(0.0);
        for (auto& f : m.F)
          for (double& v : f) v *= 2.0;
      }
      prepareBanded();
      SOLVER_V3D(mode);
      (mode == 1 ? banded : bandedTwice) = result(mode);
    }
    ScratchDir dir;
    Model m = c.build();
    m.install(1);
    c.hold(m);
    const std::vector<double> prescribed(mdl.FIXED.begin(), mdl.FIXED.end());
    SOLVER_V3D(1);
    const auto u = result(1);
    double umax = 0;
    for (double v : banded) umax = std::max(umax, std::fabs(v));
    const auto r = reactions(m, u);
    double rmax = 0;
    for (double v : r) rmax = std::max(rmax, std::fabs(v));
    for (int d = 1; d <= ctl->NEQNS; ++d) {
      ASSERT_NEAR(u[d - 1], banded[d - 1], 1e-12 * umax) << c.name << ", DOF " << d;
      if (mdl.IFFIX(d, 1) != 0) {
        EXPECT_EQ(u[d - 1], prescribed[d - 1]) << c.name;
        EXPECT_NEAR(mdl.FIXED(d), r[d - 1], 1e-11 * rmax) << c.name << ", reaction of DOF " << d;
      } else {
        EXPECT_NEAR(r[d - 1], 0.0, 1e-11 * rmax) << c.name << ", DOF " << d << " out of balance";
      }
    }
    EXPECT_EQ(ctl->IFRONT, 2);
    EXPECT_FALSE(scratchFilesLeft()) << c.name;

    // Reuse passes: the same loads and prescribed values give the same bits,
    // twice in a row; the element matrices are not read.
    ctl->IREAS = 2;
    ctl->IINCS = 2;
    m.K.assign(m.K.size(), std::vector<double>(m.K[0].size(), 0.0));
    for (int again = 0; again < 2; ++again) {
      for (int d = 1; d <= ctl->NEQNS; ++d) mdl.FIXED(d) = prescribed[d - 1];
      SOLVER_V3D(1);
      for (int d = 1; d <= ctl->NEQNS; ++d)
        ASSERT_EQ(mdl.ASDIS(d), u[d - 1]) << c.name << ", reuse " << again;
    }
    // A reuse pass in mode 2 with a new load.
    for (auto& f : m.F)
      for (double& v : f) v *= 2.0;
    mdl.FIXWO.fill(0.0);
    SOLVER_V3D(2);
    for (int d = 1; d <= ctl->NEQNS; ++d)
      ASSERT_NEAR(mdl.DISPM(d, 1), bandedTwice[d - 1], 1e-12 * umax) << c.name << ", mode 2, DOF " << d;
    EXPECT_EQ(mdl.ASDIS(1), u[0]);
    EXPECT_FALSE(scratchFilesLeft()) << c.name;
  }
}

// A free variable without stiffness stops the run with the listing line; a
// restrained one is never divided by its pivot and gets its reaction.
TEST(FrontalSolver, ZeroPivotStopsOnlyAFreeVariable) {
  for (bool holdNode3 : {false, true}) {
    ScratchDir dir;
    Model m;
    m.ndofn = 1;
    m.X.resize(3);
    m.addElement({1, 2}, {1, -1, -1, 1});
    m.addElement({2, 3}, {0, 0, 0, 0});  // node 3 has no stiffness
    m.force(2, 1, 2.0);
    m.install(1);
    m.restrain(1, 1);
    if (holdNode3) m.restrain(3, 1, 0.5);
    try {
      SOLVER_V3D(1);
      ASSERT_TRUE(holdNode3) << "a zero pivot was eliminated";
      EXPECT_DOUBLE_EQ(mdl.ASDIS(2), 2.0);
      EXPECT_DOUBLE_EQ(mdl.ASDIS(3), 0.5);
      EXPECT_DOUBLE_EQ(mdl.FIXED(1), -2.0);  // the support carries the load
      EXPECT_DOUBLE_EQ(mdl.FIXED(3), 0.0);
    } catch (const rt::RunStop& s) {
      ASSERT_FALSE(holdNode3) << s.message;
      EXPECT_NE(s.status, 0);
      EXPECT_NE(dir.read("fort.2").find(
                    "0   PIVOTE CERO O NEGATIVO ENCONTRADO PARA LA VARIABLE.    3 DE VALOR      "
                    "0.000000E+00\n"),
                std::string::npos)
          << dir.read("fort.2");
    }
    EXPECT_FALSE(scratchFilesLeft());
  }
}

// ---- element-by-element GMRES ---------------------------------------------

TEST(Gmres, ReachesTheToleranceAndStopsAtItsIterationLimit) {
  struct Case {
    int krylov, limit;
    bool converges;
  };
  // The patch needs some tens of iterations to reach 1e-10: a limit of 5
  // with a Krylov space of 2 cannot.
  const Case cases[] = {{30, 300, true}, {2, 5, false}};
  for (const Case& c : cases) {
    ScratchDir dir;
    Model m = loadedPatch();
    m.install(3);
    holdPatch(m);
    ctl->TOLER = 1e-10;
    ctl->NKRYLO = c.krylov;
    ctl->NITER = c.limit;
    ctl->GMPRT = 1;
    // The report goes to the run's log file when the run names one.
    const std::string logName = c.converges ? "fort.8" : "run.mec.log";
    if (!c.converges) ctl->FILES[8] = "run.mec.log" + std::string(64 - 11, ' ');
    prepareBanded();
    try {
      SOLVER_V3D(1);
      ASSERT_TRUE(c.converges) << "the limit did not stop the run";
      // The relative residual of the scaled system is within the tolerance:
      // check it on the unscaled equations through the reactions.
      const auto u = result(1);
      const auto r = reactions(m, u);
      double rmax = 0, fmax = 0;
      for (int d = 1; d <= ctl->NEQNS; ++d)
        if (mdl.IFFIX(d, 1) == 0) rmax = std::max(rmax, std::fabs(r[d - 1]));
      for (const auto& f : m.F)
        for (double v : f) fmax = std::max(fmax, std::fabs(v));
      EXPECT_LT(rmax, 1e-8 * fmax);
      const std::string log = dir.read(logName);
      EXPECT_NE(log.find("WELCOME IN GMRES SUBROUTINE...."), std::string::npos) << log;
      EXPECT_NE(log.find("FINAL RELATIVE RESIDUAL ="), std::string::npos) << log;
    } catch (const rt::RunStop& s) {
      ASSERT_FALSE(c.converges) << s.message;
      EXPECT_NE(s.status, 0);
      const std::string log = dir.read(logName), listing = dir.read("fort.2");
      EXPECT_NE(log.find("EXITED OF GMRES SOLVER. MAXIMUM ITERATION NUMBER REACHED"), std::string::npos)
          << log;
      EXPECT_NE(log.find("MAXIMUM ITERATION NUMBER OR KRYLOV DIMENSION SHOULD BE INCREASED"),
                std::string::npos);
      EXPECT_NE(listing.find(" -->      *** MAXIMO NUMERO DE ITERACIONES ALCANZADO VER ARCHIVO .LOG"),
                std::string::npos)
          << listing;
      EXPECT_NE(listing.find(">>>> DETENIDO EN LA RUTINA GMRES"), std::string::npos) << listing;
      for (int d = 1; d <= ctl->NEQNS; ++d) ASSERT_EQ(mdl.ASDIS(d), 0.0);  // no partial answer
    }
  }
}

// With the reassemble flag 2 the scaling keeps the old diagonal, but the
// products use the current element matrices: the answer is that of the
// current system, unlike the banded paths.
TEST(Gmres, KeptDiagonalStillSolvesTheCurrentSystem) {
  ScratchDir dir;
  Model m = springChain(5);
  m.install(3);
  m.restrain(1, 1, 0.0);
  ctl->TOLER = 1e-14;
  ctl->NKRYLO = 10;
  ctl->NITER = 50;
  prepareBanded();
  SOLVER_V3D(1);
  const double tip = mdl.ASDIS(6);
  for (auto& k : m.K)
    for (double& v : k) v *= 4.0;
  ctl->IREAS = 2;
  SOLVER_V3D(1);
  EXPECT_NEAR(mdl.ASDIS(6), tip / 4.0, 1e-12 * tip);
}

// A spring held at node 1 and a second one, of nodes 3 and 4, held
// nowhere, loaded at node 3: the Krylov space reaches the free spring's
// rigid motion, which the operator maps to zero. The stop names where that
// motion lies, as the direct codes name a mechanism's node.
TEST(Gmres, SingularSystemNamesTheNodeOfItsNullMotion) {
  ScratchDir dir;
  Model m;
  m.ndofn = 1;
  m.X.resize(4);
  m.addElement({1, 2}, {1, -1, -1, 1});
  m.addElement({3, 4}, {1, -1, -1, 1});
  m.F[1] = {1, 0};
  m.install(3);
  shareHooks(m);
  m.restrain(1, 1);
  ctl->TOLER = 1e-12;
  ctl->NKRYLO = 5;
  ctl->NITER = 10;
  prepareBanded();
  try {
    SOLVER_V3D(1);
    ADD_FAILURE() << "a singular system was solved";
  } catch (const rt::RunStop& s) {
    EXPECT_NE(s.status, 0);
    EXPECT_NE(dir.read("fort.2").find(">>>> GMRES: SINGULAR SYSTEM (ITERATION, EQUATIONS)"),
              std::string::npos);
    EXPECT_NE(s.message.find("GMRES: SINGULAR SYSTEM AT ITERATION 2"), std::string::npos) << s.message;
    // The motion moves nodes 3 and 4 alike (equations 2 and 3): either may be named, never node 2.
    const bool named = s.message.find("EQUATION 2, NODE 3, DOF 1 OF THE NODE") != std::string::npos ||
                       s.message.find("EQUATION 3, NODE 4, DOF 1 OF THE NODE") != std::string::npos;
    EXPECT_TRUE(named) << s.message;
    EXPECT_NE(s.message.find("A MECHANISM OR A MISSING SUPPORT"), std::string::npos) << s.message;
  }
}

// No load and no prescribed value: the answer is zero, reached without a
// division by the zero residual norm.
TEST(Gmres, ZeroRightHandSideGivesZero) {
  ScratchDir dir;
  Model m = springChain(3);
  for (auto& f : m.F) std::fill(f.begin(), f.end(), 0.0);
  m.install(3);
  m.restrain(1, 1);
  ctl->TOLER = 1e-12;
  ctl->NKRYLO = 5;
  ctl->NITER = 10;
  prepareBanded();
  mdl.ASDIS.fill(7.0);
  SOLVER_V3D(1);
  for (int d = 1; d <= ctl->NEQNS; ++d) EXPECT_EQ(mdl.ASDIS(d), 0.0);
}

}  // namespace
}  // namespace zelk::test
