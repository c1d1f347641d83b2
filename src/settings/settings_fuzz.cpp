// Any stored text: loading never fails and gives a record in range; a loaded record saves and loads
// back the same (load is a fixed point after one save); the same holds for the cross-window merge.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "settings/settings.h"
#include "platform/kv_store.h"
#include "platform/log.h"

namespace {
class NullLogger : public icx::platform::Logger {
 public:
  void write(icx::platform::LogLevel, std::string_view) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  NullLogger logger;

  icx::platform::MemoryKeyValueStore storage;
  storage.set(icx::kSettingsKey, text);
  icx::SettingsStore store(storage, logger);
  const icx::Settings loaded = store.load();
  if (loaded.gameplay.speed < 0 || loaded.gameplay.speed > 10 || loaded.revision != icx::kSettingsRevision) std::abort();
  if (!store.save()) std::abort();
  icx::SettingsStore again(storage, logger);
  if (!(again.load() == loaded)) std::abort();

  icx::platform::MemoryKeyValueStore other;
  icx::SettingsStore window(other, logger);
  window.load();
  if (window.mergeFromOtherWindow(text)) {
    const icx::Settings merged = window.settings();
    if (!window.save()) std::abort();
    if (!window.mergeFromOtherWindow(other.get(icx::kSettingsKey)) || !(window.settings() == merged)) std::abort();
  }
  return 0;
}
