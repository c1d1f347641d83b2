#pragma once
// Callbacks held back until the owner runs them: the in-memory back-ends answer this way so they keep
// the asynchronous shape of the page's (never inside the call).
#include <functional>
#include <utility>
#include <vector>

namespace icx::platform {

class DeferredQueue {
 public:
  void push(std::function<void()> fn) { queue_.push_back(std::move(fn)); }

  // Runs queued callbacks, also those queued while running; returns how many ran.
  int runPending() {
    int ran = 0;
    while (!queue_.empty()) {
      auto batch = std::move(queue_);
      queue_.clear();
      for (auto& fn : batch) {
        fn();
        ++ran;
      }
    }
    return ran;
  }

 private:
  std::vector<std::function<void()>> queue_;
};

}  // namespace icx::platform
