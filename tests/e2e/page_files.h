// The data files the pages of docs/ give, for tests that run one of them
// with a change of their own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/run_zelk.h"

namespace zelk::e2e {

// The data file `name` (its "```dts name" block) of docs/<page>.
inline std::string pageDataFile(const std::string& page, const std::string& name) {
  const std::string text = ZelkRun::slurp(std::filesystem::path(ZELK_SOURCE_DIR) / "docs" / page);
  const std::string open = "```dts " + name + "\n";
  const std::size_t from = text.find(open);
  EXPECT_NE(from, std::string::npos) << name;
  if (from == std::string::npos) return {};
  const std::size_t begin = from + open.size();
  return text.substr(begin, text.find("```", begin) - begin);
}

// `text` with its first `from` replaced by `to`; a `from` missing fails the test.
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

}  // namespace zelk::e2e
