// The nonlinear examples of examples/ give the results their notes promise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/listing_fields.h"
#include "e2e/run_zelk.h"
#include "e2e_nonlinear3d/listing_lines.h"
#include "e2e_solid3d/results3d.h"
#include "support/gid_results.h"
#include "zelk_test_paths.h"

namespace zelk::e2e {
namespace {

std::vector<std::vector<GaussStress>> exampleStresses(const std::string& file) {
  ZelkRun run;
  run.write(file, ZelkRun::slurp(std::string(ZELK_SOURCE_DIR) + "/examples/" + file));
  const RunResult r = run.run(file);
  EXPECT_EQ(r.status, 0) << r.err;
  return stressTables(run.read(file.substr(0, file.rfind('.')) + ".mec.sal"));
}

// zz stress of every Gauss point of every increment; print rounding of
// values up to 1000 is 5e-4.
void expectZz(const std::vector<std::vector<GaussStress>>& tables, const std::vector<double>& want, int k) {
  ASSERT_EQ(tables.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i)
    for (const GaussStress& g : tables[i])
      EXPECT_NEAR(g.s[k], want[i], 1e-3) << "increment " << i + 1 << " element " << g.element;
}

TEST(Nonlinear3dExamples, PlasticBarLoadedPastYieldAndUnloaded) {
  const double E = 200000, h = 20000, Et = E * h / (E + h), ey = 1e-3;
  const double peak = 200 + Et * 2 * ey;
  expectZz(exampleStresses("plastic_bar_unloading.dts"),
           {100, 200, 200 + Et * ey, peak, peak - E * 0.5 * ey, peak - E * ey}, 3);
}

TEST(Nonlinear3dExamples, SerialParallelBarAlongItsFibres) {
  expectZz(exampleStresses("sp_composite_bar.dts"), {(0.6 * 100000 + 0.4 * 300000) * 1e-3}, 0);
}

TEST(Nonlinear3dExamples, RubberBlockStretchedToTwiceItsHeight) {
  // Cauchy stress tau_zz / J of the notes' closed form at l1 = 2 (tau_zz =
  // mu (l1^2 - 1) + lambda ln J, l2 = 0.798078): 1015.41 in the listing. The
  // GiD file gives the second Piola-Kirchhoff stress J sigma / l1^2 = 323.372
  // of the same state.
  const std::string file = "rubber_block_stretch.dts";
  ZelkRun run;
  run.write(file, ZelkRun::slurp(std::string(ZELK_SOURCE_DIR) + "/examples/" + file));
  const RunResult r = run.run(file);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto tables = stressTables(run.read("rubber_block_stretch.mec.sal"));
  ASSERT_EQ(tables.size(), 10u);
  for (const GaussStress& g : tables.back()) EXPECT_NEAR(g.s[3], 1015.41, 0.01) << "point " << g.point;
  const double l2 = 0.798078, J = 2 * l2 * l2;
  const auto blocks = testsupport::gidBlocks(run.read("rubber_block_stretch.post.res"));
  const testsupport::GidBlock* b = testsupport::lastGidBlock(blocks, "Stresses//Composite", "Szz");
  ASSERT_NE(b, nullptr);
  EXPECT_NEAR(b->at(1, testsupport::gidComponent(*b, "Szz")), 1015.41 * J / 4, 0.01);
}

TEST(Nonlinear3dExamples, NotchedConcretePlateCracksThroughItsLigament) {
  // Quarter of the plate: ligament 150 x 50 mm, ft = 3 MPa, Gf = 0.1 N/mm;
  // the load factor is the force in kN, the dissipation is in N mm.
  const double ftA = 3.0 * 150 * 50 / 1000.0, gfA = 0.1 * 150 * 50;
  const std::string file = "notched_block_damage.dts";
  ZelkRun run;
  run.write(file, ZelkRun::slurp(std::string(ZELK_SOURCE_DIR) + "/examples/" + file));
  const RunResult r = run.run(file);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string listing = run.read("notched_block_damage.mec.sal");
  const std::vector<double> factor = loadFactors(listing);
  const auto u = displacementTables(listing);
  ASSERT_EQ(factor.size(), 60u);
  ASSERT_EQ(u.size(), 60u);
  for (std::size_t i = 0; i < 60; ++i)  // the controlled top corner, node 43
    EXPECT_NEAR(u[i][42][2], 0.002 * (i + 1), 1e-9) << "increment " << i + 1;
  // The notch tip concentrates the stress: the peak stays below the
  // strength of the whole ligament, and the load falls to a few per cent
  // of it once the crack has run through.
  const auto peak = std::max_element(factor.begin(), factor.end());
  EXPECT_GT(*peak, 0.75 * ftA);
  EXPECT_LT(*peak, ftA);
  EXPECT_LT(peak - factor.begin(), 10);
  EXPECT_LT(factor.back(), 0.05 * *peak);
  // The figures the notes give: a peak of about 19 at increment 6, about
  // 0.8 at the end.
  EXPECT_NEAR(*peak, 19.0, 0.5);
  EXPECT_EQ(peak - factor.begin(), 5);
  EXPECT_NEAR(factor.back(), 0.8, 0.1);
  // Gf times the crack area, and a little damage beside the band (the
  // notes' figures at finer steps are in e2e/damage_dissipation_test.cpp).
  const double d = dissipated(listing);
  EXPECT_GT(d, gfA);
  EXPECT_LT(d, 1.1 * gfA);
}

// Every example of examples/ (a micro cell beside it is the data of the one
// that reads it) ends with notes on what it models and what to expect, runs
// to its end, and prints every value of its listing in its field: a value
// too wide for its field prints as asterisks and cannot be read.
std::vector<std::string> exampleFiles() {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  const fs::path root = fs::path(ZELK_SOURCE_DIR) / "examples";
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() == ".dts" && name.rfind("micro_", 0) != 0)
      files.push_back(fs::relative(e.path(), root).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class EveryExample : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryExample, HasNotesRunsAndPrintsEveryValueInItsField) {
  namespace fs = std::filesystem;
  const fs::path source = fs::path(ZELK_SOURCE_DIR) / "examples" / GetParam();
  const std::string file = source.filename().string(), base = source.stem().string();
  const std::string text = ZelkRun::slurp(source.string());
  ZelkRun run;
  run.write(file, text);
  // The files a run reads beside its data file: the micro cell, material
  // files, and the section, dynamic and element files of the same base name.
  for (const auto& e : fs::directory_iterator(source.parent_path())) {
    const std::string name = e.path().filename().string();
    if (name.rfind("micro_", 0) == 0 || e.path().extension() == ".mat" ||
        (e.path().stem() == base && e.path().extension() != ".dts"))
      run.write(name, ZelkRun::slurp(e.path().string()));
  }
  const RunResult r = run.run(file);
  if (file == "header.dts") {
    // A header alone: the run stops where the model should start.
    EXPECT_NE(r.status, 0);
  } else {
    EXPECT_EQ(r.status, 0) << r.err;
    bool notes = false;
    for (const std::string& l : ZelkRun::lines(text))
      notes = notes || l.rfind("NOTES", 0) == 0 || l.rfind("Notes", 0) == 0;
    EXPECT_TRUE(notes) << "no notes at the end of " << GetParam();
  }
  const auto lines = ZelkRun::lines(run.read(base + ".mec.sal"));
  EXPECT_GT(lines.size(), 10u);
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_FALSE(overflowedField(lines[i])) << base << ".mec.sal line " << i + 1 << ": " << lines[i];
}

INSTANTIATE_TEST_SUITE_P(Examples, EveryExample, ::testing::ValuesIn(exampleFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string n = info.param.substr(0, info.param.rfind('.'));
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

TEST(EveryExample, AsterisksOfATooNarrowFieldAreTold) {
  EXPECT_TRUE(overflowedField("          FACTOR DE CARGA TOTAL ACUMULADO =**********"));
  EXPECT_TRUE(overflowedField("      YIELD STRESS (COMPRESION).....................:  **************"));
  EXPECT_TRUE(overflowedField("      12  0.1E+01 ********  0.2E+01"));
  EXPECT_FALSE(overflowedField("********  DANO GLOBAL -medida energetica-:         0.000000E+00  ********"));
  EXPECT_FALSE(overflowedField("           ***********************************"));
  EXPECT_FALSE(overflowedField(" *** DIAGNOSTICO DE CHECK2, ERROR 16"));
}

}  // namespace
}  // namespace zelk::e2e
