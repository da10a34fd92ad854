#include "runtime/own_threads.h"

#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/thread_ceiling.h"

namespace zelk::rt {

void onOwnThreads(int n, const std::function<void(int t)>& body) {
  std::vector<std::thread> team;
  int started = 1;
  // Parts past the address space's ceiling, or past a thread the system
  // refuses, run on the caller after its own.
  const int threads = std::min(n, threadCeiling(Pool::plain, true));
  try {
    for (; started < threads; ++started) team.emplace_back(body, started);
  } catch (const std::system_error&) {
    noteThreadsRefused(started, n);
  }
  body(0);
  for (int t = started; t < n; ++t) body(t);
  for (std::thread& th : team) th.join();
}

AsideJob::AsideJob(std::function<void()> job) : job_(std::move(job)) {
  try {
    thread_ = std::thread([this] {
      try {
        job_();
      } catch (...) {
        thrown_ = std::current_exception();
      }
    });
  } catch (const std::system_error&) {
    // No thread: wait() runs the job.
  }
}

AsideJob::~AsideJob() {
  try {
    wait();
  } catch (...) {
    // Dropped: the caller did not wait for it.
  }
}

void AsideJob::wait() {
  if (done_) return;
  done_ = true;
  if (thread_.joinable()) {
    thread_.join();
  } else {
    job_();
  }
  if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
}

}  // namespace zelk::rt
