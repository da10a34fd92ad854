// Plane composites run as a user runs them, on one square plane-stress
// element in a uniform state: a parallel mixture with a plastic component
// whose tangent is formed by perturbation converges quadratically; a
// serial/parallel layer with a damaging matrix follows the iso-strain rule
// along its fibres and the iso-stress rule across them; compressed fibres
// on their matrix foundation buckle at the critical stress of a beam on an
// elastic foundation and say so.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"

namespace zelk {
namespace {

using e2e::RunResult;
using e2e::ZelkRun;

std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.12g", v);
  return b;
}

// Material card: codes (record 3), Young's modulus and Poisson's ratio in
// every direction, material axes turned by `angle` degrees; record 4 from
// column 7 on, record 5, the point records of a hardening curve and the
// ratio of the stress mapping in every direction.
std::string material(int m, const std::string& codes, double E, double nu, double angle,
                     const std::string& from7, const std::string& rec5, const std::string& points = "",
                     double mapping = 1.0) {
  std::ostringstream s;
  const double G = E / (2.0 * (1.0 + nu));
  s << "MAT" << m << '\n' << m << '\n' << codes << '\n';
  s << num(E) << ' ' << num(nu) << " 1.0 7.8 0 0 " << from7 << '\n';
  s << rec5 << "\n0 0 0\n";
  s << num(nu) << ' ' << num(E) << ' ' << num(nu) << ' ' << num(nu) << ' ' << num(E) << ' ' << num(nu) << ' '
    << num(nu) << ' ' << num(G) << ' ' << num(angle);
  for (int k = 0; k < 4; ++k) s << ' ' << num(mapping);
  s << " 0 0\n";
  s << "0 0 0 0 0 0 0 0 0 0\n0\n0\n0\n" << points;
  return s.str();
}
const char* kElasticTail = "250 4.0 0 0 0 1 0 4 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0";
std::string elastic(int m, double E, double nu, double angle) {
  return material(m, "2 2 0 1 1 1", E, nu, angle, kElasticTail, "100. 0.0 0 0 0 0");
}

// Unit square, element characteristic length 1. Node 1 held, node 4 held
// in x. `pull` > 0: forces `pull` per unit height on the right edge;
// otherwise nodes 2 and 3 are moved by `u` along x per unit load factor.
// Each increment card is (repeat count, load factor).
std::string squareModel(const std::string& composite, const std::vector<std::string>& materials, double pull,
                        double u, const std::vector<std::pair<int, double>>& cards, int noutp4 = 0,
                        double tolerance = 1e-6) {
  int ninc = 0;
  for (const auto& c : cards) ninc += c.first;
  std::ostringstream s;
  s << "MEC2D\n1 0 0 0 0\nSTART1\nSQUARE\n4 1 1 1 " << materials.size() << " 1 10 0 2 1 0 1 0 0 0\n";
  s << "1 1 0 1.0 3 1 4 2 1  1 2 3 4\n" << composite << "1 0 0\n2 1 0\n3 1 1\n4 0 1\n";
  for (const auto& m : materials) s << m;
  s << "END_MATERIALS\nCURV,    0\n1\nLOAD CASE\n1 1\n1 " << ninc << (pull > 0 ? " 1" : " 0")
    << " 0 0 0 0 0 0 0\n";
  if (pull > 0) s << "2\n" << num(pull / 2) << " 0.0\n3\n" << num(pull / 2) << " 0.0\n4\n0.0 0.0\n";
  s << "NO HEAT\n";
  if (pull > 0)
    s << "2 0\n1 11 0.0 0.0\n4 10 0.0 0.0\n0\n0\n";
  else
    s << "4 0\n1 11 0.0 0.0\n2 10 " << num(u) << " 0.0\n3 10 " << num(u) << " 0.0\n4 10 0.0 0.0\n0\n0\n";
  for (const auto& c : cards)
    s << c.first << ' ' << num(c.second) << " 0.0 " << num(tolerance) << " 60 3 3 0 " << noutp4
      << " 2 0 0.0 0 0 0  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  return s.str();
}

// First numbers of the lines after every `heading` that start with `lead`.
std::vector<std::vector<double>> rowsAfter(const std::string& text, const std::string& heading,
                                           const std::string& lead) {
  std::vector<std::vector<double>> rows;
  for (std::size_t at = text.find(heading); at != std::string::npos; at = text.find(heading, at + 1)) {
    std::istringstream in(text.substr(text.find('\n', at) + 1));
    std::string line;
    for (int k = 0; k < 4 && std::getline(in, line); ++k) {
      if (line.rfind(lead, 0) != 0) continue;
      std::istringstream ls(line);
      std::vector<double> v;
      double x;
      while (ls >> x) v.push_back(x);
      rows.push_back(v);
      break;
    }
  }
  return rows;
}

TEST(PlaneCompositeRuns, PerturbationTangentOfAPlasticMixtureConvergesQuadratically) {
  // Von Mises matrix (yield 250, linear hardening 2e4) and an elastic part,
  // pulled past yield in one increment; the fourth output code traces every
  // iteration on channel 8. The plastic part's tangent is formed by
  // perturbation (code 3) or is the law's own (code 1), with a unit stress
  // mapping and with one of ratio 2.
  auto mixture = [](int tangentCode, double mapping, std::vector<double>& ratio, double& ux) {
    const std::string plastic = material(1, "2 2 1 2 3 " + std::to_string(tangentCode), 2.0e5, 0.3, 0.0,
                                         "250 5 2 0 0 1 0 4 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0",
                                         "100. 0.0 0 0 0 0", "0 250\n10 200250\n", mapping);
    ZelkRun run;
    run.write("mix.dts", squareModel("1 P 2\n1 0.6 2 0.4\n", {plastic, elastic(2, 1.0e5, 0.3, 0.0)}, 300.0,
                                     0.0, {{1, 1.0}}, 1, 1e-9));
    const RunResult r = run.run("mix.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream in(run.read("fort.8"));
    for (std::string line; std::getline(in, line);) {
      const std::size_t at = line.find("RELAC. DE NORM. RESIDUAL=");
      if (at != std::string::npos) ratio.push_back(std::stod(line.substr(at + 25)));
    }
    const std::string listing = run.read("mix.mec.sal");
    // The load is carried: the reaction balances it.
    const auto reac = rowsAfter(listing, "X-REAC.", "         1");
    ASSERT_FALSE(reac.empty());
    EXPECT_NEAR(reac.back()[1], -150.0, 1e-6 * 150.0);
    const auto disp = rowsAfter(listing, "X-DESP.", "         2");
    ASSERT_FALSE(disp.empty());
    ux = disp.back()[1];
  };
  for (double mapping : {1.0, 2.0}) {
    SCOPED_TRACE(mapping);
    std::vector<double> ratio, lawRatio;
    double ux = 0.0, lawUx = 0.0;
    mixture(3, mapping, ratio, ux);
    ASSERT_GE(ratio.size(), 3u);
    EXPECT_LE(ratio.size(), 6u) << "Newton with the exact tangent needs a handful of iterations";
    EXPECT_LT(ratio.back(), 1e-9);
    // Each ratio (in percent) is of the order of the square of the one
    // before while both stand above round-off.
    for (std::size_t k = 1; k < ratio.size(); ++k) {
      if (ratio[k] <= 1e-9) continue;
      EXPECT_LT(ratio[k], 0.05 * ratio[k - 1] * ratio[k - 1]) << "iteration " << k + 1;
    }
    // The tangent changes the path, not the state it converges to.
    mixture(1, mapping, lawRatio, lawUx);
    EXPECT_GT(lawRatio.size(), ratio.size());
    EXPECT_NEAR(ux, lawUx, 1e-6 * lawUx);
  }
}

TEST(PlaneCompositeRuns, DamagingSerialParallelLayerFollowsTheMixingRulesPastTheThreshold) {
  // Matrix: equivalent-stress damage (E 3e4, threshold 30 = 10 x strength 3,
  // exponential softening, Gf 0.1 over the element length 1); fibre elastic
  // (E 3e5); fractions 0.6 and 0.4; no Poisson effect, so each part is a bar.
  const double Em = 3.0e4, Ef = 3.0e5, vm = 0.6, vf = 0.4, r0 = 30.0, n = 10.0, g = 0.1;
  const double A = 1.0 / (Em * n * n * g / (r0 * r0) - 0.5);
  auto damage = [&](double e) {
    const double tau = n * Em * e;
    return tau <= r0 ? 0.0 : 1.0 - r0 / tau * std::exp(A * (1.0 - tau / r0));
  };
  auto matrixStress = [&](double e) { return (1.0 - damage(e)) * Em * e; };
  // Along the fibres both parts take the strain; across them both carry the
  // stress and the strains add by fractions (matrix strain by bisection:
  // the layer strain grows with it).
  auto matrixStrain = [&](double e, bool along) {
    if (along) return e;
    double lo = 0.0, hi = e / vm;
    for (int k = 0; k < 200; ++k) {
      const double mid = 0.5 * (lo + hi);
      (vm * mid + vf * matrixStress(mid) / Ef < e ? lo : hi) = mid;
    }
    return lo;
  };
  auto layerStress = [&](double e, bool along) {
    const double em = matrixStrain(e, along);
    return along ? vm * matrixStress(em) + vf * Ef * e : matrixStress(em);
  };
  const std::string damaging = material(1, "5 5 4 1 1 1", Em, 0.0, 0.0, kElasticTail, "30.0 10.0 2 0 0 0.1");
  struct Case {
    const char* name;
    double angle;
    double stress5;  // layer stress at 5 threshold strains
  };
  const double eStep = 1.0e-4;  // the matrix threshold strain
  for (const Case& c : {Case{"along the fibres", 0.0, layerStress(5 * eStep, true)},
                        Case{"across", 90.0, layerStress(5 * eStep, false)}}) {
    SCOPED_TRACE(c.name);
    ZelkRun run;
    run.write("sp.dts", squareModel("1 SP 1\n1.0 1 0.6 2 0.4 0 0 0 0 0\n",
                                    {damaging, elastic(2, Ef, 0.0, c.angle)}, 0.0, eStep, {{5, 1.0}}));
    const RunResult r = run.run("sp.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string listing = run.read("sp.mec.sal");
    const auto s = rowsAfter(listing, "XX-STRESS", "    1  ");
    ASSERT_EQ(s.size(), 5u);
    // Only the matrix damages, alike at every point: the global damage
    // index of each increment is its damage.
    std::vector<double> index;
    const std::string label = "DANO GLOBAL -medida energetica--:";
    for (std::size_t at = listing.find(label); at != std::string::npos; at = listing.find(label, at + 1))
      index.push_back(std::stod(listing.substr(at + label.size(), 16)));
    ASSERT_EQ(index.size(), 5u);
    const bool along = c.angle == 0.0;
    for (int k = 1; k <= 5; ++k) {
      const double e = k * eStep, expected = layerStress(e, along);
      EXPECT_NEAR(s[k - 1][3], expected, 1e-5 * expected) << "increment " << k;
      EXPECT_NEAR(s[k - 1][4], 0.0, 1e-9 * expected) << "increment " << k;
      EXPECT_NEAR(index[k - 1], damage(matrixStrain(e, along)), 2e-6) << "increment " << k;
    }
    // Past the threshold the matrix has softened: below its elastic share.
    EXPECT_LT(c.stress5, along ? (vm * Em + vf * Ef) * 5 * eStep : 3.0);
  }
}

TEST(PlaneCompositeRuns, CompressedStraightFibresBuckleAtTheFoundationCriticalStress) {
  // Fibres along x on an elastic matrix foundation, compressed along them.
  // The critical force -2 sqrt(k Ef I) of a beam on a foundation of modulus
  // k = Em, with I = pi r^4 / 4 and the section pi r^2, is a fibre stress of
  // -sqrt(Em Ef / pi) whatever the radius. Increments at 0.99, 1.01 and 1.03
  // times that strain: the fibres hold in the first and buckle in the second.
  struct Case {
    double Em, Ef, r;
  };
  for (const Case& c : {Case{100.0, 1.0e6, 0.007}, Case{400.0, 1.0e6, 0.02}}) {
    SCOPED_TRACE(c.Em);
    const double scr = std::sqrt(c.Em * c.Ef / 3.141592653589793), ecr = scr / c.Ef;
    ZelkRun run;
    run.write("buck.dts", squareModel("1 SP 1\n1.0 1 0.6 2 0.4 " + num(c.r) + " 0 0 0 0\n",
                                      {elastic(1, c.Em, 0.0, 0.0), elastic(2, c.Ef, 0.0, 0.0)}, 0.0, -ecr,
                                      {{1, 0.99}, {2, 0.02}}));
    const RunResult r = run.run("buck.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto s = rowsAfter(run.read("buck.mec.sal"), "XX-STRESS", "    1  ");
    ASSERT_EQ(s.size(), 3u);
    // Still straight: the layer stress of both parts at 0.99 times the
    // critical strain.
    EXPECT_NEAR(s[0][3], -0.99 * ecr * (0.6 * c.Em + 0.4 * c.Ef), 1e-5 * scr);
    // Buckled: the fibres carry less than they would straight.
    EXPECT_GT(s[1][3], -1.01 * ecr * (0.6 * c.Em + 0.4 * c.Ef));
    const std::string messages = run.read("fort.72");
    const std::size_t first = messages.find("Straight fibres have buckled");
    ASSERT_EQ(first, 2u) << "the first event of the run";
    // The text padded to 37 columns, then where it happened.
    const std::string expected =
        "  Straight fibres have buckled         \n    IINCS:   2  IITER:   1  IELEM:   1\n";
    EXPECT_EQ(messages.substr(0, expected.size()), expected);
    // Each of the four Gauss points buckles once; the next increment finds
    // its fibres curved and does not buckle them again.
    int events = 0;
    for (std::size_t at = messages.find("Straight fibres have buckled"); at != std::string::npos;
         at = messages.find("Straight fibres have buckled", at + 1))
      ++events;
    EXPECT_EQ(events, 4);
    EXPECT_EQ(messages.find("IINCS:   3"), std::string::npos);
  }
}

// A parallel mixture's shares below 1 leave the rest void: the element,
// a unit square of thickness 2 in plane stress without Poisson effect
// pulled along x, carries the sum of share x stiffness of its parts, over
// its whole thickness. Perfectly plastic von Mises parts past yield (of
// one material, so that each stays uniaxial) carry share x their yield
// stress. Held at 2.5 times the yield strain: reaction and stress of
// closed form; pulled by the force of that strain (plastic parts by 0.9 of
// their yield force): the stretch of closed form, reached at once by the
// mixture's stiffness.
TEST(PlaneCompositeRuns, ParallelMixtureCarriesShareTimesStiffnessOfEachPart) {
  const double E1 = 1.0e5, E2 = 2.0e5, s0 = 250.0, h = 2.0, e = 2.5 * s0 / E1;
  auto thick = [&](std::string m) {
    m.replace(m.find(" 1.0 7.8 "), 9, " " + num(h) + " 7.8 ");
    return m;
  };
  // Von Mises with implicit return, perfectly plastic (curve 1 of slope 0).
  auto plastic = [&](int m) {
    return thick(material(m, "2 2 8 2 3 2", E1, 0.0, 0.0,
                          num(s0) + " 1 1 1 0 1 0 4 0 0 0 1 0 1 0 0 0 0 0 0 0 0 0", "100. 0.0 0 0 0 0"));
  };
  const std::vector<std::string> elastics = {thick(elastic(1, E1, 0.0, 0.0)),
                                             thick(elastic(2, E2, 0.0, 0.0))};
  const std::vector<std::string> plastics = {plastic(1), plastic(2)};
  struct Case {
    const char* composite;
    double w1, w2;
    bool plastic;
  };
  const Case cases[] = {
      {"1 P 1\n1 1.0\n", 1.0, 0.0, false},
      {"1 P 1\n1 0.5\n", 0.5, 0.0, false},
      {"1 P 2\n1 0.5 2 0.5\n", 0.5, 0.5, false},
      {"1 P 2\n1 0.3 2 0.7\n", 0.3, 0.7, false},
      // Along its fibres a serial/parallel layer is parallel too.
      {"1 SP 1\n0.5 1 0.6 2 0.4 0 0 0 0 0\n", 0.3, 0.2, false},
      {"1 P 1\n1 1.0\n", 1.0, 0.0, true},
      {"1 P 1\n1 0.5\n", 0.5, 0.0, true},
      {"1 P 2\n1 0.5 2 0.5\n", 0.5, 0.5, true},
      {"1 P 2\n1 0.3 2 0.4\n", 0.3, 0.4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.composite) + (c.plastic ? "von Mises" : "elastic"));
    const double stress = c.plastic ? (c.w1 + c.w2) * s0 : (c.w1 * E1 + c.w2 * E2) * e;
    const auto& mats = c.plastic ? plastics : elastics;
    {
      ZelkRun run;
      run.write("held.dts", squareModel(c.composite, mats, 0.0, e, {{1, 1.0}}, 0, 1e-9));
      const RunResult r = run.run("held.dts");
      ASSERT_EQ(r.status, 0) << r.err;
      const std::string listing = run.read("held.mec.sal");
      const auto s = rowsAfter(listing, "XX-STRESS", "    1  ");
      ASSERT_FALSE(s.empty());
      EXPECT_NEAR(s.back()[3], stress, 1e-6 * stress);
      // Nodes 1 and 4 hold the left edge: half the force each.
      const auto reac = rowsAfter(listing, "X-REAC.", "         1");
      ASSERT_FALSE(reac.empty());
      EXPECT_NEAR(reac.back()[1], -0.5 * stress * h, 1e-6 * stress * h);
    }
    // Plastic parts are pulled to 0.9 of their yield force.
    const double stretch = c.plastic ? 0.9 * s0 / E1 : e;
    ZelkRun run;
    run.write("pull.dts",
              squareModel(c.composite, mats, (c.plastic ? 0.9 : 1.0) * stress * h, 0.0, {{1, 1.0}}, 1, 1e-9));
    const RunResult r = run.run("pull.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto disp = rowsAfter(run.read("pull.mec.sal"), "X-DESP.", "         2");
    ASSERT_FALSE(disp.empty());
    EXPECT_NEAR(disp.back()[1], stretch, 1e-6 * stretch);
    int iterations = 0;
    std::istringstream in(run.read("fort.8"));
    for (std::string line; std::getline(in, line);)
      if (line.find("RELAC. DE NORM. RESIDUAL=") != std::string::npos) ++iterations;
    EXPECT_LE(iterations, 2);
  }
}

// Impossible composites are refused when read, naming the composite: shares
// of a layer or of the point above the whole of it, a negative share, and a
// misaligned fibre (amplitude above 0) of no wavelength, whose arc has no
// radius. Straight fibres (amplitude 0) need no wavelength, and shares whose
// decimal sum is 1 are taken whatever their binary round-off.
TEST(PlaneCompositeRuns, ImpossibleCompositesAreRefusedWhenRead) {
  const struct {
    const char* name;
    std::string composite;
    int layers;        // MLAYR of the header
    const char* says;  // empty: runs
  } cases[] = {
      {"P participations 0.6 + 0.6", "1 P 2\n1 0.6 2 0.6\n", 1,
       "the participations of layer 1 of composite 1 add up to 1.2, more than the whole layer"},
      {"P participations 1.4 and -0.4", "1 P 2\n1 1.4 2 -0.4\n", 1,
       "participation 2 of layer 1 of composite 1 is -0.4, below 0"},
      {"P participations 0.6 + 0.401, past round-off", "1 P 2\n1 0.6 2 0.401\n", 1,
       "the participations of layer 1 of composite 1 add up to 1.001, more than the whole layer"},
      {"P participations 0.33 + 0.56 + 0.11, 1 + 2e-16", "1 P 3\n1 0.33 2 0.56 3 0.11\n", 1, ""},
      {"SP participations 0.4 + 0.7", "1 SP 1\n1.0 1 0.4 2 0.7 0 0 0 0 0\n", 1,
       "the participations of layer 1 of composite 1 add up to 1.1, more than the whole layer"},
      {"SP fibre participation 0", "1 SP 1\n1.0 1 1.0 2 0 0 0 0 0 0\n", 1,
       "participation 2 of layer 1 of composite 1 is 0: each of the two components needs a volume"},
      {"SP layer fractions 0.5 + 0.7", "1 SP 2\n0.5 1 0.6 2 0.4 0 0 0 0 0\n0.7 1 0.6 2 0.4 0 0 0 0 0\n", 2,
       "the layer fractions of composite 1 add up to 1.2, more than the whole point"},
      {"SP layer fractions 0.5 + 0.501, past round-off",
       "1 SP 2\n0.5 1 0.6 2 0.4 0 0 0 0 0\n0.501 1 0.6 2 0.4 0 0 0 0 0\n", 2,
       "the layer fractions of composite 1 add up to 1.001, more than the whole point"},
      {"SP layer fractions 0.33 + 0.56 + 0.11",
       "1 SP 3\n0.33 1 0.6 2 0.4 0 0 0 0 0\n0.56 1 0.6 2 0.4 0 0 0 0 0\n0.11 1 0.6 2 0.4 0 0 0 0 0\n", 3, ""},
      {"two SP layers, MLAYR 1", "1 SP 2\n0.5 1 0.6 2 0.4 0 0 0 0 0\n0.5 1 0.6 2 0.4 0 0 0 0 0\n", 1,
       "composite 1 has 2 serial/parallel layers, more than MLAYR = 1 of the header"},
      {"misaligned fibre of wavelength 0", "1 SP 1\n1.0 1 0.6 2 0.4 0.007 0.001 0 0 0\n", 1,
       "layer 1 of composite 1: a misaligned fibre (amplitude 0.001) needs a wavelength above 0"},
      {"straight fibre of wavelength 0", "1 SP 1\n1.0 1 0.6 2 0.4 0.007 0 0 0 0\n", 1, ""},
      // Read as a parallel mixture, "sp" would take the first layer's line
      // as its component record: its fraction 1 as material 1 and material
      // 1 as its whole share, the rest of the line skipped, in silence.
      {"one layer written sp", "1 sp 1\n1 1 0.6 2 0.4 0 0 0 0 0\n", 1,
       "the kind \"sp\" of composite 1 (file c.dts, line"},
      {"two layers written Sp", "1 Sp 2\n0.5 1 0.6 2 0.4 0 0 0 0 0\n0.5 1 0.6 2 0.4 0 0 0 0 0\n", 2,
       "the kind \"Sp\" of composite 1 (file c.dts, line"},
      {"a parallel mixture written p", "1 p 3\n1 0.33 2 0.56 3 0.11\n", 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string data = squareModel(
        c.composite, {elastic(1, 100.0, 0.0, 0.0), elastic(2, 1e6, 0.0, 0.0), elastic(3, 100.0, 0.0, 0.0)},
        0.0, -0.01, {{3, 0.5}});
    data.replace(data.find("\n4 1 1 1 "), 9, "\n4 1 1 " + std::to_string(c.layers) + ' ');
    ZelkRun run;
    run.write("c.dts", data);
    const RunResult r = run.run("c.dts");
    if (*c.says == '\0') {
      EXPECT_EQ(r.status, 0) << r.err;
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace zelk
