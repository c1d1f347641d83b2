/*
 * Drives MemoryDatabase with its default game stores. It checks that callbacks wait for
 * runPending, that keys follow each store's schema, and that replaceAll swaps a store whole while
 * a forced failure leaves it untouched.
 */
#include "platform/database.h"

#include <gtest/gtest.h>

namespace icx::platform {
namespace {

TEST(MemoryDatabase, AnswersLaterAndKeysRecordsAsTheirStoreSays) {
  MemoryDatabase db;
  std::vector<std::string> log;
  db.put("gamedata", DbValue::ofBytes({1, 2, 3}), DbKey(std::string("MAIN.BK")),
         [&](DbKey, const std::string& e) { log.push_back("put gamedata " + e); });
  DbValue replay;
  replay.fields = {{"meta", {{"mode", "ONE PLAYER"}}}};
  replay.blobs["data"] = {9, 9};
  DbKey assigned = std::string();
  db.put("replays", replay, std::nullopt, [&](DbKey k, const std::string& e) {
    assigned = k;
    log.push_back("put replays " + e);
  });
  EXPECT_TRUE(log.empty());  // never inside the call
  // Both callbacks were queued by the puts; runPending runs them in order and counts 2.
  EXPECT_EQ(db.runPending(), 2);
  // replays auto-increments and this record has no id field, so it gets the first id, 1.
  EXPECT_EQ(assigned, DbKey(1.0));

  std::optional<DbValue> got;
  db.get("replays", 1.0, [&](std::optional<DbValue> v, const std::string&) { got = v; });
  db.runPending();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->fields["id"], 1.0);  // the assigned key is in the record
  EXPECT_EQ(got->blobs["data"], (Bytes{9, 9}));

  std::string error;
  db.put("mods", DbValue{}, std::nullopt, [&](DbKey, const std::string& e) { error = e; });
  db.runPending();
  // mods keys by id without auto-increment, and an empty record has no id.
  EXPECT_FALSE(error.empty());  // a mod record needs its id
  db.put("nosuch", DbValue{}, DbKey(1.0), [&](DbKey, const std::string& e) { error = e; });
  db.runPending();
  EXPECT_NE(error.find("nosuch"), std::string::npos);
}

TEST(MemoryDatabase, ReplaceAllSwapsTheWholeStoreOrNothing) {
  MemoryDatabase db;
  db.put("gamedata", DbValue::ofBytes({1}), DbKey(std::string("OLD.AF")), [](DbKey, const std::string&) {});
  db.replaceAll("gamedata", {{std::string("B.BK"), DbValue::ofBytes({2})}, {std::string("A.AF"), DbValue::ofBytes({3})}},
                [](const std::string&) {});
  std::vector<std::string> keys;
  db.getAll("gamedata", [&](auto entries, const std::string&) {
    for (auto& [k, v] : entries) keys.push_back(std::get<std::string>(k));
  });
  db.runPending();
  // getAll walks the map in key order, so A.AF comes before B.BK, and OLD.AF is gone.
  EXPECT_EQ(keys, (std::vector<std::string>{"A.AF", "B.BK"}));

  db.failWith("IndexedDB is not available");
  std::string error;
  // With empty entries this would clear the store, but the failure stops it before anything
  // changes.
  db.replaceAll("gamedata", {}, [&](const std::string& e) { error = e; });
  db.runPending();
  EXPECT_EQ(error, "IndexedDB is not available");
  db.failWith("");
  keys.clear();
  db.getAll("gamedata", [&](auto entries, const std::string&) {
    for (auto& [k, v] : entries) keys.push_back(std::get<std::string>(k));
  });
  db.runPending();
  // The two replaced records survive the failed call.
  EXPECT_EQ(keys.size(), 2u);
}

}  // namespace
}  // namespace icx::platform
