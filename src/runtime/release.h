// Giving large arrays back to the system at the end of a run. On this
// machine the system frees about 0.45 us of work a page on the thread that
// frees it (the freed memory goes back to the host), so the gigabytes of a
// large 3D run took a quarter of a second to free one array after another;
// several threads dropping pages of their own ranges do it in a fraction.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace zelk::rt {

struct Bytes {
  void* data;
  std::size_t size;
};

// Drops the whole pages inside each block on up to `threads` threads: the
// blocks read as zeros afterwards and their free() only unmaps an empty
// range. Blocks below a few megabytes are left to free().
void dropPages(std::span<const Bytes> blocks, int threads);

// Arrays of plain values (rt::Array, std::vector), taken from their
// owners: the owners are left empty at once, the values go when the holder
// is released.
class ArraysToRelease {
 public:
  template <class C>
  void take(C& owner) {
    using T = std::remove_pointer_t<decltype(owner.data())>;
    static_assert(std::is_trivially_destructible_v<T>, "arrays of plain values");
    auto mine = std::make_shared<C>();
    std::swap(*mine, owner);
    if (mine->size() > 0) blocks_.push_back({mine->data(), mine->size() * sizeof(T)});
    owners_.push_back(std::move(mine));
  }
  // Pages held by an owner given to destroyLater (a library's values), to
  // be dropped with the arrays' before it is destroyed.
  void takePages(Bytes pages) { blocks_.push_back(pages); }
  // Any other owner of memory (an array of records), moved from its place
  // and destroyed after the pages of the arrays are dropped.
  template <class T>
  void destroyLater(T& owner) {
    owners_.push_back(std::make_shared<T>(std::move(owner)));
    owner = T{};
  }
  // The pages dropped on `threads` threads, then the storage freed.
  void release(int threads);

 private:
  std::vector<Bytes> blocks_;
  std::vector<std::shared_ptr<void>> owners_;
};

// As release(), on a thread of its own that the caller joins (or the
// returned object's destructor does).
std::jthread releaseAside(ArraysToRelease&& arrays, int threads);

}  // namespace zelk::rt
