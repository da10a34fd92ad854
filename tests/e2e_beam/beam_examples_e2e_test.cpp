// The beam examples run and give the results their notes state.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e_beam/beam_data.h"
#include "support/scratch_dir.h"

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

namespace zelk::e2e {
namespace {

using namespace beam;

// Every solver code of the beam program gives the frame the same sway.
TEST(BeamExamples, EverySolverGivesTheFrameItsSway) {
  std::string data =
      testsupport::readFile(std::filesystem::path(ZELK_SOURCE_DIR) / "examples" / "beam_frame.dts");
  const std::string sizes = "25 24 1 1 10 0 5 1 0\n";
  const std::size_t at = data.find(sizes);
  ASSERT_NE(at, std::string::npos);
  const std::string section =
      testsupport::readFile(std::filesystem::path(ZELK_SOURCE_DIR) / "examples" / "beam_frame.sec");
  // The GMRES (code 3) is refused for beam runs.
  for (const int code : {1, 2, 4, 6, 10}) {
    ZelkRun run;
    std::string d = data;
    d.replace(at, sizes.size(), "25 24 1 1 10 0 " + std::to_string(code) + " 1 0\n");
    run.write("f.dts", d);
    run.write("f.sec", section);
    const RunResult r = run.run("f.dts");
    ASSERT_EQ(r.status, 0) << "solver " << code << ": " << r.err;
    const auto disp = lastDisplacements(run.read("f.mec.sal"));
    ASSERT_EQ(disp.size(), 25u);
    EXPECT_NEAR(disp[6][0], 0.139757e-02, 2e-6 * 0.139757e-02) << "solver " << code;
  }
}

}  // namespace
}  // namespace zelk::e2e
