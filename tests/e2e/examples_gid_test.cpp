// Every example of examples/ runs as a new user runs it (the data file and
// the files its notes say to copy, in a directory of their own), and its GiD
// result file holds the result its notes discuss, against the closed form or
// benchmark the notes quote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/run_zelk.h"
#include "support/gid_results.h"

namespace zelk::e2e {
namespace {

using testsupport::GidBlock;

// One value of a block: the component of an entity's first point.
std::function<double(const GidBlock&)> at(int id, const char* component) {
  return [=](const GidBlock& b) { return b.at(id, testsupport::gidComponent(b, component)); };
}
// The largest value of a component over every point of the block.
std::function<double(const GidBlock&)> largest(const char* component) {
  return [=](const GidBlock& b) {
    const std::size_t c = testsupport::gidComponent(b, component);
    double m = -1e300;
    for (const auto& [id, points] : b.rows)
      for (const auto& p : points) m = std::max(m, p.at(c));
    return m;
  };
}
// The largest von Mises stress of a plane block (Sxx Syy Sxy Szz).
double largestMises(const GidBlock& b) {
  double m = 0.0;
  for (const auto& [id, points] : b.rows)
    for (const auto& p : points) {
      const double sx = p.at(0), sy = p.at(1), txy = p.at(2), sz = p.at(3);
      m = std::max(m,
                   std::sqrt(0.5 * ((sx - sy) * (sx - sy) + (sy - sz) * (sy - sz) + (sz - sx) * (sz - sx)) +
                             3.0 * txy * txy));
    }
  return m;
}

struct Case {
  const char* file;                // under examples/
  std::vector<const char*> sides;  // files to copy beside it
  const char* result;              // GiD result name (its last step is read)
  const char* component;           // a component the block must have
  std::function<double(const GidBlock&)> value;
  double expected;   // the closed form or benchmark of the notes
  double tolerance;  // relative, from the discretisation the notes quote
};

TEST(Examples, EachGidFileHoldsTheResultItsNotesDiscuss) {
  const double E = 210000.0;
  const Case cases[] = {
      // Uniform stress states: exact on any mesh.
      {"cube_tension.dts", {}, "DISPLACEMENTS", "Dz", at(27, "Dz"), 100.0 / E, 1e-5},
      {"tet10_block_pressure.dts", {}, "DISPLACEMENTS", "Dz", at(27, "Dz"), -50.0 / E, 1e-5},
      {"sp_composite_bar.dts",
       {},
       "Stresses//Composite",
       "Sxx",
       at(1, "Sxx"),
       (0.6 * 100000.0 + 0.4 * 300000.0) * 1e-3,
       1e-6},
      {"multiscale/cube_micro.dts",
       {"micro_01.dts"},
       "DISPLACEMENTS",
       "Dz",
       at(27, "Dz"),
       100.0 / 1500.0,
       1e-4},
      // Past yield and back: the plastic strain stays (stress - yield) / h.
      {"plastic_bar_unloading.dts",
       {},
       "Strains//Plastic//Composite",
       "Ezz",
       at(1, "Ezz"),
       (236.3636364 - 200.0) / 20000.0,
       1e-4},
      // Large stretch of a neo-Hookean cube: the lateral stretch 0.798078.
      {"rubber_block_stretch.dts", {}, "DISPLACEMENTS", "Dx", at(8, "Dx"), 0.798078 - 1.0, 1e-4},
      // Timoshenko's tip deflection, within the 1 % of the mesh.
      {"cantilever_hex20.dts", {}, "DISPLACEMENTS", "Dz", at(149, "Dz"), -0.04024, 0.01},
      // Cook's membrane: the converged 0.0775, within 3 % on this mesh.
      {"cook_membrane_hybrid.dts",
       {"cook_membrane_hybrid.mat"},
       "DISPLACEMENTS",
       "Dy",
       at(289, "Dy"),
       0.0775,
       0.03},
      // The cracked ligament carries almost nothing at the end (ft = 3).
      {"notched_block_damage.dts", {}, "Stresses//Composite", "Szz", at(1, "Szz"), 0.0, 0.0},
      // Kirsch / Heywood: Kt = 3.03, the Gauss point nearest the hole 2.99.
      {"plate_hole_plane_stress.dts", {}, "STRESSES", "Sxx", largest("Sxx"), 3.03, 0.03},
      // Lame: u(b) = (1 + nu) / E ((1 - 2 nu) A b + B / b).
      {"thick_cylinder_axisymmetric.dts", {}, "DISPLACEMENTS", "DX", at(40, "DX"), 0.606667e-3, 1e-3},
      // Perfect plasticity: the yield stress is reached and not passed.
      {"strip_footing_von_mises.dts", {}, "STRESSES", "Sxx", largestMises, 173.205, 0.01},
      // Slope deflection 0.01875; the bars' shear and stretching add 0.45 %.
      {"portal_frame.dts", {}, "DISPLACEMENTS", "DX", at(5, "DX"), 0.01875, 0.01},
      {"portal_frame.dts", {}, "BAR_FORCES", "M", at(1, "V"), -5.0, 0.01},
      // u(L) = (1 + nu) alpha (100 L - g' L^2 / 2), g' = 16.667.
      {"heated_strip.dts",
       {},
       "DISPLACEMENTS",
       "DX",
       at(9, "DX"),
       1.3 * 1.2e-5 * (100.0 * 4.0 - 50.0 / 3.0 * 8.0),
       2e-3},
      // Navier's centre deflection; DKT converges at O(h^2): 0.34 % here.
      {"shell_plate_pressure.dts", {}, "Displ//Displacements", "DZ", at(145, "DZ"), -4.06235e-3, 0.005},
      // Scordelis-Lo: the deep-shell value -0.3024, 0.4 % low here.
      {"shell_scordelis_lo.dts", {}, "Displ//Displacements", "DZ", at(273, "DZ"), -0.3024, 0.01},
      // Statics: the bending moment at the middle of the first element is P (L - 0.1).
      {"beam_cantilever.dts", {"beam_cantilever.sec"}, "FLECTOR", "M-YY", at(1, "M-YY"), -1900.0, 1e-5},
      // Slope deflection: the sway 1.406E-3, 0.6 % stiff with one-point elements.
      {"beam_frame.dts", {"beam_frame.sec"}, "DISPLACEMETS", "DX", at(7, "DX"), 1.406e-3, 0.01},
  };
  const std::filesystem::path examples = std::filesystem::path(ZELK_SOURCE_DIR) / "examples";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ZelkRun run;
    const std::filesystem::path src = examples / c.file;
    const std::string name = src.filename().string();
    std::filesystem::copy_file(src, run.path(name));
    for (const char* s : c.sides) std::filesystem::copy_file(src.parent_path() / s, run.path(s));
    const RunResult r = run.run(name);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string stem = name.substr(0, name.find('.'));
    // A run that asks for no history curve leaves no curve file.
    if (run.read(name).find("CURV,    0") != std::string::npos) {
      EXPECT_FALSE(run.exists(stem + ".AA"));
    }
    const auto blocks = testsupport::gidBlocks(run.read(stem + ".post.res"));
    const GidBlock* b = testsupport::lastGidBlock(blocks, c.result, c.component);
    ASSERT_NE(b, nullptr) << "no result " << c.result << " with " << c.component;
    const double v = c.value(*b);
    if (c.expected == 0.0)
      EXPECT_LT(std::fabs(v), 0.1) << "of a strength of 3";
    else
      EXPECT_NEAR(v / c.expected, 1.0, c.tolerance) << v;
  }
}

}  // namespace
}  // namespace zelk::e2e

namespace zelk::e2e {
namespace {

// Copying the data file alone, as a new user may: the message names the
// side file and what it holds.
TEST(Examples, MissingLawConstantsFileIsNamedWithWhatItHolds) {
  ZelkRun run;
  std::filesystem::copy_file(std::filesystem::path(ZELK_SOURCE_DIR) / "examples" / "cook_membrane_hybrid.dts",
                             run.path("cook.dts"));
  const RunResult r = run.run("cook.dts");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "zelk: cannot open file cook.mat, the law-constants file of hyperelastic material 1 (the data "
            "file's name with .mat in place of .dts)\n");
}

}  // namespace
}  // namespace zelk::e2e
