#include "runtime/own_threads.h"

#include <system_error>
#include <thread>
#include <vector>

namespace zelk::rt {

void onOwnThreads(int n, const std::function<void(int t)>& body) {
  std::vector<std::thread> team;
  int started = 1;
  try {
    for (; started < n; ++started) team.emplace_back(body, started);
  } catch (const std::system_error&) {
    // Fewer threads than asked: the caller takes the parts left.
  }
  body(0);
  for (int t = started; t < n; ++t) body(t);
  for (std::thread& th : team) th.join();
}

}  // namespace zelk::rt
