// The array type of a store's large blocks of numbers.
#pragma once

#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace corvane {

// std::allocator, except that an element made without a value is left
// unset rather than zeroed: growing a vector with resize(n) writes nothing
// into the new elements. Everything else (push_back, assign, copies) sets
// them as usual.
template <typename T>
struct UnsetOnGrowth : std::allocator<T> {
  using value_type = T;
  template <typename U>
  struct rebind {
    using other = UnsetOnGrowth<U>;
  };
  UnsetOnGrowth() noexcept = default;
  template <typename U>
  UnsetOnGrowth(const UnsetOnGrowth<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// A block of hundreds of megabytes is sized once and then written whole
// (AssignZeros writes its zeros on every thread at once): with this type
// the vector's own growth does not write it first on one thread. Grow one
// with assign(n, value) or AssignZeros, never with a bare resize(n) that
// expects zeros.
template <typename T>
using ValueArray = std::vector<T, UnsetOnGrowth<T>>;

}  // namespace corvane
