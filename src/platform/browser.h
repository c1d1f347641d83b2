#pragma once
// The page's back-ends of the platform interfaces. Only in the web build.
#include <memory>

#include "platform/clock.h"
#include "platform/database.h"
#include "platform/frame_scheduler.h"
#include "platform/host_bridge.h"
#include "platform/kv_store.h"
#include "platform/log.h"
#include "platform/page.h"

namespace icx::platform {

std::unique_ptr<KeyValueStore> makeBrowserKeyValueStore();
std::unique_ptr<Clock> makeBrowserClock();
std::unique_ptr<FrameScheduler> makeBrowserFrameScheduler();
std::unique_ptr<Logger> makeConsoleLogger();
std::unique_ptr<Page> makeBrowserPage();

}  // namespace icx::platform
