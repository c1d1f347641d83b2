/*
 * Tests the host bridge's save, open-studio, fullscreen and quit actions, each with the desktop
 * host present and without it. With a host, each test runs the action on the fake bridge and
 * checks the command, body, headers or arguments it recorded. It then calls that call's recorded
 * reply with a result and an error text, and checks what reaches the callback or the logger.
 * Without a host, the tests check the downloads, opened pages or settled fullscreen instead, and
 * that no host call was recorded.
 */
#include "platform/host_bridge.h"

#include <gtest/gtest.h>

namespace icx::platform {
namespace {

using nlohmann::json;

TEST(HostBridge, SaveFileGoesToTheHostOrBecomesADownload) {
  struct Case {
    const char* name;
    json result;
    std::string error;
    std::string where, failure;
  };
  // Three answers from the host: a path string is passed on as the place written, a null result
  // with an error text passes that text as the failure, and an object without a path becomes the
  // failure "the host answered without a path".
  const Case cases[] = {
      {"written", "/home/a/Downloads/Ironclash 3870 Divedodedo/shot (2).png", "",
       "/home/a/Downloads/Ironclash 3870 Divedodedo/shot (2).png", ""},
      {"refused", nullptr, "not a kind of file the game saves: shot", "", "not a kind of file the game saves: shot"},
      {"no path", json::object(), "", "", "the host answered without a path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHostBridge host;
    // Starting from "(none)" shows that the callback ran and set both texts, including the empty
    // one.
    std::string where = "(none)", failure = "(none)";
    host.saveFile("shot.png", {1, 2, 3}, [&](const std::string& w, const std::string& e) {
      where = w;
      failure = e;
    });
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].command, "save_file");
    EXPECT_EQ(host.calls[0].body, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(host.calls[0].headers, (HostBridge::Headers{{"x-file-name", "shot.png"}}));
    // The callback can only have run once this recorded reply is called, so the checks above see
    // the request before any answer.
    host.calls[0].reply(c.result, c.error);
    EXPECT_EQ(where, c.where);
    EXPECT_EQ(failure, c.failure);
    // With a host present, nothing becomes a download, even when the host refuses the file.
    EXPECT_TRUE(host.downloads.empty());
  }

  FakeHostBridge page;
  page.hostPresent = false;
  std::string where;
  // Without the host the bytes become a download; `where + e` equal to the name shows the callback
  // got the file name and an empty error.
  page.saveFile("clip.gif", {9}, [&](const std::string& w, const std::string& e) { where = w + e; });
  EXPECT_EQ(where, "clip.gif");
  ASSERT_EQ(page.downloads.size(), 1u);
  EXPECT_EQ(page.downloads[0].name, "clip.gif");
  EXPECT_EQ(page.downloads[0].bytes, std::vector<uint8_t>{9});
  EXPECT_TRUE(page.calls.empty());

  // A save only the host can make is refused without it, and nothing is downloaded.
  page.saveFile("clip.mp4", {9}, [&](const std::string& w, const std::string& e) { where = w + "|" + e; },
                HostBridge::WithoutHost::REJECT);
  // REJECT answers with an empty place and the error "not the desktop app", and the download count
  // stays at the earlier one.
  EXPECT_EQ(where, "|not the desktop app");
  EXPECT_EQ(page.downloads.size(), 1u);
}

TEST(HostBridge, OpenStudioAsksTheHostOrOpensANewTab) {
  MemoryLogger log;
  FakeHostBridge host;
  host.openStudio(log);
  host.openStudio(log);
  ASSERT_EQ(host.calls.size(), 2u);
  EXPECT_EQ(host.calls[0].command, "open_studio");
  // A successful reply logs nothing; only the failed second call adds a log line, prefixed
  // "[platform] open studio failed: ".
  host.calls[0].reply(nullptr, "");
  host.calls[1].reply(nullptr, "the window could not be created");
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].text, "[platform] open studio failed: the window could not be created");

  FakeHostBridge page;
  page.hostPresent = false;
  page.openStudio(log);
  // Without the host the studio opens as ./studio.html in a new tab with "noopener", and no host
  // call is made.
  EXPECT_EQ(page.pages, (std::vector<std::vector<std::string>>{{"./studio.html", "_blank", "noopener"}}));
  EXPECT_TRUE(page.calls.empty());
}

