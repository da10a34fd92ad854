// The dissection of a large node graph whose parts are ordered in helper
// processes: a permutation of the nodes that is a postorder of its
// elimination tree (by CHOLMOD's own analysis), of the fill of METIS's own
// ordering, and the same permutation whoever ordered each part: helpers or
// none, this executable or the zelk executable as helper, helpers that
// cannot start, end, hang or answer garbage.
#include "solvers/cholesky/node_dissection.h"

#include <gtest/gtest.h>
#include <suitesparse/cholmod.h>
#include <sys/wait.h>
#include <unistd.h>

#include <numeric>
#include <string>
#include <vector>

#include "runtime/fpenv.h"
#include "solvers/cholesky/cholmod_pattern.h"
#include "solvers/cholesky/node_ordering.h"
#include "solvers/cholesky/ordering_helpers.h"
#include "support/element_meshes.h"
#include "zelk_test_paths.h"

namespace zelk::test {
namespace {

using Long = std::int64_t;

// The node graph of the hexahedra of an m x m x m grid, or of two such
// grids side by side with no element between them, or with `unused` more
// nodes that no element holds.
solv::NodeGraph gridGraph(int m, int copies = 1, int unused = 0) {
  const int p = m + 1;
  std::vector<long> start{0};
  std::vector<int> nodes;
  for (int c = 0; c < copies; ++c)
    for (int k = 0; k < m; ++k)
      for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) {
          for (int v = 0; v < 8; ++v)
            nodes.push_back(1 + c * p * p * p + (i + (v & 1)) +
                            p * ((j + ((v >> 1) & 1)) + p * (k + (v >> 2))));
          start.push_back(static_cast<long>(nodes.size()));
        }
  return solv::elementNodeGraph(copies * p * p * p + unused, start, nodes);
}

const solv::NodeGraph& grid27() {
  static const solv::NodeGraph g = gridGraph(27);  // 21,952 nodes: large enough to be cut
  return g;
}

// CHOLMOD's analysis of g in the order perm: its postorder, and the
// entries of the factor.
struct Analysis {
  std::vector<Long> post;
  double lnz = 0.0;
};
Analysis analyse(const solv::NodeGraph& g, const std::vector<Long>& perm) {
  const std::size_t n = perm.size();
  std::vector<Long> p(g.p), i(g.i), order(perm), parent(n), post(n), count(n), first(n), level(n);
  rt::FpTrapsOff off;
  cholmod_common c;
  cholmod_l_start(&c);
  cholmod_sparse A = solv::patternView(p, i, -1);
  EXPECT_TRUE(cholmod_l_analyze_ordering(&A, CHOLMOD_GIVEN, order.data(), nullptr, 0, parent.data(),
                                         post.data(), count.data(), first.data(), level.data(), &c));
  cholmod_l_finish(&c);
  Analysis a;
  a.post = post;
  for (Long cc : count) a.lnz += static_cast<double>(cc);
  return a;
}

std::vector<Long> wholeMetis(const solv::NodeGraph& g) {
  std::vector<Long> p(g.p), i(g.i), perm(static_cast<std::size_t>(g.size()));
  rt::FpTrapsOff off;
  cholmod_common c;
  cholmod_l_start(&c);
  cholmod_sparse A = solv::patternView(p, i, -1);
  EXPECT_TRUE(cholmod_l_metis(&A, nullptr, 0, 1, perm.data(), &c));
  cholmod_l_finish(&c);
  return perm;
}

bool isPermutation(std::vector<Long> perm, Long n) {
  std::sort(perm.begin(), perm.end());
  std::vector<Long> all(static_cast<std::size_t>(n));
  std::iota(all.begin(), all.end(), Long{0});
  return perm == all;
}

std::vector<Long> identity(std::size_t n) {
  std::vector<Long> v(n);
  std::iota(v.begin(), v.end(), Long{0});
  return v;
}

// The settings for one test, put back after it.
struct Helpers {
  explicit Helpers(int count, std::vector<std::string> command = {}, double minSeconds = 2.0)
      : before(solv::orderingHelperSettings) {
    solv::orderingHelperSettings = solv::OrderingHelperSettings{};
    solv::orderingHelperSettings.count = count;
    solv::orderingHelperSettings.command = std::move(command);
    solv::orderingHelperSettings.minSeconds = minSeconds;
    if (minSeconds < 2.0) solv::orderingHelperSettings.secondsPerEntry = 0.0;
  }
  ~Helpers() { solv::orderingHelperSettings = before; }
  solv::OrderingHelperSettings before;
};

std::vector<Long> dissect(const solv::NodeGraph& g) {
  const solv::HelperLaunch launch = solv::HelperLaunch::fromSettings(solv::partsAtOnce(g.size()));
  solv::HelperPool pool(launch, launch.count);
  return solv::dissectNodes(g, pool);
}

// No child of this process is left, running or unreaped.
bool noChildren() {
  int status = 0;
  return ::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

const std::vector<Long>& reference() {
  static const std::vector<Long> perm = [] {
    Helpers none(0);
    return dissect(grid27());
  }();
  return perm;
}

TEST(NodeDissection, IsAPostorderOfItsTreeWithTheFillOfMetisAlone) {
  const solv::NodeGraph& g = grid27();
  const std::vector<Long>& perm = reference();
  ASSERT_TRUE(isPermutation(perm, g.size()));
  EXPECT_GT(solv::lastDissectionStats().tasks, 1) << "the graph was not cut";
  // CHOLMOD's postorder of the tree of a postorder leaves it as it is.
  const Analysis ours = analyse(g, perm), metis = analyse(g, wholeMetis(g));
  EXPECT_EQ(ours.post, identity(perm.size()));
  // Grids of this size give both within a per cent; METIS's own spread with
  // its random seed is a few per cent on other meshes.
  EXPECT_LT(std::abs(ours.lnz / metis.lnz - 1.0), 0.03) << ours.lnz << " against " << metis.lnz;
}

// The first cut is the best of several of METIS's separators: here METIS
// with its own seed finds a tenth more nodes than the best.
TEST(NodeDissection, TheFirstCutIsTheSmallestSeparatorFound) {
  const testsupport::Mesh m = testsupport::tet10(14);
  const solv::NodeGraph g = solv::elementNodeGraph(m.npoin, m.start, m.nodes);
  std::vector<Long> own;
  ASSERT_TRUE(solv::runGraphTask(solv::GraphTask::bisect, -1, g, own));
  const long metis = std::count(own.begin(), own.end(), 2);
  std::vector<Long> alone, shared;
  {
    Helpers none(0);
    alone = dissect(g);
  }
  ASSERT_TRUE(isPermutation(alone, g.size()));
  EXPECT_LT(solv::lastDissectionStats().firstSeparator, metis);
  // A cut taken before the better one came is given up for it, whoever
  // found which.
  Helpers four(4);
  shared = dissect(g);
  EXPECT_EQ(shared, alone);
  EXPECT_EQ(analyse(g, shared).post, identity(shared.size()));
}

TEST(NodeDissection, TheSameWhoeverOrdersTheParts) {
  struct Case {
    const char* name;
    int count;
    std::vector<std::string> command;
  };
  const Case cases[] = {
      {"one helper", 1, {}},
      {"four helpers", 4, {}},
      {"the zelk executable as helper", 4, {ZELK_EXE}},
  };
  reference();
  for (const Case& c : cases)
    for (int round = 0; round < 2; ++round) {
      Helpers use(c.count, c.command);
      EXPECT_EQ(dissect(grid27()), reference()) << c.name;
      const solv::DissectionStats s = solv::lastDissectionStats();
      EXPECT_EQ(s.helpers, c.count) << c.name;
      EXPECT_GT(s.byHelpers, 0) << c.name;
      EXPECT_EQ(s.redone, 0) << c.name;
      EXPECT_TRUE(noChildren()) << c.name;
    }
}

// A helper that answers each request in the form of an answer with what is
// not its result: "labels" every node j of a cut on side j % 2 (neighbours
// on two sides), every node at place 0 of an order; "short" no result;
// "other" an answer for another graph.
const char* kFakeHelper = R"(
import os, socket, struct, sys
how = sys.argv[1]
s = socket.socket(fileno=3)
while True:
    msg, fds, _, _ = socket.recv_fds(s, 40, 4)
    if not msg:
        break
    magic, kind, n, count, seed = struct.unpack('<IIqqq', msg)
    result = [j % 2 for j in range(n)] if kind == 1 else [0] * n
    if how != 'short':
        os.pwrite(fds[0], struct.pack('<%dq' % n, *result), (n + 1 + count) * 8)
    s.send(struct.pack('<IIqqq', 0x5a4f5232, kind, n + (how == 'other'), n, seed))
)";

TEST(NodeDissection, HelpersThatFailAreEndedAndTheirPartsDoneHere) {
  struct Case {
    const char* name;
    std::vector<std::string> command;
    bool answers;  // takes its tasks (else it is gone before it is given one)
  };
  const std::vector<Case> cases = {
      {"cannot be started", {"/nonexistent/zelk-helper"}, false},
      {"ends at once", {"/bin/sh", "-c", "exit 0", "sh"}, false},
      {"killed", {"/bin/sh", "-c", "kill -9 $$", "sh"}, false},
      {"hangs", {"/bin/sh", "-c", "exec sleep 60", "sh"}, true},
      {"answers zeros", {"/bin/sh", "-c", "exec cat /dev/zero >&3", "sh"}, true},
      {"answers wrong results", {"/usr/bin/python3", "-c", kFakeHelper, "labels"}, true},
      {"answers without a result", {"/usr/bin/python3", "-c", kFakeHelper, "short"}, true},
      {"answers for another graph", {"/usr/bin/python3", "-c", kFakeHelper, "other"}, true},
  };
  const bool python = ::access("/usr/bin/python3", X_OK) == 0;
  reference();
  for (const Case& c : cases) {
    if (c.command[0] == "/usr/bin/python3" && !python) continue;
    Helpers use(4, c.command, 0.5);
    EXPECT_EQ(dissect(grid27()), reference()) << c.name;
    const solv::DissectionStats s = solv::lastDissectionStats();
    EXPECT_EQ(s.byHelpers, 0) << c.name;
    if (c.answers) {
      EXPECT_EQ(s.helpers, 4) << c.name;
      EXPECT_GT(s.redone, 0) << c.name;
    }
    EXPECT_TRUE(noChildren()) << c.name;
  }
}

// The helper checks what it is given: a graph that is not one is refused,
// and the helper ends without an answer.
TEST(NodeDissection, AHelperRefusesWhatIsNotAGraph) {
  solv::NodeGraph g;  // a path 0 - 1 - 2 - 3
  g.p = {0, 1, 2, 3, 3};
  g.i = {1, 2, 3};
  struct Case {
    const char* name;
    std::vector<Long> p, i;
  };
  const Case cases[] = {
      {"a neighbour past the last node", {0, 1, 2, 3, 3}, {1, 2, 4}},
      {"a neighbour below its node", {0, 1, 2, 3, 3}, {1, 0, 3}},
      {"neighbours out of order", {0, 2, 2, 3, 3}, {2, 1, 3}},
      {"column starts going back", {0, 2, 1, 3, 3}, {1, 2, 3}},
  };
  Helpers use(1);
  const solv::HelperLaunch launch = solv::HelperLaunch::fromSettings(1);
  for (const Case& c : cases) {
    solv::NodeGraph bad;
    bad.p = c.p;
    bad.i = c.i;
    ASSERT_FALSE(solv::isNodeGraph(bad)) << c.name;
    solv::HelperPool pool(launch, 1);
    ASSERT_EQ(pool.started(), 1);
    ASSERT_TRUE(pool.submit(0, solv::GraphTask::order, -1, bad)) << c.name;
    EXPECT_FALSE(pool.next().ok) << c.name;
    EXPECT_FALSE(pool.idleHelper()) << c.name << ": the helper is ended";
  }
  solv::HelperPool pool(launch, 1);
  ASSERT_TRUE(pool.submit(7, solv::GraphTask::order, -1, g));
  const solv::HelperPool::Reply r = pool.next();
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.id, 7);
  EXPECT_TRUE(solv::isTaskResult(solv::GraphTask::order, g, r.result));
}

