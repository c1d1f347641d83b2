#include "platform/host_bridge.h"

namespace icx::platform {

void HostBridge::saveFile(const std::string& name, std::vector<uint8_t> bytes, Saved done) {
  if (!available()) {
    download(name, bytes);
    done(name, "");
    return;
  }
  send("save_file", std::move(bytes), {{"x-file-name", name}},
       [done = std::move(done)](const nlohmann::json& result, const std::string& error) {
         if (!error.empty()) done("", error);
         else if (!result.is_string()) done("", "the host answered without a path");
         else done(result.get<std::string>(), "");
       });
}

void HostBridge::openStudio(Logger& log) {
  if (!available()) {
    openPage("./studio.html", "_blank", "noopener");
    return;
  }
  call("open_studio", nlohmann::json::object(), [&log](const nlohmann::json&, const std::string& error) {
    if (!error.empty()) log.warn("[platform] open studio failed: " + error);
  });
}

}  // namespace icx::platform
