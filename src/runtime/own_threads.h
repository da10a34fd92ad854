// Work on a few threads of its own, for what runs beside the solves' team
// (which another part of the program may hold at the same time).
#pragma once

#include <exception>
#include <functional>
#include <thread>

namespace zelk::rt {

// body(t) for t = 0 .. n-1, each on a thread of its own and body(0) on the
// caller; a part past the pools' ceiling (runtime/thread_ceiling.h), or
// whose thread the system refuses, runs on the caller after.
void onOwnThreads(int n, const std::function<void(int t)>& body);

// A job beside the caller's work, on a thread of its own; when the system
// refuses the thread, the job runs on the caller at wait(). wait() passes
// on what the job threw; the destructor waits and drops it.
class AsideJob {
 public:
  explicit AsideJob(std::function<void()> job);
  ~AsideJob();
  AsideJob(const AsideJob&) = delete;
  AsideJob& operator=(const AsideJob&) = delete;
  void wait();

 private:
  std::function<void()> job_;
  std::thread thread_;
  std::exception_ptr thrown_;
  bool done_ = false;
};

}  // namespace zelk::rt
