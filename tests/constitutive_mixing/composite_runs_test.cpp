// Whole runs of the unit cube in tension of the examples (face z = 1 pulled
// by 100) made of one "SP" or "NT" layer: the stretch of closed form, and a
// layer that cannot converge ending the run with its message.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "e2e_solid3d/results3d.h"
#include "zelk_test_paths.h"

namespace {

void replaceOnce(std::string& s, const std::string& from, const std::string& to) {
  const std::size_t at = s.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  s.replace(at, from.size(), to);
}

std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}

struct Mat {
  int law;
  double E, nu;
};

// The example with one composite layer, three isotropic materials and the
// stiffness-update code of its increment card.
std::string cube(const std::string& layer, const Mat (&mats)[3], int kresl) {
  std::string d = zelk::testsupport::readFile(std::string(ZELK_SOURCE_DIR) + "/examples/cube_tension.dts");
  replaceOnce(d, "27 8 1 1 1 1 10", "27 8 1 1 3 1 10");
  replaceOnce(d, "1 1\nP 1.0 0.0 0.0 0.0\n1 1 1.0", "1 1\n" + layer);
  const std::size_t a = d.find("ELASTIC\n"), b = d.find("END_MATERIALS");
  const std::string example = d.substr(a, b - a);
  std::string cards;
  for (int m = 1; m <= 3; ++m) {
    std::string c = example;
    const Mat& p = mats[m - 1];
    const std::string E = num(p.E), nu = num(p.nu), G = num(p.E / (2 * (1 + p.nu)));
    replaceOnce(
        c, "ELASTIC\n1\n0 0 0 1 1 1",
        "MAT" + std::to_string(m) + "\n" + std::to_string(m) + "\n0 0 " + std::to_string(p.law) + " 1 1 1");
    replaceOnce(c, "210000.0 0.3 ", E + " " + nu + " ");
    replaceOnce(
        c, "0.3 210000.0 0.3 0.3 210000.0 0.3 0.3 80769.23076923077 80769.23076923077 80769.23076923077",
        nu + " " + E + " " + nu + " " + nu + " " + E + " " + nu + " " + nu + " " + G + " " + G + " " + G);
    cards += c;
  }
  d.replace(a, b - a, cards);
  replaceOnce(d, "1 1.0 1.0 1e-08 10 0 3 0 0 2 ",
              "1 1.0 1.0 1e-08 10 0 3 0 0 " + std::to_string(kresl) + " ");
  return d;
}

}  // namespace

// With nu = 0 the cube stretches along z by 100 over the layer's zz modulus:
// Voigt with the fibre along z, Reuss across it, the NT rule's closed form.
TEST(MixingRuns, CubeOfCompositeLayerStretchesAsClosedForm) {
  const double Em = 4000, Ef = 80000;
  const double n = [&] {  // shear-lag share of the NT layer below
    const double beta = std::sqrt(2 * (Em / 2) / (Ef * std::log(std::sqrt((0.5 + 0.3) / 0.5))));
    return std::acosh(std::cosh(beta * 15) / 3) / (beta * 15);
  }();
  const double c2 = 0.5 / 0.8, c3 = 0.3 / 0.8, f2 = 0.8;
  struct Case {
    const char* layer;
    double modulus;
  };
  const Case cases[] = {
      {"SP 1.0 0.0 0.0 0.0\n1 0.4 2 0.6 0 0 0 1 0 0", 0.4 * Em + 0.6 * Ef},
      {"SP 1.0 0.0 0.0 0.0\n1 0.4 2 0.6 1 1 1 0 1 1", 1 / (0.4 / Em + 0.6 / Ef)},
      {"NT 1.0 0.0 0.0 0.0\n3 0.2 2 0.5 1 0.3 1.0 15.0 0.8",
       0.2 * 30000 + n * (0.5 * f2 * Ef + 0.3 * Em) + (1 - n) * 0.8 / (c2 / (f2 * Ef) + c3 / Em)}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.layer);
    const std::string d = cube(k.layer, {{0, Em, 0.0}, {0, Ef, 0.0}, {0, 30000, 0.0}}, 2);
    zelk::e2e::ZelkRun run;
    run.write("layer.dts", d);
    const auto r = run.run("layer.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto mesh = zelk::e2e::readMesh(d);
    const auto tables = zelk::e2e::displacementTables(run.read("layer.mec.sal"));
    ASSERT_FALSE(tables.empty());
    for (std::size_t i = 0; i < mesh.coord.size(); ++i) {
      const double want = 100.0 / k.modulus * mesh.coord[i][2];
      // The listing prints displacements with six significant digits.
      EXPECT_NEAR(tables.back()[i][2], want, 1e-5 * std::abs(want) + 1e-12) << "node " << i + 1;
    }
  }
}

// A matrix whose law carries nothing (null law) next to an elastic fibre,
// iterated with initial stiffnesses, creeps towards zero serial stress far
// slower than 160 passes allow: the run ends with the layer's message.
TEST(MixingRuns, NonConvergingLayerEndsTheRunWithItsMessage) {
  struct Case {
    const char* layer;
    int nullMaterial;
    const char* message;
  };
  const Case cases[] = {
      {"SP 1.0 0.0 0.0 0.0\n1 0.5 2 0.5 0 0 0 0 0 0", 1, "NO CONVERGENCE REACHED IN SP RoM"},
      {"NT 1.0 0.0 0.0 0.0\n1 0.2 2 0.5 3 0.3 1.0 15.0 1.0", 3, "NO CONVERGENCE REACHED IN NT RoM"}};
  // On element threads the stop is met inside the residual loop: the loop
  // is given up and the run ends from one thread with the same message.
  for (const char* threads : {"1", "8"})
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(k.message) + " on " + threads + " element threads");
      Mat mats[3] = {{0, 1000, 0.0}, {0, 1000, 0.0}, {0, 1000, 0.0}};
      mats[k.nullMaterial - 1] = {15, 1e9, 0.0};
      zelk::e2e::ZelkRun run;
      run.write("layer.dts", cube(k.layer, mats, 1));
      setenv("ZELK_ELEMENT_THREADS", threads, 1);  // the child inherits it
      const auto r = run.run("layer.dts");
      unsetenv("ZELK_ELEMENT_THREADS");
      // The run end's status; a sanitizer's report would end it otherwise.
      EXPECT_EQ(r.status, 1) << r.err.substr(0, 4000);
      const std::string all = r.out + r.err + run.read("layer.mec.sal");
      EXPECT_NE(all.find(k.message), std::string::npos) << r.err << r.out;
    }
}
