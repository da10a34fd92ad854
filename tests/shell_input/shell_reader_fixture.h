// Reads a shell data file (the part after the header) into the shell data,
// with channel 1 on the file, the listing on channel 2 and the memory log on
// channel 3, in a scratch directory of its own.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/run/control.h"
#include "core/run/memory.h"
#include "runtime/channels.h"
#include "runtime/stop.h"
#include "shell/model/shell_input.h"
#include "shell/model/shell_module.h"
#include "support/scratch_dir.h"
#include "zelk_test_paths.h"

namespace zelk::testsupport {

struct ShellSizes {
  int NPOIN = 4, NELEM = 2, NMATS = 2, NMATC = 1, MLAYR = 2, NFASE = 2, LARGE = 0;
};

class ShellReader : public ::testing::Test {
 protected:
  ScratchDir dir{"zelk-shell"};

  void SetUp() override { clearAll(); }
  void TearDown() override { clearAll(); }
  static void clearAll() {
    ctl->reset();
    resetShellModule();
    memst.reset();
  }

  static std::string fixture() { return readFile(std::string(ZELK_TEST_DATA) + "/shell/plate.dts"); }

  // Reads `text` as the shell part of a data file; the stop of a run that
  // ends, or status -1 when the reading completes.
  rt::RunStop read(const std::string& text, const ShellSizes& s = {}) {
    writeFile(dir.path() / "case.dts", text);
    ctl->NPOIN = s.NPOIN;
    ctl->NELEM = s.NELEM;
    ctl->NMATS = s.NMATS;
    ctl->NMATC = s.NMATC;
    ctl->MLAYR = s.MLAYR;
    ctl->NFASE = s.NFASE;
    ctl->LARGE = s.LARGE;
    ctl->NNODM = 3;
    ctl->LURES = 2;
    rt::open(1, "case.dts");
    rt::open(2, "case.mec.sal");
    rt::open(3, "case.mem");
    try {
      DKTOPT_READ_AND_ALLOCATE_MAIN_DATA();
    } catch (const rt::RunStop& stop) {
      return stop;
    }
    return rt::RunStop(-1, "");
  }
  std::string listing() const { return dir.read("case.mec.sal"); }
  std::string memoryLog() const { return dir.read("case.mem"); }
};

}  // namespace zelk::testsupport
