// Plane frames ("VIGAS2D") run as a user runs them: a statically
// determinate truss against the method of joints, fixed-base portal frames
// against the slope-deflection sway, a cantilever against beam theory, and
// the bad input of bars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/bad_runs.h"
#include "e2e/plane_data.h"
#include "e2e/run_zelk.h"
#include "zelk_test_paths.h"

namespace zelk {
namespace {

using e2e::lastBlock;
using e2e::RunResult;
using e2e::ZelkRun;

struct Node {
  double x, y;
};
struct Bar {
  int a, b, mid;  // mid 0 for a 2-node bar
  int type = 0;   // 0: the frame's element type
};
struct Load {
  int node;
  double fx, fy, m;
};
struct Fix {
  int node;
  const char* code;
};

struct Frame {
  int ntype = 1;  // 1 Timoshenko bar, 2 pin-jointed bar
  int ngaus = 1;
  double E = 200.0, nu = 0.3, area = 0.01, inertia = 1e-4;
  std::vector<Node> nodes;
  std::vector<Bar> bars;
  std::vector<Load> loads;
  std::vector<Fix> fixes;
  std::string edges;   // loaded-edge records; empty for none
  double gravity = 0;  // self-weight's acceleration along -y; 0 for none
  int large = 0;
  std::string heat;  // nodal heat-load records (the list ends on the last node); empty for none
};

std::string frameModel(const Frame& f) {
  const int np = static_cast<int>(f.nodes.size()), ne = static_cast<int>(f.bars.size());
  const int ndofn = f.ntype == 1 ? 3 : 2;
  std::ostringstream s;
  s.precision(17);
  s << "VIGAS2D\n0 " << f.large << " 0\nSTART1\nFRAME\n" << np << ' ' << ne << " 1 1 1 0 2 1 0 1 1\n";
  for (int e = 0; e < ne; ++e) {
    const Bar& b = f.bars[e];
    s << e + 1 << " 1 0 0.0 " << (b.type ? b.type : f.ntype) << " 0 " << (b.mid ? 3 : 2) << ' ' << f.ngaus
      << " 1  " << b.a << ' ';
    if (b.mid) s << b.mid << ' ';
    s << b.b << '\n';
  }
  s << "1 P 1\n1 1.0\n";
  for (int i = 0; i < np; ++i) s << i + 1 << ' ' << f.nodes[i].x << ' ' << f.nodes[i].y << '\n';
  s << e2e::elasticCard(1, f.E, f.nu, 0.0, f.area, f.inertia)
    << "END_MATERIALS\nCURV,    0\n1\nLOAD CASE\n0\n1 1 1 " << (f.gravity != 0 ? 1 : 0) << ' '
    << (f.edges.empty() ? 0 : 1) << " 0 0 " << (f.heat.empty() ? 0 : 1) << " 0 0\n";
  // The nodal load list ends with the last node of the mesh.
  std::vector<Load> loads = f.loads;
  if (loads.empty() || loads.back().node != np) loads.push_back({np, 0, 0, 0});
  for (const Load& l : loads) {
    s << l.node << '\n' << l.fx << ' ' << l.fy;
    if (ndofn == 3) s << ' ' << l.m;
    s << '\n';
  }
  if (f.gravity != 0) s << "0.0 " << f.gravity << "\n0\n";  // angle and value; no stages to list
  s << f.edges << "NO HEAT\n" << f.heat << f.fixes.size() << " 0\n";
  for (const Fix& x : f.fixes)
    s << x.node << ' ' << x.code << std::string(2 * ndofn, ' ') << " 0.0 0.0 0.0\n";
  s << "0\n0\n";
  s << "1 1.0 0.0 0.1 10 3 3 0 0 2 0 0.0 0 0 0  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  return s.str();
}

struct Result {
  std::vector<std::vector<double>> disp, forces;  // node rows; Gauss-point rows
  std::string listing, err;
};

Result runFrame(const Frame& f) {
  ZelkRun run;
  run.write("frame.dts", frameModel(f));
  const RunResult r = run.run("frame.dts");
  EXPECT_EQ(r.status, 0) << r.err << r.out;
  Result out;
  out.err = r.err;
  out.listing = run.read("frame.mec.sal");
  out.disp = lastBlock(out.listing, "0     DISPLACEMENTS");
  // The section forces, then the strains of every point under no heading of their own.
  out.forces = lastBlock(out.listing, "ESF.AXIAL");
  out.forces.resize(std::min(out.forces.size(), f.bars.size() * static_cast<std::size_t>(f.ngaus)));
  return out;
}

TEST(PlaneFrames, DeterminateTrussGivesTheBarForcesOfTheMethodOfJoints) {
  // Triangle: node 1 pinned, node 2 on rollers, the load on the apex.
  Frame f;
  f.ntype = 2;
  f.nodes = {{0, 0}, {4, 0}, {1.5, 3}};
  f.bars = {{1, 2, 0}, {2, 3, 0}, {1, 3, 0}};
  const double Px = 10.0, Py = -20.0;
  f.loads = {{3, Px, Py, 0}};
  f.fixes = {{1, "11"}, {2, "01"}};
  // Joint 3: F13 u31 + F23 u32 + P = 0 (tension positive, u unit vectors
  // from the joint along each bar); joint 2 in x then gives F12.
  auto unit = [&](int from, int to) {
    const double dx = f.nodes[to - 1].x - f.nodes[from - 1].x, dy = f.nodes[to - 1].y - f.nodes[from - 1].y;
    const double L = std::hypot(dx, dy);
    return std::vector<double>{dx / L, dy / L, L};
  };
  const auto a = unit(3, 1), b = unit(3, 2), c = unit(2, 1);
  const double det = a[0] * b[1] - a[1] * b[0];
  const double F13 = (-Px * b[1] + Py * b[0]) / det, F23 = (-a[0] * Py + a[1] * Px) / det;
  const double F12 = F23 * unit(2, 3)[0] / -c[0];
  const double expected[] = {F12, F23, F13};

  // A frame has no temperature field: heat put into a joint changes
  // nothing, and a warning says so.
  for (const std::string heat : {"", "2\n50.0\n3\n0.0\n"}) {
    SCOPED_TRACE(heat.empty() ? "no heat" : "heat into node 2");
    f.heat = heat;
    const Result r = runFrame(f);
    ASSERT_EQ(r.forces.size(), 3u) << r.listing;
    for (int e = 0; e < 3; ++e)
      EXPECT_NEAR(r.forces[e].back(), expected[e], 1e-4 * std::abs(Py)) << "bar " << e + 1;
    // The roller moves by the stretch of the bottom chord, F12 L / EA.
    ASSERT_EQ(r.disp.size(), 3u);
    EXPECT_NEAR(r.disp[1][1], F12 * c[2] / (f.E * f.area), 1e-4 * std::abs(F12 * c[2] / (f.E * f.area)));
    EXPECT_NEAR(r.disp[1][2], 0.0, 1e-12);
    const std::string warning =
        " WARNING: THERMAL LOADS (NODAL HEAT) OF LOAD CASE 1 IGNORED: A VIGAS2D RUN HAS NO TEMPERATURE "
        "FIELD\n";
    EXPECT_EQ(r.listing.find(warning) != std::string::npos, !heat.empty());
    EXPECT_EQ(r.err.find(warning) != std::string::npos, !heat.empty()) << r.err;
  }
}

TEST(PlaneFrames, SelfWeightOfAFrameWithoutStagesReachesItsSupports) {
  // The truss under its own weight (density per unit length): the supports
  // carry the weight of every bar, the roller its share of their moment.
  Frame f;
  f.ntype = 2;
  f.nodes = {{0, 0}, {4, 0}, {1.5, 3}};
  f.bars = {{1, 2, 0}, {2, 3, 0}, {1, 3, 0}};
  f.fixes = {{1, "11"}, {2, "01"}};
  f.gravity = 9.81;
  const double rho = 7.8;  // the density of the material card
  double W = 0, M1 = 0;    // weight, and its moment about node 1
  for (const Bar& b : f.bars) {
    const Node &p = f.nodes[b.a - 1], &q = f.nodes[b.b - 1];
    const double w = rho * f.gravity * std::hypot(q.x - p.x, q.y - p.y);
    W += w;
    M1 += w * (p.x + q.x) / 2;
  }
  const Result r = runFrame(f);
  const auto reac = lastBlock(r.listing, "M-REAC.");
  ASSERT_EQ(reac.size(), 2u);
  EXPECT_NEAR(reac[0][1], 0.0, 1e-9 * W);
  EXPECT_NEAR(reac[1][2], M1 / 4.0, 1e-5 * W);
  EXPECT_NEAR(reac[0][2] + reac[1][2], W, 1e-5 * W);
}

// Fixed-base portal of columns h and beam b, horizontal load H at the top
// of the left column, each member cut into n bars.
Frame portal(double h, double b, int n, bool quadratic, double I) {
  Frame f;
  f.ngaus = quadratic ? 2 : 1;
  f.inertia = I;
  f.area = 1e8 * I / (h * h);  // stiff in stretching and shear: the sway is flexural
  const int per = quadratic ? 2 * n : n;
  auto add = [&](Node a, Node z) {  // nodes after a, up to z
    for (int k = 1; k <= per; ++k)
      f.nodes.push_back({a.x + (z.x - a.x) * k / per, a.y + (z.y - a.y) * k / per});
  };
  f.nodes.push_back({0, 0});
  add({0, 0}, {0, h});
  add({0, h}, {b, h});
  add({b, h}, {b, 0});
  for (int k = 0; k < 3 * per; k += quadratic ? 2 : 1)
    f.bars.push_back(quadratic ? Bar{k + 1, k + 3, k + 2} : Bar{k + 1, k + 2, 0});
  f.fixes = {{1, "111"}, {static_cast<int>(f.nodes.size()), "111"}};
  f.loads = {{per + 1, 1.0, 0, 0}};
  return f;
}

TEST(PlaneFrames, FixedBasePortalSwaysAsTheSlopeDeflectionMethodGives) {
  // Antisymmetric sway of equal columns and beam of one section: with
  // k = (I/b)/(I/h), joint rotation theta = 6 D / (h (4 + 6k)) and
  // H = 24 EI D (1 + 6k) / (h^3 (4 + 6k)); the base moment is
  // EI/h (2 theta - 6 D/h). Stretching and shear are made negligible.
  struct Case {
    const char* name;
    double h, b;
    int n;
    bool quadratic;
    double tol;  // relative: the quadratic bar is exact at its nodes, the linear one converges as 1/n^2
  };
  const std::vector<Case> cases = {
      {"squat, quadratic bars", 3.0, 6.0, 1, true, 1e-4},
      {"tall, quadratic bars", 4.0, 2.0, 2, true, 1e-4},
      {"squat, linear bars", 3.0, 6.0, 16, false, 5e-3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double I = 2e-4, H = 1.0;
    const Frame f = portal(c.h, c.b, c.n, c.quadratic, I);
    const double EI = f.E * I, k = c.h / c.b;
    const double D = H * std::pow(c.h, 3) * (4 + 6 * k) / (24 * EI * (1 + 6 * k));
    const double theta = 6 * D / (c.h * (4 + 6 * k));
    const double Mbase = EI / c.h * (2 * theta - 6 * D / c.h);
    const Result r = runFrame(f);
    ASSERT_EQ(r.disp.size(), f.nodes.size());
    const int top = f.loads[0].node;
    const int topRight = static_cast<int>(f.nodes.size()) - (top - 1);
    EXPECT_NEAR(r.disp[top - 1][1], D, c.tol * D);
    EXPECT_NEAR(r.disp[topRight - 1][1], D, c.tol * D);
    EXPECT_NEAR(r.disp[top - 1][3], -theta, c.tol * theta);
    const auto reac = lastBlock(r.listing, "M-REAC.");
    ASSERT_EQ(reac.size(), 2u);
    EXPECT_NEAR(reac[0][1] + reac[1][1], -H, 1e-6);  // the supports carry the storey shear
    EXPECT_NEAR(reac[0][3], reac[1][3], c.tol * std::abs(Mbase));
    EXPECT_NEAR(std::abs(reac[0][3]), std::abs(Mbase), c.tol * std::abs(Mbase));
  }
}

TEST(PlaneFrames, DeepCantileverBendsAndShearsAsTimoshenkoTheoryGives) {
  // Tip load P on a cantilever of length L: deflection P L^3 / (3 EI) +
  // P L / (5/6 G A), base moment P L, a uniform shear force and a bending
  // moment falling linearly to the tip.
  struct Case {
    const char* name;
    int n;
    bool quadratic;
    double tol;
  };
  const std::vector<Case> cases = {{"two quadratic bars", 2, true, 1e-5}, {"linear bars", 20, false, 2e-3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame f;
    f.ngaus = c.quadratic ? 2 : 1;
    f.area = 0.12;
    f.inertia = 0.01;  // a deep rectangle, 0.12 x 1
    const double L = 2.0, P = -3.0;
    const int per = c.quadratic ? 2 * c.n : c.n;
    for (int k = 0; k <= per; ++k) f.nodes.push_back({L * k / per, 0.0});
    for (int k = 0; k < per; k += c.quadratic ? 2 : 1)
      f.bars.push_back(c.quadratic ? Bar{k + 1, k + 3, k + 2} : Bar{k + 1, k + 2, 0});
    f.fixes = {{1, "111"}};
    f.loads = {{per + 1, 0.0, P, 0.0}};
    const double G = f.E / (2 * (1 + f.nu));
    const double tip = P * L * L * L / (3 * f.E * f.inertia) + P * L / (5.0 / 6.0 * G * f.area);
    const Result r = runFrame(f);
    ASSERT_EQ(r.disp.size(), f.nodes.size());
    EXPECT_NEAR(r.disp.back()[2], tip, c.tol * std::abs(tip));
    EXPECT_NEAR(r.disp.back()[1], 0.0, 1e-12);
    const auto reac = lastBlock(r.listing, "M-REAC.");
    ASSERT_EQ(reac.size(), 1u);
    EXPECT_NEAR(reac[0][2], -P, 1e-9);
    EXPECT_NEAR(std::abs(reac[0][3]), std::abs(P * L), 1e-9);
    // Section forces at the Gauss points: N = 0, V = -P or P by the sign
    // of the rotation, |M| = |P| (L - x).
    ASSERT_EQ(r.forces.size(), f.bars.size() * f.ngaus);
    for (const auto& g : r.forces) {
      EXPECT_NEAR(g[g.size() - 3], 0.0, 1e-9);
      EXPECT_NEAR(std::abs(g[g.size() - 2]), std::abs(P), 1e-9);
    }
  }
}

TEST(PlaneFrames, ClampedBeamUnderUniformLoadOnItsBarsDeflectsAsBeamTheoryGives) {
  // Both ends clamped, q per unit length across the bars: mid-span
  // deflection q L^4 / (384 EI) + q L^2 / (8 (5/6) G A), end moments q L^2 / 12.
  Frame f;
  f.ngaus = 2;
  f.area = 0.12;
  f.inertia = 0.01;
  const double L = 6.0, q = 2.0;
  const int bars = 4, np = 2 * bars + 1;
  for (int k = 0; k < np; ++k) f.nodes.push_back({L * k / (np - 1), 0.0});
  std::ostringstream e;
  e << bars << '\n';
  for (int k = 0; k < bars; ++k) {
    f.bars.push_back({2 * k + 1, 2 * k + 3, 2 * k + 2});
    // normal, tangential, moment per unit length at each of the three nodes
    e << k + 1 << '\n' << 2 * k + 1 << ' ' << 2 * k + 2 << ' ' << 2 * k + 3 << '\n';
    for (int i = 0; i < 3; ++i) e << q << " 0.0 0.0 ";
    e << '\n';
  }
  f.edges = e.str();
  f.fixes = {{1, "111"}, {np, "111"}};
  const double G = f.E / (2 * (1 + f.nu));
  const double mid = q * std::pow(L, 4) / (384 * f.E * f.inertia) + q * L * L / (8 * 5.0 / 6.0 * G * f.area);
  const Result r = runFrame(f);
  ASSERT_EQ(r.disp.size(), f.nodes.size());
  EXPECT_NEAR(r.disp[bars][2], mid, 1e-5 * mid);  // +y: a positive normal load acts along the turned tangent
  const auto reac = lastBlock(r.listing, "M-REAC.");
  ASSERT_EQ(reac.size(), 2u);
  EXPECT_NEAR(reac[0][2] + reac[1][2], -q * L, 1e-6 * q * L);
  EXPECT_NEAR(std::abs(reac[0][3]), q * L * L / 12, 1e-5 * q * L * L);
}

TEST(PlaneFrames, CantileverProppedByAPinJointedBarSharesItsTipLoadAsSpringsInParallel) {
  // A Timoshenko cantilever (2 DOFs and a rotation per node) whose tip
  // rests on a pin-jointed bar (2 DOFs per node): the tip load P divides
  // between the cantilever's stiffness 1 / (L^3 / 3EI + L / (5/6 G A)) and
  // the bar's EA / Lb.
  Frame f;
  f.ngaus = 2;
  f.area = 0.12;
  f.inertia = 0.01;
  const double L = 2.0, Lb = 20.0, P = -3.0;
  f.nodes = {{0, 0}, {L / 2, 0}, {L, 0}, {L, -Lb}};
  f.bars = {{3, 4, 0, 2}, {1, 3, 2, 1}};  // the beam last: its node DOFs set the fixity records
  f.fixes = {{1, "111"}, {4, "110"}};
  f.loads = {{3, 0.0, P, 0.0}};
  const double G = f.E / (2 * (1 + f.nu));
  const double kBeam = 1 / (L * L * L / (3 * f.E * f.inertia) + L / (5.0 / 6.0 * G * f.area));
  const double kBar = f.E * f.area / Lb, tip = P / (kBeam + kBar);
  const Result r = runFrame(f);
  ASSERT_EQ(r.disp.size(), 4u);
  EXPECT_NEAR(r.disp[2][2], tip, 1e-5 * std::abs(tip));
  EXPECT_EQ(r.disp[3].size(), 3u);  // the bar's own end has no rotation
  ASSERT_GE(r.forces.size(), 1u);
  EXPECT_NEAR(r.forces[0].back(), kBar * tip, 1e-5 * std::abs(P));  // compressed by the tip's fall
}

TEST(PlaneFrames, PortalFrameExampleSwaysAsItsNotesSay) {
  // examples/portal_frame.dts: slope-deflection sway 0.01875 m, base
  // moments 9.375 kNm; its slender bars add under 0.5 % of shear and stretching.
  ZelkRun run;
  run.write("portal_frame.dts", ZelkRun::slurp(std::string(ZELK_SOURCE_DIR) + "/examples/portal_frame.dts"));
  const RunResult r = run.run("portal_frame.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string l = run.read("portal_frame.mec.sal");
  const auto disp = lastBlock(l, "0     DISPLACEMENTS");
  ASSERT_EQ(disp.size(), 13u);
  for (int top : {5, 9}) EXPECT_NEAR(disp[top - 1][1], 0.01875, 5e-3 * 0.01875) << "node " << top;
  const auto reac = lastBlock(l, "M-REAC.");
  ASSERT_EQ(reac.size(), 2u);
  for (const auto& b : reac) {
    EXPECT_NEAR(std::abs(b[3]), 9.375, 5e-3 * 9.375);
    EXPECT_NEAR(b[1], -5.0, 5e-3 * 5.0);
  }
}

TEST(PlaneFrames, PlateStiffenedByABarStretchesUniformly) {
  // A plane-stress plate 2 x 1 (thickness t) with a pin-jointed bar along
  // its lower edge, its right edge moved by d: the strain d / 2 is uniform,
  // the plate carries E d / 2, the bar E A d / 2, whichever element is
  // read and numbered last.
  const double E = 2.0e5, nu = 0.3, t = 0.5, A = 0.2, d = 0.002;
  for (bool barLast : {true, false}) {
    SCOPED_TRACE(barLast ? "bar last" : "bar first");
    std::ostringstream s;
    s << "MEC2D\n0 0 0 0 0\nSTART1\nSTIFFENED\n6 3 1 1 1 1 1 0 2 1 0 1 0 0 0\n";
    const int first = barLast ? 1 : 2;  // the plates' element numbers
    if (!barLast) s << "1 1 0 0.0 2 1 2 1 1  1 3\n";
    s << first << " 1 0 0.0 3 1 4 2 1  1 2 5 4\n" << first + 1 << " 1 0 0.0 3 1 4 2 1  2 3 6 5\n";
    if (barLast) s << "3 1 0 0.0 2 1 2 1 1  1 3\n";
    s << "1 P 1\n1 1.0\n1 0 0\n2 1 0\n3 2 0\n4 0 1\n5 1 1\n6 2 1\n";
    s << e2e::elasticCard(1, E, nu, t, A) << "END_MATERIALS\nCURV,    0\n1\n";
    s << "PULL\n1 1\n1 1 0 0 0 0 0 0 0 0\nHEAT\n4 0\n1 11 0.0 0.0\n3 10 " << d << " 0.0\n4 10 0.0 0.0\n6 10 "
      << d << " 0.0\n0\n0\n1 1.0 0.0 0.1 10 3 3 0 0 2 0 0.0 0 0 0  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
    ZelkRun run;
    run.write("plate.dts", s.str());
    const RunResult r = run.run("plate.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string l = run.read("plate.mec.sal");
    // The listing's headings follow the element read last: take the rows.
    const auto disp = lastBlock(l, barLast ? "0     DISPLACEMENTS" : "X-DESP.", 3);
    ASSERT_EQ(disp.size(), 6u);
    for (const auto& v : disp) {
      const int n = static_cast<int>(v[0]);
      EXPECT_NEAR(v[1], d / 2 * ((n - 1) % 3), 1e-6 * d) << "node " << n;
      EXPECT_NEAR(v[2], -nu * d / 2 * ((n - 1) / 3), 1e-6 * d) << "node " << n;
    }
    const auto reac = lastBlock(l, "X-REAC.", 3);
    ASSERT_EQ(reac.size(), 4u);
    double pull = 0;
    for (const auto& v : reac)
      if (v[0] == 3 || v[0] == 6) pull += v[1];
    EXPECT_NEAR(pull, (E * t * 1.0 + E * A) * d / 2, 1e-5 * E * A * d);
  }
}

TEST(PlaneFrames, BadFrameInputEndsWithAClearMessageAndAFailedStatus) {
  auto truss = [] {
    Frame f;
    f.ntype = 2;
    f.nodes = {{0, 0}, {4, 0}, {1.5, 3}};
    f.bars = {{1, 2, 0}, {2, 3, 0}, {1, 3, 0}};
    f.loads = {{3, 10.0, -20.0, 0}};
    f.fixes = {{1, "11"}, {2, "01"}};
    return f;
  };
  std::vector<e2e::BadRun> cases;
  {
    Frame f = truss();
    f.area = 0.0;
    cases.push_back({"bar without a cross-section", frameModel(f), "BAR ELEMENT WITHOUT CROSS-SECTION AREA"});
  }
  {
    Frame f = truss();
    f.ntype = 1;
    f.inertia = 0.0;
    f.fixes = {{1, "111"}, {2, "011"}};
    cases.push_back(
        {"Timoshenko bar without a second moment", frameModel(f), "WITHOUT SECOND MOMENT OF AREA"});
  }
  {
    Frame f = truss();
    f.large = 1;
    cases.push_back({"bars under large displacements", frameModel(f), "SMALL DISPLACEMENTS ONLY"});
  }
  {
    // A four-node plane element does not fit the three-node elements of a frame.
    std::string d = frameModel(truss());
    const std::string bar = "3 1 0 0.0 2 0 2 1 1  1 3\n";
    d.replace(d.find(bar), bar.size(), "3 1 0 0.0 3 0 4 2 1  1 2 3 1\n");
    cases.push_back({"plane element in a frame", d, "LNODS"});
  }
  e2e::expectEachFails(cases);
}

}  // namespace
}  // namespace zelk
