// The 3D driver as the main program calls it: a model prepared with no
// stage to run, and a refused restart of the coupled problem.
#include "solid3d/driver/ver3d.h"

#include <string>

#include "../solid3d_input/fixture3d.h"

namespace zelk::test3d {
namespace {

using Driver3D = Model3D;

RunRecords records(const char* type, const char* restart) {
  RunRecords R;
  R.CPROB1 = rt::fpad("model.dts", 64);
  R.RUNCON(1) = 1;
  R.RUNCON(3) = 1;
  R.RUNCON(4) = 1;
  R.RUNCON(7) = 2;
  R.RUNCON(8) = 8;
  R.RUNCON(14) = 5;
  R.HEAD[1] = rt::fpad(type, 64);
  R.HEAD[2] = rt::fpad(restart, 64);
  R.CTRL(6) = 12;
  R.CTRL(7) = 2;
  R.CTRL(8) = 1;
  R.CTRL(9) = 1;
  R.CTRL(10) = 10;
  R.CTRL(12) = 2;
  R.CTRL(13) = 1;
  R.CTRL(14) = 0;
  R.CTRL(15) = 1;
  R.CTRL(26) = 1;
  R.FILES[21] = rt::fpad("model.mec.sal", 64);
  return R;
}

// A stage count of 0 would end the run as a completed one having computed
// nothing: it stops, naming the record, before any result file is written.
TEST_F(Driver3D, NoStageToRunIsRefused) {
  begin(dataText("hexa2.dts") + "0\n", {12, 2});
  RunRecords R = records("DOD3A", "START1");
  int status = 0;
  std::string message;
  try {
    VER3D(R);
  } catch (const rt::RunStop& e) {
    status = e.status;
    message = e.message;
  }
  EXPECT_EQ(status, 2);
  EXPECT_NE(message.find("stage count 0 in the record after the curve block: at least 1 stage expected"),
            std::string::npos)
      << message;
  rt::closeAll();
  EXPECT_FALSE(std::filesystem::exists("model.post.res"));
}

TEST_F(Driver3D, RestartOfTheCoupledProblemIsRefused) {
  begin(dataText("hexa2.dts") + "1\n", {12, 2});
  RunRecords R = records("VURI3Z", "START2");
  int status = 0;
  try {
    VER3D(R);
  } catch (const rt::RunStop& e) {
    status = e.status;
  }
  EXPECT_NE(status, 0);
  EXPECT_NE(listing().find("*** DIAGNOSTICO DE VER2D, START2 NO APLICA"), std::string::npos);
}

}  // namespace
}  // namespace zelk::test3d
