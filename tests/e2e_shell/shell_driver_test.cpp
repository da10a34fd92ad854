// The shell run loop and its text outputs: refused settings, the Matlab
// control file and its per-increment files, the GiD result blocks.
#include <gtest/gtest.h>

#include <cmath>

#include "e2e/run_zelk.h"
#include "e2e_shell/shell_data.h"

namespace zelk::e2e {
namespace {

ShellModel smallPlate(int n = 2) { return simplySupportedPlate(n); }

TEST(ShellDriverInput, MalformedMatlabControlFileEndsTheRunNamingIt) {
  struct Case {
    const char* control;
    const char* says;
  } cases[] = {
      {"ResultsOverElementThickness\n1\n99\nFinish_Matlab_Results\n", "element number 99 outside 1..8"},
      {"SumOfNodalReactions\n1\n1 1 0 0 0 0 0\n10\nFinish_Matlab_Results\n", "node number 10 outside 1..9"},
      {"Iteration_History\n", "\"Finish_Matlab_Results\" expected before the end of the file"},
      {"ResultsOverElementThickness\n1\n1\nResultsOverElementThickness\n", "given twice"},
      {"SumOfNodalReactions\nmany\n", "number of node sets expected"},
  };
  for (const Case& c : cases) {
    ZelkRun run;
    run.cpuLimit = 60;
    run.write("p.dts", smallPlate().text());
    run.write("p_Matlab_Results.txt", c.control);
    const RunResult r = run.run("p.dts");
    EXPECT_EQ(r.status, 1) << c.control;
    EXPECT_NE(r.err.find("Matlab control file p_Matlab_Results.txt: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.control << ": " << r.err;
  }
}

// A GiD result file that cannot be made ends the run naming it (here a
// folder stands where the file would go).
TEST(ShellDriverInput, GidFileThatCannotBeOpenedEndsTheRun) {
  ZelkRun run;
  run.cpuLimit = 60;
  run.write("p.dts", smallPlate().text());
  std::filesystem::create_directory(run.path("p.post.res"));
  const RunResult r = run.run("p.dts");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("the GiD post-process file p.post.res cannot be opened"), std::string::npos) << r.err;
}

// A plate held on its edges under a centre load P over two increments
// (0.4 P, then 0.6 P more): the Matlab files and the GiD reactions carry the
// support reactions, which add up to the load applied so far. A set that
// also holds the loaded free node sums the same reactions: the sums are
// those GiD shows, the file number counts the files over all sets.
TEST(ShellDriverOutput, MatlabFilesAndGidReactionsFollowTheLoad) {
  for (int large : {0, 2}) {
    SCOPED_TRACE("LARGE " + std::to_string(large));
    ShellModel m = smallPlate(2);
    m.large = large;
    m.phases[0].faces.clear();
    m.phases[0].point[5] = {0, 0, -3.0, 0, 0, 0};
    m.phases[0].lines = {{1, 0.4, 1e-6, 10}, {1, 0.6, 1e-6, 10}};
    ZelkRun run;
    run.cpuLimit = 60;
    run.write("p.dts", m.text());
    run.write("p_Matlab_Results.txt",
              "Iteration_History\nsome free text\nResultsOverElementThickness\n2\n1\n8\n"
              "SumOfNodalReactions\n2\n8 0 0 1 0 0 1\n1\n2\n3\n4\n6\n7\n8\n9\n"
              "9 0 0 1 0 0 0\n1\n2\n3\n4\n5\n6\n7\n8\n9\nFinish_Matlab_Results\n");
    const RunResult r = run.run("p.dts");
    ASSERT_EQ(r.status, 0) << r.err;

    // The history: per increment a line with its iterations, then each
    // iteration's two convergence values; the last one within tolerance.
    const auto hist = run.readLines("p_Iteration_History.txt");
    ASSERT_GE(hist.size(), 5u);
    EXPECT_EQ(hist[0], "* TOTAL NUMBER OF ITERATIONS IS SHOWN BELOW...........................");
    std::size_t at = 1;
    for (int k = 1; k <= 2; ++k) {
      ASSERT_LT(at, hist.size());
      EXPECT_EQ(hist[at].substr(0, 35), "  + IINCS...  + IITER...         " + std::to_string(k) + " ");
      const int iters = std::stoi(hist[at].substr(35));
      ASSERT_GE(iters, 1);
      ASSERT_LT(at + iters, hist.size());
      if (large == 0) {
        EXPECT_EQ(iters, 1);  // linear: one iteration
      }
      EXPECT_LT(std::stod(hist[at + iters].substr(0, 15)), 1e-6) << hist[at + iters];
      at += 1 + iters;
    }
    EXPECT_EQ(at, hist.size());

    const auto pz = run.readLines("p_Reaction_Sum_1_Pz.txt");
    ASSERT_EQ(pz.size(), 12u);
    EXPECT_EQ(pz[0], "* SUM OF REACTIONS Pz OF NODES........................................");
    EXPECT_EQ(pz[1], "        1");
    EXPECT_EQ(pz[9], "* SUM OF GIVEN DEGREES OF FREEDOM.....................................");
    const auto all = run.readLines("p_Reaction_Sum_3_Pz.txt");
    ASSERT_EQ(all.size(), 13u);
    EXPECT_EQ(all[5], "        5");
    const double load[2] = {1.2, 3.0};
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(std::stoi(pz[10 + k].substr(0, 6)), k + 1);
      EXPECT_NEAR(std::stod(pz[10 + k].substr(6)), load[k], 1e-6 * load[k]) << pz[10 + k];
      EXPECT_NEAR(std::stod(all[11 + k].substr(6)), load[k], 1e-6 * load[k]) << all[11 + k];
    }
    EXPECT_TRUE(run.exists("p_Reaction_Sum_2_Mz.txt"));

    const auto el = run.readLines("p_Element_8.txt");
    ASSERT_EQ(el.size(), 8u + 2 * 19u);  // one layer: 8 header lines, 19 per increment
    EXPECT_EQ(el[2], "        8");
    EXPECT_EQ(el[4], "        1");
    EXPECT_EQ(el[6].substr(0, 14), "   1  0.100000");
    EXPECT_EQ(el[8], "STEP     1 ...");
    EXPECT_EQ(el[27], "STEP     2 ...");

    const std::string res = run.read("p.post.res");
    for (int k = 0; k < 2; ++k) {
      const GidValues f = gidResult(res, "Reactions//Forces", k + 1);
      double sum = 0.0;
      for (const auto& [node, v] : f) sum += v[2];
      EXPECT_NEAR(sum, load[k], 1e-5);                           // the GiD text keeps 7 digits
      EXPECT_EQ(f.at(5), (std::vector<double>{0.0, 0.0, 0.0}));  // a free node
      const GidValues q = gidResult(res, "Element_Results//Gen_Stresses//Shear", k + 1);
      ASSERT_EQ(q.size(), 8u);
      for (const auto& [e, v] : q) EXPECT_EQ(v[2], 0.0);
    }
  }
}

// A strip whose end is pulled (u) or turned about y (theta) by a prescribed
// value in two increments: the restrained DOFs move by the increment's
// share, and on both paths "Reactions" holds every support's reaction, the
// moved end's as well as the held end's: E b t times the strain for the
// pull, the bending moment D b theta / L (D = E t^3 / 12) for the turn, equal
// and opposite at the two ends. The corotational path also writes the moved
// DOFs' reactions apart, the same numbers.
TEST(ShellDriverRuns, PrescribedEndMotionOfAStripAndItsReactions) {
  const double L = 4.0, b = 1.0, t = 0.1, E = 1000.0;
  struct Case {
    const char* name;
    int dof;                                      // the moved DOF (1 = x, 5 = rotation about y)
    double value;                                 // its prescribed value
    const char *heldCentre, *held, *moved, *mid;  // fixity codes
    double reaction;                              // at the moved end, whole prescribed value
  };
  const std::vector<Case> cases{
      {"pull", 1, 0.01, "111111", "100001", "100001", "000001", E * b * t * 0.01 / L},
      {"turn", 5, 0.01, "111111", "111111", "000011", "000001", E * t * t * t / 12 * b * 0.01 / L}};
  for (const Case& c : cases)
    for (int large : {0, 2}) {
      SCOPED_TRACE(std::string(c.name) + ", LARGE " + std::to_string(large));
      ShellModel m;
      m.large = large;
      m.materials = {ShellMaterial::isotropic(E, 0.0)};
      m.composites = {{ShellLayer{t, {{1, 1.0}}}}};
      const int nx = 4, ny = 2;
      auto id = m.grid(nx, ny, [&](double s, double a) {
        return std::array<double, 3>{L * s, b * (a - 0.5), 0.0};
      });
      ShellPhase p;
      std::array<double, 6> moved{};
      moved[static_cast<std::size_t>(c.dof - 1)] = c.value;
      for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= ny; ++j) {
          if (i == 0)
            p.fix.push_back({id[i][j], j == ny / 2 ? c.heldCentre : c.held, {}});
          else if (i == nx)
            p.fix.push_back({id[i][j], c.moved, moved});
          else
            p.fix.push_back({id[i][j], c.mid, {}});
        }
      p.lines = {{2, 0.5, 1e-8, 5}};
      m.phases = {p};
      ZelkRun run;
      run.cpuLimit = 60;
      run.write("s.dts", m.text());
      const RunResult r = run.run("s.dts");
      ASSERT_EQ(r.status, 0) << r.err;
      const std::string res = run.read("s.post.res");
      const bool force = c.dof <= 3;
      const std::string block = force ? "Forces" : "Momentus";
      const std::size_t comp = static_cast<std::size_t>((c.dof - 1) % 3);
      for (int k = 1; k <= 2; ++k) {
        const double share = 0.5 * k;
        const GidValues d = gidResult(res, force ? "Displ//Displacements" : "Displ//Rotations", k);
        for (int j = 0; j <= ny; ++j) EXPECT_NEAR(d.at(id[nx][j])[comp], share * c.value, 1e-9) << k;
        if (force) {
          for (int i = 0; i <= nx; ++i)
            for (int j = 0; j <= ny; ++j)
              EXPECT_NEAR(d.at(id[i][j])[0], share * c.value * i / nx, 1e-4 * c.value) << k << " " << i;
        }
        const GidValues f = gidResult(res, "Reactions//" + block, k);
        double held = 0.0, pulled = 0.0, apart = 0.0;
        for (int j = 0; j <= ny; ++j) {
          held += f.at(id[0][j])[comp];
          pulled += f.at(id[nx][j])[comp];
        }
        if (large == 2) {
          const GidValues fp = gidResult(res, "Reactions_due_Displ//" + block, k);
          for (int j = 0; j <= ny; ++j) apart += fp.at(id[nx][j])[comp];
          EXPECT_NEAR(apart, pulled, 1e-5 * c.reaction);  // the GiD text keeps 7 digits
        }
        // The corotational path's own strain measure departs from the
        // engineering strain at the order of the strain (2.5e-3 here).
        const double expected = share * c.reaction, tol = large == 0 ? 1e-5 : 2.0 * 0.01 / L;
        EXPECT_NEAR(std::fabs(pulled), expected, tol * expected);
        EXPECT_NEAR(held, -pulled, tol * expected);
      }
    }
}

// Layer results: a small-deformation run writes the layer stresses,
// strains, plastic strains and internal variables under their layer names;
// a corotational run has no plastic strains nor internal variables to
// write (its layer record ends with the strains), writes none and does not
// fail, and adds the element axes and the reactions of prescribed motion.
TEST(ShellDriverOutput, LayerResultsOnBothPaths) {
  for (int large : {0, 2}) {
    ShellModel m = smallPlate(2);
    m.large = large;
    m.phases[0].plastic = 1;
    m.phases[0].layers = 1;
    m.phases[0].internal = {1, 5};
    ZelkRun run;
    run.cpuLimit = 60;
    run.write("p.dts", m.text());
    const RunResult r = run.run("p.dts");
    ASSERT_EQ(r.status, 0) << "LARGE " << large << ": " << r.err;
    const std::string res = run.read("p.post.res");
    const std::string layer = "LayerInfo//Composite-01//Layer-01//01-STEEL//";
    for (const char* n : {"Stress-Membrane", "Stress-Tangen", "Strain-Membrane", "Strain-Tangen"})
      EXPECT_EQ(gidResult(res, layer + n, 1.0).size(), 8u) << n << " LARGE " << large;
    for (const char* n :
         {"Plastic_Stain-Membrane", "Plastic_Stain-Tangen", "Int_Var//CAPAP", "Int_Var//HARDS"})
      EXPECT_EQ(gidResult(res, layer + n, 1.0).size(), large == 0 ? 8u : 0u) << n << " LARGE " << large;
    for (const char* n :
         {"Local Axes//L-AxesXZ_Plane", "Local Axes//L-AxesXto12Node", "Reactions_due_Displ//Forces"})
      EXPECT_EQ(gidResult(res, n, 1.0).empty(), large == 0) << n << " LARGE " << large;
  }
}

// A phase with every DOF restrained has no equation: the increment runs
// without a solution.
TEST(ShellDriverRuns, PhaseWithoutEquationsRuns) {
  ShellModel m = smallPlate(2);
  m.phases[0].fix.clear();
  for (int n = 1; n <= 9; ++n) m.phases[0].fix.push_back({n, "111111", {}});
  ZelkRun run;
  run.cpuLimit = 60;
  run.write("p.dts", m.text());
  const RunResult r = run.run("p.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const GidValues d = gidResult(run.read("p.post.res"), "Displ//Displacements", 1.0);
  ASSERT_EQ(d.size(), 9u);
  for (const auto& [n, v] : d) EXPECT_EQ(v, (std::vector<double>{0.0, 0.0, 0.0})) << n;
}

// A second phase holds the loaded centre (prescribed increment 0) with its
// own numbering: the centre keeps the deflection of the first phase, the
// increments count on and the analysis time goes on.
TEST(ShellDriverRuns, SecondPhaseWithItsOwnFixities) {
  ShellModel m = smallPlate(4);
  m.phases[0].faces.clear();
  m.phases[0].point[13] = {0, 0, -3.0, 0, 0, 0};
  ShellPhase second = m.phases[0];
  second.title = "CENTRE HELD";
  second.fix.push_back({13, "001000", {}});
  second.lines = {{2, 0.5, 1e-6, 10}};
  m.phases.push_back(second);
  ZelkRun run;
  run.cpuLimit = 60;
  run.write("p.dts", m.text());
  const RunResult r = run.run("p.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string res = run.read("p.post.res");
  const double w1 = gidResult(res, "Displ//Displacements", 1.0).at(13)[2];
  EXPECT_LT(w1, 0.0);
  for (double step : {2.0, 3.0}) {
    const GidValues d = gidResult(res, "Displ//Displacements", step);
    ASSERT_FALSE(d.empty()) << step;
    EXPECT_EQ(d.at(13)[2], w1) << step;
  }
}

// The Matlab element file of a strip of one parallel layer of two
// materials (volume fractions 0.6 and 0.4, E 1000 and 3000) stretched to a
// strain e: the layer strain is e, the layer stress t (0.6 E1 + 0.4 E2) e,
// and the membrane force Nxx the same.
TEST(ShellDriverOutput, MatlabLayerValuesOfAParallelLayer) {
  const double L = 4.0, t = 0.1, u = 0.01, e = u / L;
  ShellModel m;
  m.materials = {ShellMaterial::isotropic(1000.0, 0.0), ShellMaterial::isotropic(3000.0, 0.0)};
  m.materials[1].name = "HARD";
  m.composites = {{ShellLayer{t, {{1, 0.6}, {2, 0.4}}}}};
  const int nx = 4, ny = 2;
  auto id = m.grid(nx, ny, [&](double s, double a) { return std::array<double, 3>{L * s, a - 0.5, 0.0}; });
  ShellPhase p;
  for (int i = 0; i <= nx; ++i)
    for (int j = 0; j <= ny; ++j)
      p.fix.push_back({id[i][j],
                       i == 0    ? (j == ny / 2 ? "111111" : "100001")
                       : i == nx ? "100001"
                                 : "000001",
                       {i == nx ? u : 0.0, 0, 0, 0, 0, 0}});
  m.phases = {p};
  ZelkRun run;
  run.cpuLimit = 60;
  run.write("s.dts", m.text());
  run.write("s_Matlab_Results.txt", "ResultsOverElementThickness\n1\n3\nFinish_Matlab_Results\n");
  const RunResult r = run.run("s.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto el = run.readLines("s_Element_3.txt");
  ASSERT_EQ(el.size(), 8u + 19u);
  const double stress = t * (0.6 * 1000.0 + 0.4 * 3000.0) * e;
  EXPECT_EQ(el[9], "  + Generalized Strain (exx eyy exy gxx gyy gxy)");
  EXPECT_NEAR(std::stod(el[10]), e, 1e-7 * e);
  EXPECT_NEAR(std::stod(el[17]), stress, 1e-7 * stress);  // Nxx
  EXPECT_EQ(el[23], "  + Layer Strain (Exx, Eyy, Exy)");
  EXPECT_NEAR(std::stod(el[24].substr(0, 20)), e, 1e-7 * e);
  EXPECT_EQ(el[25], "  + Layer Stress (Sxx, Syy, Sxy)");
  EXPECT_NEAR(std::stod(el[26].substr(0, 20)), stress, 1e-7 * stress);
  EXPECT_NEAR(std::stod(el[26].substr(20, 18)), 0.0, 1e-9 * stress);
}

// IECHO other than 2: one binary file holds the mesh and the results.
TEST(ShellDriverOutput, OneBinaryFileUnlessTextIsAsked) {
  ShellModel m = smallPlate(2);
  m.iecho = 0;
  ZelkRun run;
  run.cpuLimit = 60;
  run.write("p.v2.dts", m.text());
  const RunResult r = run.run("p.v2.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(run.exists("p.post.res"));
  EXPECT_FALSE(run.exists("p.post.msh"));
  EXPECT_NE(run.read("p.post.res").rfind("GiD Post Results File 1.0", 0), 0u);
}

}  // namespace
}  // namespace zelk::e2e
