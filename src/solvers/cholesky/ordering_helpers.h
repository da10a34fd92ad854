// Helper processes of the node ordering: this executable started again in a
// mode of its own, given graphs and tasks through a socket, one at a time,
// and answering each with its result. A helper that cannot be started,
// ends, answers what is not a result or takes far too long is ended, and
// its task is done in the caller's process.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "solvers/cholesky/node_dissection.h"

namespace zelk::solv {

// The first argument that makes the executable a helper (main checks it
// before anything else).
inline constexpr const char* kOrderingHelperFlag = "--zelk-node-ordering-helper";

// A helper's work as it runs: reads tasks from descriptor 3 and answers
// them until the caller closes it. Its exit status.
int orderingHelperMain(int argc, char** argv);

// What a run wants of the helpers. count < 0: ZELK_ORDER_HELPERS, else as
// many as there are parts to order at once and processors to spare;
// command: the program and its first arguments (empty: this executable).
struct OrderingHelperSettings {
  int count = -1;
  std::vector<std::string> command;
  // A task's time limit: far beyond what METIS takes, however busy the
  // machine; past it the helper is taken for hung.
  double minSeconds = 2.0, secondsPerEntry = 5e-5;
};
inline OrderingHelperSettings orderingHelperSettings;

// How the helpers of one ordering are started. Made on the thread that may
// change the environment, before the ordering's own thread starts.
struct HelperLaunch {
  int count = 0;
  std::vector<std::string> argv, env;
  double minSeconds = 2.0, secondsPerEntry = 5e-5;
  static HelperLaunch fromSettings(int wanted);
};

// Where the tasks of one ordering run: a thread of this process (METIS's
// state allows one) and the helpers, started together, each given one
// task at a time; all ended and waited for when it goes.
class HelperPool {
 public:
  HelperPool(const HelperLaunch& launch, int count);
  ~HelperPool();
  HelperPool(const HelperPool&) = delete;
  HelperPool& operator=(const HelperPool&) = delete;

  int started() const { return started_; }
  bool busy() const;
  bool idleHere() const { return local_.task < 0; }
  bool idleHelper() const;
  // Task `id` (seed as runGraphTask takes it) on g, which must stay as it
  // is until its reply; here on the thread, or handed to an idle helper (false, that helper ended, when it
  // could not take it).
  void runHere(int id, GraphTask task, int seed, const NodeGraph& g);
  bool submit(int id, GraphTask task, int seed, const NodeGraph& g);
  struct Reply {
    int id = -1;
    int helper = -1;  // -1: done here
    bool ok = false;
    std::vector<std::int64_t> result;
  };
  // The next reply, waiting for it. Not ok from a helper: it ended, said
  // what is not an answer or ran out of time, and it has been ended.
  Reply next();
  void retire(int helper);
  // Waits for the task on the thread here to end, its result dropped: the
  // caller is going and its graphs with it.
  void settleHere();

 private:
  struct Helper {
    pid_t pid = -1;
    int fd = -1;    // its socket
    int file = -1;  // the memory file of its task: graph, then result from `at`
    off_t at = 0;
    int task = -1;
    GraphTask kind = GraphTask::order;
    std::int64_t n = 0;
    double deadline = 0.0;
  };
  struct Local {
    std::thread thread;
    std::mutex m;
    std::condition_variable wake;
    int task = -1;  // as the caller sees it
    bool given = false, stop = false, ok = false;
    GraphTask kind = GraphTask::order;
    int seed = -1;
    const NodeGraph* graph = nullptr;
    std::vector<std::int64_t> result;
    int done[2] = {-1, -1};  // a pipe: a byte when a task is done
  };
  void work();
  std::vector<Helper> helpers_;
  Local local_;
  HelperLaunch launch_;
  int started_ = 0;
};

}  // namespace zelk::solv
