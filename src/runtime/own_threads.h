// Work on a few threads of its own, for what runs beside the solves' team
// (which another part of the program may hold at the same time).
#pragma once

#include <functional>

namespace zelk::rt {

// body(t) for t = 0 .. n-1, each on a thread of its own and body(0) on the
// caller; a part whose thread the system refuses runs on the caller after.
void onOwnThreads(int n, const std::function<void(int t)>& body);

}  // namespace zelk::rt
