// Beam runs on several threads write what they write on one: every file,
// the console and the exit status, but for the clock readings; and their
// element loops really run on those threads, none given up.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/thread_runs.h"
#include "e2e_beam/beam_data.h"

namespace zelk::e2e {
namespace {

using namespace beam;

// A portal frame in the x-z plane: two columns 3 m high and a beam 6 m
// long, each cut into n 2-node elements (node n + 1 the top of the left
// column), clamped at both feet; the loads of the top corners, a Newmark
// data file when dynamic, history curves of the sway and a base reaction.
struct Frame {
  int n = 200, large = 0, increments = 4, dynamic = 0;
  double H = 0, V = 0, dt = 1.0, tol = 1e-6;
  std::string data() const {
    const int np = 3 * n + 1, ne = 3 * n;
    std::ostringstream o;
    o << "RUVUV3O\n1 " << large << " 0\nSTART1\nTITLE: Portal frame\n";
    o << np << " " << ne << " 1 1 1000 0 " << (large ? 2 : 5) << " 1 0\n";
    for (int e = 1; e <= ne; ++e) o << e << " 1 0 0.0 1 2 1 1 " << e << " " << e + 1 << "\n";
    o << "1 1 1\n";
    for (int k = 0; k <= n; ++k) o << k + 1 << " 0 0 " << num(3.0 * k / n) << "\n";
    for (int i = 1; i <= n; ++i) o << n + 1 + i << " " << num(6.0 * i / n) << " 0 3\n";
    for (int k = 1; k <= n; ++k) o << 2 * n + 1 + k << " 6 0 " << num(3.0 - 3.0 * k / n) << "\n";
    o << materialCard(1, 2.1e11, 0.3, 7850) << "END_MATERIALS\n";
    o << "CURV,    2\nSWAY\nX IINCS    0    0    0    0    0\nY DISPL " << n + 1
      << "    1    1    0    0\nBASE\nX IINCS    0    0    0    0    0\nY TREAC    1    1    0    0    0\n";
    o << "1\nCORNER LOADS\n0 " << increments << " 1 0 0 " << dynamic << " 1\n";
    o << n + 1 << "\n" << num(H) << " 0 " << num(-V) << " 0 0 0\n";
    o << 2 * n + 1 << "\n0 0 " << num(-V) << " 0 0 0\n";
    o << np << "\n0 0 0 0 0 0\n";  // the list ends at the last node
    o << "END\n" << fixity({{1, "111111"}, {np, "111111"}});
    o << beam::increments(increments, 1.0 / (dynamic ? 1 : increments), dt, tol);
    return o.str();
  }
};

ThreadedOutcome runWith(const Frame& f, const char* threads) {
  std::vector<std::pair<std::string, std::string>> inputs = {
      {"frame.dts", f.data()}, {"frame.sec", sectionFile(rectangle(-0.05, 0.05, -0.1, 0.1, 2, 4))}};
  if (f.dynamic) inputs.emplace_back("frame.din", dynamicData(f.dt, f.increments));
  return runOnThreads(inputs, threads);
}

TEST(BeamThreads, ManyThreadsWriteWhatOneWrites) {
  struct Case {
    const char* what;
    Frame frame;
  };
  Frame sway;  // large rotations: the columns lean by about a tenth of a radian
  sway.large = 1;
  sway.H = 6e5;
  sway.V = 1e5;
  Frame shaken;  // Newmark steps of a tenth of the first sway period
  shaken.dynamic = 1;
  shaken.increments = 6;
  shaken.H = 1e4;
  shaken.dt = 2e-3;
  Frame whipped = shaken;  // and with large rotations
  whipped.large = 1;
  whipped.tol = 1e-4;
  const Case cases[] = {{"static, large rotations", sway},
                        {"Newmark, small rotations", shaken},
                        {"Newmark, large rotations", whipped}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ThreadedOutcome one = runWith(c.frame, "1");
    ASSERT_EQ(one.result.status, 0) << one.result.err;
    EXPECT_EQ(one.increments, c.frame.increments);
    // Every increment's time is split among the phases of the driver.
    for (std::size_t r = 1; r < one.phaseRows.size(); ++r) {
      EXPECT_GT(phaseField(one.phaseRows[0], one.phaseRows[r], "iterations"), 0);
      for (const char* phase : {"element", "assembly", "factorisation", "forces", "output"})
        EXPECT_GT(phaseValue(one.phaseRows[0], one.phaseRows[r], std::string(phase) + "_wall"), 0.0)
            << phase << " of increment " << r;
    }
    for (const char* threads : {"4", "16"}) {
      SCOPED_TRACE(threads);
      const ThreadedOutcome many = runWith(c.frame, threads);
      EXPECT_EQ(many.increments, c.frame.increments);
      expectSameRun(many, one);
    }
  }
}

}  // namespace
}  // namespace zelk::e2e
