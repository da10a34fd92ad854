// A whole beam data file with its section file read through the input road
// of the beam driver: run records, section pre-processing, a load case and
// its increments to the end of the data.
#include <filesystem>

#include "beam_input/beam_fixture.h"
#include "core/run/file_set.h"
#include "core/run/run_records.h"
#include "zelk_test_paths.h"

namespace zelk::testb3d {
namespace {

// Fills by hand the run records that BEGINS_B3D turns into control variables, so this test needs
// no begin(). The two file names must match the section file the test copies and the result file
// it reads back.
RunRecords cantileverRecords() {
  RunRecords R;
  R.RUNCON(1) = 1;
  R.RUNCON(3) = 1;
  R.RUNCON(4) = 1;
  R.RUNCON(7) = 2;
  R.RUNCON(8) = 8;
  R.HEAD[1] = rt::fpad("RUVUV3O", 64);
  R.HEAD[2] = rt::fpad("START1", 64);
  R.HEAD[3] = rt::fpad("CANTILEVER", 64);
  // Word 14 is 7, not zero, so the later check that IECHO is 0 shows that this word is passed
  // over.
  const int ctrl[] = {0, 0, 0, 0, 0, 4, 3, 1, 1, 10, 0, 10, 0, 7, 1,
                      0, 0, 3, 0, 3, 0, 0, 0, 0, 3,  2, 0,  0, 0};
  // CTRL counts from 1 and the C++ array from 0, hence the shift by one.
  for (int i = 1; i <= 29; ++i) R.CTRL(i) = ctrl[i - 1];
  R.FILES[7] = rt::fpad("cantilever.sec", 64);
  R.FILES[9] = rt::fpad("cantilever.mec.sec", 64);
  return R;
}

TEST_F(Beam, CantileverIsReadCheckedAndEchoed) {
  for (const char* f : {"cantilever.dts", "cantilever.sec"})
    std::filesystem::copy_file(std::filesystem::path(ZELK_TEST_DATA) / "beam" / f, f);
  int neltot = 0;
  BEGINS_B3D(cantileverRecords(), neltot);
  EXPECT_EQ(neltot, 3);
  EXPECT_EQ(ctl->NNODM, 3);
  EXPECT_EQ(ctl->MSTRE, 6);
  EXPECT_EQ(ctl->IECHO, 0);  // word 14 is not the beam program's
  EXPECT_EQ(ctl->NFASE, 0);
  rt::open(1, "cantilever.dts", {rt::Status::Old});
  rt::open(2, "cantilever.mec.sal", {rt::Status::Replace});
  INICIAL(3);
  ctl->ISTAGE = 1;
  // run() turns a run end into a nonzero status, -1 where the stop itself carries 0, so an early
  // stop cannot pass as success.
  ASSERT_EQ(run([&] {
              sections();
              LOADPSB3D();
              keepResultFiles();
              INPU3_B3D();
              CALCIN_B3D();
            }),
            0)
      << message();
  // Self weight (mass per length times g over the 3 m) and the tip load, all along -Z.
  const double A = 0.1 * 0.01 * 2 + 0.008 * 0.18;
  double fz = 0.0;
  for (int ie = 1; ie <= 3; ++ie) {
    // Selects the element's record before elm->RLOAD is read. Each node has six rows, so the Z
    // forces are in rows 3 and 9.
    BASE5O_B3D(ie);
    for (int n = 1; n <= 2; ++n) fz += elm->RLOAD((n - 1) * 6 + 3, 1);
  }
  // The area is 0.00344, which gives a weight of about 794.73 and a sum of about -1794.73.
  EXPECT_NEAR(fz, -7850.0 * A * 9.81 * 3.0 - 1000.0, 1e-6);
  int result = 0, increments = 0;
  // A nonzero result marks the end of the data and is not counted: two increments succeed and the
  // third call ends the loop. The bound of 5 keeps a missing end from looping forever.
  for (ctl->IINCS = 1; ctl->IINCS <= 5 && result == 0; ++ctl->IINCS) {
    TERMECB3D(1);
    ASSERT_EQ(run([&] { result = INCREM_B3D(); }), 0) << message();
    if (result == 0) ++increments;
    TERMECB3D(2);
  }
  EXPECT_EQ(increments, 2);
  EXPECT_NEAR(ctl->FACTA, 1.0, 1e-15);
  const std::string l = file("cantilever.mec.sal");
  for (const char* text :
       {"MESH DATA", "COORDINATES DEFINITION :", "MATERIAL NUMBER:    1", "0SELF WEIGHT AND TIP LOAD",
        "ECHO OF FIXITY DATA FOLLOWS :", " NUMERO DE INCREMENTO    2"})
    EXPECT_NE(l.find(text), std::string::npos) << text;
  const std::string r = file("cantilever.mec.sec");
  EXPECT_NE(r.find("I-SECTION 200 X 100, ONE STEEL"), std::string::npos);
  EXPECT_NE(r.find("                         1        0.000000        0.000000\n"), std::string::npos) << r;
}

TEST_F(Beam, PreprocessingReportsEachOfItsNineSteps) {
  begin(model(materialCard(1, 2.0e11, 0.3, 7850.0)), sectionFile({rectangle(0, 0.1, 0, 0.2, 1, 1)}));
  // begin() leaves these two names unset, and the whole of GEOSECY needs them.
  ctl->FILES[10] = rt::fpad("model.post.msh", 64);
  ctl->FILES[11] = rt::fpad("model.post.res", 64);
  std::ostringstream console;
  rt::setConsole(&console, nullptr);
  EXPECT_EQ(run([] { GEOSECY(); }), 0) << message();
  // Flush first, so that the captured text is complete when it is read.
  rt::flushAll();
  const std::string c = console.str();
  const std::vector<std::string> lines = testsupport::splitLines(c);
  int steps = 0;
  for (const std::string& line : lines)
    if (line.rfind("--> MESSAGE :", 0) == 0) {
      ++steps;
      // The label fills columns 47 to 57, leaving 16 characters for the time, whose value varies
      // and is not compared.
      EXPECT_EQ(line.size(), 74u) << line;
      EXPECT_EQ(line.substr(47, 11), "   +C.P.U :");
    }
  EXPECT_EQ(steps, 9);
  EXPECT_NE(c.find("--> MESSAGE :CALCULATING SHEAR CENTERS"), std::string::npos);
  // The console stream is local to this test, so it must be detached before it goes out of scope.
  rt::setConsole(nullptr, nullptr);
}

TEST_F(Beam, LoadedSideOfAnElement) {
  begin(model(materialCard(1, 2.0e11, 0.3, 7850.0), "1 1 0 0.0 1 3 2 1 1 2 3\n2 1 0 0.0 30 3 1 1 3 2 1\n"),
        sectionFile({rectangle(0, 0.1, 0, 0.2, 1, 1)}));
  ASSERT_EQ(run([&] { sections(); }), 0) << message();
  // Starting from -1 makes an output that was never set fail the checks.
  int nside = -1, ngaus = -1;
  NODEG1_B3D(1, nside, ngaus);
  EXPECT_EQ(nside, 3);
  EXPECT_EQ(ngaus, 2);
  NODEG1_B3D(2, nside, ngaus);  // type 30 with 3 nodes: a triangle's side
  EXPECT_EQ(nside, 2);
  EXPECT_EQ(ngaus, 2);
  // The element still counts its three nodes although its loaded side has two.
  EXPECT_EQ(cb3->NNODB, 3);
}

}  // namespace
}  // namespace zelk::testb3d
