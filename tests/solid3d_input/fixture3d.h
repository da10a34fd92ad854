// A fresh working directory and a 3D model read from a data file, for the
// tests of the model reader, databases, renumbering and restart.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/channels.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/input/input3d.h"
#include "solid3d/output/output3d.h"
#include "support/scratch_dir.h"
#include "zelk_test_paths.h"

namespace zelk::test3d {

using testsupport::readFile;

inline std::string dataText(const std::string& name) {
  return readFile(std::string(ZELK_TEST_DATA) + "/solid3d/" + name);
}

struct Sizes {
  int npoin, nelem;
  int nmatc = 1, nmats = 1, mlayr = 1;
};

class Model3D : public ::testing::Test {
 protected:
  void SetUp() override { resetAll(); }
  void TearDown() override { resetAll(); }
  static void resetAll() {
    rt::resetChannels();
    ctl->reset();
    mdl.reset();
    db3d.reset();
    out3d.reset();
  }
  // Sets the header values the driver would copy and connects the data
  // file and the listing.
  void begin(const std::string& text, Sizes s, const char* type = "DOD3A", const char* restart = "START1") {
    testsupport::writeFile("model.dts", text);
    ctl->PTYPE = rt::fpad(type, 64);
    ctl->RESTART = rt::fpad(restart, 64);
    ctl->NPOIN = s.npoin;
    ctl->NELEM = s.nelem;
    ctl->NMATC = s.nmatc;
    ctl->NMATS = s.nmats;
    ctl->MLAYR = s.mlayr;
    ctl->NFASE = 1;
    ctl->NINCM = 10;
    ctl->NSOLV = 2;
    ctl->IRENU = 1;
    ctl->MSTRE = 6;
    ctl->MDOFN = 3;
    ctl->ECHO_SW = "true ";
    ctl->FILES[21] = rt::fpad("model.mec.sal", 64);
    ctl->NBASE = 5;
    rt::open(1, "model.dts", {rt::Status::Old});
    rt::open(2, "listing.sal", {rt::Status::Replace});
  }
  // Reads the model; returns the exit status of a run end (0: none).
  int read() {
    try {
      INPUV3D();
    } catch (const rt::RunStop& e) {
      return e.status == 0 ? -1 : e.status;
    }
    rt::flush(2);
    return 0;
  }
  std::string listing() {
    rt::flushAll();
    return readFile("listing.sal");
  }

  testsupport::ScratchDir dir_{"zelk3d"};
};

}  // namespace zelk::test3d
