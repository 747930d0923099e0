#pragma once
// A drawing of millions of nodes takes seconds: its passes over the forest ask, every
// kCountBetweenChecks nodes or items, whether to stop (a Ctrl-C at the lab's terminal), and
// throw Stopped once they are told to. The drawing that gave the question catches it.
//
//   const StopCheck stop(options.stopped);
//   for (int x = 0; x < n; ++x) {
//     stop.at(static_cast<std::size_t>(x));
//     ...
//   }

#include <cstddef>
#include <functional>

namespace unionfind::drawing {

// Thrown by a pass that its StopCheck told to stop.
struct Stopped {};

class StopCheck {
 public:
  // Never stops.
  StopCheck() = default;
  // Asks `stopped`, which must outlive the check, unless it is empty.
  explicit StopCheck(const std::function<bool()>& stopped)
      : stopped_(stopped ? &stopped : nullptr) {}

  // Asks the question when `count` is a multiple of kCountBetweenChecks; throws Stopped when
  // it says stop. O(1).
  void at(std::size_t count) const {
    if (stopped_ != nullptr && count % kCountBetweenChecks == 0) {
      now();
    }
  }
  // Asks the question; throws Stopped when it says stop. O(1).
  void now() const {
    if (stopped_ != nullptr && (*stopped_)()) {
      throw Stopped{};
    }
  }

  static constexpr std::size_t kCountBetweenChecks = std::size_t{1} << 16;

 private:
  const std::function<bool()>* stopped_ = nullptr;
};

}  // namespace unionfind::drawing
