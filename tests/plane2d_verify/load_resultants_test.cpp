// Every load kind of a plane load case against its closed-form resultant:
// a whole run is made in this process, and the reactions it accumulates
// must balance the applied loads to rounding, in plane stress and in
// axisymmetry (where the loads carry the 2 pi r of the ring).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "core/run/control.h"
#include "core/run/memory.h"
#include "core/run/model_arrays.h"
#include "drivers/main_program.h"
#include "e2e/plane_model.h"
#include "plane2d/elements/elements2d.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/output/output2d.h"
#include "plane2d/state2d.h"
#include "runtime/channels.h"
#include "runtime/stop.h"
#include "solvers/family/solver_state.h"
#include "support/scratch_dir.h"

namespace zelk {
namespace {

using namespace e2e::plane;
constexpr double pi = std::numbers::pi;

// Runs the data text as zelk would, in a scratch directory; returns the
// exit status and leaves the run's arrays for reading.
int runHere(const std::string& text, std::string* err = nullptr) {
  testsupport::writeFile("model.dts", text);
  ::setenv("FOR005", "model.dts", 1);
  rt::resetChannels();
  resetPlaneState();
  law2d = {};
  out2d = {};
  e2d.reset();
  memst = {};
  slv.reset();
  int status = 0;
  try {
    MAIN__();
    rt::closeAll();
  } catch (const rt::RunStop& s) {
    if (err) *err = s.message;
    status = s.status == 0 ? -1 : s.status;
  }
  ::unsetenv("FOR005");
  return status;
}

// Sum of the reactions of the restrained nodes in direction j.
double reactionSum(int j) {
  double s = 0.0;
  for (int k = 1; k <= ctl->NFIXN; ++k) s += mdl.TREACM(k, j);
  return s;
}

// A 2 x 1 block from x = x0 whose top leans (top corners (x0 + 2, 1.5) and
// (x0, 1)), held along its base.
Model leaningBlock(int nnode, int type, double x0 = 0.0) {
  Mesh mesh(nnode);
  mesh.addBlock(4, 2, [=](double s, double t) { return Pt{x0 + 2 * s, t * (1 + 0.5 * s)}; });
  Model m(mesh, type);
  m.E = 100.0, m.nu = 0.25, m.thick = 0.5, m.rho = 2.0;
  for (int k : m.mesh.nodesWhere([](Pt p) { return p.y == 0.0; })) m.fix(k, 11);
  return m;
}

auto top(double x0) {
  return [=](Pt p) { return std::abs(p.y - (1 + 0.25 * (p.x - x0))) < 1e-12; };
}

// A quarter ring 1 <= r <= 2, held along its inner arc.
Model quarterRing() {
  Mesh mesh(8);
  mesh.addBlock(2, 4, [](double s, double t) {
    const double r = 1 + s, th = t * pi / 2;
    return Pt{r * std::cos(th), r * std::sin(th)};
  });
  Model m(mesh, kPlaneStress);
  m.E = 100.0, m.nu = 0.25, m.thick = 1.0;
  for (int k : m.mesh.nodesWhere([](Pt p) { return std::abs(std::hypot(p.x, p.y) - 1) < 1e-12; }))
    m.fix(k, 11);
  return m;
}

struct Case {
  const char* name;
  Model model;
  Pt resultant;  // of the applied loads
};

std::vector<Case> cases() {
  std::vector<Case> out;
  const double p = 3.0, q = 1.5, g = 9.81;
  {
    Model m = leaningBlock(4, kPlaneStress);
    const int a = m.mesh.find({2, 1.5}), b = m.mesh.find({1, 1.25});
    m.load(a, 3.0, -4.0);
    m.load(b, 1.0, 2.0);
    m.load(a, 0.5, 0.0);  // a node listed twice takes both
    m.load(static_cast<int>(m.mesh.nodes.size()), 0.25, 0.0);
    out.push_back({"nodal loads", m, {4.75, -2.0}});
  }
  {
    // The top runs from (2, 1.5) to (0, 1) in element order: the tangential
    // load acts along that direction, the pressure turned a quarter
    // anticlockwise from it, into the block.
    Model m = leaningBlock(4, kPlaneStress);
    m.loadSides(top(0.0), p, q);
    const Pt d{-2.0, -0.5};
    out.push_back({"pressure and shear on straight sides", m, {-p * d.y + q * d.x, p * d.x + q * d.y}});
  }
  {
    Model m = quarterRing();
    m.loadSides([](Pt x) { return std::abs(std::hypot(x.x, x.y) - 2) < 1e-12; }, p, q);
    // Outer arc from (2, 0) to (0, 2): pressure along the inward normal,
    // shear along the arc.
    out.push_back({"pressure and shear on a curved quarter circle", m, {-2 * p - 2 * q, -2 * p + 2 * q}});
  }
  {
    Model m = leaningBlock(8, kPlaneStress);
    m.gravity = true, m.gravityAngle = 30.0, m.gravityValue = g;
    const double w = m.rho * g * 2.5 * m.thick;  // area 2.5
    const double a = 30.0 / 57.295780181884766;  // the angle as the loads block converts it
    out.push_back({"gravity at an angle", m, {w * std::sin(a), -w * std::cos(a)}});
  }
  {
    // Triangles integrate along one index; a plane-strain card's thickness
    // is dropped, so the weight is that of a unit slice.
    Model m = leaningBlock(3, kPlaneStrain);
    m.gravity = true, m.gravityValue = g;
    out.push_back({"gravity on plane-strain triangles", m, {0.0, -m.rho * g * 2.5}});
  }
  {
    Model m = leaningBlock(6, kPlaneStress);
    m.load(m.mesh.find({2, 1.5}), 1.0, -1.0);
    m.heatPoints = {{1, 50.0}, {3, -20.0}};  // read, and no mechanical force
    out.push_back({"thermal point loads add nothing", m, {1.0, -1.0}});
  }
  {
    // A ring 1 <= r <= 3 of height 1: weight rho g 2 pi r_c A, and the
    // pressure on its top face over the annulus pi (3^2 - 1^2).
    Mesh mesh(8);
    mesh.addBlock(4, 2, [](double s, double t) { return Pt{1 + 2 * s, t}; });
    Model m(mesh, kAxisymmetric);
    m.E = 100.0, m.nu = 0.25, m.rho = 2.0;
    for (int k : m.mesh.nodesWhere([](Pt x) { return x.y == 0.0; })) m.fix(k, 11);
    m.gravity = true, m.gravityValue = g;
    m.loadSides([](Pt x) { return x.y == 1.0; }, p, 0.0);
    out.push_back(
        {"axisymmetric weight and face pressure", m, {0.0, -m.rho * g * 2 * pi * 2.0 * 2.0 - p * pi * 8}});
  }
  {
    Model m = leaningBlock(3, kAxisymmetric, 1.0);
    for (auto& f : m.fixities) f.second.code = 1;  // the base slides radially
    m.fix(1, 11);
    m.load(m.mesh.find({3, 1.5}), 0.0, -5.0);  // a ring load: the value is the ring's total
    m.loadSides(top(1.0), p, 0.0);
    // Pressure on the cone from r = 1 to 3: axial share pi (3^2 - 1^2) p, downward.
    out.push_back({"axisymmetric ring load and conical face", m, {0.0, -5.0 - p * pi * 8.0}});
  }
  return out;
}

TEST(Plane2DVerify, ReactionsBalanceEveryLoadKindToRounding) {
  testsupport::ScratchDir dir("zelk2dv");
  for (Case& c : cases()) {
    SCOPED_TRACE(c.name);
    std::string err;
    ASSERT_EQ(runHere(c.model.text(), &err), 0) << err;
    const double scale = std::abs(c.resultant.x) + std::abs(c.resultant.y);
    // Radial nodal forces of a ring balance the hoop stresses, not each other.
    if (c.model.ntype != kAxisymmetric) {
      EXPECT_NEAR(-reactionSum(1), c.resultant.x, 1e-12 * scale);
    }
    EXPECT_NEAR(-reactionSum(2), c.resultant.y, 1e-12 * scale);
  }
}

}  // namespace
}  // namespace zelk
