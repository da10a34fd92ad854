// Strips and plates of elastic-perfectly plastic von Mises material bent
// past first yield, up to and beyond collapse at the plastic moment. The
// plastic elements take the numerical tangent of their layers, which runs
// the constitutive import and the layer integration of the residual.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "e2e/run_zelk.h"
#include "e2e_shell/shell_data.h"

namespace zelk::e2e {
namespace {

constexpr double kE = 200000.0, kS0 = 200.0, kT = 1.0;
constexpr int kLayers = 10;

// Moment per unit width of the layered section at curvature k, as a beam
// (no lateral stress): every layer is integrated at its two points
// z -+ t/(2 sqrt 3) about its middle, the stress E k z capped at the yield
// stress. With an even number of equal layers the fully plastic limit is
// exactly s0 t^2 / 4. A plate strip keeps its lateral strain linear through
// the thickness, so past yield the plastic contraction raises lateral
// stresses and it bends less than this beam does, never more.
double sectionMoment(double k) {
  const double tl = kT / kLayers, g = 1.0 / (2.0 * std::sqrt(3.0));
  double m = 0.0;
  for (int l = 0; l < kLayers; ++l) {
    const double zm = -0.5 * kT + (l + 0.5) * tl;
    for (double z : {zm - g * tl, zm + g * tl}) m += 0.5 * tl * std::clamp(kE * k * z, -kS0, kS0) * z;
  }
  return m;
}

// Curvature of the beam section for a moment, by bisection.
double sectionCurvature(double mom) {
  double lo = 0.0, hi = 1.0;
  for (int i = 0; i < 200; ++i) (sectionMoment(0.5 * (lo + hi)) < mom ? lo : hi) = 0.5 * (lo + hi);
  return 0.5 * (lo + hi);
}

// A cantilever strip of length 4 and width 1 in the x-y plane, clamped at
// x = 0, under an end moment M per unit width about y: 0.9 of first yield
// in one increment, then nplastic equal increments on to M.
struct BentStrip {
  static constexpr int nx = 4, ny = 2;
  static constexpr double L = 4.0;
  std::vector<std::vector<int>> id;
  std::string text;
  BentStrip(double M, int nplastic, bool unload = false, double unloadBy = 0.9) {
    const double My = kS0 * kT * kT / 6.0, f1 = 0.9 * My / M;
    ShellModel m;
    m.materials = {ShellMaterial::isotropic(kE, 0.0)};
    m.composites = {std::vector<ShellLayer>(kLayers, ShellLayer{kT / kLayers, {{1, 1.0}}, 0.0})};
    id = m.grid(nx, ny, [&](double s, double t) { return std::array<double, 3>{L * s, t - 0.5, 0.0}; });
    ShellPhase p;
    for (int i = 0; i <= nx; ++i)
      for (int j = 0; j <= ny; ++j)
        p.fix.push_back({id[i][j], i > 0 ? "000001" : j == ny / 2 ? "111111" : "100011", {}});
    for (int j = 0; j < ny; ++j) p.edges.push_back({{id[nx][j], id[nx][j + 1]}, {0, 0, 0, 0, M, 0}});
    p.lines = {{1, f1, 1e-4, 60}, {double(nplastic), (1.0 - f1) / nplastic, 1e-4, 60}};
    if (unload) p.lines.push_back({1, -unloadBy, 1e-4, 60});
    m.phases = {p};
    text = withMaterialCard(m.text(), shellVonMisesCard());
  }
  int tip() const { return id[nx][ny / 2]; }
};

// The iterations each increment took, from the console lines.
std::map<int, int> iterationsByStep(const std::string& out) {
  std::map<int, int> it;
  for (std::size_t p = out.find("STEP:"); p != std::string::npos; p = out.find("STEP:", p + 1)) {
    const int step = std::atoi(out.c_str() + p + 5);
    const std::size_t q = out.find("ITER:", p);
    if (q != std::string::npos) it[step] = std::max(it[step], std::atoi(out.c_str() + q + 5));
  }
  return it;
}

TEST(ShellPlastic, StripBentPastYieldCarriesTheMomentAndBendsPlastically) {
  const double Mp = kS0 * kT * kT / 4.0, L = BentStrip::L;
  ASSERT_NEAR(sectionMoment(1.0), Mp, 1e-9 * Mp);
  // On to 0.95 Mp, far past first yield.
  const double M = 0.95 * Mp, f1 = 0.9 * kS0 * kT * kT / 6.0 / M;
  const int nplastic = 8;
  const BentStrip strip(M, nplastic, true);
  ZelkRun run;
  run.cpuLimit = 60;
  run.write("vm.dts", strip.text);
  const RunResult r = run.run("vm.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string res = run.read("vm.post.res");
  const int tip = strip.tip(), last = 1 + nplastic;
  // Newton with the plastic elements' tangent: every increment past yield
  // converges in a few iterations.
  EXPECT_EQ(r.out.find("NOT CONVERGED"), std::string::npos);
  for (const auto& [step, iters] : iterationsByStep(r.out)) EXPECT_LE(iters, 5) << "increment " << step;
  // The moment is statically determinate: every element, plastic or not,
  // reports the applied moment as its bending stress.
  for (int step = 1; step <= last; ++step) {
    const double Ms = (f1 + (1.0 - f1) * (step - 1) / nplastic) * M;
    for (const auto& [e, v] : gidResult(res, "Element_Results//Gen_Stresses//Bending", step))
      EXPECT_NEAR(v[0] / Ms, 1.0, 1e-3) << "element " << e << " increment " << step;
  }
  const double EI = kE * kT * kT * kT / 12.0;
  // Elastic: w = M L^2 / (2 EI).
  const double w1 = gidResult(res, "Displ//Displacements", 1).at(tip)[2];
  EXPECT_NEAR(std::fabs(w1) / (f1 * M * L * L / (2 * EI)), 1.0, 1e-4);
  // Past yield the layers still carry the applied moment: the support
  // reacts with the whole of it (width 1).
  double reaction = 0.0;
  for (const auto& [n, v] : gidResult(res, "Reactions//Momentus", last)) reaction += v[1];
  EXPECT_NEAR(std::fabs(reaction) / M, 1.0, 1e-3);
  // ... and bends well beyond the elastic line, but no more than the beam.
  const double w = std::fabs(gidResult(res, "Displ//Displacements", last).at(tip)[2]);
  EXPECT_GT(w, 1.5 * M * L * L / (2 * EI));
  EXPECT_LE(w, sectionCurvature(M) * L * L / 2);
  // Taking 0.9 of the moment off again, the layers unload elastically (the
  // outer fibres end at 0.9 x 1.5 x 0.95 - 1 = 0.28 of yield in reverse):
  // the strip springs back by the elastic line and keeps the rest, and its
  // elements carry the moment left.
  const double wr = std::fabs(gidResult(res, "Displ//Displacements", last + 1).at(tip)[2]);
  EXPECT_NEAR(wr / (w - 0.9 * M * L * L / (2 * EI)), 1.0, 1e-3);
  for (const auto& [e, v] : gidResult(res, "Element_Results//Gen_Stresses//Bending", last + 1))
    EXPECT_NEAR(v[0] / (0.1 * M), 1.0, 1e-3) << "element " << e;
}

// The strip of the tests above bent by its end's rotation theta alone (no
// load: the forces are all reactions) in equal increments, on the path
// `large`.
struct RotatedStrip {
  static constexpr int nx = 4, ny = 2;
  std::vector<std::vector<int>> id;
  std::string text;
  RotatedStrip(double theta, int increments, int large) {
    ShellModel m;
    m.large = large;
    m.materials = {ShellMaterial::isotropic(kE, 0.0)};
    m.composites = {std::vector<ShellLayer>(kLayers, ShellLayer{kT / kLayers, {{1, 1.0}}, 0.0})};
    id = m.grid(nx, ny, [&](double s, double t) {
      return std::array<double, 3>{BentStrip::L * s, t - 0.5, 0.0};
    });
    ShellPhase p;
    for (int i = 0; i <= nx; ++i)
      for (int j = 0; j <= ny; ++j) {
        ShellFixity f{id[i][j],
                      i == 0    ? (j == ny / 2 ? "111111" : "100011")
                      : i == nx ? "000011"
                                : "000001",
                      {}};
        if (i == nx) f.value[4] = -theta;  // the sense of a positive end moment about y
        p.fix.push_back(f);
      }
    p.lines = {{double(increments), 1.0 / increments, 1e-4, 60}};
    m.phases = {p};
    text = withMaterialCard(m.text(), shellVonMisesCard());
  }
};

// Bent to three times the curvature of first yield. Newton converges in a
// few iterations in every increment, none is accepted unconverged; the
// moment is uniform, the two ends react with it in turn, and it lies
// between the beam section's moment at that curvature and the plastic
// moment of plane strain, 2 / sqrt(3) Mp.
TEST(ShellPlastic, StripBentByAnEndRotationConvergesInEveryIncrement) {
  constexpr int increments = 6;
  const double L = BentStrip::L, ky = 2.0 * kS0 / (kE * kT), k = 3.0 * ky, theta = k * L;
  const RotatedStrip strip(theta, increments, 0);
  const auto& id = strip.id;
  ZelkRun run;
  run.cpuLimit = 60;
  run.write("rot.dts", strip.text);
  const RunResult r = run.run("rot.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("NOT CONVERGED"), std::string::npos);
  std::map<int, int> it = iterationsByStep(r.out);
  it.erase(0);  // the banner's line
  EXPECT_EQ(it.size(), static_cast<std::size_t>(increments));
  for (const auto& [step, iters] : it) EXPECT_LE(iters, 5) << "increment " << step;
  const std::string res = run.read("rot.post.res");
  double root = 0.0, end = 0.0;
  for (const auto& [n, v] : gidResult(res, "Reactions//Momentus", increments))
    (n == id[0][0] || n == id[0][1] || n == id[0][2] ? root : end) += v[1];
  const double Mp = kS0 * kT * kT / 4.0, M = std::fabs(end);
  EXPECT_NEAR(root + end, 0.0, 1e-6 * M);
  EXPECT_GE(M, 0.999 * sectionMoment(k));
  EXPECT_LE(M, 2.0 / std::sqrt(3.0) * Mp);
  for (const auto& [e, v] : gidResult(res, "Element_Results//Gen_Stresses//Bending", increments))
    EXPECT_NEAR(std::fabs(v[0]) / M, 1.0, 2e-2) << "element " << e;
}

// The corotational path answers every layer with its elastic tensors: the
// same strip bent to three first-yield curvatures carries the elastic
// moment EI k there (the pure-bending elastica: exact at any rotation),
// where the small-deformation path gives the plastic section's. The reader
// says so for the plastic card, on standard error and in the listing, and
// not for an elastic one or on the small-deformation path.
TEST(ShellPlastic, CorotationalPathAnswersAPlasticLayerElasticallyAndSaysSo) {
  constexpr int increments = 6;
  const double L = BentStrip::L, k = 3.0 * 2.0 * kS0 / (kE * kT), EI = kE * kT * kT * kT / 12.0;
  const std::string notice = "the corotational path (LARGE 2) answers it with the elastic tensors";
  struct Case {
    int large;
    bool plastic;
  };
  for (const Case c : {Case{0, true}, Case{2, true}, Case{2, false}}) {
    SCOPED_TRACE("LARGE " + std::to_string(c.large) + (c.plastic ? ", law 8" : ", elastic"));
    std::string text = RotatedStrip(k * L, increments, c.large).text;
    if (!c.plastic) text.replace(text.find("\n2 2 8 2 3 2\n"), 13, "\n2 2 0 2 3 2\n");
    ZelkRun run;
    run.cpuLimit = 60;
    run.write("rot.dts", text);
    const RunResult r = run.run("rot.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const bool told = c.large == 2 && c.plastic;
    EXPECT_EQ(
        r.err.find("material 1 (STEEL) has law 8, which is not elastic: " + notice) != std::string::npos,
        told)
        << r.err;
    EXPECT_EQ(run.read("rot.mec.sal").find(notice) != std::string::npos, told);
    const double want = c.plastic && c.large == 0 ? sectionMoment(k) : EI * k;
    for (const auto& [e, v] :
         gidResult(run.read("rot.post.res"), "Element_Results//Gen_Stresses//Bending", increments))
      EXPECT_NEAR(std::fabs(v[0]) / want, 1.0, c.large == 0 ? 2e-2 : 1e-3) << "element " << e;
  }
}

// The strip collapses at the plastic moment of its section, sigma_y t^2 / 4
// per unit width: just below it every increment finds equilibrium, just
// above it none exists and the last increment ends unconverged.
TEST(ShellPlastic, StripCollapsesAtThePlasticMoment) {
  const double Mp = kS0 * kT * kT / 4.0;
  for (const auto& [factor, carried] : {std::pair{0.99, true}, std::pair{1.03, false}}) {
    const BentStrip strip(factor * Mp, 6);
    ZelkRun run;
    run.cpuLimit = 60;
    run.write("vm.dts", strip.text);
    const RunResult r = run.run("vm.dts");
    const bool converged = r.status == 0 && r.out.find("NOT CONVERGED") == std::string::npos;
    // Beyond collapse the run ends unconverged or as a failure, never silently.
    EXPECT_EQ(converged, carried) << factor << " Mp: status " << r.status << ", " << r.err;
  }
}

// A plate in cylindrical bending (plane strain across: v and the rotation
// about x held everywhere), span 4, simply supported, under a uniform
// pressure q. The moment q x (L - x) / 2 is statically determinate and the
// plate collapses when the midspan reaches the plastic moment of the
// plane-strain section, 2 / sqrt(3) sigma_y t^2 / 4 (von Mises with the
// lateral stress half the axial one), at q = 8 Mp / L^2. Just below it the
// spreading plastic zone still converges in a few iterations per
// increment, the midspan carries the moment of statics, no section more
// than Mp, and the shear forces follow statics; just above it there is no
// equilibrium.
TEST(ShellPlastic, PlateInCylindricalBendingCollapsesAtThePlasticHingeLoad) {
  const double Mp = 2.0 / std::sqrt(3.0) * kS0 * kT * kT / 4.0, L = 4.0, qc = 8.0 * Mp / (L * L);
  for (const auto& [factor, carried] : {std::pair{0.98, true}, std::pair{1.03, false}}) {
    ShellModel m;
    m.materials = {ShellMaterial::isotropic(kE, 0.0)};
    m.composites = {std::vector<ShellLayer>(kLayers, ShellLayer{kT / kLayers, {{1, 1.0}}, 0.0})};
    const int nx = 16, ny = 2;
    auto id = m.grid(nx, ny, [&](double s, double t) { return std::array<double, 3>{L * s, t - 0.5, 0.0}; });
    ShellPhase p;
    for (int i = 0; i <= nx; ++i)
      for (int j = 0; j <= ny; ++j)
        p.fix.push_back({id[i][j], i == 0 ? "111101" : i == nx ? "011101" : "010101", {}});
    const double q = factor * qc;
    for (int e = 1; e <= static_cast<int>(m.tris.size()); ++e) p.faces.push_back({e, {0.0, 0.0, -q}});
    // Below first yield (q = 8 My / L^2 = 0.58 qc) at once, then on.
    const double f1 = 0.5 / factor;
    const int nplastic = 6;
    p.lines = {{1, f1, 1e-4, 60}, {double(nplastic), (1.0 - f1) / nplastic, 1e-4, 60}};
    m.phases = {p};
    const std::string text = withMaterialCard(m.text(), shellVonMisesCard());
    ZelkRun run;
    run.cpuLimit = 60;
    run.write("cb.dts", text);
    const RunResult r = run.run("cb.dts");
    const bool converged = r.status == 0 && r.out.find("NOT CONVERGED") == std::string::npos;
    EXPECT_EQ(converged, carried) << factor << " qc: status " << r.status << ", " << r.err;
    if (!carried || !converged) continue;
    for (const auto& [step, iters] : iterationsByStep(r.out)) EXPECT_LE(iters, 6) << "increment " << step;
    const GidValues Mx =
        gidResult(run.read("cb.post.res"), "Element_Results//Gen_Stresses//Bending", 1 + nplastic);
    // The midspan elements' centres lie within L / 48 of midspan, where the
    // moment of statics is less than 0.3 % below q L^2 / 8; the triangles'
    // means of a varying moment scatter a little more about it.
    double most = 0.0;
    for (const auto& [e, v] : Mx) {
      EXPECT_LE(std::fabs(v[0]), Mp * (1.0 + 1e-6)) << "element " << e;
      most = std::max(most, std::fabs(v[0]));
    }
    EXPECT_NEAR(most / (q * L * L / 8.0), 1.0, 1e-2);
    // The shear force is the slope of the moments the elements carry,
    // q (L/2 - x) (negative in the element's axes, as the sagging moment):
    // away from the supports the smoothing of the moments gets it within a
    // tenth of the support value, plastic zone included.
    const GidValues Q =
        gidResult(run.read("cb.post.res"), "Element_Results//Gen_Stresses//Shear", 1 + nplastic);
    for (const auto& [e, v] : Q) {
      double xc = 0.0;
      for (int n : m.tris[e - 1]) xc += m.nodes[n - 1][0] / 3.0;
      if (xc > L / 8 && xc < 7 * L / 8) {
        EXPECT_NEAR(v[0], -q * (L / 2 - xc), 0.1 * q * L / 2) << "element " << e;
      }
    }
  }
}

// Unloaded to exactly nothing: the residual and the reactions are then
// round-off, and the increment must still converge, measured against the
// forces the phase has carried rather than against no load at all.
TEST(ShellPlastic, StripUnloadedToNoLoadConverges) {
  const double Mp = kS0 * kT * kT / 4.0;
  const BentStrip strip(0.95 * Mp, 4, true, 1.0);
  ZelkRun run;
  run.cpuLimit = 60;
  run.write("z.dts", strip.text);
  const RunResult r = run.run("z.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("NOT CONVERGED"), std::string::npos) << r.out;
  const std::map<int, int> it = iterationsByStep(r.out);
  ASSERT_FALSE(it.empty());
  EXPECT_LE(it.rbegin()->second, 3) << r.out;
}

}  // namespace
}  // namespace zelk::e2e
