// A 1-based view of contiguous storage: v[i] is p[i - 1]. Unlike p - 1 it
// stays defined for the null pointer of an array not yet sized, and it
// costs the same in an optimised build (the offset folds into the address).
#pragma once

namespace zelk::rt {

template <class T>
class OneBased {
 public:
  explicit OneBased(T* p) : p_(p) {}
  T& operator[](long i) const { return p_[i - 1]; }

 private:
  T* p_;
};

template <class T>
OneBased<T> oneBased(T* p) {
  return OneBased<T>(p);
}

}  // namespace zelk::rt
