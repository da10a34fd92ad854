// Unit tests of the run services run in a fresh temporary directory, with
// the channels and the shared state they touch reset before and after.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/command_reader.h"
#include "core/control.h"
#include "core/memory.h"
#include "core/model_arrays.h"
#include "core/read_line.h"
#include "core/run_clock.h"
#include "runtime/channels.h"
#include "runtime/text.h"

namespace zelk::test {

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::current_path();
    std::string tmpl = (std::filesystem::temp_directory_path() / "zelk-core-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    std::filesystem::current_path(dir_);
    resetAll();
    rt::setConsole(&console_, &stdin_);
  }
  void TearDown() override {
    resetAll();
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(dir_);
  }
  static void resetAll() {
    rt::resetChannels();
    ctl.reset();
    mdl.reset();
    memst.reset();
    readLineState.reset();
    clockState.reset();
    listenState.reset();
  }

  static void writeFile(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  static std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The file's lines without their line ends.
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      out.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return out;
  }
  std::string console() { return console_.str(); }

  std::ostringstream console_;
  std::istringstream stdin_;

 private:
  std::filesystem::path home_, dir_;
};

}  // namespace zelk::test