TEST(HostBridge, FullscreenTogglesTheHostWindowAndReportsTheStateItTook) {
  struct Case {
    const char* name;
    std::vector<std::pair<json, std::string>> answers;  // to the calls in order
    std::vector<std::string> commands;
    std::optional<bool> state;
    std::string logged;
  };
  // The flow these cases pin down: ask window_is_fullscreen, then send window_fullscreen with the
  // opposite state, and report the state the set answered. If the set fails or answers with
  // something other than a boolean, the state is asked again and that answer is reported ("odd
  // answer": "no" is not a boolean either, so false). A failed first question counts as windowed.
  const Case cases[] = {
      {"granted", {{false, ""}, {true, ""}}, {"window_is_fullscreen", "window_fullscreen"}, true, ""},
      {"refused by the window system", {{false, ""}, {false, ""}}, {"window_is_fullscreen", "window_fullscreen"}, false, ""},
      {"set fails: asked again", {{true, ""}, {nullptr, "no window main"}, {true, ""}},
       {"window_is_fullscreen", "window_fullscreen", "window_is_fullscreen"}, true,
       "[platform] set fullscreen failed: no window main"},
      {"asking fails: taken as windowed", {{nullptr, "unknown command: window_is_fullscreen"}, {true, ""}},
       {"window_is_fullscreen", "window_fullscreen"}, true,
       "[platform] is fullscreen failed: unknown command: window_is_fullscreen"},
      {"odd answer", {{false, ""}, {"yes", ""}, {"no", ""}}, {"window_is_fullscreen", "window_fullscreen", "window_is_fullscreen"},
       false,
       "[platform] set fullscreen failed: the host answered \"yes\""
       "[platform] is fullscreen failed: the host answered \"no\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryLogger log;
    FakeHostBridge host;
    std::optional<bool> state;
    host.toggleFullscreen(log, [&](bool on) { state = on; });
    std::vector<std::string> commands;
    for (size_t i = 0; i < c.answers.size(); ++i) {
      ASSERT_EQ(host.calls.size(), i + 1);
      commands.push_back(host.calls[i].command);
      // The reply is copied before it is called, since calling it may record a further call (the
      // second question) while it runs.
      auto reply = host.calls[i].reply;
      reply(c.answers[i].first, c.answers[i].second);
    }
    EXPECT_EQ(commands, c.commands);
    // The requested state is the opposite of the first answer; a failed or non-boolean first
    // answer counts as not fullscreen, so "on" is true.
    EXPECT_EQ(host.calls[1].args, (json{{"on", !c.answers[0].first.is_boolean() || !c.answers[0].first.get<bool>()}}));
    EXPECT_EQ(state, c.state);
    std::string logged;
    for (const auto& e : log.entries) logged += e.text;
    EXPECT_EQ(logged, c.logged);
  }
}

TEST(HostBridge, WithoutTheHostTheDocumentsFullscreenSettlesLaterAndQuitIsNotOffered) {
  for (bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "granted");
    MemoryLogger log;
    FakeHostBridge page;
    page.hostPresent = false;
    page.refuseDocumentFullscreen = refused;
    std::optional<bool> state;
    page.toggleFullscreen(log, [&](bool on) { state = on; });
    // Without the host nothing is reported until the browser settles the document's fullscreen; it
    // is then true when granted and false when refused.
    EXPECT_FALSE(state);  // not before the browser has settled it
    page.settleFullscreen();
    EXPECT_EQ(state, !refused);
    // Quitting is not offered without the host: false and no call. With the host it is true, sends
    // window_close, and a failure is only logged.
    EXPECT_FALSE(page.quitApp(log));
    EXPECT_TRUE(page.calls.empty());
  }

  MemoryLogger log;
  FakeHostBridge host;
  EXPECT_TRUE(host.quitApp(log));
  ASSERT_EQ(host.calls.size(), 1u);
  EXPECT_EQ(host.calls[0].command, "window_close");
  host.calls[0].reply(nullptr, "no window main");
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].text, "[platform] close window failed: no window main");
}

}  // namespace
}  // namespace icx::platform
