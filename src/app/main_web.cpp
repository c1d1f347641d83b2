// The game's entry point in the page: the platform back-ends of the browser, then the boot.
#include <cstdio>
#include <stdexcept>

#include "app/boot.h"
#include "icx_version.h"
#include "input/browser_pads.h"
#include "lang/locale_services.h"
#include "platform/browser.h"
#include "platform/fetcher.h"
#include "platform/import_panel.h"

int main() {
  // User-facing errors travel as C++ exceptions: say whether they work in this build.
  const char* exceptions = "off";
  try {
    throw std::runtime_error("probe");
  } catch (const std::exception&) {
    exceptions = "on";
  }
  std::printf("[boot] %s %s: wasm module running (exceptions %s)\n", icx::kTitle, icx::kVersion, exceptions);

  using namespace icx::platform;
  // They live for the page's life.
  static auto page = makeBrowserPage();
  static auto storage = makeBrowserKeyValueStore();
  static auto database = makeBrowserDatabase();
  static auto host = makeBrowserHostBridge();
  static auto clock = makeBrowserClock();
  static auto scheduler = makeBrowserFrameScheduler();
  static auto logger = makeConsoleLogger();
  static auto fetcher = makeBrowserFetcher();
  static auto importPanel = makeBrowserImportPanel();
  static auto locale = icx::lang::makeBrowserLocaleServices();
  static auto pads = icx::input::makeBrowserPadSource();
  static icx::Boot boot(icx::Platform{*page, *storage, *database, *host, *clock, scheduler.get(), *logger, *fetcher,
                                      *locale, importPanel.get(), pads.get()});
  boot.run();
  return 0;
}