TEST(NodeDissection, ResultsFromElsewhereAreChecked) {
  solv::NodeGraph g;  // a path 0 - 1 - 2 - 3
  g.p = {0, 1, 2, 3, 3};
  g.i = {1, 2, 3};
  struct Case {
    solv::GraphTask task;
    std::vector<Long> result;
    bool ok;
  };
  const Case cases[] = {
      {solv::GraphTask::order, {2, 0, 3, 1}, true},   {solv::GraphTask::order, {2, 0, 2, 1}, false},
      {solv::GraphTask::order, {0, 1, 2, 4}, false},  {solv::GraphTask::order, {0, 1, 2}, false},
      {solv::GraphTask::bisect, {0, 2, 1, 1}, true},  {solv::GraphTask::bisect, {0, 0, 2, 2}, true},
      {solv::GraphTask::bisect, {0, 1, 2, 1}, false}, {solv::GraphTask::bisect, {0, 2, 3, 1}, false},
      {solv::GraphTask::bisect, {0, 2, 1}, false},    {solv::GraphTask::bisect, {-1, 2, 1, 1}, false},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (Long v : c.result) shown += std::to_string(v) + " ";
    EXPECT_EQ(solv::isTaskResult(c.task, g, c.result), c.ok)
        << (c.task == solv::GraphTask::order ? "order " : "cut ") << shown;
  }
}

// Graphs of more than one piece, and nodes no element holds.
TEST(NodeDissection, GraphsInPiecesAndNodesOfNoElement) {
  const solv::NodeGraph cases[] = {gridGraph(22, 2), gridGraph(25, 1, 8000)};
  for (const solv::NodeGraph& g : cases) {
    std::vector<Long> alone, shared;
    {
      Helpers none(0);
      alone = dissect(g);
    }
    {
      Helpers four(4);
      shared = dissect(g);
    }
    ASSERT_TRUE(isPermutation(alone, g.size())) << g.size();
    EXPECT_GT(solv::lastDissectionStats().tasks, 1);
    EXPECT_EQ(shared, alone) << g.size();
    EXPECT_EQ(analyse(g, alone).post, identity(alone.size()));
  }
}

}  // namespace
}  // namespace zelk::test
