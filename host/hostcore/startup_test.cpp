/*
 * Table-driven tests for studio detection, file stems and the DMA-BUF rule, checking each decision
 * against its inputs case by case.
 */
#include "hostcore/startup.h"

#include <gtest/gtest.h>

namespace icx::host {
namespace {

TEST(StudioStart, ArgumentInAnyCaseOrProgramNameDecides) {
  struct Case {
    std::vector<std::string> args;
    const char* appImage;
    std::optional<std::string> exe;
    bool studio;
  };
  // The rows trace the rules: args[0] is never matched, and --studio must match whole. Only the
  // file stem of APPIMAGE (when set) or of the executable counts. A folder named studio or a
  // .studio extension does not.
  const Case cases[] = {
      {{"ironclash", "--studio"}, nullptr, "/usr/bin/ironclash", true},
      {{"ironclash", "--STUDIO"}, nullptr, "/usr/bin/ironclash", true},
      {{"ironclash", "--StUdIo"}, nullptr, std::nullopt, true},
      {{"--studio"}, nullptr, "/usr/bin/ironclash", false},  // the program name itself is not an argument
      {{"ironclash", "--studio=1"}, nullptr, "/usr/bin/ironclash", false},
      {{"ironclash"}, nullptr, "/usr/bin/ironclash", false},
      {{"ironclash"}, nullptr, "/opt/ICX-Studio", true},
      {{"ironclash"}, nullptr, "/opt/game.studio.bin", true},  // stem "game.studio"
      {{"ironclash"}, nullptr, "/opt/studio/ironclash", false},  // folder names do not count
      {{"ironclash"}, nullptr, "/opt/game.studio", false},      // ".studio" is the extension
      {{"ironclash"}, "/home/a/ICX-Studio-x86_64.AppImage", "/tmp/.mount/ironclash", true},
      {{"ironclash"}, "/home/a/Ironclash.AppImage", "/tmp/.mount_STUDIO/studio", false},  // APPIMAGE wins
      {{"ironclash"}, nullptr, std::nullopt, false},
  };
  for (const Case& c : cases) {
    // The trace shows the APPIMAGE and executable inputs, with - for absent, so a failing row can
    // be found.
    SCOPED_TRACE((c.appImage ? c.appImage : "-") + std::string(" ") + c.exe.value_or("-"));
    EXPECT_EQ(studioStart(c.args, c.appImage, c.exe), c.studio);
  }
}

TEST(LowerFileStem, KeepsLeadingDotAndDropsOnlyLastExtension) {
  EXPECT_EQ(lowerFileStem("/a/B/Game.Studio.AppImage"), "game.studio");
  EXPECT_EQ(lowerFileStem(".STUDIO"), ".studio");
  EXPECT_EQ(lowerFileStem("plain"), "plain");
  // A path ending in a slash has an empty name, so its stem is empty.
  EXPECT_EQ(lowerFileStem("/dir/"), "");
}

TEST(DmabufOverride, SetsOnlyWhenDriverPresentAndVariableUnset) {
  EXPECT_EQ(dmabufOverride(true, nullptr), std::optional<std::string>("1"));
  EXPECT_EQ(dmabufOverride(true, "0"), std::nullopt);
  // An empty string counts as set, not unset, so nothing is overridden.
  EXPECT_EQ(dmabufOverride(true, ""), std::nullopt);
  EXPECT_EQ(dmabufOverride(false, nullptr), std::nullopt);
  EXPECT_EQ(dmabufOverride(false, "0"), std::nullopt);
}

}  // namespace
}  // namespace icx::host
