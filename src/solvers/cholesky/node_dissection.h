// Nested dissection of a large node graph whose first levels are cut here
// and whose parts are ordered in helper processes at the same time. METIS
// keeps one random state per process, so that orderings on threads of one
// process disturb one another; in processes of their own, and in this one
// when a helper cannot do its part, every part gets the ordering a lone
// call gives it, and the whole is the same however it was shared out.
#pragma once

#include <cstdint>
#include <vector>

namespace zelk::solv {

class HelperPool;

// A node graph: node j's neighbours above j in i[p[j] .. p[j + 1]),
// ascending (0-based, no diagonal).
struct NodeGraph {
  std::vector<std::int64_t> p{0}, i;
  std::int64_t size() const { return static_cast<std::int64_t>(p.size()) - 1; }
};

// Whether g is such a graph.
bool isNodeGraph(const NodeGraph& g);

// The two kinds of work a part is given.
enum class GraphTask : std::uint32_t {
  bisect = 1,  // out[j]: node j's side, 0 or 1, or 2 for METIS's node separator
  order = 2,   // out[k]: the k-th node of METIS's nested dissection
};

// The task on g, METIS's random numbers seeded by seed (-1: its own seed);
// false when METIS fails.
bool runGraphTask(GraphTask task, int seed, const NodeGraph& g, std::vector<std::int64_t>& out);

// Whether out is a result of the task for g: a separator that separates, a
// permutation of g's nodes.
bool isTaskResult(GraphTask task, const NodeGraph& g, const std::vector<std::int64_t>& out);

// Where the parts of the last dissection were done.
struct DissectionStats {
  int tasks = 0;            // of the dissection, each of the first separators one
  int helpers = 0;          // helper processes started
  int byHelpers = 0;        // tasks whose result a helper gave
  int redone = 0;           // tasks a helper failed and this process did
  long firstSeparator = 0;  // nodes
};
DissectionStats lastDissectionStats();

// How many parts of a graph of that many nodes are ordered at once (0: it
// is ordered whole), the most helpers its ordering can keep busy.
int partsAtOnce(std::int64_t nodes);

// Fill-reducing order of g's nodes (perm[k] = k-th node), a postorder of
// its elimination tree, as METIS's nested dissection through CHOLMOD with
// its postorder gives it; small graphs are given exactly that. The tasks
// of a large one go to the helpers and a thread here. Empty when METIS
// fails.
std::vector<std::int64_t> dissectNodes(const NodeGraph& g, HelperPool& helpers);

}  // namespace zelk::solv
