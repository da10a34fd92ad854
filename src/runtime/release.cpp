#include "runtime/release.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <system_error>

#include "runtime/own_threads.h"

namespace zelk::rt {
namespace {

// Ranges of at least this many bytes go to one thread at a time.
constexpr std::size_t kStretch = std::size_t(16) << 20;

}  // namespace

void dropPages(std::span<const Bytes> blocks, int threads) {
  const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  std::vector<Bytes> stretches;
  for (const Bytes& b : blocks) {
    const auto from = (reinterpret_cast<std::uintptr_t>(b.data) + page - 1) / page * page;
    const auto to = (reinterpret_cast<std::uintptr_t>(b.data) + b.size) / page * page;
    if (to < from + kStretch / 4) continue;
    for (std::uintptr_t at = from; at < to; at += kStretch)
      stretches.push_back({reinterpret_cast<void*>(at), std::min<std::size_t>(kStretch, to - at)});
  }
  std::atomic<std::size_t> next{0};
  // A range the system does not drop is freed with its block all the same.
  auto work = [&] {
    for (std::size_t k; (k = next.fetch_add(1)) < stretches.size();)
      ::madvise(stretches[k].data, stretches[k].size, MADV_DONTNEED);
  };
  const int n = std::clamp(threads, 1, static_cast<int>(std::max<std::size_t>(stretches.size(), 1)));
  onOwnThreads(n, [&](int) { work(); });
}

void ArraysToRelease::release(int threads) {
  dropPages(blocks_, threads);
  blocks_.clear();
  owners_.clear();
}

std::jthread releaseAside(ArraysToRelease&& arrays, int threads) {
  try {
    return std::jthread([a = std::move(arrays), threads]() mutable { a.release(threads); });
  } catch (const std::system_error&) {
    return {};  // no thread: the arrays went with the lambda, freed here
  }
}

}  // namespace zelk::rt
