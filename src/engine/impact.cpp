/*
 * Hands impact events to listeners registered under increasing handles, logging each listener's
 * exception so the rest still run.
 */
#include "engine/impact.h"

#include <exception>
#include <string>

namespace icx::engine {

int ImpactListeners::add(Listener listener) {
  // An empty callback is refused with handle 0, which no entry ever gets, since handles start at
  // 1.
  if (!listener) return 0;
  listeners_.push_back({++lastHandle_, std::move(listener)});
  return lastHandle_;
}

void ImpactListeners::remove(int handle) {
  // An unknown handle removes nothing.
  std::erase_if(listeners_, [handle](const Entry& e) { return e.handle == handle; });
}

void ImpactListeners::send(const ImpactEvent& event) const {
  if (suppressed) return;
  // A copy: a listener may add or remove listeners while it runs.
  const std::vector<Entry> listeners = listeners_;
  for (const Entry& e : listeners) {
    try {
      e.listener(event);
    } catch (const std::exception& ex) {
      logger_->error(std::string("[engine] impact listener failed: ") + ex.what());
    } catch (...) {
      logger_->error("[engine] impact listener failed: unknown error");
    }
  }
}

}  // namespace icx::engine
