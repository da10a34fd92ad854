// Runs zelk on data files that must fail: each ends with a non-zero status
// and a standard-error line that says why.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/run_zelk.h"

namespace zelk::e2e {

struct BadRun {
  const char* name;
  std::string data;
  const char* message;  // expected on standard error
};

inline void expectEachFails(const std::vector<BadRun>& runs) {
  for (const BadRun& c : runs) {
    SCOPED_TRACE(c.name);
    ZelkRun run;
    run.write("bad.dts", c.data);
    const RunResult r = run.run("bad.dts");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace zelk::e2e
