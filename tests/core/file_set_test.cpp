/*
 * Checks the file names INICIA derives from the data file's path, the control values it presets,
 * and the channels INICIAL opens and closes for a task. INICIA works on arrays passed to it, while
 * INICIAL takes its names and flags from the shared ctl, which the second test fills first.
 */
#include "core/run/file_set.h"

#include <gtest/gtest.h>

#include "core_fixture.h"

namespace zelk::test {
namespace {

class FileSet : public CoreTest {};

TEST_F(FileSet, NamesFollowTheLastDotAndTheDataFileIsAlwaysDts) {
  struct Case {
    const char* path;
    const char* base;
    int firstDot;  // RUNCON 13 and 14
  } cases[] = {{"plate.b.dts", "plate.b", 5}, {"case.inp", "case", 4}, {"run/x.dts", "run/x", 5}};
  for (const Case& c : cases) {
    resetAll();
    rt::setConsole(&console_, &stdin_);
    // The third case has its files under run/, so the directory must exist before INICIA opens
    // them.
    std::filesystem::create_directories("run");
    rt::Array<int> RUNCON(14);
    std::array<std::string, 22> FILES;
    INICIA(RUNCON, FILES, rt::fpad(c.path, 64));
    const std::string base = c.base;
    const char* ext[] = {".dts", ".mec.sal", ".mem",     ".mec.pos",  ".din",      ".arc",
                         ".sec", ".mec.log", ".mec.sec", ".post.msh", ".post.res", ".elm"};
    for (int k = 1; k <= 12; ++k) EXPECT_EQ(FILES[k], rt::fpad(base + ext[k - 1], 64)) << k;
    EXPECT_EQ(FILES[21], FILES[2]);
    EXPECT_EQ(FILES[13], "");
    const int runcon[] = {1, 1, 1, 0, 0, 0, 2, 8, 0, 0, 0, 0};
    for (int i = 1; i <= 12; ++i) EXPECT_EQ(RUNCON(i), runcon[i - 1]) << i;
    // Both slots count the characters before the first dot, while the names are cut at the last:
    // plate.b.dts gives 5 here but the base plate.b.
    EXPECT_EQ(RUNCON(13), c.firstDot) << c.path;
    EXPECT_EQ(RUNCON(14), c.firstDot) << c.path;
    EXPECT_TRUE(rt::isOpen(1));
    EXPECT_EQ(rt::fileName(2), base + ".mec.sal");
    EXPECT_EQ(rt::fileName(3), base + ".mem");
  }
}

TEST_F(FileSet, TasksOpenAndCloseTheirChannels) {
  ctl->FILES[5] = rt::fpad("run.din", 64);
  ctl->PTYPE = rt::fpad("SHELL", 64);
  // Values that differ from the ones INICIAL(5) sets, so that its presets show.
  ctl->IPASS = 7;
  ctl->NOUT2 = 4;
  ctl->LURES = 29;
  INICIAL(3);  // not a beam type: nothing
  EXPECT_FALSE(rt::isOpen(10));
  testsupport::writeFile("run.din", "");
  INICIAL(5);
  EXPECT_TRUE(rt::isOpen(16));
  EXPECT_EQ(ctl->IPASS, 1);
  EXPECT_EQ(ctl->NOUT2, 0);
  EXPECT_EQ(ctl->LURES, 2);
  // Opened by hand, so that the last check shows INICIAL(2) keeping it open while it closes
  // channel 16.
  rt::open(13, "run.elm");
  ctl->IDINA = 1;
  INICIAL(2);  // IELMF 0 leaves the element file alone
  EXPECT_FALSE(rt::isOpen(2));
  EXPECT_FALSE(rt::isOpen(16));
  EXPECT_TRUE(rt::isOpen(13));
}

}  // namespace
}  // namespace zelk::test
