/*
 * Checks that the memory logger keeps each message's level and text in call order, and that the
 * default logger writes the text to standard error.
 */
#include "platform/log.h"

#include <gtest/gtest.h>

namespace icx::platform {
namespace {

TEST(MemoryLogger, KeepsLevelAndText) {
  MemoryLogger logger;
  logger.error("[engine] frame failed: x");
  logger.warn("[platform] w");
  logger.info("i");
  ASSERT_EQ(logger.entries.size(), 3u);
  EXPECT_EQ(logger.entries[0].level, LogLevel::ERROR);
  EXPECT_EQ(logger.entries[0].text, "[engine] frame failed: x");
  EXPECT_EQ(logger.entries[1].level, LogLevel::WARN);
  EXPECT_EQ(logger.entries[2].level, LogLevel::INFO);
}

TEST(DefaultLogger, IsUsable) {
  testing::internal::CaptureStderr();
  defaultLogger().info("[test] hello");
  // Only the text and a newline are written; nothing marks the level.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[test] hello\n");
}

}  // namespace
}  // namespace icx::platform
