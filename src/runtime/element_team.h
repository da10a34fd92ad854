// Element loops on the process's team of threads (between jobs they spin for
// a few tens of microseconds, then sleep: processors other work may want
// are not held). Each thread but the caller
// works in its own copy of what an element writes besides the shared
// tables (the control variables, the element work arrays, the records in
// hand); every element writes only its own records of the tables. A thread
// that comes to a write, an allocation or a stop gives the loop up
// (runtime/parallel_guard.h); the caller's own state is put back and the
// caller runs the loop again, or the elements not done, on one thread.
//
// State is the per-thread copy of one program, a ThreadState:
//   void capture();        takes the calling thread's state
//   void restore() const;  puts it back as the calling thread's state
//   struct Bind            while it lives, the thread's pointers reach the
//                          copy it was made with (Bind b(copy))
#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <vector>

#include "runtime/fpenv.h"
#include "runtime/parallel_guard.h"
#include "runtime/phase_clock.h"
#include "runtime/team.h"

namespace zelk {

// A part of a thread's state: its own T, in place of what the calling
// thread's pointer Slot() reaches. A Taken part starts as the calling
// thread's and is what restore() puts back; a Scratch part is the thread's
// alone (work buffers), neither taken nor given back.
template <class T, auto Slot, bool Take>
struct ThreadPart {
  using type = T;
  static constexpr bool taken = Take;
  static T*& slot() { return Slot(); }
  T value;
};
template <class T, auto Slot>
using Taken = ThreadPart<T, Slot, true>;
template <class T, auto Slot>
using Scratch = ThreadPart<T, Slot, false>;

template <class... Parts>
class ThreadState {
 public:
  void capture() {
    std::apply([](auto&... p) { (take(p), ...); }, parts_);
  }
  void restore() const {
    std::apply([](const auto&... p) { (giveBack(p), ...); }, parts_);
  }
  // The copy of T that the thread worked in.
  template <class T>
  const T& of() const {
    const T* found = nullptr;
    std::apply([&](const auto&... p) { (find<T>(p, found), ...); }, parts_);
    return *found;
  }

  class Bind {
   public:
    explicit Bind(ThreadState& s) : saved_{Parts::slot()...} {
      std::apply([](auto&... p) { ((std::decay_t<decltype(p)>::slot() = &p.value), ...); }, s.parts_);
    }
    ~Bind() {
      std::apply([](auto*... was) { ((Parts::slot() = was), ...); }, saved_);
    }
    Bind(const Bind&) = delete;
    Bind& operator=(const Bind&) = delete;

   private:
    std::tuple<typename Parts::type*...> saved_;
  };

 private:
  template <class P>
  static void take(P& p) {
    if constexpr (P::taken) p.value = *P::slot();
  }
  template <class P>
  static void giveBack(const P& p) {
    if constexpr (P::taken) *P::slot() = p.value;
  }
  template <class T, class P>
  static void find(const P& p, const T*& found) {
    if constexpr (std::is_same_v<typename P::type, T>) found = &p.value;
  }
  std::tuple<Parts...> parts_;
};

template <class State>
class ElementTeam {
 public:
  // body(b) for the blocks b = 0 .. nblocks-1 on up to `threads` threads,
  // the last block on the calling thread; gather(copy) for the copy of
  // every other thread that took part, after the loop. False when the loop
  // was given up: the caller's state is as it was before the loop, and
  // the blocks not yet done must be run again on one thread.
  bool run(int nblocks, int threads, const std::function<void(int block)>& body,
           const std::function<void(const State&)>& gather = {}) {
    if (nblocks <= 0) return true;
    threads = std::min(threads, nblocks);
    if (threads <= 1) {
      for (int b = 0; b < nblocks; ++b) body(b);
      return true;
    }
    Job job;
    job.fp = rt::FpSettings::current();
    job.nblocks = nblocks;
    job.body = &body;
    // The calling thread's own state, put back if the loop is given up
    // half way (a point left open, an element half loaded).
    before_.capture();
    // The other threads' copies are taken here, before the caller's own
    // blocks change its state.
    while (static_cast<int>(copies_.size()) < threads - 1) copies_.push_back(std::make_unique<State>());
    for (int k = 0; k < threads - 1; ++k) copies_[static_cast<std::size_t>(k)]->capture();
    // A thread the system has not started by the time the blocks are all
    // taken leaves them to the others: on a busy machine the loop does not
    // wait for threads that have nothing left to do.
    took_.assign(static_cast<std::size_t>(threads), 0);
    const int ran = rt::runOnTeam(
        threads,
        [&](int member, int) {
          if (member == 0) {
            runGuarded(job, true);
            return;
          }
          took_[static_cast<std::size_t>(member)] = 1;
          const typename State::Bind bind(*copies_[static_cast<std::size_t>(member - 1)]);
          const rt::AdoptFpSettings fp(job.fp);
          runGuarded(job, false);
        },
        rt::Members::asAvailable);
    if (job.failed) {
      ++givenUp_;
      phase::countGivenUp();
      before_.restore();
      return false;
    }
    if (gather)
      for (int k = 0; k < ran - 1; ++k)
        if (took_[static_cast<std::size_t>(k + 1)]) gather(*copies_[static_cast<std::size_t>(k)]);
    return true;
  }

  long givenUp() const { return givenUp_; }

 private:
  struct Job {
    rt::FpSettings fp;
    int nblocks = 0;
    const std::function<void(int)>* body = nullptr;
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
  };

  // Blocks 0 .. nblocks-2 as they come; the last is the calling thread's.
  static void runGuarded(Job& job, bool last) {
    rt::inParallelLoop = true;
    try {
      for (;;) {
        if (job.failed.load(std::memory_order_relaxed)) break;
        const int b = job.next.fetch_add(1);
        if (b >= job.nblocks - 1) break;
        (*job.body)(b);
      }
      if (last && !job.failed.load()) (*job.body)(job.nblocks - 1);
    } catch (...) {
      job.failed = true;
    }
    rt::inParallelLoop = false;
  }

  // Kept from loop to loop (the element arrays may be large).
  std::vector<std::unique_ptr<State>> copies_;
  std::vector<char> took_;  // by member: it ran blocks (or looked for them)
  State before_;
  long givenUp_ = 0;
};

}  // namespace zelk
