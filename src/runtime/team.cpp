// The process's team of worker threads (see team.h).
#include "runtime/team.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cfenv>
#include <chrono>
#include <climits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "runtime/cpu_load.h"
#include "runtime/thread_ceiling.h"

namespace zelk::rt {

// Sleeping and waking on a word (Linux futex). std::atomic's wait of this
// library lost wake-ups under load here: a solve hung until a debugger
// interrupted its threads.
void sleepWhile(std::atomic<int>& word, int value) {
  syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
}
void wake(std::atomic<int>& word, int count) {
  syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

// A block's flag: 0 open, 1 done, 2 open with a thread asleep on it. A
// waiter spins for a while before it sleeps: the block it needs is usually
// being finished by another thread within a tile's time (some 50 us), and a
// thread woken from a futex on a busy machine may take far longer than that
// to run again. The spin is bounded in time, as the machine is shared.
void markDone(std::atomic<int>& f) {
  if (f.exchange(1, std::memory_order_acq_rel) == 2) wake(f, INT32_MAX);
}

namespace {

constexpr int spinMicroseconds = 100;

// True once done() holds, false when `micros` passed first.
template <class Done>
bool spinUntil(const Done& done, int micros) {
  if (done()) return true;
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(micros);
  do {
    for (int k = 0; k < 16; ++k) {
      if (done()) return true;
#if defined(__x86_64__)
      __builtin_ia32_pause();
#endif
    }
  } while (std::chrono::steady_clock::now() < until);
  return done();
}

}  // namespace

void awaitDone(std::atomic<int>& f) {
  if (spinUntil([&] { return f.load(std::memory_order_acquire) == 1; }, spinMicroseconds)) return;
  for (;;) {
    int open = 0;
    if (!f.compare_exchange_strong(open, 2, std::memory_order_acq_rel, std::memory_order_acquire) &&
        open == 1)
      return;
    sleepWhile(f, 2);
  }
}

namespace {

// A team of worker threads. The caller is member 0. A conjugate-gradient
// iteration hands the team several short jobs one after the other: there a
// worker spins for a while after a job before it sleeps (it spins only
// while the jobs come within that while of each other), the caller spins
// while it waits for its workers, and only a sleeper is woken by a system
// call. Waking fifteen sleeping threads cost some 140 us a job here, as
// much as the job itself. The spin is short and bounded: the machine is
// shared.
//
// A job whose members take their work from a shared counter does not need
// every member: once the caller has run out of work it closes the job, and
// a worker that comes later (descheduled by other work on the machine)
// leaves it alone. The caller then waits only for the workers inside.
constexpr int teamSpinMicroseconds = 50;

class Team {
 public:
  // Runs job(member, members) on members 0 .. members-1 and returns the
  // count: n, or fewer when the system gives no more threads. With
  // Members::asAvailable some members may not run at all.
  template <class F>
  int run(int n, F&& job, Members who) {
    if (inJob) n = 1;  // a job's own parallel work runs on its own thread
    n = std::min(n, threadCeiling(Pool::plain, true));
    std::unique_lock<std::mutex> one(busy_, std::defer_lock);
    if (n > 1) {
      one.lock();
      while (static_cast<int>(workers_.size()) < n - 1 && start()) {
      }
      if (static_cast<int>(workers_.size()) + 1 < n)
        noteThreadsRefused(static_cast<int>(workers_.size()) + 1, n);
      n = std::min(n, static_cast<int>(workers_.size()) + 1);
    }
    if (n <= 1) {
      job(0, 1);
      return 1;
    }
    Call<F> call(job, n);
    call_ = &call;
    fegetenv(&env_);
    sequence_ = sequence_ == INT32_MAX ? 1 : sequence_ + 1;
    ran_.store(0, std::memory_order_relaxed);
    calledAt_.store(microseconds(), std::memory_order_relaxed);
    open_.store(sequence_);
    // Sequentially consistent (Dekker pairs): a worker either sees its new
    // job or its flag says it sleeps; a worker either finds the job closed
    // or the caller finds it inside.
    for (int w = 0; w < n - 1; ++w) {
      Worker& worker = *workers_[w];
      worker.go.store(sequence_);
      if (worker.asleep.load()) wake(worker.go, 1);
    }
    inJob = true;
    job(0, n);
    inJob = false;
    auto over = [&] { return (who == Members::asAvailable || ran_.load() == n - 1) && inside_.load() == 0; };
    if (who == Members::asAvailable) open_.store(0);
    if (!spinUntil(over, teamSpinMicroseconds)) {
      callerAsleep_.store(1);
      // On the count of exits, which only grows: inside_ may leave and come
      // back to the value a sleeper last saw.
      for (int exits = exits_.load(); !over(); exits = exits_.load()) sleepWhile(exits_, exits);
      callerAsleep_.store(0, std::memory_order_relaxed);
    }
    open_.store(0);
    return n;
  }

 private:
  struct Job {
    virtual void operator()(int member) = 0;
  };
  template <class F>
  struct Call final : Job {
    F& f;
    int members;
    Call(F& g, int n) : f(g), members(n) {}
    void operator()(int member) override { f(member, members); }
  };
  struct alignas(64) Worker {  // a line each: the caller writes, the worker spins on it
    std::atomic<int> go{0};    // the job the worker was last called to
    std::atomic<int> asleep{0};
    std::thread thread;
  };

  bool start() {
    auto w = std::make_unique<Worker>();
    const int member = static_cast<int>(workers_.size()) + 1;
    Worker* self = w.get();
    try {
      w->thread = std::thread([this, self, member] {
        inJob = true;
        int seen = 0;
        bool burst = false;  // the last job came within the spin: the next may too
        for (;;) {
          const std::int64_t idle = microseconds();
          if (!(burst && spinUntil([&] { return self->go.load(std::memory_order_acquire) != seen; },
                                   teamSpinMicroseconds))) {
            self->asleep.store(1);
            while (self->go.load() == seen) sleepWhile(self->go, seen);
            self->asleep.store(0, std::memory_order_relaxed);
          }
          seen = self->go.load();
          burst = calledAt_.load(std::memory_order_relaxed) - idle < teamSpinMicroseconds;
          inside_.fetch_add(1);
          if (open_.load() == seen) {
            fesetenv(&env_);
            (*call_)(member);
            ran_.fetch_add(1);
          }
          inside_.fetch_sub(1);
          exits_.fetch_add(1);
          if (callerAsleep_.load()) wake(exits_, 1);
        }
      });
    } catch (const std::system_error&) {
      return false;  // no more threads: the team works with those it has
    }
    w->thread.detach();  // the team lives as long as the process
    workers_.push_back(std::move(w));
    return true;
  }

  static thread_local bool inJob;  // on a worker, or on the caller within run
  std::mutex busy_;
  std::vector<std::unique_ptr<Worker>> workers_;
  Job* call_ = nullptr;
  fenv_t env_{};
  int sequence_ = 0;                       // of the last job
  std::atomic<std::int64_t> calledAt_{0};  // when, in microseconds
  alignas(64) std::atomic<int> open_{0};   // the job workers may still join; 0 none
  alignas(64) std::atomic<int> inside_{0};
  alignas(64) std::atomic<int> ran_{0};
  std::atomic<int> exits_{0};  // workers out of a job, ever
  std::atomic<int> callerAsleep_{0};
};

thread_local bool Team::inJob = false;

Team& team() {
  static Team* t = new Team;  // never destroyed: its threads sleep until the process ends
  return *t;
}

}  // namespace

std::int64_t microseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int KeptLoadReading::freeThreads(int cap) {
  const std::int64_t now = microseconds();
  if (now - readAt_.load(std::memory_order_acquire) >= keepMicros_) {
    lastFree_.store(chooseThreads(sampleCpuLoad(samples_, gapMicros_), INT32_MAX).threads,
                    std::memory_order_relaxed);
    readAt_.store(now, std::memory_order_release);
  }
  return std::clamp(lastFree_.load(std::memory_order_relaxed), 1, std::max(cap, 1));
}

int freeTeamThreads(int cap) {
  static KeptLoadReading reading(1, 0, 50000);
  return reading.freeThreads(cap);
}

int runOnTeam(int threads, const std::function<void(int, int)>& job, Members who) {
  return team().run(threads, job, who);
}

}  // namespace zelk::rt
