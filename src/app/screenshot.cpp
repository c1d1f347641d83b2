/*
 * Saves the current frame as a time-stamped PNG. take draws the frame, reads the canvas
 * asynchronously, hands the bytes to the host, and reports the outcome with a toast.
 */
#include "app/screenshot.h"

#include <cstdio>

namespace icx {

std::string screenshotFileName(int year, int month, int day, int hour, int minute, int second) {
  char name[64];
  std::snprintf(name, sizeof name, "ICX 3870 %04d-%02d-%02d %02d-%02d-%02d.png", year, month, day, hour, minute,
                second);
  return name;
}

std::tm localTimeNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

void Screenshot::take() {
  // The drawing buffer holds the frame only until this task ends: draw it now and read it at once.
  p_.drawFrame();
  std::tm t = p_.localTime();
  // std::tm counts years from 1900 and months from 0, hence the offsets.
  std::string name = screenshotFileName(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  p_.page.canvasPng([this, name](std::vector<uint8_t> png) {
    if (png.empty()) {
      p_.logger.warn("[platform] screenshot failed: the canvas gave no picture");
      p_.toast(kScreenshotFailed, {}, 3200);
      return;
    }
    p_.host.saveFile(name, std::move(png), [this, name](const std::string& where, const std::string& error) {
      if (!error.empty()) {
        p_.logger.warn("[platform] screenshot failed: " + error);
        p_.toast(kScreenshotFailed, {}, 3200);
      } else if (where == name) {
        p_.toast(kScreenshotSaved, {}, 3200);
      } else {
        p_.toast(kScreenshotSavedAt, {{"where", where}}, 3500);
      }
    });
  });
}

}  // namespace icx
