// Plastic points at the origin of stress: the pages' plastic examples with
// their pull set to 0 (the hardening cubes of docs/solids.md, under each
// yield criterion, and the steel plate of docs/shell.md) run to the end with
// zero stress and zero plastic strain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/page_files.h"
#include "e2e/run_zelk.h"
#include "support/gid_results.h"

namespace zelk::e2e {
namespace {

struct Case {
  std::string name, data;
  std::vector<std::string> results;  // GiD results that must be zero everywhere
};

// The hardening cubes with no pull, their von Mises codes replaced by crit.
std::string cubes(int crit) {
  std::string d = pageDataFile("solids.md", "hardening.dts");
  for (const char* node : {"5 111", "6 011", "7 101", "8 001", "13 111", "14 011", "15 101", "16 001"})
    d = replaced(d, std::string(node) + " 0.0 0.0 0.0005", std::string(node) + " 0.0 0.0 0.0");
  const std::string c = std::to_string(crit) + " " + std::to_string(crit);
  for (int k = 0; k < 2; ++k) d = replaced(d, "\n2 2 8 1 3 1\n", "\n" + c + " 8 1 3 1\n");
  return d;
}

// The steel plate with its edge held at u = 0.
std::string plate() {
  std::string d = pageDataFile("shell.md", "yielded.dts");
  for (const char* node : {"2 101111 ", "3 101111 "})
    d = replaced(d, std::string(node) + "0.002", std::string(node) + "0");
  return d;
}

TEST(PlasticOrigin, UnloadedPlasticPointsRunWithZeroStress) {
  const std::vector<std::string> solid = {"Stresses//Composite", "Strains//Plastic//Composite"};
  const std::vector<Case> cases = {
      {"cubes, Tresca", cubes(1), solid},
      {"cubes, von Mises", cubes(2), solid},
      {"cubes, Mohr-Coulomb", cubes(3), solid},
      {"cubes, Drucker-Prager", cubes(4), solid},
      {"cubes, Lubliner-Oller", cubes(5), solid},
      {"shell plate",
       plate(),
       {"Element_Results//Gen_Stresses//Membrane", "Element_Results//Gen_Stresses//Bending",
        "Reactions//Forces"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZelkRun z;
    z.write("origin.dts", c.data);
    const RunResult r = z.run("origin.dts");
    EXPECT_EQ(r.status, 0) << r.err;
    if (r.status != 0) continue;
    const auto blocks = testsupport::gidBlocks(z.read("origin.post.res"));
    for (const std::string& name : c.results) {
      const testsupport::GidBlock* b = testsupport::lastGidBlock(blocks, name);
      ASSERT_NE(b, nullptr) << name;
      for (const auto& [id, rows] : b->rows)
        for (const auto& row : rows)
          for (double v : row) EXPECT_EQ(v, 0.0) << name << " at " << id;
    }
  }
}

}  // namespace
}  // namespace zelk::e2e
