#pragma once
// Screenshots (F12 in the desktop host, Print Screen anywhere): the current frame drawn at once, the
// canvas encoded as PNG and saved through the host (a download in a browser), then a toast.
#include <ctime>
#include <functional>
#include <string>

#include "lang/translation.h"
#include "platform/host_bridge.h"
#include "platform/log.h"
#include "platform/page.h"

namespace icx {

// The screenshot's file name: "ICX 3870 YYYY-MM-DD HH-MM-SS.png" in local time.
std::string screenshotFileName(int year, int month, int day, int hour, int minute, int second);

inline constexpr const char* kScreenshotSaved = "Screenshot saved";
inline constexpr const char* kScreenshotSavedAt = "Screenshot saved: {where}";
inline constexpr const char* kScreenshotFailed = "The screenshot could not be saved.";

class Screenshot {
 public:
  // The toast's English text with its values; the owner translates it.
  using Toast = std::function<void(std::string_view text, const lang::TextValues& values, int ms)>;
  struct Parts {
    platform::Page& page;
    platform::HostBridge& host;
    platform::Logger& logger;
    std::function<void()> drawFrame;    // draws the current frame on the canvas now
    std::function<std::tm()> localTime;
    Toast toast;
  };
  explicit Screenshot(Parts parts) : p_(std::move(parts)) {}

  void take();

 private:
  Parts p_;
};

// The local time of the wall clock.
std::tm localTimeNow();

}  // namespace icx
