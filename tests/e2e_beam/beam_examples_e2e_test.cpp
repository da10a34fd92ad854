// The beam examples run and give the results their notes state.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e_beam/beam_data.h"

namespace zelk::e2e {
namespace {

using namespace beam;

TEST(BeamExamples, RunAndGiveTheirNotedResults) {
  struct Case {
    const char* name;
    int node, dof;
    double value;  // as the notes quote it from the listing
  };
  const Case cases[] = {{"beam_cantilever", 11, 3, 0.191486e-03}, {"beam_frame", 7, 1, 0.139757e-02}};
  for (const Case& c : cases) {
    ZelkRun run;
    for (const char* ext : {".dts", ".sec"}) {
      const std::string f = std::string(c.name) + ext;
      std::filesystem::copy_file(std::filesystem::path(ZELK_SOURCE_DIR) / "examples" / f, run.path(f));
    }
    const RunResult r = run.run(std::string(c.name) + ".dts");
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    const auto d = lastDisplacements(run.read(std::string(c.name) + ".mec.sal"));
    ASSERT_GE(d.size(), static_cast<std::size_t>(c.node)) << c.name;
    EXPECT_NEAR(d[c.node - 1][c.dof - 1], c.value, 1e-6 * c.value) << c.name;
  }
}

// The GiD results carry the local axes as z-x-z Euler angles: a column
// (local x up, y along -Y, z along +X) turns by 90 degrees three times, a
// beam along X not at all.
TEST(BeamExamples, LocalAxesAsEulerAnglesInTheGiDResults) {
  ZelkRun run;
  for (const char* ext : {".dts", ".sec"}) {
    const std::string f = std::string("beam_frame") + ext;
    std::filesystem::copy_file(std::filesystem::path(ZELK_SOURCE_DIR) / "examples" / f, run.path(f));
  }
  ASSERT_EQ(run.run("beam_frame.dts").status, 0);
  const std::string res = run.read("beam_frame.post.res");
  const std::size_t at = res.find("\"Local Axes Beam1G\"");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NE(res.find("        1    1.57079633   1.57079633   1.57079633\n", at), std::string::npos);
  EXPECT_NE(res.find("        7    0.00000000   0.00000000   0.00000000\n", at), std::string::npos);
}

}  // namespace
}  // namespace zelk::e2e
