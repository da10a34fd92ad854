// A plane bar of an elastic law stretched by half its length under finite
// strains, run as a user runs it: the end reaction is the first
// Piola-Kirchhoff stress of St Venant-Kirchhoff, P = lambda S(E) with
// E = (lambda^2 - 1) / 2 and the lateral stress free, in plane stress and in
// plane strain and in each finite-strain formulation.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "e2e/run_zelk.h"

namespace zelk {
namespace {

using e2e::RunResult;
using e2e::ZelkRun;

constexpr double kE = 1000.0, kNu = 0.3;

// 2 x 1 bar of two quadrilaterals, the right end moved by 1.0 in ten
// increments; the left end held in x (its lower node in y too).
std::string bar(int klar1, int klar2, int ntype) {
  char mat[512];
  std::snprintf(mat, sizeof mat,
                "STEEL\n1\n2 2 0 1 1 0\n"
                "%g %g 1.0 7.8 0 0 250 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
                "100. 0.0 0 0 0 0\n0 0 0\n"
                "%g %g %g %g %g %g %g 0 0 1 1 1 1 0 0\n"
                "0 0 0 0 0 0 0 0 0 0\n0\n0\n0\n",
                kE, kNu, kNu, kE, kNu, kNu, kE, kNu, kNu);
  std::ostringstream s;
  s << "MEC2D\n1 1 " << klar1 << ' ' << klar2 << " 0\nSTART1\nBAR\n6 2 1 1 1 1 10 0 2 1 0 1 0 0 0\n";
  s << "1 1 0 0.0 " << ntype << " 1 4 2 1  1 2 5 4\n2 1 0 0.0 " << ntype << " 1 4 2 1  2 3 6 5\n";
  s << "1 P 1\n1 1.0\n1 0 0\n2 1 0\n3 2 0\n4 0 1\n5 1 1\n6 2 1\n" << mat;
  s << "END_MATERIALS\nCURV,    0\n1\nLOAD CASE\n1 1\n1 10 0 0 0 0 0 0 0 0\n";
  s << "FIXITY\n4 0\n1 11 0.0 0.0\n4 10 0.0 0.0\n3 10 0.1 0.0\n6 10 0.1 0.0\n0\n0\n";
  s << "10 1.0 0.0 0.00001 30 3 3 0 0 2 0 0.0 0 0 0  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  return s.str();
}

// Sum of the x reactions of nodes 3 and 6 in the last reaction block.
double endForce(const std::string& listing) {
  const std::size_t at = listing.rfind("X-REAC.");
  if (at == std::string::npos) return 0.0;
  std::istringstream in(listing.substr(listing.find('\n', at) + 1));
  double sum = 0.0;
  int node;
  double rx, ry;
  while (in >> node >> rx >> ry)
    if (node == 3 || node == 6) sum += rx;
  return sum;
}

TEST(FiniteStrainBar2D, ReactionIsStVenantKirchhoffAtFiftyPercent) {
  const double lam = 1.5, E11 = (lam * lam - 1.0) / 2.0;
  // S11 at S22 = 0: E / (1 - nu^2) E11 in plane strain, E E11 in plane stress.
  struct Case {
    int klar1, klar2, ntype;
    double modulus;
  };
  for (const Case c : {Case{2, 2, 3, kE}, Case{1, 1, 3, kE}, Case{2, 2, 4, kE / (1 - kNu * kNu)},
                       Case{1, 3, 4, kE / (1 - kNu * kNu)}}) {
    SCOPED_TRACE("KLAR1 " + std::to_string(c.klar1) + " KLAR2 " + std::to_string(c.klar2) + " type " +
                 std::to_string(c.ntype));
    ZelkRun run;
    run.write("bar.dts", bar(c.klar1, c.klar2, c.ntype));
    const RunResult r = run.run("bar.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    // Unit height and thickness: the force is P11.
    EXPECT_NEAR(endForce(run.read("bar.mec.sal")), lam * c.modulus * E11, 1e-6 * kE);
  }
}

}  // namespace
}  // namespace zelk
