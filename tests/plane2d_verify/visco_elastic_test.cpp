// Visco-elastic law 6 of the plane program through the zelk executable: one
// plane-stress square as a standard solid whose instantaneous Young's
// modulus is slot 1 and whose long-term one is slot 1 less slot 49 (the
// modulus of the parallel spring), relaxation time theta in slot 50. Held
// at a strain it relaxes and under a held stress it creeps along the closed
// forms of e2e/standard_solid.h, at two time steps, the finer one closer.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "e2e/run_zelk.h"
#include "e2e/standard_solid.h"

namespace zelk {
namespace {

using e2e::RunResult;
using e2e::ZelkRun;

constexpr double kD0 = 3000.0, kEv = 2000.0, kTheta = 1.0;  // D_inf 1000
constexpr double kDinf = kD0 - kEv;
constexpr double kEps0 = 1e-3, kS0 = 1.0;

// The unit square, nodes 1 (0, 0), 2 (1, 0), 3 (1, 1), 4 (0, 1); a first
// increment applies the load (factor 1), `steps` - 1 hold it, all of time
// step dt. Relaxation: the right side moved by eps0; creep: pulled by s0.
// Curves of the xx stress of Gauss point 1 and of node 3's x displacement.
std::string square(bool relax, double dt, int steps) {
  std::ostringstream s;
  s << "MEC2D\n1 0 0 0 0\nSTART1\nVISCO-ELASTIC SQUARE\n";
  s << "4 1 1 1 1 1 " << steps << " 0 2 1 0 1 0 0 0\n";
  s << "1 1 0 0.0 3 1 4 2 1  1 2 3 4\n1 P 1\n1 1.0\n";
  s << "1 0.0 0.0\n2 1.0 0.0\n3 1.0 1.0\n4 0.0 1.0\n";
  s << "STANDARD_SOLID\n1\n2 2 6 1 1 1\n";
  s << kD0 << " 0.25 1.0 0.0 0. 0. 250. 4.0 0 0 0 1 0 4 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0\n";
  s << "100. 0.0 0 0 0 0\n0 0 0\n";
  s << "0.25 " << kD0 << " 0.25 0.25 " << kD0 << " 0.25 0.25 0 0 1 1 1 1 " << kEv << ' ' << kTheta << '\n';
  s << "0 0 0 0 0 0 0 0 0 0\n0\n0\n0\nEND_MATERIALS\n";
  s << "CURV,    2\nSTRESS XX\nX-IINCS\nY-STRES\n1 1 1 0 0\nNODE 3 UX\nX-IINCS\nY-DISPL\n3 1 1\n";
  s << "1\nLOAD CASE\n1 1\n1 " << steps << ' ' << (relax ? 0 : 1) << " 0 0 0 0 0 0 0\n";
  if (!relax) s << "2\n" << kS0 / 2 << " 0.0\n3\n" << kS0 / 2 << " 0.0\n4\n0.0 0.0\n";
  s << "NO HEAT\n";
  if (relax)
    s << "4 0\n1 11 0.0 0.0\n2 11 " << kEps0 << " 0.0\n3 10 " << kEps0 << " 0.0\n4 10 0.0 0.0\n";
  else
    s << "3 0\n1 11 0.0 0.0\n2 1 0.0 0.0\n4 10 0.0 0.0\n";
  s << "0\n0\n";
  const std::string rest = " 1e-8 30 0 0 0 0 2 0 0.0 0 0 0  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  s << "1 1.0 " << dt << rest << steps - 1 << " 0.0 " << dt << rest;
  return s.str();
}

e2e::ViscoHistory run(bool relax, double dt, double tEnd) {
  const int steps = static_cast<int>(std::lround(tEnd / dt));
  ZelkRun r;
  r.write("v.dts", square(relax, dt, steps));
  const RunResult res = r.run("v.dts");
  EXPECT_EQ(res.status, 0) << res.err;
  // Node 3's x displacement is the strain of the unit square.
  return {e2e::curveAfterStart(r.read("v.AA")), e2e::curveAfterStart(r.read("v.AB"))};
}

TEST(Plane2DViscoElastic, StandardSolidRelaxesAndCreepsAlongItsClosedForms) {
  e2e::expectStandardSolid({kD0, kDinf, kTheta}, kEps0, kS0, run);
}

}  // namespace
}  // namespace zelk
