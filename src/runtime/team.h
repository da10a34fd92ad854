// The process's team of worker threads, shared by the solves, the element
// loops and the set-up of large arrays (between jobs they spin for a few
// tens of microseconds, then sleep: processors other work may want are not
// held).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace zelk::rt {

// Runs job(member, members) for members 0 .. members-1 on the worker
// threads of the team (the caller is member 0; they spin a little, then
// sleep between jobs) and returns members: `threads`, or fewer when the
// system gives no more. Members::all: every member runs (work split by
// member). Members::asAvailable: the members take their work from a shared
// counter, and a worker that comes after the caller ran out of work skips
// the job (it may run on the caller alone).
enum class Members { all, asAvailable };
int runOnTeam(int threads, const std::function<void(int member, int members)>& job,
              Members who = Members::all);

// Sleeping and waking on a word (Linux futex): the team's threads and the
// tiles they share sleep rather than spin while they wait.
void sleepWhile(std::atomic<int>& word, int value);
void wake(std::atomic<int>& word, int count);
// A tile's flag: 0 open, 1 done, 2 open with a thread asleep on it.
void markDone(std::atomic<int>& flag);
void awaitDone(std::atomic<int>& flag);

// A steady clock in microseconds, the one the team's spins are timed by.
std::int64_t microseconds();

// The threads the free processors allow (1 .. cap), from a reading of the
// load (`samples` of it, `gapMicros` apart) kept `keepMicros`: work on the
// team follows itself within milliseconds, and a reading (the run queue and
// this process's threads, from /proc) costs as much as the loop of a small
// model.
class KeptLoadReading {
 public:
  constexpr KeptLoadReading(int samples, int gapMicros, std::int64_t keepMicros)
      : samples_(samples), gapMicros_(gapMicros), keepMicros_(keepMicros) {}
  int freeThreads(int cap);

 private:
  const int samples_, gapMicros_;
  const std::int64_t keepMicros_;
  std::atomic<std::int64_t> readAt_{INT64_MIN / 2};
  std::atomic<int> lastFree_{1};
};

// freeThreads of one reading kept 50 ms: the element loops and passes over
// arrays of an iteration.
int freeTeamThreads(int cap);

}  // namespace zelk::rt
