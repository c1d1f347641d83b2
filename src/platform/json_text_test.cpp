/*
 * Checks the depth scan against a table of texts and limits, and that parsing returns a discarded
 * value, never an exception, for broken, empty or too deeply nested text.
 */
#include "platform/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace icx::platform {
namespace {

TEST(JsonText, DepthTable) {
  struct Case {
    std::string text;
    int maxDepth;
    bool within;
  };
  // Depth counts open brackets: "[]" reaches 1, which fails a limit of 0; "[[]]" reaches 2, which
  // fails a limit of 1.
  const Case cases[] = {
      {"", 0, true},
      {"5", 0, true},
      {"[]", 0, false},
      {"[]", 1, true},
      {"[[]]", 1, false},
      {"{\"a\": [1, {\"b\": []}]}", 4, true},
      {"{\"a\": [1, {\"b\": []}]}", 3, false},
      {"[\"[[[[\"]", 1, true},            // brackets in strings do not count
      {"[\"\\\"[[[[\"]", 1, true},        // nor after an escaped quote
      {"[][][][]", 1, true},              // siblings, not nesting
      {"]]]][", 1, true},                 // not JSON, but not deep either
      {std::string(10000, '['), 64, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    EXPECT_EQ(jsonDepthWithin(c.text, c.maxDepth), c.within);
  }
}

TEST(JsonText, ParseNeverThrows) {
  EXPECT_EQ(parseJson("{\"a\": [1, 2]}"), nlohmann::json::parse("{\"a\": [1, 2]}"));
  EXPECT_TRUE(parseJson("{").is_discarded());
  EXPECT_TRUE(parseJson("").is_discarded());
  // 100000 levels are refused by the scan before the parser runs.
  EXPECT_TRUE(parseJson(std::string(100000, '[') + std::string(100000, ']')).is_discarded());
  // 64 levels is exactly the default limit and parses; wrapping it once more reaches 65 and is
  // refused.
  std::string deep64 = std::string(64, '[') + std::string(64, ']');
  EXPECT_FALSE(parseJson(deep64).is_discarded());
  EXPECT_TRUE(parseJson("[" + deep64 + "]").is_discarded());
}

}  // namespace
}  // namespace icx::platform
