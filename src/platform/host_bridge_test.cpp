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
  const Case cases[] = {
      {"written", "/home/a/Downloads/Ironclash 3870 Divedodedo/shot (2).png", "",
       "/home/a/Downloads/Ironclash 3870 Divedodedo/shot (2).png", ""},
      {"refused", nullptr, "not a kind of file the game saves: shot", "", "not a kind of file the game saves: shot"},
      {"no path", json::object(), "", "", "the host answered without a path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHostBridge host;
    std::string where = "(none)", failure = "(none)";
    host.saveFile("shot.png", {1, 2, 3}, [&](const std::string& w, const std::string& e) {
      where = w;
      failure = e;
    });
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].command, "save_file");
    EXPECT_EQ(host.calls[0].body, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(host.calls[0].headers, (HostBridge::Headers{{"x-file-name", "shot.png"}}));
    host.calls[0].reply(c.result, c.error);
    EXPECT_EQ(where, c.where);
    EXPECT_EQ(failure, c.failure);
    EXPECT_TRUE(host.downloads.empty());
  }

  FakeHostBridge page;
  page.hostPresent = false;
  std::string where;
  page.saveFile("clip.gif", {9}, [&](const std::string& w, const std::string& e) { where = w + e; });
  EXPECT_EQ(where, "clip.gif");
  ASSERT_EQ(page.downloads.size(), 1u);
  EXPECT_EQ(page.downloads[0].name, "clip.gif");
  EXPECT_EQ(page.downloads[0].bytes, std::vector<uint8_t>{9});
  EXPECT_TRUE(page.calls.empty());
}

TEST(HostBridge, OpenStudioAsksTheHostOrOpensANewTab) {
  MemoryLogger log;
  FakeHostBridge host;
  host.openStudio(log);
  host.openStudio(log);
  ASSERT_EQ(host.calls.size(), 2u);
  EXPECT_EQ(host.calls[0].command, "open_studio");
  host.calls[0].reply(nullptr, "");
  host.calls[1].reply(nullptr, "the window could not be created");
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].text, "[platform] open studio failed: the window could not be created");

  FakeHostBridge page;
  page.hostPresent = false;
  page.openStudio(log);
  EXPECT_EQ(page.pages, (std::vector<std::vector<std::string>>{{"./studio.html", "_blank", "noopener"}}));
  EXPECT_TRUE(page.calls.empty());
}

}  // namespace
}  // namespace icx::platform
