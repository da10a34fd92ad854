// The beam mass against the mesh's own eigenvalues: free vibration from a
// static shape, its period measured from the history curve with Newmark's
// period lengthening taken out, for the consistent mass (option 1) and the
// lumped one (any other value). And the GiD steps of successive load cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e_beam/beam_data.h"
#include "support/scratch_dir.h"

namespace zelk::e2e {
namespace {

using namespace beam;

constexpr double kPi = 3.14159265358979323846;

// A linear model of two load cases: the static load P at (node, dof), then
// a dynamic case of `steps` steps of dt that takes it off at its first step,
// so that the model swings freely from the static shape. Returns the
// history of (node, dof) over the dynamic steps.
std::vector<double> freeVibration(const std::string& model, int npoin, const std::string& fixed, int node,
                                  int dof, double P, int steps, double dt, int imass,
                                  const std::string& section, double tol = 1e-6) {
  const ZelkRun run;
  auto loads = [&](const std::string& title, int n, double p, int dynamic) {
    std::string line;
    for (int d = 1; d <= 6; ++d) line += (d == dof ? num(p) : "0") + " ";
    std::vector<std::pair<int, std::string>> l{{node, line}};
    if (node != npoin) l.push_back({npoin, "0 0 0 0 0 0"});  // the list ends on the last node
    return nodalLoads(title, n, l, dynamic);
  };
  const std::string card = " " + num(tol) + " 30 0 0 0 0 2 0 0 0 0 0\n";
  std::string s = model + "2\n" + loads("STATIC SHAPE", 1, P, 0) + fixed + "1 1.0 1.0" + card;
  s += loads("FREE VIBRATION", steps, -P, 1) + fixed + std::to_string(steps) + " 1.0 " + num(dt) + card;
  run.write("fv.dts", s);
  run.write("fv.din", "0 " + num(dt) + " 1 " + std::to_string(steps) + " " + std::to_string(imass) +
                          " 0 0 0.25 0.5 0 0 0 0 0 1\n1 0\n");
  run.write("fv.sec", section);
  const RunResult r = run.run("fv.dts");
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<double> u;
  std::istringstream in(run.read("fv.AA"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    double t = 0.0, y = 0.0;
    std::istringstream(line) >> t >> y;
    u.push_back(y);
  }
  // The curve's first point (0, 0) and the static increment come first.
  EXPECT_EQ(static_cast<int>(u.size()), steps + 2);
  if (u.size() < 2) return {};
  return {u.begin() + 2, u.end()};
}

// The curve block of one curve: (node, dof) against the time.
std::string curveOf(int node, int dof) {
  char b[80];
  std::snprintf(b, sizeof b, "Y DISPL%5d%5d%5d%5d%5d\n", node, dof, 1, 0, 0);
  return std::string("CURV,    1\nSWING\nX IINCS    0    0    0    0    0\n") + b;
}

// The undamped circular frequency of a free swing about zero sampled every
// dt: the zero crossings, fitted by least squares, give Newmark's own
// frequency w', and tan(w' dt / 2) = w dt / 2 (average acceleration) the
// model's.
double measuredFrequency(const std::vector<double>& u, double dt) {
  std::vector<double> tc;
  for (std::size_t n = 1; n < u.size(); ++n)
    if ((u[n - 1] > 0.0) != (u[n] > 0.0)) tc.push_back(dt * (n + u[n - 1] / (u[n - 1] - u[n])));
  const double m = static_cast<double>(tc.size());
  if (m < 4) return std::nan("");
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (std::size_t k = 0; k < tc.size(); ++k) {
    sx += k;
    sy += tc[k];
    sxx += double(k) * k;
    sxy += k * tc[k];
  }
  const double half = (m * sxy - sx * sy) / (m * sxx - sx * sx);
  return 2.0 / dt * std::tan(kPi / half * dt / 2.0);
}

// The first eigenvalue of the mesh itself: nel Timoshenko beams in one
// plane, bending EI, shear k G A at one point per element, mass rho A and
// rotary inertia rho I consistent (2 x 2 exact: h/6 [2 1; 1 2]) or lumped
// (h/2 at each node). DOFs w, psi per node; held: w and psi at x = 0
// (cantilever) or w at both ends. Inverse iteration.
double meshFrequency(int nel, double L, double EI, double kGA, double rA, double rI, bool cantilever,
                     bool consistent) {
  const int n = 2 * (nel + 1);
  std::vector<std::vector<double>> K(n, std::vector<double>(n, 0.0)), M = K;
  const double h = L / nel;
  for (int e = 0; e < nel; ++e) {
    const int d[4] = {2 * e, 2 * e + 1, 2 * e + 2, 2 * e + 3};
    const double B[4] = {-1 / h, -0.5, 1 / h, -0.5};  // shear strain w' - psi at the middle
    const double Bb[4] = {0, -1 / h, 0, 1 / h};       // curvature psi'
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) K[d[i]][d[j]] += EI * h * Bb[i] * Bb[j] + kGA * h * B[i] * B[j];
    for (int c = 0; c < 2; ++c) {
      const double m = c == 0 ? rA : rI;
      const int a = d[c], b = d[2 + c];
      if (consistent) {
        M[a][a] += m * h / 3;
        M[b][b] += m * h / 3;
        M[a][b] += m * h / 6;
        M[b][a] += m * h / 6;
      } else {
        M[a][a] += m * h / 2;
        M[b][b] += m * h / 2;
      }
    }
  }
  std::vector<int> held = cantilever ? std::vector<int>{0, 1} : std::vector<int>{0, n - 2};
  for (int k : held) {
    for (int j = 0; j < n; ++j) K[k][j] = K[j][k] = M[k][j] = M[j][k] = 0.0;
    K[k][k] = 1.0;
  }
  std::vector<double> x(n, 1.0), y(n);
  for (int k : held) x[k] = 0.0;
  double lambda = 0.0;
  for (int it = 0; it < 200; ++it) {
    for (int i = 0; i < n; ++i) {
      y[i] = 0.0;
      for (int j = 0; j < n; ++j) y[i] += M[i][j] * x[j];
    }
    std::vector<std::vector<double>> A = K;  // solve K x = y
    std::vector<double> b = y;
    for (int k = 0; k < n; ++k)
      for (int i = k + 1; i < n; ++i) {
        const double f = A[i][k] / A[k][k];
        for (int j = k; j < n; ++j) A[i][j] -= f * A[k][j];
        b[i] -= f * b[k];
      }
    for (int i = n - 1; i >= 0; --i) {
      double s = b[i];
      for (int j = i + 1; j < n; ++j) s -= A[i][j] * x[j];
      x[i] = s / A[i][i];
    }
    double xMx = 0.0, xy = 0.0;
    for (int i = 0; i < n; ++i) {
      double Mx = 0.0;
      for (int j = 0; j < n; ++j) Mx += M[i][j] * x[j];
      xMx += x[i] * Mx;
      xy += x[i] * y[i];
    }
    lambda = xy / xMx;  // x K x / x M x, as K x = y
    const double s = 1.0 / std::sqrt(xMx);
    for (double& v : x) v *= s;
  }
  return std::sqrt(lambda);
}

// A steel beam 10 long along X, section 0.1 wide by 0.2 deep in 4 x 4
// patches, bending in the X-Z plane: the first frequency of a cantilever
// (tip load) and of a simply supported beam (load at midspan) for either
// mass, against the eigenvalue of the same mesh; the figures of 4
// elements against Euler-Bernoulli (the issue's figures, measured, within
// 0.02 %). 100 steps a period, 40 periods: the crossings place the period
// within 3e-5, where a mass integrated at the single axis point errs by
// 7e-4 on 16 elements.
TEST(BeamMass, FirstFrequencyIsTheMeshsForEitherMass) {
  const double E = 2.1e11, nu = 0.3, rho = 7850, b = 0.1, h = 0.2, L = 10.0, P = 1000.0;
  const double I = b * h * h * h / 12, A = b * h, G = E / (2 * (1 + nu));
  const std::string sec = sectionFile(rectangle(-b / 2, b / 2, -h / 2, h / 2, 4, 4));
  double k = 0.0;
  {  // the shear factor the program takes for this section
    Beam m = cantilever(1, L, E, nu, rho);
    const ZelkRun run;
    run.write("s.dts", m.model() + "1\n" + nodalLoads("NONE", 1, {{2, "0 0 0 0 0 0"}}) +
                           fixity({{1, "111111"}}) + increments(1, 1.0));
    run.write("s.sec", sec);
    ASSERT_EQ(run.run("s.dts").status, 0);
    k = shearFactorZ(run.read("s.mec.sec"));
    ASSERT_NEAR(k, 0.830, 0.001);
  }
  struct Case {
    bool cantilever;
    int nel, imass;
    double issue;   // percent over Euler-Bernoulli, where the issue gives it
    int large = 0;  // the large-rotation path, on a swing of 1e-5 of the span
  };
  const Case cases[] = {{true, 4, 1, 0.68},  {true, 4, 2, -1.68}, {true, 16, 1, NAN},   {true, 16, 2, NAN},
                        {false, 4, 1, NAN},  {false, 4, 2, NAN},  {false, 8, 1, 1.90},  {false, 8, 2, 0.60},
                        {false, 16, 1, NAN}, {false, 16, 0, NAN}, {true, 4, 1, NAN, 1}, {true, 4, 2, NAN, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cantilever ? "cantilever" : "simply supported") + ", " +
                 std::to_string(c.nel) + " elements, mass option " + std::to_string(c.imass) +
                 (c.large ? ", large rotations" : ""));
    const double w = meshFrequency(c.nel, L, E * I, k * G * A, rho * A, rho * I, c.cantilever, c.imass == 1);
    const double lam = c.cantilever ? 1.875104069 * 1.875104069 : kPi * kPi;
    const double eb = lam * std::sqrt(E * I / (rho * A * std::pow(L, 4)));
    if (!std::isnan(c.issue)) {
      EXPECT_NEAR(100 * (w / eb - 1), c.issue, 0.02);
    }
    const int steps = 4000;
    const double dt = 2 * kPi / w / 100;
    Beam m = cantilever(c.nel, L, E, nu, rho, c.large, c.large ? 2 : 5);
    m.nincm = steps;
    m.curves = curveOf(c.cantilever ? c.nel + 1 : c.nel / 2 + 1, 3);
    const std::string fixed =
        c.cantilever ? fixity({{1, "111111"}}) : fixity({{1, "111100"}, {c.nel + 1, "011000"}});
    const std::vector<double> u =
        freeVibration(m.model(), m.nodes(), fixed, c.cantilever ? c.nel + 1 : c.nel / 2 + 1, 3, P, steps, dt,
                      c.imass, sec, c.large ? 1e-4 : 1e-6);
    ASSERT_EQ(static_cast<int>(u.size()), steps);
    EXPECT_NEAR(measuredFrequency(u, dt) / w, 1.0, 1e-4);
  }
}

// One bar element (E A / L = 500, rho A L = 40) held at one end and free
// along itself at the other: one degree of freedom of stiffness 500 and
// mass 40/3 (consistent, period 1.026) or 20 (lumped, period 1.257); the
// bar's own first period is 4 L / c = 1.131.
TEST(BeamMass, OneElementBarPeriods) {
  const std::string sec = sectionFile(rectangle(-0.05, 0.05, -0.05, 0.05, 2, 2));
  std::string model = "RUVUV3O\n1 0 0\nSTART1\nTITLE: Bar\n2 1 1 1 3000 0 5 0 0\n";
  model += "1 1 0 0.0 1 2 1 1 1 2\n1 1 1\n1 0 0 0\n2 1 0 0\n" + materialCard(1, 50000.0, 0.0, 4000.0) +
           "END_MATERIALS\n" + curveOf(2, 1);
  for (const auto& [imass, period] : std::vector<std::pair<int, double>>{{1, 1.026}, {2, 1.257}}) {
    SCOPED_TRACE(imass);
    const double T = 2 * kPi * std::sqrt((imass == 1 ? 40.0 / 3.0 : 20.0) / 500.0);
    EXPECT_NEAR(T, period, 5e-4);
    const int steps = 2000;
    const double dt = T / 100;
    const std::vector<double> u =
        freeVibration(model, 2, fixity({{1, "111111"}, {2, "011111"}}), 2, 1, 10.0, steps, dt, imass, sec);
    ASSERT_EQ(static_cast<int>(u.size()), steps);
    EXPECT_NEAR(2 * kPi / measuredFrequency(u, dt), T, 1e-6 * T);
  }
}

// An axial member of type 30 weighs its one axis point 1, whatever its
// length: stiffness E / L^2 (the section's E A taken as E) and mass rho A.
// One such element 2 long (E = 500, rho A = 40) held at one end and free
// along itself at the other is one degree of freedom of stiffness 125 and
// mass 40/3 (consistent) or 20 (lumped): its mass must swing as it enters
// the effective stiffness, under small and large rotations.
TEST(BeamMass, AxialMemberOfType30SwingsWithItsMass) {
  const std::string sec = sectionFile(rectangle(-0.05, 0.05, -0.05, 0.05, 1, 1));
  for (int large = 0; large <= 1; ++large)
    for (int imass : {1, 2}) {
      SCOPED_TRACE(std::to_string(large) + " " + std::to_string(imass));
      std::string model = "RUVUV3O\n1 " + std::to_string(large) + " 0\nSTART1\nTITLE: Bar\n2 1 1 1 3000 0 " +
                          (large ? "2" : "5") + " 0 0\n";
      model += "1 1 0 0.0 30 2 1 1 1 2\n1 1 1\n1 0 0 0\n2 2 0 0\n" + materialCard(1, 500.0, 0.0, 4000.0) +
               "END_MATERIALS\n" + curveOf(2, 1);
      const double T = 2 * kPi * std::sqrt((imass == 1 ? 40.0 / 3.0 : 20.0) / 125.0);
      EXPECT_NEAR(T, imass == 1 ? 2.052 : 2.513, 5e-4);  // the beam page's periods
      const int steps = 2000;
      const double dt = T / 100;
      const std::vector<double> u = freeVibration(model, 2, fixity({{1, "111111"}, {2, "011111"}}), 2, 1, 1.0,
                                                  steps, dt, imass, sec, large ? 1e-4 : 1e-6);
      ASSERT_EQ(static_cast<int>(u.size()), steps);
      double peak = 0.0;
      for (double v : u) peak = std::max(peak, std::fabs(v));
      EXPECT_NEAR(peak, 1.0 / 125.0, 1e-3 / 125.0);  // the static shape swings about 0
      EXPECT_NEAR(2 * kPi / measuredFrequency(u, dt), T, 1e-6 * T);
    }
}

// Load cases add their loads to the reference loads of the cases before
// them. A second case of the first's tip load, in two halves, brings the
// tip load to 1000 and 2000 with the fixity switch 0 (the loaded DOF starts
// the case from no load) and to 2000 and 3000 with 1 (the load in force
// kept). Either way the GiD steps number on (1, 2 and 3), and the clamp's
// reaction, in the listing and in its curve, balances the loads in force:
// force -(P + Q) and moment P L about Y, Q being the load the cases put on
// the clamp itself: 500 in the second case alone is in force 250 and 500
// with the switch 0; 500 in each case restarts from 0 with the switch 0
// (500, then 500 and 1000) and goes on with 1 (500, 1000, 1500). Small
// and large rotations alike: the tip deflects by 1e-4 of the length.
TEST(BeamMass, LoadCasesNumberTheirStepsOnAndBalanceTheirLoads) {
  const double L = 2.0, P = 1000.0;
  struct Case {
    int keep;
    bool firstClamp, secondClamp;    // 500 on the clamp in that case
    std::vector<double> tip, clamp;  // loads in force at the three increments
  };
  const std::vector<Case> cases{{0, false, false, {P, P, 2 * P}, {0, 0, 0}},
                                {1, false, false, {P, 2 * P, 3 * P}, {0, 0, 0}},
                                {0, false, true, {P, P, 2 * P}, {0, 250, 500}},
                                {0, true, true, {P, P, 2 * P}, {500, 500, 1000}},
                                {1, true, true, {P, 2 * P, 3 * P}, {500, 1000, 1500}}};
  for (int large = 0; large <= 1; ++large)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.keep) + (c.firstClamp ? ", clamp loaded first" : "") +
                   (c.secondClamp ? ", clamp loaded second" : "") + (large ? ", large rotations" : ""));
      const ZelkRun run;
      Beam m = cantilever(2, L, 2.1e11, 0.3, 7850, large, large ? 2 : 5);
      m.curves =
          "CURV,    1\nCLAMP MOMENT\nX IINCS    0    0    0    0    0\nY TREAC    1    5    0    0    0\n";
      const std::string load = "0 0 1000 0 0 0";
      auto caseLoads = [&](bool clamp) {
        std::vector<std::pair<int, std::string>> loads{{3, load}};
        if (clamp) loads.insert(loads.begin(), {1, "0 0 500 0 0 0"});
        return loads;
      };
      std::string second = nodalLoads("SECOND", 2, caseLoads(c.secondClamp));
      second[second.find('\n') + 1] = c.keep ? '1' : '0';
      std::string s = m.model() + "2\n" + nodalLoads("FIRST", 1, caseLoads(c.firstClamp)) +
                      fixity({{1, "111111"}}) + "1 1.0 1.0 1e-6 30 0 3 0 0 2 0 0 0 0 2\n";
      s += second + fixity({{1, "111111"}}) + "2 0.5 1.0 1e-6 30 0 3 0 0 2 0 0 0 0 2\n";
      run.write("lc.dts", s);
      run.write("lc.sec", sectionFile(rectangle(-0.05, 0.05, -0.1, 0.1, 4, 4)));
      const RunResult r = run.run("lc.dts");
      ASSERT_EQ(r.status, 0) << r.err;
      const std::string res = run.read("lc.post.res");
      std::vector<double> steps, tip;
      for (std::size_t at = res.find("\"DISPLACEMETS\""); at != std::string::npos;
           at = res.find("\"DISPLACEMETS\"", at + 1)) {
        std::istringstream line(res.substr(res.find("\"DISP\"", at) + 6));
        double g = 0.0;
        line >> g;
        steps.push_back(g);
        // Node 3's row: number, DX, DY, DZ.
        std::istringstream rows(res.substr(res.find("\n    3 ", res.find("Values", at))));
        int n = 0;
        double dx = 0, dy = 0, dz = 0;
        rows >> n >> dx >> dy >> dz;
        tip.push_back(dz);
      }
      ASSERT_EQ(steps, (std::vector<double>{1, 2, 3}));
      ASSERT_GT(tip[0], 0.0);
      for (int i = 1; i <= 2; ++i) EXPECT_NEAR(tip[i], c.tip[i] / P * tip[0], 1e-4 * tip[0]);

      const std::string listing = run.read("lc.mec.sal");
      std::vector<std::vector<double>> clamp;
      const std::string heading = "      NODO     X-REAC";
      for (std::size_t at = listing.find(heading); at != std::string::npos;
           at = listing.find(heading, at + 1))
        clamp.push_back(lastBlock(listing.substr(0, listing.find("CODE3", at)), heading).at(0).second);
      ASSERT_EQ(clamp.size(), 3u);
      const std::vector<std::string> curve = testsupport::splitLines(run.read("lc.AA"));
      ASSERT_EQ(curve.size(), 9u);  // five header lines, the point (0, 0), three increments
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(clamp[i][2], -(c.tip[i] + c.clamp[i]), 1e-6 * P) << "increment " << i + 1;
        EXPECT_NEAR(clamp[i][4], c.tip[i] * L, 1e-6 * P * L) << "increment " << i + 1;
        double t = 0, moment = 0;
        std::istringstream(curve[6 + i]) >> t >> moment;
        EXPECT_NEAR(moment, c.tip[i] * L, 1e-6 * P * L) << "increment " << i + 1;
      }
    }
}

}  // namespace
}  // namespace zelk::e2e
