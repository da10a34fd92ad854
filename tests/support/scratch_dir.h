// Fresh temporary directories and whole-file reads for the tests. Every test
// that writes files does so in a directory of its own, so that tests neither
// see each other's files nor leave any behind.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "runtime/channels.h"

namespace zelk::testsupport {

// The bytes of a file ("" when it does not exist).
inline std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// The lines of a text without their line ends; a last line without one
// still counts, a final line end does not start another.
inline std::vector<std::string> splitLines(const std::string& text) {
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

// A new directory under the system's temporary folder, removed with all it
// holds at the end. Set ZELK_KEEP_TMP=1 to keep it for a look.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "zelk") {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary directory");
    path_ = tmpl;
  }
  ~TempDir() {
    const char* keep = std::getenv("ZELK_KEEP_TMP");
    if (keep && *keep == '1') return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A TempDir that is the working directory while it lives. The channels are
// forgotten on entry and on exit, so that no unit outlives its directory.
// As a fixture member it is made before SetUp and gone after TearDown.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& prefix = "zelk")
      : dir_(prefix), home_(std::filesystem::current_path()) {
    rt::resetChannels();
    std::filesystem::current_path(dir_.path());
  }
  ~ScratchDir() {
    rt::resetChannels();
    std::error_code ec;
    std::filesystem::current_path(home_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return dir_.path(); }
  // A file of the directory with all that the channels hold written out.
  std::string read(const std::string& name) const {
    rt::flushAll();
    return readFile(dir_.path() / name);
  }

 private:
  TempDir dir_;
  std::filesystem::path home_;
};

}  // namespace zelk::testsupport
