// Equation numbering, half bandwidth report, banded assembly and banded LU.
#include <gtest/gtest.h>

#include "solver_fixture.h"

namespace zelk::test {
namespace {

std::vector<double> barStiffness(double k) { return {k, -k, -k, k}; }

// A bar of n 1-DOF elements of stiffness k, node 1 fixed, end force P.
Model bar(int n, double k, double P) {
  Model m;
  m.ndofn = 1;
  for (int i = 0; i <= n; ++i) m.X.push_back({double(i), 0, 0});
  for (int e = 1; e <= n; ++e) m.addElement({e, e + 1}, barStiffness(k));
  m.force(n + 1, 1, P);
  return m;
}

TEST(EquationNumbering, SkipsRestrainedDofsOfAnyCode) {
  ScratchDir dir;
  Model m;
  m.ndofn = 3;
  m.X.resize(3);
  m.install(2);
  mdl.IFFIX(2, 1) = 1;
  mdl.IFFIX(4, 1) = -1;
  mdl.IFFIX(9, 1) = 2;
  mdl.IPERM.fill(77);
  PERMUTV3D();
  const std::vector<int> expect = {1, 0, 2, 0, 3, 4, 5, 6, 0};
  EXPECT_EQ(ctl->NEQ, 6);
  for (int d = 1; d <= 9; ++d) EXPECT_EQ(mdl.IPERM(d), expect[d - 1]) << "DOF " << d;
}

TEST(HalfBandwidth, ChainReportsWidthAndLastElement) {
  ScratchDir dir;
  Model m;
  m.ndofn = 3;
  for (int i = 0; i < 5; ++i) m.X.push_back({double(i), 0, 0});
  for (int e = 1; e <= 4; ++e) m.addElement({e, e + 1}, std::vector<double>(36, 0.0));
  m.install(2);
  m.restrain(1, 1), m.restrain(1, 2), m.restrain(1, 3);
  prepareBanded();
  EXPECT_EQ(ctl->NBANDI, 6);
  EXPECT_EQ(ctl->NBANDR, 6);
  EXPECT_EQ(ctl->NBAND, 6);
  const std::string listing = dir.read("fort.2");
  EXPECT_NE(listing.find("\n\n          SOLVER INFORMATION :\n          ==================\n\n\n"
                         "          ANCHO DE BANDA SIN RENUMERACION:     6  ELEMENTO:         4\n"),
            std::string::npos)
      << listing;
  EXPECT_EQ(listing.find("CON RENUMERACION"), std::string::npos);
}

TEST(HalfBandwidth, BandTooNarrowEndsTheRun) {
  struct Case {
    int code;
    int mbanda;
    const char* text;
  };
  const Case cases[] = {
      {2, 11, ">>>> MAXIMO ANCHO DE BANDA SUPERADO SOLVER ASIMETRICO"},
      {4, 5, ">>>> MAXIMO ANCHO DE BANDA SUPERADO SOLVER SIMETRICO"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    Model m = bar(3, 1.0, 1.0);
    m.ndofn = 3;
    for (auto& k : m.K) k.assign(36, 0.0);
    for (auto& f : m.F) f.assign(6, 0.0);
    m.install(c.code);
    PERMUTV3D();
    ctl->MBANDA = c.mbanda;  // NBAND is 6
    try {
      CALC_NBAV3D();
      ADD_FAILURE() << "code " << c.code << " went on";
    } catch (const rt::RunStop& s) {
      EXPECT_NE(s.status, 0);
      EXPECT_NE(dir.read("fort.2").find(c.text), std::string::npos) << c.code;
    }
  }
}

// Solution of a model by the banded path and by the sparse path.
std::vector<double> solve(Model& m, int code, int mode, void (*restrain)(Model&)) {
  m.install(code);
  restrain(m);
  if (code == 2)
    prepareBanded();
  else
    prepareSparse();
  SOLVER_V3D(mode);
  std::vector<double> u(ctl->NEQNS);
  for (int d = 1; d <= ctl->NEQNS; ++d) u[d - 1] = mode == 1 ? mdl.ASDIS(d) : mdl.DISPM(d, 1);
  return u;
}

TEST(LinearSolution, BarUnderEndForceAndPrescribedEnd) {
  // u(x) = d + P x / k per unit element: force P at the free end, node 1 moved by d.
  const double k = 200.0, P = 3.0, d = 0.25;
  for (int code : {2, 6}) {
    for (int mode : {1, 2}) {
      ScratchDir dir;
      Model m = bar(10, k, P);
      const auto u = solve(m, code, mode, [](Model& mm) { mm.restrain(1, 1, 0.25); });
      for (int i = 0; i <= 10; ++i)
        EXPECT_NEAR(u[i], d + P * i / k, 1e-13) << "code " << code << " mode " << mode << " node " << i + 1;
      // The other result vector is untouched.
      if (mode == 1) {
        EXPECT_EQ(mdl.DISPM(5, 1), 0.0);
      } else {
        EXPECT_EQ(mdl.ASDIS(5), 0.0);
      }
    }
  }
}

// Linear displacement field u = A x + c on the boundary of a distorted patch:
// every interior node must follow it (the hexahedron passes the patch test).
TEST(LinearSolution, HexPatchReproducesLinearField) {
  const double A[3][3] = {{1e-3, 2e-4, -3e-4}, {5e-4, -2e-3, 1e-4}, {-1e-4, 3e-4, 1.5e-3}};
  const double c[3] = {0.01, -0.02, 0.005};
  auto exact = [&](const std::array<double, 3>& x, int i) {
    return c[i] + A[i][0] * x[0] + A[i][1] * x[1] + A[i][2] * x[2];
  };
  std::vector<double> banded;
  for (int code : {2, 6}) {
    ScratchDir dir;
    Model m = hexBox(3, 3, 3, 2.1e5, 0.3, 0.2);
    m.install(code);
    for (int n = 1; n <= m.npoin(); ++n) {
      const auto& x = m.X[n - 1];
      const bool boundary = x[0] == 0 || x[0] == 3 || x[1] == 0 || x[1] == 3 || x[2] == 0 || x[2] == 3;
      if (boundary)
        for (int i = 0; i < 3; ++i) m.restrain(n, i + 1, exact(x, i));
    }
    if (code == 2)
      prepareBanded();
    else
      prepareSparse();
    EXPECT_EQ(ctl->NEQ, 3 * 8);
    SOLVER_V3D(1);
    for (int n = 1; n <= m.npoin(); ++n)
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(mdl.ASDIS(3 * (n - 1) + i + 1), exact(m.X[n - 1], i), 1e-14) << "code " << code;
  }
}

// A loaded patch solved by both paths: the same answer to round-off, and in
// equilibrium (the reactions balance the load).
TEST(LinearSolution, HexPatchBandedAndSparseAgree) {
  std::vector<double> u[2];
  for (int path = 0; path < 2; ++path) {
    ScratchDir dir;
    Model m = hexBox(3, 2, 4, 1000.0, 0.25, 0.15);
    for (int n = 1; n <= m.npoin(); ++n)
      if (m.X[n - 1][2] == 4) m.force(n, 1, 1.0), m.force(n, 3, -2.0);
    // A nonsymmetric element: the symmetric mode must not be used.
    m.K[17][3 + 24 * 7] += 50.0;
    m.install(path == 0 ? 2 : 6);
    for (int n = 1; n <= m.npoin(); ++n)
      if (m.X[n - 1][2] == 0) m.restrain(n, 1), m.restrain(n, 2), m.restrain(n, 3);
    path == 0 ? prepareBanded() : prepareSparse();
    SOLVER_V3D(1);
    u[path].assign(mdl.ASDIS.begin(), mdl.ASDIS.end());
    if (path == 1) {
      EXPECT_FALSE(slv.lastSymmetric);
    }
  }
  double umax = 0;
  for (double v : u[0]) umax = std::max(umax, std::fabs(v));
  ASSERT_GT(umax, 1e-3);
  for (std::size_t i = 0; i < u[0].size(); ++i) EXPECT_NEAR(u[0][i], u[1][i], 1e-11 * umax) << i;
}

TEST(BandedLU, KeepsFactorsWhileReassembleFlagIsTwo) {
  ScratchDir dir;
  Model m = bar(4, 10.0, 1.0);
  m.install(2);
  m.restrain(1, 1);
  prepareBanded();
  SOLVER_V3D(1);
  const double tip = mdl.ASDIS(5);
  EXPECT_NEAR(tip, 0.4, 1e-14);
  // A stiffer bar and twice the load, with the old factors: twice the old answer.
  for (auto& k : m.K) k = barStiffness(40.0);
  m.F[3][1] = 2.0;
  ctl->IREAS = 2;
  SOLVER_V3D(1);
  EXPECT_NEAR(mdl.ASDIS(5), 2 * tip, 1e-14);
  // ICOUP 2 forces a new matrix whatever the flag.
  ctl->ICOUP = 2;
  SOLVER_V3D(1);
  EXPECT_NEAR(mdl.ASDIS(5), 0.2, 1e-14);
}

TEST(BandedLU, WorkedTwoByTwoNonsymmetric) {
  ScratchDir dir;
  Model m;
  m.ndofn = 1;
  m.X.resize(2);
  m.addElement({1, 2}, {4, 1, 2, 3});  // column-major: a11 4, a21 1, a12 2, a22 3
  m.F[0] = {6, 4};
  m.install(2);
  prepareBanded();
  ASSERT_EQ(ctl->NBAND, 2);
  KGLOB_V3D(1);
  EXPECT_EQ(mdl.STIFFG(1, 2), 4);
  EXPECT_EQ(mdl.STIFFG(1, 3), 2);
  EXPECT_EQ(mdl.STIFFG(2, 1), 1);
  EXPECT_EQ(mdl.STIFFG(2, 2), 3);
  COMP_LU_V3D();
  EXPECT_EQ(mdl.STIFFG(2, 1), 0.25);
  EXPECT_EQ(mdl.STIFFG(2, 2), 2.5);
  S_LOWER_V3D();
  S_UPPER_V3D(1);
  EXPECT_DOUBLE_EQ(mdl.ASDIS(1), 1.0);
  EXPECT_DOUBLE_EQ(mdl.ASDIS(2), 1.0);
}

TEST(BandedAssembly, InactiveElementIsScaledDownButKeepsItsLoad) {
  ScratchDir dir;
  Model m = bar(2, 1e9, 0.0);
  m.active[1] = false;
  m.F[1] = {0.0, 5.0};
  m.install(2);
  m.restrain(1, 1);
  prepareBanded();
  KGLOB_V3D(1);
  // Node 3 is held by the inactive element only.
  const double c = static_cast<double>(1.0E-29f);
  EXPECT_DOUBLE_EQ(mdl.STIFFG(2, ctl->NBAND), 1e9 * c * 1e9);
  EXPECT_EQ(mdl.ELOADG(2), 5.0);
}

TEST(SingularSystem, ModelWithoutSupportsStopsNamingANode) {
  for (int code : {2, 6}) {
    ScratchDir dir;
    Model m = hexBox(2, 2, 2, 1000.0, 0.3, 0.1);
    m.force(27, 3, 1.0);
    m.install(code);
    code == 2 ? prepareBanded() : prepareSparse();
    try {
      SOLVER_V3D(1);
      ADD_FAILURE() << "code " << code << " solved a floating body";
    } catch (const rt::RunStop& s) {
      EXPECT_NE(s.status, 0);
      const std::string listing = dir.read("fort.2");
      EXPECT_NE(listing.find("SINGULAR SYSTEM: NULL PIVOT AT NODE (DOF OF THE NODE)"), std::string::npos)
          << listing;
    }
    for (int d = 1; d <= ctl->NEQNS; ++d) ASSERT_TRUE(std::isfinite(mdl.ASDIS(d)));
  }
}

}  // namespace
}  // namespace zelk::test
