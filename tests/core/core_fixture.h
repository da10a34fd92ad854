// Unit tests of the run services run in a fresh temporary directory, with
// the channels and the shared state they touch reset before and after.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/run/command_reader.h"
#include "core/run/control.h"
#include "core/run/memory.h"
#include "core/run/model_arrays.h"
#include "core/run/read_line.h"
#include "core/run/run_clock.h"
#include "runtime/channels.h"
#include "runtime/text.h"
#include "support/scratch_dir.h"

namespace zelk::test {

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAll();
    rt::setConsole(&console_, &stdin_);
  }
  void TearDown() override { resetAll(); }
  static void resetAll() {
    rt::resetChannels();
    ctl->reset();
    mdl.reset();
    memst.reset();
    readLineState.reset();
    clockState.reset();
    listenState.reset();
  }

  static void writeFile(const std::string& name, const std::string& text) {
    testsupport::writeFile(name, text);
  }
  static std::string readFile(const std::string& name) { return testsupport::readFile(name); }
  // The file's lines without their line ends.
  static std::vector<std::string> lines(const std::string& text) { return testsupport::splitLines(text); }
  std::string console() { return console_.str(); }

  std::ostringstream console_;
  std::istringstream stdin_;

 private:
  testsupport::ScratchDir dir_{"zelk-core"};
};

}  // namespace zelk::test
