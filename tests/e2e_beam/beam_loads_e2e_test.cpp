// The loads an engineer checks by hand first: self-weight and side loads on
// members along each axis and inclined, read back as the clamp's reactions.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "e2e_beam/beam_data.h"

namespace zelk::e2e {
namespace {

using namespace beam;

constexpr double E = 2.1e11, nu = 0.3, rho = 7850, b = 0.1, h = 0.2, L = 2.0, q = 1000;
constexpr int kElements = 8;

// A cantilever of 2 m along `axis`, clamped at node 1.
Beam member(const std::array<double, 3>& axis) {
  Beam m = cantilever(kElements, L, E, nu, rho);
  m.axis = axis;
  return m;
}

// Every element loaded by `values` (six per node) at both of its nodes.
std::string sideLoads(const std::string& values) {
  std::string s = "SIDE LOADS\n0 1 0 0 1 0 1\n" + std::to_string(kElements) + "\n";
  for (int e = 1; e <= kElements; ++e)
    s += std::to_string(e) + "\n" + std::to_string(e) + " " + std::to_string(e + 1) + "\n" + values + "  " +
         values + "\n";
  return s + "END\n";
}

// The run of one loads block; the clamp's reaction forces.
RunResult runLoads(const Beam& m, const std::string& loads, std::array<double, 3>& reaction) {
  ZelkRun run;
  run.write("m.dts", m.model() + "1\n" + loads + fixity({{1, "111111"}}) + increments(1, 1.0));
  run.write("m.sec", sectionFile(rectangle(-b / 2, b / 2, -h / 2, h / 2, 4, 8)));
  const RunResult r = run.run("m.dts");
  reaction = {0, 0, 0};
  if (r.status != 0) return r;
  const auto R = lastBlock(run.read("m.mec.sal"), "NODO     X-REAC");
  EXPECT_EQ(R.size(), 1u);
  if (R.size() == 1)
    for (int i = 0; i < 3; ++i) reaction[i] = R[0].second[i];
  return r;
}

const std::array<double, 3> kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1}, kInclined{0.6, 0, 0.8};

// Self-weight is the mass per length times the acceleration of the gravity
// record: rho A g L = 3080.34 on the clamp whatever way the member runs.
TEST(BeamLoads, SelfWeightIsRhoAgL) {
  const double g = 9.81, W = rho * b * h * g * L;
  ASSERT_NEAR(W, 3080.34, 1e-9);
  for (const auto& axis : {kX, kY, kZ, kInclined}) {
    SCOPED_TRACE("axis " + num(axis[0]) + " " + num(axis[1]) + " " + num(axis[2]));
    std::array<double, 3> R;
    const RunResult r = runLoads(member(axis), "SELF WEIGHT\n0 1 0 1 0 0 1\n0 0 0 9.81\nEND\n", R);
    ASSERT_EQ(r.status, 0) << r.err;
    // The listing holds six digits.
    EXPECT_NEAR(R[0], 0.0, 1e-6 * W);
    EXPECT_NEAR(R[1], 0.0, 1e-6 * W);
    EXPECT_NEAR(R[2], W, 1e-5 * W);
  }
}

// A side load of q per unit length: the first value acts along the normal of
// the member's projection on the X-Y plane (its tangent turned a quarter
// left), the second along that projection, both per unit of the projected
// length; the third along global Z per unit of the member's own length. The
// clamp carries the total, the reaction its opposite.
TEST(BeamLoads, SideLoadsOnMembersAlongEachAxisAndInclined) {
  struct Case {
    const char* what;
    std::array<double, 3> axis;
    const char* values;
    std::array<double, 3> total;  // the load the member receives
  } cases[] = {
      {"along X, normal", kX, "1000 0 0 0 0 0", {0, q * L, 0}},
      {"along X, tangent", kX, "0 1000 0 0 0 0", {q * L, 0, 0}},
      {"along X, Z", kX, "0 0 1000 0 0 0", {0, 0, q * L}},
      {"along Y, normal", kY, "1000 0 0 0 0 0", {-q * L, 0, 0}},
      {"along Y, tangent", kY, "0 1000 0 0 0 0", {0, q * L, 0}},
      {"along Z, Z", kZ, "0 0 1000 0 0 0", {0, 0, q * L}},
      // The projection on X-Y is 0.6 L long: 1200 where the member is 2 long.
      {"inclined, normal", kInclined, "1000 0 0 0 0 0", {0, 0.6 * q * L, 0}},
      {"inclined, tangent", kInclined, "0 1000 0 0 0 0", {0.6 * q * L, 0, 0}},
      {"inclined, Z", kInclined, "0 0 1000 0 0 0", {0, 0, q * L}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::array<double, 3> R;
    const RunResult r = runLoads(member(c.axis), sideLoads(c.values), R);
    ASSERT_EQ(r.status, 0) << r.err;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(R[i], -c.total[i], 1e-5 * q * L) << "component " << i + 1;
  }
}

// Side loads the program cannot place stop the run, naming the element and
// the values, before any increment, rather than drop the load: the first two
// values on a member along Z (it has no projection on X-Y to take their
// directions from), and moments (values 4 to 6) on any member. A load along
// Z on a column, or zeros in those slots, run.
TEST(BeamLoads, SideLoadsThatCannotBePlacedAreRefused) {
  struct Case {
    std::array<double, 3> axis;
    const char* values;
    const char* why;    // on standard error
    const char* named;  // the values, as the message names them
  } cases[] = {
      {kZ, "1000 0 0 0 0 0", "element 1 lies along Z", "(values 1000 0; 1000 0 at its nodes)"},
      {kZ, "0 250 0 0 0 0", "element 1 lies along Z", "(values 0 250; 0 250 at its nodes)"},
      {kX, "0 0 1000 0 5 0", "element 1: a side load takes the three forces of each node alone",
       "values 4 to 6 (moments) are not 0 at side node 1: 0 5 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values);
    ZelkRun run;
    run.write("col.dts", member(c.axis).model() + "1\n" + sideLoads(c.values) + fixity({{1, "111111"}}) +
                             increments(1, 1.0));
    run.write("col.sec", sectionFile(rectangle(-b / 2, b / 2, -h / 2, h / 2, 2, 4)));
    const RunResult r = run.run("col.dts");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("as nodal loads"), std::string::npos) << r.err;
    EXPECT_EQ(run.read("col.mec.sal").find("NODO    X-DESP."), std::string::npos);
  }
}

// The sections answer linearly: a material naming a plastic law (8, von
// Mises with implicit return) is read, and the console and the listing say
// that its law is not applied. The tip carries 1.4 times the plastic
// collapse load of its clamp with the elastic deflection P L^3 / (3 E I).
TEST(BeamLoads, APlasticLawOnABeamMaterialIsNamedAndNotApplied) {
  const double E = 2.1e11, b = 0.1, h = 0.2, L = 2.0, fy = 2.5e8, I = b * h * h * h / 12;
  const double P = 1.4 * fy * b * h * h / 4 / L;
  Beam m = cantilever(10, L, E, 0.3, 7850);
  m.materials.replace(m.materials.find("2 2 0 1 1 1"), 11, "2 2 8 1 1 1");
  m.materials.replace(m.materials.find(" 0 0 250 "), 9, " 0 0 " + num(fy) + " ");
  ZelkRun run;
  run.write("pl.dts", m.model() + "1\n" + nodalLoads("TIP", 1, {{m.nodes(), "0 0 " + num(P) + " 0 0 0"}}) +
                          fixity({{1, "111111"}}) + increments(1, 1.0));
  run.write("pl.sec", sectionFile(rectangle(-b / 2, b / 2, -h / 2, h / 2, 4, 8)));
  const RunResult r = run.run("pl.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string note =
      " NOTICE: material 1 (MAT 1) names law 8 (BACK. EURLER), but the beam sections answer linearly: their "
      "matrices come from the elastic constants alone, and law 8 is not applied";
  EXPECT_NE(r.out.find(note + "\n"), std::string::npos) << r.out;
  const std::string l = run.read("pl.mec.sal");
  EXPECT_NE(l.find(note + "\n"), std::string::npos);
  const auto d = lastDisplacements(l);
  ASSERT_EQ(d.size(), 11u);
  const double w = P * L * L * L / (3 * E * I);
  EXPECT_NEAR(d[10][2], w, 0.01 * w);
}

// An elastic material (law 0) gets no such notice.
TEST(BeamLoads, AnElasticBeamMaterialGetsNoNotice) {
  ZelkRun run;
  const Beam m = cantilever(4, 1.0, 2.1e11, 0.3, 7850);
  run.write("el.dts", m.model() + "1\n" + nodalLoads("TIP", 1, {{5, "0 0 1000 0 0 0"}}) +
                          fixity({{1, "111111"}}) + increments(1, 1.0));
  run.write("el.sec", sectionFile(rectangle(-0.05, 0.05, -0.1, 0.1, 2, 4)));
  const RunResult r = run.run("el.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("NOTICE"), std::string::npos);
  EXPECT_EQ(run.read("el.mec.sal").find("NOTICE"), std::string::npos);
}

// The section's torsion stiffness is G (k_y Int z^2 + k_z Int y^2), not
// Saint-Venant's G J: the rectangle 0.1 x 0.2 (4 x 8 patches), 2 long under
// a tip torque of 100, twists 34 % less than T L / (G J), J = 0.2287 b^3 h;
// shear moduli scaled by J over that sum (slots 43 and 68) give G J.
TEST(BeamSections, TorsionIsTheShearWeightedPolarMoment) {
  const double E = 2.1e11, nu = 0.3, G = E / (2 * (1 + nu)), b = 0.1, h = 0.2, L = 2.0, T = 100;
  const double Izz = h * b * b * b / 12, Iyy = b * h * h * h / 12, J = 0.2287 * b * b * b * h;
  for (const bool scaled : {false, true}) {
    SCOPED_TRACE(scaled ? "scaled shear moduli" : "shear modulus from E and nu");
    Beam m = cantilever(8, L, E, nu, 7850);
    // The factors of 4 x 8 patches: along Y 0.83049472, along Z 0.83315535.
    const double ky = 0.83049472, kz = 0.83315535, polar = ky * Iyy + kz * Izz;
    if (scaled) {
      const std::string g = num(G * J / polar);
      m.materials.replace(m.materials.find(" 0 0 0\n0 0 0 0 0 0 0 0 0 1 1 1"), 6, " " + g + " " + g + " 0");
    }
    ZelkRun run;
    run.write("t.dts", m.model() + "1\n" +
                           nodalLoads("TORQUE", 1, {{m.nodes(), "0 0 0 " + num(T) + " 0 0"}}) +
                           fixity({{1, "111111"}}) + increments(1, 1.0));
    run.write("t.sec", sectionFile(rectangle(-b / 2, b / 2, -h / 2, h / 2, 4, 8)));
    const RunResult r = run.run("t.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string report = run.read("t.mec.sec");
    ASSERT_NE(report.find("         1        0.83049472      0.83315535"), std::string::npos);
    const auto d = lastDisplacements(run.read("t.mec.sal"));
    ASSERT_EQ(d.size(), 9u);
    const double saintVenant = T * L / (G * J);
    ASSERT_NEAR(saintVenant, 5.414e-5, 1e-8);
    if (scaled) {
      EXPECT_NEAR(d[8][3], saintVenant, 1e-5 * saintVenant);
    } else {
      EXPECT_NEAR(d[8][3], T * L / (G * polar), 1e-5 * d[8][3]);
      EXPECT_NEAR(d[8][3], 3.576e-5, 1e-8);
      EXPECT_NEAR(1 - d[8][3] / saintVenant, 0.34, 0.005);
    }
  }
}

// The shear factors sample the shear flow once per patch: a solid rectangle
// needs patches across each direction to approach 5/6, and a single patch
// gives 4/9, half the shear stiffness.
TEST(BeamSections, ShearFactorsOfARectangleGrowWithThePatchesAcross) {
  struct Case {
    int ny, nz;
    double ky, kz;
  } cases[] = {{1, 1, 0.4444, 0.4444},
               {2, 2, 0.7901, 0.7901},
               {4, 4, 0.8305, 0.8305},
               {8, 8, 0.8332, 0.8332},
               {1, 8, 0.4444, 0.8332}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ny) + " x " + std::to_string(c.nz) + " patches");
    const Beam m = cantilever(4, 2.0, 2.1e11, 0.3, 7850);
    ZelkRun run;
    run.write("k.dts", m.model() + "1\n" + nodalLoads("TIP", 1, {{5, "0 0 1000 0 0 0"}}) +
                           fixity({{1, "111111"}}) + increments(1, 1.0));
    run.write("k.sec", sectionFile(rectangle(-0.05, 0.05, -0.1, 0.1, c.ny, c.nz)));
    const RunResult r = run.run("k.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto [ky, kz] = shearFactors(run.read("k.mec.sec"));
    EXPECT_NEAR(ky, c.ky, 1e-4);
    EXPECT_NEAR(kz, c.kz, 1e-4);
  }
}

// A thin-walled open section is some 250 times stiffer in torsion than
// Saint-Venant's J = sum b t^3 / 3 makes it: an I 300 deep, flanges
// 200 x 10 (8 x 2 patches each), web 10 x 280 (1 x 14), 2 long under a tip
// torque of 100, twists T L / (G (k_y Int z^2 + k_z Int y^2)) = 4.43e-5.
TEST(BeamSections, AnOpenSectionTwistsByItsPolarMomentNotItsTorsionConstant) {
  const double E = 2.1e11, nu = 0.3, G = E / (2 * (1 + nu)), L = 2.0, T = 100;
  const double bf = 0.2, tf = 0.01, tw = 0.01, hw = 0.28;
  std::vector<Patch> p = rectangle(-bf / 2, bf / 2, -hw / 2 - tf, -hw / 2, 8, 2);
  for (const Patch& q : rectangle(-bf / 2, bf / 2, hw / 2, hw / 2 + tf, 8, 2)) p.push_back(q);
  for (const Patch& q : rectangle(-tw / 2, tw / 2, -hw / 2, hw / 2, 1, 14)) p.push_back(q);
  Beam m = cantilever(8, L, E, nu, 7850);
  ZelkRun run;
  run.write("i.dts", m.model() + "1\n" + nodalLoads("TORQUE", 1, {{m.nodes(), "0 0 0 " + num(T) + " 0 0"}}) +
                         fixity({{1, "111111"}}) + increments(1, 1.0));
  run.write("i.sec", sectionFile(p));
  const RunResult r = run.run("i.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto [ky, kz] = shearFactors(run.read("i.mec.sec"));
  ASSERT_GT(ky, 0.0);
  double z2 = 0, y2 = 0;  // the integrals over the section, about its centre
  for (const Patch& q : p) {
    const double a = (q.y1 - q.y0) * (q.z1 - q.z0);
    z2 += a * ((q.z1 - q.z0) * (q.z1 - q.z0) / 12 + std::pow((q.z0 + q.z1) / 2, 2));
    y2 += a * ((q.y1 - q.y0) * (q.y1 - q.y0) / 12 + std::pow((q.y0 + q.y1) / 2, 2));
  }
  const auto d = lastDisplacements(run.read("i.mec.sal"));
  ASSERT_EQ(d.size(), 9u);
  EXPECT_NEAR(d[8][3], T * L / (G * (ky * z2 + kz * y2)), 1e-5 * d[8][3]);
  EXPECT_NEAR(d[8][3], 4.43e-5, 0.005e-5);
  const double J = (2 * bf * tf * tf * tf + hw * tw * tw * tw) / 3;
  ASSERT_NEAR(J, 2.27e-7, 0.005e-7);
  EXPECT_NEAR(T * L / (G * J) / d[8][3], 250, 10);
}

}  // namespace
}  // namespace zelk::e2e
