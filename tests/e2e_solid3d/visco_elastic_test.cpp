// Visco-elastic law 6 through the zelk executable: one hexahedron, the unit
// cube on quarter-symmetry planes, as a standard solid whose long-term
// Young's modulus is slot 1 and whose instantaneous one is (1 + rho) times
// it (rho in slot 49), relaxation time tau in slot 50. Held at a strain it
// relaxes and under a held stress it creeps along the closed forms of
// e2e/standard_solid.h, at two time steps, the finer one closer.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "e2e/run_zelk.h"
#include "e2e/standard_solid.h"

namespace zelk::e2e {
namespace {

constexpr double kE = 1000.0, kRho = 2.0, kTau = 1.0;  // D_inf 1000, D_0 3000
constexpr double kDinf = kE, kD0 = (1.0 + kRho) * kE;
constexpr double kEps0 = 1e-3, kS0 = 1.0;

// One stage: a first increment that applies the load (factor 1), then
// `steps` - 1 that hold it, all of time step dt. Relaxation: the top face
// moved up by eps0; creep: pulled by s0. Curves of the zz stress of Gauss
// point 1 and of the top corner's z displacement against the time.
std::string cube(bool relax, double dt, int steps, double eps0, double s0) {
  std::ostringstream s;
  s << "DOD3A\n1 0 0 0 0\nSTART1\nTITLE: Visco-elastic cube\n";
  s << "8 1 1 1 1 1 " << steps << " 0 6 0 2 1 0 0 0\n";
  s << "1 1 0 1.0 6 1 8 2 1 1 2 3 4 5 6 7 8 0.0 0.0 0.0\n";
  s << "1 1\nP 1.0 0.0 0.0 0.0\n1 1 1.0\n";
  s << "1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n5 0 0 1\n6 1 0 1\n7 1 1 1\n8 0 1 1\n";
  s << "STANDARD SOLID\n1\n0 0 6 1 1 1\n";
  s << kE << " 0.25 0.0 0.0 0.0 0.0 1.0E30\n";
  s << "0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0\n0 0 0\n0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0 0 0 0\n0 0 0\n";
  s << "0.25 " << kE << " 0.25 0.25 " << kE << " 0.25 0.25 400 400 400\n";
  s << "0 0 0\n0 0 0 0 0 0\n1.0 1.0 1.0 1.0 1.0 1.0\n";
  s << kRho << ' ' << kTau << '\n';
  s << "0 0 0 0\n0 0\n0 0 0 0\n0\n0\n0\nEND_MATERIALS\n";
  s << "CURV,    2\nSTRESS ZZ\nX-IINCS\nY-STRES\n1 1 4 1 1 0\nTOP UZ\nX-IINCS\nY-DISPL\n7 3 1\n";
  s << "1\nSTAGE 1\n1 1\n0 " << steps << " 0 0 " << (relax ? 0 : 1) << " 0 0 0 0 0 0.0\n";
  if (!relax) s << "1\n1\n5 6 7 8\n" << -s0 << "\n";
  s << "END OF LOADS\n";
  // Symmetry planes x = 0, y = 0, z = 0; the top face moved by eps0 when
  // the strain is held.
  const char* bottom = "1 111 0 0 0\n2 011 0 0 0\n3 001 0 0 0\n4 101 0 0 0\n";
  if (relax) {
    s << "8 0\n" << bottom;
    s << "5 111 0 0 " << eps0 << "\n6 011 0 0 " << eps0 << "\n7 001 0 0 " << eps0 << "\n8 101 0 0 " << eps0
      << "\n";
  } else {
    s << "7 0\n" << bottom << "5 110 0 0 0\n6 010 0 0 0\n8 100 0 0 0\n";
  }
  s << "0\n0\n";
  const std::string rest = " 1e-10 30 0 0 0 0 2 0 0.0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  s << "1 1.0 " << dt << rest << steps - 1 << " 0.0 " << dt << rest;
  return s.str();
}

ViscoHistory run(bool relax, double dt, double tEnd) {
  const int steps = static_cast<int>(std::lround(tEnd / dt));
  ZelkRun r;
  r.write("v.dts", cube(relax, dt, steps, kEps0, kS0));
  const RunResult res = r.run("v.dts");
  EXPECT_EQ(res.status, 0) << res.err;
  // The top corner's z displacement is the strain of the unit cube.
  return {curveAfterStart(r.read("v.AA")), curveAfterStart(r.read("v.AB"))};
}

TEST(Solid3dViscoElastic, StandardSolidRelaxesAndCreepsAlongItsClosedForms) {
  expectStandardSolid({kD0, kDinf, kTau}, kEps0, kS0, run);
}

}  // namespace
}  // namespace zelk::e2e
