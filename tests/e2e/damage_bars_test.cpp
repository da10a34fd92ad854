// Damage laws and criteria on bars in uniaxial tension and compression under
// displacement control, against the closed form of regularised exponential
// softening (e2e/damage_bars.h).
#include "e2e/damage_bars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"
#include "e2e_nonlinear3d/listing_lines.h"
#include "e2e_solid3d/results3d.h"

namespace zelk::e2e {
namespace {

using bars::Bar;

// What a bar run gives at every increment: the end displacement and the
// axial stress of the band (element 1, point 1).
struct Path {
  int status = -1;
  std::string err;
  std::vector<double> u, s;
  double listed = 0;  // the listing's global dissipation
  double index = 0;   // the plane listing's global damage index (its energy measure)
  // Largest stress (in magnitude) of the path, with its sign.
  double peak() const {
    double p = 0;
    for (double x : s)
      if (std::abs(x) > std::abs(p)) p = x;
    return p;
  }
  // Work done on the bar less the elastic energy it holds at the end (secant
  // unloading everywhere: half the end force times the end displacement).
  double dissipated() const {
    double w = 0, u0 = 0, s0 = 0;
    for (std::size_t i = 0; i < u.size(); ++i) w += (s[i] + s0) / 2 * (u[i] - u0), u0 = u[i], s0 = s[i];
    return u.empty() ? 0 : w - s.back() * u.back() / 2;
  }
};

// The end displacement after every increment, from the increment cards.
std::vector<double> endDisplacements(const Bar& b) {
  std::vector<double> u;
  double f = 0;
  for (const auto& [count, step] : bars::steps(b))
    for (int k = 0; k < count; ++k) u.push_back((f += step) * b.u);
  return u;
}

// Runs a bar's data file; `read` fills the stresses (and the listed
// dissipation) from the listing of a run that ended well.
Path runBar(const Bar& b, const std::string& data, void (*read)(const std::string&, Path&)) {
  ZelkRun run;
  run.write("bar.dts", data);
  const RunResult r = run.run("bar.dts");
  Path p;
  p.status = r.status;
  p.err = r.err;
  if (r.status != 0) return p;
  p.u = endDisplacements(b);
  read(run.read("bar.mec.sal"), p);
  EXPECT_EQ(p.u.size(), p.s.size());
  return p;
}

Path runSolid(const Bar& b) {
  return runBar(b, bars::solid(b), [](const std::string& listing, Path& p) {
    // The printed factors keep five decimals: the cards give them exactly.
    EXPECT_EQ(loadFactors(listing).size(), p.u.size());
    for (const auto& t : stressTables(listing))
      for (const GaussStress& g : t)
        if (g.element == 1 && g.point == 1) p.s.push_back(g.s[3]);
    p.listed = dissipated(listing);
  });
}

Path runPlane(const Bar& b) {
  return runBar(b, bars::plane(b), [](const std::string& listing, Path& p) {
    for (const auto& s : incrementStresses(listing)) p.s.push_back(s.at(0));
    const std::string key = "DISIPACI\xD3N GLOBAL -medida energetica-:";
    const std::string damage = "DANO GLOBAL -medida energetica--:";
    for (const std::string& l : ZelkRun::lines(listing)) {
      if (l.find(key) != std::string::npos) p.listed = std::atof(l.substr(l.find(key) + key.size()).c_str());
      if (l.find(damage) != std::string::npos)
        p.index = std::atof(l.substr(l.find(damage) + damage.size()).c_str());
    }
  });
}

// What a bar should do: its peak (with its sign) and the strength and
// fracture energy of the closed form its softening follows.
struct Expected {
  double peak, ft, Gf;
  bool linear = false;  // linear softening in place of exponential
  double reach = 0.99;  // the share of Gf the closed form reaches at the run's end
  double tol = 2e-5;    // of the branch, over ft
};

// The peak, the softening branch (the band's stress against its strain)
// and the energy dissipated, against the closed form; the run goes far
// enough down the branch for the closed form to hold 99 % of Gf.
void expectClosedForm(const Bar& b, const Path& p, const Expected& x) {
  ASSERT_EQ(p.status, 0) << p.err;
  ASSERT_FALSE(p.s.empty());
  const double sign = b.u < 0 ? -1 : 1;
  EXPECT_NEAR(p.peak(), x.peak, 1e-5 * std::abs(x.peak));  // six printed digits
  double worst = 0;
  for (std::size_t i = 0; i < p.s.size(); ++i) {
    const double s = sign * p.s[i], eps = (sign * p.u[i] - s / b.E * (1 - b.h())) / b.h();
    const double want =
        x.linear ? bars::bandStressLinear(b, eps, x.ft, x.Gf) : bars::bandStress(b, eps, x.ft, x.Gf);
    worst = std::max(worst, std::abs(s - want));
  }
  EXPECT_LT(worst, x.tol * x.ft);
  const double s = sign * p.s.back(), eps = (sign * p.u.back() - s / b.E * (1 - b.h())) / b.h();
  const double closed =
      x.linear ? bars::dissipatedLinearAt(b, eps, x.ft, x.Gf) : bars::dissipatedAt(b, eps, x.ft, x.Gf);
  EXPECT_GT(closed, x.reach * x.Gf);
  // The trapezoids of the work over steps of 1/200 of the path.
  EXPECT_NEAR(p.dissipated(), closed, 2e-3 * x.Gf);
}

// Law 4 in tension under the criteria that damage at slot 30 in tension
// (von Mises; the energy norm of criterion 7, whose slot 30 the reader
// divides by sqrt(E); the principal-stress norm of criterion 6 with the
// ratio 1), on 1, 2 and 4 elements: the peak is ft, the branch and the
// dissipation those of Gf per unit area whatever the band's length.
TEST(DamageBars, SolidLaw4CriteriaPeakAtSlot30AndDissipateGf) {
  for (int crit : {2, 6, 7})
    for (int n : {1, 2, 4}) {
      SCOPED_TRACE("criterion " + std::to_string(crit) + ", " + std::to_string(n) + " elements");
      Bar b;
      b.criterion = crit;
      b.elements = n;
      expectClosedForm(b, runSolid(b), {3, 3, 0.1});
    }
}

// The strength ratio n = 2 of slot 31. Under von Mises it does nothing: both
// peaks at slot 30 and Gf dissipated in tension and in compression. Under
// the principal-stress norm it weighs tension: slot 30 is the compressive
// strength, tension peaks at slot 30 / n with Gf, compression at slot 30
// with n^2 Gf.
TEST(DamageBars, StrengthRatioInTensionAndCompression) {
  struct Case {
    bool plane;
    int crit;
    double u;
    Expected x;
  };
  const Case cases[] = {{false, 2, 0.25, {3, 3, 0.1}},    {false, 2, -0.25, {-3, 3, 0.1}},
                        {false, 6, 0.5, {1.5, 1.5, 0.1}}, {false, 6, -1.0, {-3, 3, 0.4}},
                        {true, 2, 0.25, {3, 3, 0.1}},     {true, 2, -0.25, {-3, 3, 0.1}},
                        {true, 6, 0.5, {1.5, 1.5, 0.1}},  {true, 6, -1.0, {-3, 3, 0.4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.plane ? "plane" : "3D") + ", criterion " + std::to_string(c.crit) + ", u " +
                 std::to_string(c.u));
    Bar b;
    b.criterion = c.crit;
    b.ratio = 2;
    b.u = c.u;
    b.elements = 2;
    if (std::abs(c.u) > 0.5) b.increments = 400;
    expectClosedForm(b, c.plane ? runPlane(b) : runSolid(b), c.x);
  }
}

// The plane law 4 as the 3D one: von Mises and the principal-stress norm
// (criteria 5 and up) on 1, 2 and 4 elements.
TEST(DamageBars, PlaneLaw4PeakAtSlot30AndDissipateGf) {
  for (int crit : {2, 6})
    for (int n : {1, 2, 4}) {
      SCOPED_TRACE("criterion " + std::to_string(crit) + ", " + std::to_string(n) + " elements");
      Bar b;
      b.criterion = crit;
      b.elements = n;
      const Path p = runPlane(b);
      expectClosedForm(b, p, {3, 3, 0.1});
      // The listing's own total: the work's, to the error of its trapezoids.
      EXPECT_NEAR(p.listed, p.dissipated(), 1e-3 * b.Gf);
    }
}

// Law 4 takes its equivalent stress from the criteria up to 7, law 5 its
// yield value from those up to 5: a card that names a higher one is refused
// as it is read, where it would carry any stress elastically.
TEST(DamageBars, CriteriaWithoutAnEquivalentStressAreRefused) {
  const struct {
    int law, crit;
    const char* says;
  } cases[] = {{4, 8, "the damage law 4 takes criteria up to 7, and its card gives 8"},
               {5, 6, "the damage law 5 takes criteria up to 5, and its card gives 6"}};
  for (const auto& c : cases) {
    Bar b;
    b.law = c.law;
    b.criterion = c.crit;
    b.increments = 5;
    const Path p = runSolid(b);
    EXPECT_NE(p.status, 0);
    EXPECT_NE(p.err.find(c.says), std::string::npos) << p.err;
  }
}

// The potential code 7 hides the normal stresses from the law: under the
// energy norm a bar then carries four times its strength elastically, and
// the run says so as the card is read.
TEST(DamageBars, PotentialSevenLeavesTheNormalStressesElastic) {
  Bar b;
  b.criterion = b.potential = 7;
  b.u = 4e-4;
  b.increments = 2;
  const Path p = runSolid(b);
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_NEAR(p.s.back(), 12.0, 1e-4);
  EXPECT_NE(p.err.find("the potential code 7 (NCRIP) hides the normal stresses from the damage law 4"),
            std::string::npos)
      << p.err;
}

// A history curve of the reaction of a node no restraint holds names the
// curve and the node on standard error.
TEST(DamageBars, ReactionCurveOfAFreeNodeNamesIt) {
  Bar b;
  b.elements = 2;
  b.increments = 2;
  const struct {
    bool plane;
    std::string curve;
    const char* says;
  } cases[] = {{false, "CURV,    1\nREACTION\nX-DISPL\n12 3 1\nY-TREAC\n7 3\n",
                "curve 1 asks for the reaction (TREAC) of node 7"},
               {true, "CURV,    1\nREACTION\nX-DISPL\n5 1 1\nY-TREAC\n3 1\n",
                "curve 1 asks for the reaction (TREAC) of node 3"}};
  for (const auto& c : cases) {
    std::string data = c.plane ? bars::plane(b) : bars::solid(b);
    data.replace(data.find("CURV,    0\n"), 11, c.curve);
    ZelkRun run;
    run.write("bar.dts", data);
    const RunResult r = run.run("bar.dts");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

// The arc-length types 2 (the sum of the increments of every DOF) and 5
// (the sum over the point pairs of the relative displacement, second point
// less first, in the card's DOF; the pairs of the 3D program from
// <base>.arc, as many lines as the card's count) on the damage cube of the
// nonlinear tests pulled by a force on its four top nodes: 8e-4 summed over
// the top's four z DOFs, or the pair 4-8 (node 4 held), move the top by
// 2e-4 an increment, through the peak and down the softening branch.
TEST(DamageBars, ArcLengthSumAndPointPairTypes) {
  const struct {
    const char* card;
    bool pairs;
  } cases[] = {{" 2 2 0.0008 8 3 ", false}, {" 2 5 0.0002 1 3 ", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.card);
    ZelkRun run;
    std::string data =
        ZelkRun::slurp(std::string(ZelkRun::dataDir()) + "/e2e_nonlinear3d/damage_bar_arc.dts");
    for (std::size_t at; (at = data.find(" 2 4 0.0002 8 3 ")) != std::string::npos;)
      data.replace(at, 16, c.card);
    run.write("c.dts", data);
    if (c.pairs) {
      std::string arc;
      for (int i = 0; i < 60; ++i) arc += "4 8\n";
      run.write("c.arc", arc);
    }
    if (c.pairs) {
      // Without its file the pairs cannot be read.
      ZelkRun bare;
      bare.write("c.dts", data);
      const RunResult r = bare.run("c.dts");
      EXPECT_NE(r.status, 0);
      EXPECT_NE(r.err.find("ERROR EN LA LECTURA DE PARES DE PUNTOS"), std::string::npos) << r.err;
    }
    const RunResult r = run.run("c.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string listing = run.read("c.mec.sal");
    if (c.pairs) {
      EXPECT_NE(listing.find("0  PARES DE PUNTOS ARC-LENGTH\n     4     8\n"), std::string::npos);
    }
    const auto u = displacementTables(listing);
    ASSERT_EQ(u.size(), 60u);
    for (std::size_t i = 0; i < u.size(); ++i) EXPECT_NEAR(u[i][7][2], 2e-4 * (i + 1), 1e-9) << i + 1;
    // The cube's linear softening ends at a strain of 2 Gf / ft = 0.00667:
    // the factor (the stress) is back to zero by then.
    EXPECT_NEAR(loadFactors(listing).back(), 0.0, 1e-4);
  }
}

// Law 5 with thresholds falling linearly with the normalised dissipation
// (the 3D curve type 1; the plane exponent Q = 1 with the switch 0) is, in a
// bar, the linear softening of law 4 with the fracture energy of slot 13: on
// 1, 2 and 4 elements it follows it to 90 % of the strain at which the band
// breaks (0.0667 of the end displacement) and dissipates what it does.
TEST(DamageBars, Law5ThresholdLinearInTheDissipationIsLinearSoftening) {
  for (bool plane : {false, true})
    for (int n : {1, 2, 4}) {
      SCOPED_TRACE(std::string(plane ? "plane" : "3D") + ", " + std::to_string(n) + " elements");
      Bar b;
      b.law = 5;
      b.curve = 1;
      b.elements = n;
      b.u = 0.06;
      Expected x{3, 3, 0.1};
      x.linear = true, x.reach = 0.8, x.tol = 1e-3;
      const Path p = plane ? runPlane(b) : runSolid(b);
      expectClosedForm(b, p, x);
      if (plane) {
        EXPECT_EQ(p.listed, 0.0);  // law 5 adds nothing to the listing's dissipation line
      } else {
        EXPECT_NEAR(p.listed, p.dissipated(), 1e-3 * x.Gf);  // the 3D listing's sum is the law's own
      }
    }
}

// Law 5 with the linear thresholds, and law 4 with linear softening, pulled
// past the peak, partly unloaded, reloaded onto the curve, unloaded to zero
// and reloaded to 98 % of the strain at which the band breaks: below the
// largest strain it reached the band unloads and reloads along its secant,
// then follows the curve on, and it dissipates what the curve does (98 % of
// Gf at the end) on 1, 2 and 4 elements, at the tolerance 1e-8 within 100
// iterations (the band unloading at a damage of 0.94 with its undamaged
// stiffness took 80). The plane listing's global damage index is the band's
// damage. Other flow and tangent codes (the secant, the algorithmic and the
// numerical tangent) and plane strain take the same path.
TEST(DamageBars, DamageUnloadsAndReloadsAlongTheSecant) {
  struct Case {
    bool plane;
    int law;
    const char* codes = "1 1 1";
    int type = 3;
  };
  const std::vector<Case> cases = {{true, 5},
                                   {false, 5},
                                   {true, 4},
                                   {true, 5, "2 3 2"},
                                   {false, 5, "2 3 2"},
                                   {true, 5, "1 3 3", 4},
                                   {true, 5, "2 2 1", 4},
                                   {false, 5, "1 3 3"},
                                   {true, 4, "2 3 2", 4}};
  for (const Case& c : cases)
    for (int n : {1, 2, 4}) {
      SCOPED_TRACE(std::string(c.plane ? "plane type " + std::to_string(c.type) : "3D") + " law " +
                   std::to_string(c.law) + " codes " + c.codes + ", " + std::to_string(n) + " elements");
      Bar b;
      b.law = c.law;
      b.codes = c.codes;
      b.planeType = c.type;
      b.curve = 1;
      b.softening = 1;
      b.elements = n;
      b.u = 0.98 * 2 * b.Gf / b.ft;
      b.toler = 1e-8, b.iterations = 100;
      const double u0 = b.ft / b.E / b.u;
      b.path = {{1, u0 / 2},  {10, u0 / 10}, {20, (0.3 - 1.5 * u0) / 20}, {10, -0.015}, {20, 0.0175},
                {20, -0.025}, {30, 1.0 / 30}};
      const Path p = c.plane ? runPlane(b) : runSolid(b);
      ASSERT_EQ(p.status, 0) << p.err;
      ASSERT_FALSE(p.s.empty());
      double epsMax = 0, worst = 0;
      for (std::size_t i = 0; i < p.s.size(); ++i) {
        const double eps = (p.u[i] - p.s[i] / b.E * (1 - b.h())) / b.h();
        epsMax = std::max(epsMax, eps);
        worst = std::max(worst, std::abs(p.s[i] - bars::bandStressLinearSecant(b, eps, epsMax, 3, 0.1)));
      }
      EXPECT_LT(worst, 1e-3 * 3);
      const double closed = bars::dissipatedLinearAt(b, epsMax, 3, 0.1);
      EXPECT_GT(closed, 0.97 * 0.1);
      EXPECT_NEAR(p.dissipated(), closed, 2e-3 * 0.1);
      if (c.plane) {
        EXPECT_NEAR(p.index, 1 - p.s.back() / (b.E * epsMax), 1e-4);
      }
    }
}

// The 3D law 5 with the exponential curve type 2, r = slot 7 exp(-20 kappa):
// regularised by FRACL as curve type 1, but its threshold is down to 2 % of
// the strength at a fifth of Gf and its tail is long. On 1 and 2 elements
// the band follows the closed form, and once it has opened by 0.25 (the end
// displacement) it has dissipated a quarter of Gf.
TEST(DamageBars, Law5ExponentialCurveDissipatesAFractionOfGf) {
  for (int n : {1, 2}) {
    SCOPED_TRACE(std::to_string(n) + " elements");
    Bar b;
    b.law = 5;
    b.curve = 2;
    b.elements = n;
    b.increments = 400;
    const Path p = runSolid(b);
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_NEAR(p.peak(), 3.0, 1e-5);
    double worst = 0;
    for (std::size_t i = 0; i < p.s.size(); ++i) {
      const double eps = (p.u[i] - p.s[i] / b.E * (1 - b.h())) / b.h();
      worst = std::max(worst, std::abs(p.s[i] - bars::law5ExponentialStress(b, eps, 3, 0.1)));
    }
    EXPECT_LT(worst, 2e-3 * 3);  // the steep start of the tail, in steps of 6e-4
    EXPECT_GT(p.dissipated(), 0.2 * 0.1);
    EXPECT_LT(p.dissipated(), 0.3 * 0.1);
  }
}

// The plane program reads a card's point pairs from the data file, one line
// "first node, second node" each right after the card: type 5 on the pair
// 1-5 of the plane bar (the held end and the moved one) moves the end by L
// an increment, whatever the card's load factor.
TEST(DamageBars, PlaneArcLengthPairsFollowTheCard) {
  Bar b;
  b.elements = 2;
  b.increments = 20;
  std::string data;
  for (const std::string& l : ZelkRun::lines(bars::plane(b))) {
    std::istringstream in(l);
    std::vector<std::string> f;
    for (std::string w; in >> w;) f.push_back(w);
    if (f.size() == 32) {
      f[10] = "5", f[11] = "0.0001", f[12] = "1", f[13] = "1";
      for (const std::string& w : f) data += w + " ";
      data += "\n1 5\n";
    } else {
      data += l + "\n";
    }
  }
  ZelkRun run;
  run.write("bar.dts", data);
  const RunResult r = run.run("bar.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto u = plane::block(run.read("bar.mec.sal"), "X-DESP.");
  ASSERT_GE(u.size(), 5u);
  EXPECT_EQ(u[4][0], 5);
  EXPECT_NEAR(u[4][1], 31 * 1e-4, 1e-9);
}

// The plane law 5 with a zero exponent Q in slot 10 stops when it first
// damages, and says why.
TEST(DamageBars, PlaneLaw5RefusesAZeroExponent) {
  Bar b;
  b.law = 5;
  b.curve = 1;
  b.increments = 5;
  std::string data = bars::plane(b);
  const std::string curve = " 1 0 1 0 0 0.10000000000000001";
  ASSERT_NE(data.find(curve), std::string::npos);
  data.replace(data.find(curve), curve.size(), " 1 0 0 0 0 0.10000000000000001");
  ZelkRun run;
  run.write("bar.dts", data);
  const RunResult r = run.run("bar.dts");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("EXPONENTE Q DEBE SER MAYOR A CERO"), std::string::npos) << r.err;
}

// Slot 53 not 0 takes the linear softening's modulus from slot 52: the
// slope of the stress against the strain past the peak, whatever Gf and the
// band's length (the damage reaches 1 where the stress does 0, and a band
// broken through leaves the bar a mechanism); the exponential softening
// refuses it.
TEST(DamageBars, SofteningModulusOfSlot52) {
  Bar b;
  b.softening = 1;
  b.given = 1;
  b.modulus = -3000;
  b.u = 5e-4;  // the band's strain to 9e-4, short of 1.1e-3 where it breaks
  b.elements = 2;
  const Path p = runSolid(b);
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_NEAR(p.peak(), 3.0, 1e-5);
  for (std::size_t i = 0; i < p.s.size(); ++i) {
    const double eps = (p.u[i] - p.s[i] / b.E * (1 - b.h())) / b.h();
    const double want = eps <= 1e-4 ? b.E * eps : std::max(0.0, 3.0 - 3000 * (eps - 1e-4));
    EXPECT_NEAR(p.s[i], want, 1e-5) << "strain " << eps;
  }
  b.softening = 2;
  const Path q = runSolid(b);
  EXPECT_NE(q.status, 0);
  EXPECT_NE(q.err.find("IT IS NOT POSSIBLE WITH A PROPS(NUMAT,53)=0"), std::string::npos) << q.err;
}

}  // namespace
}  // namespace zelk::e2e
