/*
 * Checks that a screenshot draws the frame, sends the canvas picture to the host bridge as a
 * `save_file` call under a name built from the clock, and toasts the outcome once the host
 * replies. `Rig` wires a manual page, a fake host and a memory logger, and records each draw and
 * toast as a line in `trace`, so the order of the two can be compared. The cases cover a reply
 * with just the name, a reply with a full path, and a refusal that is logged; without a host the
 * picture becomes a browser download, and with no picture the host is never asked.
 */
#include "app/screenshot.h"

#include <gtest/gtest.h>

namespace icx {
namespace {

using nlohmann::json;

// A screenshot with everything by hand; the trace pins the order: draw, then encode, then save.
struct Rig {
  platform::ManualPage page;
  platform::FakeHostBridge host;
  platform::MemoryLogger logger;
  std::vector<std::string> trace;
  // The clock always returns the same fixed time, so every rig expects one file name.
  Screenshot shot{{page, host, logger, [this] { trace.push_back("draw"); },
                   [] {
                     std::tm t{};
                     t.tm_year = 2026 - 1900, t.tm_mon = 2, t.tm_mday = 7, t.tm_hour = 9, t.tm_min = 5, t.tm_sec = 1;
                     return t;
                   },
                   [this](std::string_view text, const lang::TextValues& values, int ms) {
                     // Each toast is recorded with its duration and its filled text, so a case
                     // checks both: 3200 ms for a plain message, 3500 ms when the path is shown.
                     trace.push_back("toast " + std::to_string(ms) + " " + lang::fillPlaceholders(text, values));
                   }}};
};

TEST(Screenshot, SavesTheDrawnFrameAndToastsWhereItWent) {
  const std::string name = "ICX 3870 2026-03-07 09-05-01.png";
  struct Case {
    const char* label;
    json result;
    std::string error;
    std::string toast;
  };
  const Case cases[] = {
      {"saved under its name", name, "", "toast 3200 Screenshot saved"},
      {"saved elsewhere", "/home/a/Downloads/Ironclash 3870 Divedodedo/" + name, "",
       "toast 3500 Screenshot saved: /home/a/Downloads/Ironclash 3870 Divedodedo/" + name},
      {"refused", nullptr, "Permission denied: /home/a/Downloads", "toast 3200 The screenshot could not be saved."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Rig r;
    r.page.canvasPicture = {0x89, 'P', 'N', 'G'};
    r.shot.take();
    ASSERT_EQ(r.host.calls.size(), 1u);
    EXPECT_EQ(r.host.calls[0].command, "save_file");
    EXPECT_EQ(r.host.calls[0].headers.at("x-file-name"), name);
    EXPECT_EQ(r.host.calls[0].body, r.page.canvasPicture);
    // Each expected trace holds a single toast, so the toast comes from delivering this reply, not
    // from `take` itself.
    r.host.calls[0].reply(c.result, c.error);
    EXPECT_EQ(r.trace, (std::vector<std::string>{"draw", c.toast}));
    // Only the refused case leaves a log entry.
    EXPECT_EQ(r.logger.entries.size(), c.error.empty() ? 0u : 1u);
  }
}

TEST(Screenshot, ABrowserDownloadsAndNoPictureSavesNothing) {
  Rig page;
  // With no host present, `take` offers the picture as a download instead of calling the bridge.
  page.host.hostPresent = false;
  page.page.canvasPicture = {1, 2};
  page.shot.take();
  ASSERT_EQ(page.host.downloads.size(), 1u);
  EXPECT_EQ(page.host.downloads[0].name, "ICX 3870 2026-03-07 09-05-01.png");
  EXPECT_EQ(page.trace, (std::vector<std::string>{"draw", "toast 3200 Screenshot saved"}));

  Rig headless;
  headless.shot.take();
  EXPECT_TRUE(headless.host.calls.empty());
  EXPECT_EQ(headless.trace, (std::vector<std::string>{"draw", "toast 3200 The screenshot could not be saved."}));
}

}  // namespace
}  // namespace icx
