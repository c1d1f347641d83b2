/*
 * Builds the bridge's shared operations on its virtual primitives. With a host, each becomes a
 * command whose reply is checked for an error first and then for the expected JSON type before it
 * becomes the caller's answer. Without one, most fall back to the page's own ways: a download, a
 * new tab, or the document's fullscreen.
 */
#include "platform/host_bridge.h"

namespace icx::platform {

void HostBridge::saveFile(const std::string& name, std::vector<uint8_t> bytes, Saved done, WithoutHost without) {
  // The rejecting mode is checked first, so a host-only save never falls into the download path.
  if (!available() && without == WithoutHost::REJECT) {
    done("", kNotDesktopError);
    return;
  }
  if (!available()) {
    download(name, bytes);
    // Without a host the answer comes at once, inside the call, with the download's name as where.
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

void HostBridge::setFullscreen(bool on, Logger& log, State done) {
  if (!available()) {
    requestDocumentFullscreen(on, std::move(done));
    return;
  }
  // The host answers the state its window took; after a failure the window is asked as it is.
  call("window_fullscreen", {{"on", on}}, [this, &log, done](const nlohmann::json& result, const std::string& error) {
    if (error.empty() && result.is_boolean()) return done(result.get<bool>());
    log.warn("[platform] set fullscreen failed: " + (error.empty() ? "the host answered " + result.dump() : error));
    // On a failed or malformed answer the state is asked afresh, so done still gets a real value.
    isFullscreen(log, done);
  });
}

void HostBridge::isFullscreen(Logger& log, State done) {
  if (!available()) return done(documentFullscreen());
  call("window_is_fullscreen", nlohmann::json::object(),
       [&log, done = std::move(done)](const nlohmann::json& result, const std::string& error) {
         if (error.empty() && result.is_boolean()) return done(result.get<bool>());
         log.warn("[platform] is fullscreen failed: " + (error.empty() ? "the host answered " + result.dump() : error));
         // When even the query fails, the window counts as not fullscreen.
         done(false);
       });
}

void HostBridge::toggleFullscreen(Logger& log, State done) {
  // Toggling reads the current state first and then asks for its opposite; both steps may go to
  // the host.
  isFullscreen(log, [this, &log, done = std::move(done)](bool now) { setFullscreen(!now, log, done); });
}

bool HostBridge::quitApp(Logger& log) {
  if (!available()) return false;
  call("window_close", nlohmann::json::object(), [&log](const nlohmann::json&, const std::string& error) {
    if (!error.empty()) log.warn("[platform] close window failed: " + error);
  });
  return true;
}

}  // namespace icx::platform
