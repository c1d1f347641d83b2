/*
 * Tests the settings record and its store, using in-memory key-value stores and stores that fail.
 * They cover the default record and loading stored text with fallbacks, clamping and a count of
 * unusable values. They also cover migrations of older revisions, the step mapping for advanced
 * values, saving, save suppression and merging another window's text. Most tests write JSON text
 * under kSettingsKey, build a SettingsStore over that storage, call load and compare the result
 * with defaultSettings() plus the changes the stored text should make. Saved text is usually
 * parsed back and compared as JSON values, so formatting matters only where a test searches the
 * raw text.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/kv_store.h"
#include "platform/log.h"

namespace icx {
namespace {

using Json = nlohmann::json;
using platform::MemoryKeyValueStore;
using platform::MemoryLogger;
using Keys = std::vector<std::string>;

// The record with every default, written out by hand from the design's tables.
const char* const kDefaultRecord = R"({
  "video": {"graphics": "remastered", "classicFilter": "sharp", "classicWidescreen": false, "crossfade": true,
            "screenShake": true, "fullscreen": false, "bloom": true, "motionSmoothing": true,
            "hdResolution": "auto", "hdArtwork": true, "hdFont": "type", "hdHud": true, "fxParticles": true,
            "fxLighting": true, "fxImpact": true, "fxAtmosphere": true},
  "sound": {"soundVol": 7, "musicVol": 6, "enhancedMusic": true, "acoustics": true, "impactBass": true,
            "ambience": true, "myMusic": "fights", "announcer": "male"},
  "gameplay": {"speed": 5, "fightMode": 0, "power1": 5, "power2": 5, "hazards": true, "difficulty": 1,
               "rounds": 1, "saveReplays": true, "victoryScreens": true, "fightCamera": false},
  "advanced": {"rehitMode": false, "defensiveThrows": false, "throwRange": 100, "jumpHeight": 100,
               "hitPause": 4, "vitality": 100, "knockDown": 0, "blockDamage": 0},
  "keys": {"ctrlType1": 0, "ctrlType2": 0, "gamepad1": -1, "gamepad2": -1, "gamepad1Id": "", "gamepad2Id": "",
           "rumble": true, "autoPads": true, "layout": "classic", "padLayout": "modern", "specialButton": true,
           "finisherKeys": false, "touch": "auto",
           "p1": {"jumpUp": ["ArrowUp", "Numpad8"], "jumpRight": ["PageUp", "Numpad9"],
                  "walkRight": ["ArrowRight", "Numpad6"], "duckForward": ["PageDown", "Numpad3"],
                  "duck": ["ArrowDown", "Numpad2", "Numpad5"], "duckBack": ["End", "Numpad1"],
                  "walkBack": ["ArrowLeft", "Numpad4"], "jumpLeft": ["Home", "Numpad7"],
                  "punch": ["Enter", "NumpadEnter", "Numpad0"], "kick": ["ShiftRight", "NumpadDecimal", "NumpadAdd"],
                  "special": ["Slash", "NumpadSubtract"], "scrap": ["Comma"], "destruction": ["Period"],
                  "fireIce": ["Semicolon"]},
           "p2": {"jumpUp": ["KeyW"], "jumpRight": ["KeyE"], "walkRight": ["KeyD"], "duckForward": ["KeyC"],
                  "duck": ["KeyX", "KeyS"], "duckBack": ["KeyZ"], "walkBack": ["KeyA"], "jumpLeft": ["KeyQ"],
                  "punch": ["ControlLeft", "KeyF"], "kick": ["ShiftLeft", "KeyG"], "special": ["KeyH"],
                  "scrap": ["KeyR"], "destruction": ["KeyT"], "fireIce": ["KeyY"]}},
  "tournament": {"lastName": ""},
  "lan": {"name": "", "address": ""},
  "training": {"har": 0, "pilot": 0, "opponent": 5, "arena": 0, "dummy": 0, "inputDisplay": true,
               "frameData": true, "hitboxes": false, "reversal": "off", "trialsDone": [], "tape": null},
  "language": "auto",
  "setupDone": false,
  "revision": 6
})";

// A store whose every operation fails, like a storage that refuses access.
class RefusingStore : public platform::KeyValueStore {
 public:
  // Because get throws, even load meets a storage error; the tests expect load to fall back to
  // defaults and save to report false rather than pass the exception on.
  std::optional<std::string> get(std::string_view) override { throw platform::StorageError("refused"); }
  void set(std::string_view, std::string_view) override { throw platform::StorageError("refused"); }
  void remove(std::string_view) override { throw platform::StorageError("refused"); }
};

// Reads fine, refuses writes (a full quota).
class ReadOnlyStore : public MemoryKeyValueStore {
 public:
  // Only writes throw; reads use the inherited in-memory map, which stays empty in these tests, so
  // load gives defaults and every save fails.
  void set(std::string_view, std::string_view) override { throw platform::StorageError("quota"); }
};

// Loads one stored text through a fresh storage, logger and store and returns a copy, so each call
// is independent of the calls before it.
Settings loadFrom(const std::string& storedText) {
  MemoryKeyValueStore storage;
  storage.set(kSettingsKey, storedText);
  MemoryLogger logger;
  SettingsStore store(storage, logger);
  return store.load();
}

// Parses the saved text so that comparisons ignore key order and spacing in the output of
// settingsToJson.
Json savedJson(const Settings& s) { return Json::parse(settingsToJson(s)); }

TEST(Settings, DefaultsAreThePartsTable) {
  // Parsed JSON can hide whether a number was written as 5 or 5.0, so the next check searches the
  // raw text; the pattern also needs compact output with no space after the colon and something
  // following the value.
  EXPECT_EQ(savedJson(defaultSettings()), Json::parse(kDefaultRecord));
  // Integers stay integers in the stored text.
  EXPECT_NE(settingsToJson(defaultSettings()).find("\"speed\":5,"), std::string::npos);
}

TEST(Settings, DefaultRecordsAreNeverShared) {
  // Editing one result, including a nested key list, must not show in a later call, so each call
  // has to build a fresh record rather than hand out a shared one.
  Settings a = defaultSettings();
  a.gameplay.speed = 9;
  a.keys.p1[KeyAction::PUNCH].push_back("KeyZ");
  Settings b = defaultSettings();
  EXPECT_EQ(b.gameplay.speed, 5);
  EXPECT_EQ(b.keys.p1[KeyAction::PUNCH], (Keys{"Enter", "NumpadEnter", "Numpad0"}));
}

TEST(Settings, KeyPresetsOfPart91) {
  EXPECT_EQ(keyActionName(KeyAction::JUMP_UP), "jumpUp");
  EXPECT_EQ(keyActionName(KeyAction::FIRE_ICE), "fireIce");
  // The second argument picks the player, 0 for player 1 and 1 for player 2; an action with no
  // keys in a preset is an empty list rather than a missing entry.
  KeyBindings m1 = keyPreset("modern", 0), m2 = keyPreset("modern", 1);
  EXPECT_EQ(m1[KeyAction::JUMP_RIGHT], Keys{});
  EXPECT_EQ(m1[KeyAction::PUNCH], (Keys{"KeyJ", "KeyF"}));
  EXPECT_EQ(m1[KeyAction::FIRE_ICE], (Keys{"KeyO", "KeyY"}));
  EXPECT_EQ(m2[KeyAction::WALK_BACK], Keys{"ArrowLeft"});
  EXPECT_EQ(m2[KeyAction::DESTRUCTION], (Keys{"Quote", "Numpad5"}));
  // A layout named custom gives the same preset as classic.
  EXPECT_EQ(keyPreset("custom", 1), keyPreset("classic", 1));
}

TEST(SettingsLoad, NothingStoredGivesDefaultsAndWritesNothing) {
  MemoryKeyValueStore storage;
  MemoryLogger logger;
  SettingsStore store(storage, logger);
  EXPECT_EQ(store.load(), defaultSettings());
  // With nothing stored, load creates neither the main key nor a backup, so storage stays empty
  // until the first save.
  EXPECT_TRUE(storage.entries().empty());
  EXPECT_TRUE(logger.entries.empty());
}

TEST(SettingsLoad, UnparsableOrNonRecordTextGivesDefaultsAndIsKeptUnderTheBackupKey) {
  // Each text fails to parse, is valid JSON but not an object, has text after the value, or nests
  // too deeply.
  const std::string texts[] = {"{", "not json", "", "{\"video\": {\"bloom\": false}", "42", "[]", "null",
                               "\"text\"", "{\"a\":1} trailing",
                               // nested too deeply (the limit of platform::parseJson)
                               "{\"training\": {\"tape\": {\"frames\": " + std::string(70, '[') + std::string(70, ']') + "}}}",
                               std::string(100000, '[')};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 60));
    MemoryKeyValueStore storage;
    storage.set(kSettingsKey, text);
    MemoryLogger logger;
    SettingsStore store(storage, logger);
    EXPECT_EQ(store.load(), defaultSettings());
    // Load copies the unusable text under the backup key, so the text survives the next save.
    EXPECT_EQ(storage.get(kSettingsBackupKey), std::optional<std::string>(text));
    EXPECT_EQ(storage.get(kSettingsKey), std::optional<std::string>(text));  // untouched until a save
    // Each corrupt load produces exactly one log entry, carrying the tag searched for on the next
    // line.
    ASSERT_EQ(logger.entries.size(), 1u);
    EXPECT_NE(logger.entries[0].text.find("icx3870r.settings.corrupt"), std::string::npos);
    // The next save replaces the main key only.
    store.settings().gameplay.speed = 3;
    // Saving replaces the main key only; the backup keeps the original text, and reloading the new
    // main text shows the edit.
    EXPECT_TRUE(store.save());
    EXPECT_EQ(storage.get(kSettingsBackupKey), std::optional<std::string>(text));
    EXPECT_EQ(loadFrom(*storage.get(kSettingsKey)).gameplay.speed, 3);
  }
}

TEST(SettingsLoad, UnparsableTextWhileSuppressedWritesNoBackup) {
  MemoryKeyValueStore storage;
  storage.set(kSettingsKey, "{");
  SettingsStore store(storage);
  // Saves are suppressed before load, so not even the backup copy of the unusable text is written.
  store.suppressSave();
  EXPECT_EQ(store.load(), defaultSettings());
  EXPECT_EQ(storage.get(kSettingsBackupKey), std::nullopt);
}

TEST(SettingsLoad, StorageRefusingAccessGivesDefaultsAndSavesAreIgnored) {
  RefusingStore storage;
  MemoryLogger logger;
  SettingsStore store(storage, logger);
  EXPECT_EQ(store.load(), defaultSettings());
  store.settings().sound.musicVol = 2;
  // When the store refuses access, save reports failure instead of throwing.
  EXPECT_FALSE(store.save());
  EXPECT_EQ(store.settings().sound.musicVol, 2);  // the record in memory stays authoritative
}

TEST(SettingsLoad, FailingWritesAreIgnored) {
  ReadOnlyStore storage;
  SettingsStore store(storage);
  store.load();
  // change applies the edit in memory and returns false because the write that follows fails; the
  // next check shows the edit is kept.
  EXPECT_FALSE(store.change([](Settings& s) { s.video.bloom = false; }));
  EXPECT_FALSE(store.settings().video.bloom);
}

TEST(SettingsLoad, SectionThatIsNotAnObjectCountsAsMissing) {
  // A section that is a number, a string or an array is treated as absent and keeps its defaults,
  // while other sections still load; keys.p1 as a string leaves player 1's bindings at their
  // defaults.
  Settings s = loadFrom(R"({"video": 5, "sound": {"soundVol": 3}, "keys": {"p1": "Enter"}, "training": [1, 2],
                            "revision": 6})");
  Settings expected = defaultSettings();
  expected.sound.soundVol = 3;
  EXPECT_EQ(s, expected);
}

TEST(SettingsLoad, PartialRecordKeepsDefaultsForWhatIsMissing) {
  // Only the named fields change; every other field of each section, including player 2's other
  // actions, keeps its default.
  Settings s = loadFrom(R"({"gameplay": {"speed": 8, "fightCamera": true}, "keys": {"p2": {"kick": ["KeyV"]}},
                            "setupDone": true, "revision": 6})");
  Settings expected = defaultSettings();
  expected.gameplay.speed = 8;
  expected.gameplay.fightCamera = true;
  expected.keys.p2[KeyAction::KICK] = {"KeyV"};
  expected.setupDone = true;
  EXPECT_EQ(s, expected);
}

TEST(SettingsLoad, UnknownKeysAreDroppedAndDisappearOnTheNextSave) {
  MemoryKeyValueStore storage;
  // Unknown keys at the top level, inside a section and inside a player's bindings are all ignored
  // on load.
  storage.set(kSettingsKey, R"({"video": {"bloom": false, "rayTracing": true}, "cheats": {"god": true},
                                "keys": {"p1": {"dance": ["KeyZ"]}}, "extra": 1, "revision": 6})");
  SettingsStore store(storage);
  Settings expected = defaultSettings();
  expected.video.bloom = false;
  EXPECT_EQ(store.load(), expected);
  ASSERT_TRUE(store.save());
  Json saved = Json::parse(*storage.get(kSettingsKey));
  // save writes the whole in-memory record, so nothing unknown from the stored text is written
  // back.
  EXPECT_EQ(saved, savedJson(expected));
  EXPECT_FALSE(saved.contains("cheats"));
  EXPECT_FALSE(saved.contains("extra"));
  EXPECT_FALSE(saved["video"].contains("rayTracing"));
  EXPECT_FALSE(saved["keys"]["p1"].contains("dance"));
}

TEST(SettingsLoad, WrongTypesFallBackAndNumbersAreClamped) {
  struct Case {
    const char* stored;  // a revision 6 record
    std::function<void(Settings&)> expect;  // applied to the defaults
  };
  // Each case pairs a stored text with the edits the loaded record should show over the defaults;
  // an empty edit means each stored value was rejected and its default kept. For speed, strings,
  // booleans, null and arrays fall back to 5, numbers past 0..10 clamp to the nearest bound, and
  // fractions truncate, so 7.9 gives 7.
  const Case cases[] = {
      {R"({"gameplay": {"speed": "fast"}})", [](Settings&) {}},
      {R"({"gameplay": {"speed": true}})", [](Settings&) {}},
      {R"({"gameplay": {"speed": null}})", [](Settings&) {}},
      {R"({"gameplay": {"speed": [7]}})", [](Settings&) {}},
      {R"({"gameplay": {"speed": 99}})", [](Settings& s) { s.gameplay.speed = 10; }},
      {R"({"gameplay": {"speed": -3}})", [](Settings& s) { s.gameplay.speed = 0; }},
      {R"({"gameplay": {"speed": 7.9}})", [](Settings& s) { s.gameplay.speed = 7; }},
      {R"({"gameplay": {"speed": 2.0}})", [](Settings& s) { s.gameplay.speed = 2; }},
      {R"({"gameplay": {"speed": 1e300}})", [](Settings& s) { s.gameplay.speed = 10; }},
      {R"({"gameplay": {"speed": -1e300}})", [](Settings& s) { s.gameplay.speed = 0; }},
      {R"({"gameplay": {"speed": 18446744073709551615}})", [](Settings& s) { s.gameplay.speed = 10; }},
      {R"({"gameplay": {"fightMode": 2, "power1": 8, "difficulty": 9, "rounds": -1}})",
       [](Settings& s) {
         // Out-of-range numbers clamp to the nearest bound rather than falling back: fightMode 2
         // becomes 1, power1 8 becomes 7, difficulty 9 becomes 6 and rounds -1 becomes 0.
         s.gameplay.fightMode = 1;
         s.gameplay.power1 = 7;
         s.gameplay.difficulty = 6;
         s.gameplay.rounds = 0;
       }},
      {R"({"sound": {"soundVol": 11, "musicVol": "6", "myMusic": 1}})", [](Settings& s) { s.sound.soundVol = 10; }},
      {R"({"video": {"bloom": "yes", "crossfade": 0, "graphics": "neon", "hdFont": "TYPE"}})", [](Settings&) {}},
      {R"({"video": {"hdResolution": "1440p", "classicFilter": "crt"}})",
       [](Settings& s) {
         // These strings are accepted, whereas graphics neon and hdFont TYPE in the previous case
         // fall back, so hdFont is compared case-sensitively; a number for hdResolution, in the
         // next case, is rejected.
         s.video.hdResolution = "1440p";
         s.video.classicFilter = "crt";
       }},
      {R"({"video": {"hdResolution": 2}})", [](Settings&) {}},
      {R"({"advanced": {"throwRange": 1000, "jumpHeight": 0, "vitality": 401, "blockDamage": 36, "hitPause": 11,
                        "knockDown": 4}})",
       [](Settings& s) {
         // Each advanced value clamps to its range: throwRange 1000 becomes 300, jumpHeight 0
         // becomes 80, vitality 401 becomes 400, blockDamage 36 becomes 35, hitPause 11 becomes 10
         // and knockDown 4 becomes 3. The next case shows that an in-range 150 is kept as stored,
         // even though it is not a menu step.
         s.advanced.throwRange = 300;
         s.advanced.jumpHeight = 80;
         s.advanced.vitality = 400;
         s.advanced.blockDamage = 35;
         s.advanced.hitPause = 10;
         s.advanced.knockDown = 3;
       }},
      {R"({"advanced": {"throwRange": 150}})", [](Settings& s) { s.advanced.throwRange = 150; }},
      {R"({"keys": {"ctrlType1": 9, "gamepad1": -7, "gamepad2": 1e12, "gamepad1Id": 3, "layout": "custom",
                    "touch": false}})",
       [](Settings& s) {
         // ctrlType1 9 clamps to 5, gamepad1 -7 to -1 and gamepad2 1e12 to 255; a numeric
         // gamepad1Id, layout custom and a boolean touch all keep their defaults.
         s.keys.ctrlType1 = 5;
         s.keys.gamepad1 = -1;
         s.keys.gamepad2 = 255;
       }},
      {R"({"keys": {"p1": {"punch": "Enter", "kick": ["KeyA", 3, null, "KeyB"], "special": []}}})",
       [](Settings& s) {
         // A binding that is not a list keeps its default; inside a list, entries that are not
         // strings are dropped and the order is kept; an empty list is kept as an empty binding.
         s.keys.p1[KeyAction::KICK] = {"KeyA", "KeyB"};
         s.keys.p1[KeyAction::SPECIAL] = {};
       }},
      {R"({"training": {"tape": 5, "trialsDone": "x", "har": -2, "arena": 70000, "reversal": false}})",
       [](Settings& s) { s.training.arena = 65535; }},
      {R"({"training": {"tape": {"frames": [[["punch"]]], "facing": 1}, "trialsDone": ["1:0", 7, "3:2"]}})",
       [](Settings& s) {
         // tape accepts a JSON object, even one with nested arrays, while 5 or an array is
         // rejected; trialsDone keeps only its string entries. In the previous case, har -2 clamps
         // to 0 and arena 70000 to 65535.
         s.training.tape = Json::parse(R"({"frames": [[["punch"]]], "facing": 1})");
         s.training.trialsDone = {"1:0", "3:2"};
       }},
      {R"({"training": {"tape": [1]}})", [](Settings&) {}},
      {R"({"lan": {"name": 12, "address": "10.0.0.2"}, "tournament": {"lastName": ["x"]}})",
       [](Settings& s) { s.lan.address = "10.0.0.2"; }},
      {R"({"language": 5, "setupDone": "yes"})", [](Settings&) {}},
      {R"({"revision": 6.5, "setupDone": true})", [](Settings& s) { s.setupDone = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Json stored = Json::parse(c.stored);
    // Cases that leave out the revision get the current one; without it the record would be read
    // as revision 0, and the migrations for older revisions would run.
    if (!stored.contains("revision")) stored["revision"] = 6;
    Settings expected = defaultSettings();
    c.expect(expected);
    MemoryKeyValueStore storage;
    storage.set(kSettingsKey, stored.dump());
    MemoryLogger logger;
    SettingsStore store(storage, logger);
    EXPECT_EQ(store.load(), expected);
  }
}

TEST(SettingsLoad, UnusableValuesAreCountedAndLoggedOnce) {
  MemoryKeyValueStore storage;
  // Three values count: the string speed falls back, rounds 9 is clamped, and the non-object video
  // section adds one. All three go into a single summary entry.
  storage.set(kSettingsKey, R"({"gameplay": {"speed": "x", "rounds": 9}, "video": 1, "revision": 6})");
  MemoryLogger logger;
  SettingsStore store(storage, logger);
  store.load();
  ASSERT_EQ(logger.entries.size(), 1u);
  EXPECT_EQ(logger.entries[0].text, "[platform] settings: 3 stored values were unusable and were replaced or clamped");
}

TEST(SettingsMigration, HdFontSmoothBeforeRevision3) {
  struct Case {
    const char* revision;  // JSON text, or empty for none
    const char* font;
    const char* expected;
  };
  // A revision below 3 counts as older, and so do a fraction such as 2.9, no revision at all, or a
  // revision stored as a string; in those cases smooth becomes type. From revision 3 on, smooth is
  // kept. pixel survives at revision 2, and an unknown font falls back to type.
  const Case cases[] = {
      {"2", "smooth", "type"}, {"2.9", "smooth", "type"}, {"", "smooth", "type"}, {"\"6\"", "smooth", "type"},
      {"3", "smooth", "smooth"}, {"6", "smooth", "smooth"}, {"2", "pixel", "pixel"}, {"1", "bogus", "type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.revision) + " " + c.font);
    std::string text = std::string(R"({"video": {"hdFont": ")") + c.font + "\"}";
    // An empty revision leaves the key out of the record entirely.
    if (*c.revision) text += std::string(", \"revision\": ") + c.revision;
    text += "}";
    Settings s = loadFrom(text);
    EXPECT_EQ(s.video.hdFont, c.expected);
    // Every load ends at revision 6, whatever revision was stored.
    EXPECT_EQ(s.revision, 6);
  }
}

TEST(SettingsMigration, AnnouncerRepair) {
  struct Case {
    const char* stored;
    const char* expected;
  };
  // false maps to off and true to male; only off and female are kept as written, and every other
  // value here, including MALE and the number 0, ends as male.
  const Case cases[] = {
      {"false", "off"}, {"true", "male"},    {"\"robot\"", "male"}, {"0", "male"},
      {"null", "male"}, {"\"off\"", "off"},  {"\"female\"", "female"}, {"\"MALE\"", "male"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(loadFrom(std::string(R"({"revision": 6, "sound": {"announcer": )") + c.stored + "}}").sound.announcer,
              c.expected);
  }
}

TEST(SettingsMigration, LanguageBeforeRevision6AndUnavailableLanguages) {
  struct Case {
    const char* record;
    const char* expected;
  };
  // Before revision 6, only the old file names carry over: GERMAN.DAT becomes de, while
  // ENGLISH.DAT and plain codes give auto. From revision 6 on, including 7, a code passes only if
  // the language check accepts it, so xx, DE and a file name give auto.
  const Case cases[] = {
      {R"({"revision": 5, "language": "GERMAN.DAT"})", "de"},
      {R"({"revision": 5, "language": "en"})", "auto"},
      {R"({"revision": 5, "language": "de"})", "auto"},
      {R"({"revision": 2, "language": "ENGLISH.DAT"})", "auto"},
      {R"({"language": "GERMAN.DAT"})", "de"},          // no revision: 0
      {R"({"language": "fr"})", "auto"},                 // no revision: 0
      {R"({"revision": "6", "language": "fr"})", "auto"},  // not a number: 0
      {R"({"revision": 6, "language": "de"})", "de"},
      {R"({"revision": 6, "language": "ko"})", "ko"},
      {R"({"revision": 6, "language": "auto"})", "auto"},
      {R"({"revision": 6, "language": "xx"})", "auto"},
      {R"({"revision": 6, "language": "GERMAN.DAT"})", "auto"},  // not a language code
      {R"({"revision": 6, "language": "DE"})", "auto"},
      {R"({"revision": 7, "language": "es"})", "es"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    Settings s = loadFrom(c.record);
    EXPECT_EQ(s.language, c.expected);
    EXPECT_EQ(s.revision, 6);
  }
}

TEST(SettingsMigration, LanguageCheckCanBeReplaced) {
  MemoryKeyValueStore storage;
  storage.set(kSettingsKey, R"({"revision": 6, "language": "de"})");
  // The third constructor argument replaces the language check; since it accepts only fr, the
  // stored de falls back to auto.
  SettingsStore store(storage, platform::defaultLogger(), [](std::string_view code) { return code == "fr"; });
  EXPECT_EQ(store.load().language, "auto");
  // Loading again rereads storage and applies the new check, so the same stored de now passes.
  store.setLanguageCheck(builtInLanguage);
  EXPECT_EQ(store.load().language, "de");
}

// A revision 6 record with the given keys section.
Settings loadKeys(const std::string& keysJson) {
  return loadFrom(R"({"revision": 6, "keys": )" + keysJson + "}");
}

// Builds one player's bindings as stored JSON, one entry per action in enum order. Leaving out the
// listed actions mimics records written before those actions existed.
Json bindingsJson(const KeyBindings& b, std::initializer_list<KeyAction> without) {
  Json j = Json::object();
  for (std::size_t a = 0; a < kKeyActionCount; ++a) {
    KeyAction action = static_cast<KeyAction>(a);
    if (std::find(without.begin(), without.end(), action) == without.end()) j[std::string(keyActionName(action))] = b[action];
  }
  return j;
}

TEST(SettingsMigration, MissingSpecialBindingComesFromTheLayoutMinusUsedKeys) {
  // Player 2 already kicks with KeyH: no KeyH as player 2's special key (a known trap).
  KeyBindings p2 = keyPreset("classic", 1);
  // KeyH is player 2's classic special key, so once player 2 kicks with it, player 2's computed
  // special is empty.
  p2[KeyAction::KICK] = {"ShiftLeft", "KeyH"};
  // Player 1's special is missing, so both players' specials are computed again, and player 2's
  // stored KeyH special is replaced by the result.
  Json keys = {{"p1", bindingsJson(keyPreset("classic", 0), {KeyAction::SPECIAL})}, {"p2", bindingsJson(p2, {})}};
  Settings s = loadKeys(keys.dump());
  EXPECT_EQ(s.keys.p1[KeyAction::SPECIAL], (Keys{"Slash", "NumpadSubtract"}));
  EXPECT_EQ(s.keys.p2[KeyAction::SPECIAL], Keys{});
  EXPECT_EQ(s.keys.p2[KeyAction::KICK], (Keys{"ShiftLeft", "KeyH"}));

  // A key used by player 1's punch is dropped from player 1's special keys too.
  KeyBindings p1 = keyPreset("classic", 0);
  // Keys used by the same player's counted actions are removed from the layout's special row:
  // Slash goes and NumpadSubtract stays.
  p1[KeyAction::PUNCH] = {"Enter", "Slash"};
  keys = {{"p1", bindingsJson(p1, {KeyAction::SPECIAL})}};
  s = loadKeys(keys.dump());
  EXPECT_EQ(s.keys.p1[KeyAction::SPECIAL], Keys{"NumpadSubtract"});
  // Player 2's bindings are absent, so its computed special is the plain classic row.
  EXPECT_EQ(s.keys.p2[KeyAction::SPECIAL], Keys{"KeyH"});

  // Keys held only by scrap, destruction, fireIce or special do not count as used.
  p1 = keyPreset("classic", 0);
  // Scrap is not among the actions that count as using a key, so Slash stays in the computed
  // special.
  p1[KeyAction::SCRAP] = {"Slash"};
  keys = {{"p1", bindingsJson(p1, {KeyAction::SPECIAL})}};
  EXPECT_EQ(loadKeys(keys.dump()).keys.p1[KeyAction::SPECIAL], (Keys{"Slash", "NumpadSubtract"}));

  // Modern layout: the modern row.
  p1 = keyPreset("modern", 0);
  // In the modern row KeyL is taken by the punch, leaving KeyH; player 2's computed modern special
  // is Slash and Numpad3.
  p1[KeyAction::PUNCH] = {"KeyJ", "KeyL"};
  keys = {{"layout", "modern"},
          {"p1", bindingsJson(p1, {KeyAction::SPECIAL})},
          {"p2", bindingsJson(keyPreset("modern", 1), {KeyAction::SPECIAL})}};
  s = loadKeys(keys.dump());
  EXPECT_EQ(s.keys.p1[KeyAction::SPECIAL], Keys{"KeyH"});
  EXPECT_EQ(s.keys.p2[KeyAction::SPECIAL], (Keys{"Slash", "Numpad3"}));

  // A stored special binding, even an empty one, is kept; so is player 2's when player 1's exists.
  KeyBindings p2custom = keyPreset("classic", 1);
  p2custom[KeyAction::SPECIAL] = {"KeyV"};
  // A special that is present, even as an empty list, stops the recomputation for both players.
  keys = {{"p1", {{"special", Json::array()}}}, {"p2", bindingsJson(p2custom, {})}};
  s = loadKeys(keys.dump());
  EXPECT_EQ(s.keys.p1[KeyAction::SPECIAL], Keys{});
  EXPECT_EQ(s.keys.p2[KeyAction::SPECIAL], Keys{"KeyV"});

  // A stored special that is not a list counts as missing.
  keys = {{"p1", {{"special", "Slash"}, {"scrap", Json::array({"Comma"})}}}};
  // A string special counts as missing, so the classic row is computed; a present scrap binding
  // does not affect the special.
  EXPECT_EQ(loadKeys(keys.dump()).keys.p1[KeyAction::SPECIAL], (Keys{"Slash", "NumpadSubtract"}));
}

TEST(SettingsMigration, MissingScrapBindingFillsScrapDestructionAndFireIceOfBothPlayers) {
  // Classic layout; player 1 punches with KeyR, so player 2 gets no KeyR for scrap.
  KeyBindings p1 = keyPreset("classic", 0);
  // KeyR is player 2's classic scrap key; because it is player 1's punch here, it is dropped from
  // player 2's scrap, so keys of either player count as used.
  p1[KeyAction::PUNCH] = {"Enter", "KeyR"};
  KeyBindings p2 = keyPreset("classic", 1);
  p2[KeyAction::SCRAP] = {"KeyV"};  // replaced: the test looks at player 1's scrap only
  Json keys = {{"p1", bindingsJson(p1, {KeyAction::SCRAP, KeyAction::DESTRUCTION, KeyAction::FIRE_ICE})},
               {"p2", bindingsJson(p2, {})}};
  Settings s = loadKeys(keys.dump());
  EXPECT_EQ(s.keys.p1[KeyAction::SCRAP], Keys{"Comma"});
  EXPECT_EQ(s.keys.p1[KeyAction::DESTRUCTION], Keys{"Period"});
  EXPECT_EQ(s.keys.p1[KeyAction::FIRE_ICE], Keys{"Semicolon"});
  // Player 2's stored KeyV scrap is replaced, because a missing player 1 scrap fills scrap,
  // destruction and fireIce for both players.
  EXPECT_EQ(s.keys.p2[KeyAction::SCRAP], Keys{});
  EXPECT_EQ(s.keys.p2[KeyAction::DESTRUCTION], Keys{"KeyT"});
  EXPECT_EQ(s.keys.p2[KeyAction::FIRE_ICE], Keys{"KeyY"});

  // Modern layout, stored before scrap existed: a special key counts as another action's key.
  KeyBindings m1 = keyPreset("modern", 0);
  // A stored special counts as used here: KeyU in player 1's special removes it from the modern
  // scrap row, leaving KeyR.
  m1[KeyAction::SPECIAL] = {"KeyL", "KeyU"};
  keys = {{"layout", "modern"},
          {"p1", bindingsJson(m1, {KeyAction::SCRAP, KeyAction::DESTRUCTION, KeyAction::FIRE_ICE})},
          {"p2", bindingsJson(keyPreset("modern", 1), {KeyAction::SCRAP, KeyAction::DESTRUCTION, KeyAction::FIRE_ICE})}};
  s = loadKeys(keys.dump());
  EXPECT_EQ(s.keys.p1[KeyAction::SCRAP], Keys{"KeyR"});
  EXPECT_EQ(s.keys.p1[KeyAction::DESTRUCTION], (Keys{"KeyI", "KeyT"}));
  EXPECT_EQ(s.keys.p1[KeyAction::FIRE_ICE], (Keys{"KeyO", "KeyY"}));
  // Player 2 gets the full modern rows because no binding of either player uses those keys.
  EXPECT_EQ(s.keys.p2[KeyAction::SCRAP], (Keys{"Semicolon", "Numpad4"}));
  EXPECT_EQ(s.keys.p2[KeyAction::DESTRUCTION], (Keys{"Quote", "Numpad5"}));
  EXPECT_EQ(s.keys.p2[KeyAction::FIRE_ICE], (Keys{"BracketRight", "Numpad6"}));
  EXPECT_EQ(s.keys.p1[KeyAction::SPECIAL], (Keys{"KeyL", "KeyU"}));

  // Neither special nor scrap stored (an early record): classic layout gives the default bindings.
  keys = {{"p1", bindingsJson(keyPreset("classic", 0), {KeyAction::SPECIAL, KeyAction::SCRAP,
                                                        KeyAction::DESTRUCTION, KeyAction::FIRE_ICE})}};
  // With both special and scrap missing, the classic rows fill in without conflicts and match the
  // defaults; an empty record gives the same result.
  EXPECT_EQ(loadKeys(keys.dump()).keys, defaultSettings().keys);
  EXPECT_EQ(loadFrom("{}").keys, defaultSettings().keys);
}

TEST(SettingsMigration, OldRecordEndToEnd) {
  // A revision 2 record of an early version: German, smooth font, announcer off as false.
  Settings s = loadFrom(R"({"revision": 2, "language": "GERMAN.DAT", "video": {"hdFont": "smooth", "bloom": false},
                            "sound": {"announcer": false, "musicVol": 4},
                            "keys": {"layout": "modern", "p1": {"punch": ["KeyJ"]}}})");
  // The stored keys other than the punch are missing, so they take the classic defaults even
  // though the layout is modern.
  Settings expected = defaultSettings();
  expected.language = "de";
  expected.video.bloom = false;
  expected.sound.announcer = "off";
  expected.sound.musicVol = 4;
  expected.keys.layout = "modern";
  expected.keys.p1[KeyAction::PUNCH] = {"KeyJ"};
  // The other bindings are the classic defaults, so the modern rows lose the keys those use.
  expected.keys.p1[KeyAction::SPECIAL] = {"KeyL", "KeyH"};
  expected.keys.p2[KeyAction::SPECIAL] = {"Slash"};  // Numpad3: player 1's duckForward
  // KeyU stays in scrap because the recomputed special does not hold it; only keys used by other
  // actions of the two players are removed from the modern rows.
  expected.keys.p1[KeyAction::SCRAP] = {"KeyU", "KeyR"};
  expected.keys.p1[KeyAction::DESTRUCTION] = {"KeyI", "KeyT"};
  expected.keys.p1[KeyAction::FIRE_ICE] = {"KeyO", "KeyY"};
  expected.keys.p2[KeyAction::SCRAP] = {"Semicolon"};      // Numpad4: player 1's walkBack
  expected.keys.p2[KeyAction::DESTRUCTION] = {"Quote"};    // Numpad5: player 1's duck
  expected.keys.p2[KeyAction::FIRE_ICE] = {"BracketRight"};  // Numpad6: player 1's walkRight
  EXPECT_EQ(s, expected);
  EXPECT_EQ(s.video.hdFont, "type");
  EXPECT_EQ(s.revision, 6);
}

TEST(SettingsAdvancedSteps, MappingBothWays) {
  struct Case {
    AdvancedStep field;
    int stored;
    int step;
    int restored;
  };
  // The cases fit these scales: throwRange in steps of 20 from 0 up to step 15, jumpHeight in
  // steps of 5 from 80 up to step 10, vitality in steps of 20 from 80 up to step 16, and
  // blockDamage in steps of 5 from 0 up to step 7. A value between steps rounds down, and values
  // past either end clamp. For example, throwRange 150 gives step 7, which restores as 140.
  const Case cases[] = {
      {AdvancedStep::THROW_RANGE, 150, 7, 140},  // from the menu's documented example
      {AdvancedStep::THROW_RANGE, 100, 5, 100},
      {AdvancedStep::THROW_RANGE, 0, 0, 0},
      {AdvancedStep::THROW_RANGE, 19, 0, 0},
      {AdvancedStep::THROW_RANGE, 300, 15, 300},
      {AdvancedStep::THROW_RANGE, 399, 15, 300},
      {AdvancedStep::THROW_RANGE, -39, 0, 0},
      {AdvancedStep::JUMP_HEIGHT, 100, 4, 100},
      {AdvancedStep::JUMP_HEIGHT, 80, 0, 80},
      {AdvancedStep::JUMP_HEIGHT, 79, 0, 80},
      {AdvancedStep::JUMP_HEIGHT, 84, 0, 80},
      {AdvancedStep::JUMP_HEIGHT, 130, 10, 130},
      {AdvancedStep::JUMP_HEIGHT, 200, 10, 130},
      {AdvancedStep::VITALITY, 100, 1, 100},
      {AdvancedStep::VITALITY, 80, 0, 80},
      {AdvancedStep::VITALITY, 119, 1, 100},
      {AdvancedStep::VITALITY, 400, 16, 400},
      {AdvancedStep::BLOCK_DAMAGE, 0, 0, 0},
      {AdvancedStep::BLOCK_DAMAGE, 12, 2, 10},
      {AdvancedStep::BLOCK_DAMAGE, 35, 7, 35},
      {AdvancedStep::BLOCK_DAMAGE, INT_MAX, 7, 35},
      {AdvancedStep::BLOCK_DAMAGE, INT_MIN, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.field)) + " " + std::to_string(c.stored));
    // INT_MAX and INT_MIN check that extreme stored values land on the last and first steps.
    EXPECT_EQ(advancedStepFromValue(c.field, c.stored), c.step);
    EXPECT_EQ(advancedValueFromStep(c.field, c.step), c.restored);
  }
  // Steps outside the range also clamp: step 99 gives vitality's top value of 400, and step -5
  // gives its bottom value of 80.
  EXPECT_EQ(advancedValueFromStep(AdvancedStep::VITALITY, 99), 400);
  EXPECT_EQ(advancedValueFromStep(AdvancedStep::VITALITY, -5), 80);
  EXPECT_EQ(advancedValueFromStep(AdvancedStep::THROW_RANGE, INT_MIN), 0);
  // Every step round-trips, and the default of each field is a step.
  for (AdvancedStep f : {AdvancedStep::THROW_RANGE, AdvancedStep::JUMP_HEIGHT, AdvancedStep::VITALITY,
                         AdvancedStep::BLOCK_DAMAGE}) {
    // The loop is bounded by maxStep from advancedStepScale, so it checks that every step a menu
    // can show maps back to itself.
    for (int step = 0; step <= advancedStepScale(f).maxStep; ++step)
      EXPECT_EQ(advancedStepFromValue(f, advancedValueFromStep(f, step)), step);
  }
}

TEST(SettingsStoreTest, StoredThrowRange150OpensAtStep7AndIsSavedAs140) {
  MemoryKeyValueStore storage;
  storage.set(kSettingsKey, R"({"revision": 6, "advanced": {"throwRange": 150}})");
  SettingsStore store(storage);
  // load returns a reference to the live record, which the next lines read directly.
  Settings& s = store.load();
  // 150 lies between steps, so the menu opens at step 7.
  int step = advancedStepFromValue(AdvancedStep::THROW_RANGE, s.advanced.throwRange);
  EXPECT_EQ(step, 7);
  // change applies the edit and then saves, so the stored value becomes 140 instead of the 150
  // that was read.
  store.change([&](Settings& x) { x.advanced.throwRange = advancedValueFromStep(AdvancedStep::THROW_RANGE, step); });
  EXPECT_EQ(Json::parse(*storage.get(kSettingsKey))["advanced"]["throwRange"], 140);
}

TEST(SettingsStoreTest, SaveWritesTheWholeRecordAndReloadsToTheSame) {
  MemoryKeyValueStore storage;
  SettingsStore store(storage);
  store.load();
  // Edits made through settings() change the live record; they are written only by the save below.
  Settings& s = store.settings();
  s.video.graphics = "classic";
  s.sound.announcer = "female";
  s.keys.p2[KeyAction::PUNCH] = {"KeyV", "Numpad0"};
  s.training.tape = Json::parse(R"({"frames": [[], [["kick", "up"]]], "facing": -1})");
  s.training.trialsDone = {"0:1"};
  // The non-ASCII name checks that such text survives the trip through the stored JSON.
  s.lan.name = "Grüße";
  s.language = "ja";
  s.setupDone = true;
  ASSERT_TRUE(store.save());
  Json saved = Json::parse(*storage.get(kSettingsKey));
  EXPECT_EQ(saved["revision"], 6);
  EXPECT_EQ(saved["keys"]["p2"]["punch"], Json::parse(R"(["KeyV", "Numpad0"])"));
  // A second store over the same storage reads back a record equal to the edited one.
  SettingsStore other(storage);
  EXPECT_EQ(other.load(), s);
}

TEST(SettingsStoreTest, TextsThatAreNotUtf8DoNotStopSaving) {
  MemoryKeyValueStore storage;
  SettingsStore store(storage);
  store.load();
  // The lone 0xFF byte is not valid UTF-8; the save still succeeds, and the reload shows the byte
  // replaced by U+FFFD.
  store.settings().lan.name = std::string("a\xff", 2);
  ASSERT_TRUE(store.save());
  EXPECT_EQ(loadFrom(*storage.get(kSettingsKey)).lan.name, "a\xEF\xBF\xBD");
}

TEST(SettingsStoreTest, SuppressedSavesWriteNothing) {
  MemoryKeyValueStore storage;
  SettingsStore store(storage);
  store.load();
  // While saves are suppressed, change still edits memory but writes nothing and returns false.
  store.suppressSave();
  EXPECT_TRUE(store.saveSuppressed());
  EXPECT_FALSE(store.change([](Settings& s) { s.gameplay.hazards = false; }));
  EXPECT_EQ(storage.get(kSettingsKey), std::nullopt);
  EXPECT_FALSE(store.settings().gameplay.hazards);  // changed in memory
  // Lifting suppression lets the next save write the record that was edited while suppressed.
  store.suppressSave(false);
  EXPECT_TRUE(store.save());
  EXPECT_EQ(loadFrom(*storage.get(kSettingsKey)).gameplay.hazards, false);
}

TEST(SettingsStoreTest, LoadAssignsInPlaceAndTwiceGivesTheSame) {
  MemoryKeyValueStore storage;
  SettingsStore store(storage);
  // References into the live record are taken before load, to show that load assigns into the same
  // objects rather than replacing them.
  Settings& live = store.settings();
  VideoSettings& video = live.video;
  std::vector<std::string>& punch = live.keys.p1[KeyAction::PUNCH];
  storage.set(kSettingsKey, R"({"revision": 6, "video": {"bloom": false}, "keys": {"p1": {"punch": ["KeyP"]}}})");
  EXPECT_EQ(&store.load(), &live);
  EXPECT_FALSE(video.bloom);
  EXPECT_EQ(punch, Keys{"KeyP"});
  Settings first = live;
  // A second load of the same text gives an equal record and still writes nothing.
  store.load();
  EXPECT_EQ(live, first);
  EXPECT_EQ(storage.entries().size(), 1u);  // loading writes nothing
}

TEST(SettingsCrossWindow, MergesInPlaceWithoutSaving) {
  MemoryKeyValueStore storage;
  SettingsStore store(storage);
  store.load();
  // This reference is taken before the merge, to show that the merge writes into the live section.
  GameplaySettings& gameplay = store.settings().gameplay;
  const std::string other = R"({"gameplay": {"speed": 9, "bogus": 1}, "sound": {"soundVol": "x"}, "revision": 6})";
  // Like load, the merge skips unknown keys and unusable values; it returns true and leaves
  // storage empty.
  EXPECT_TRUE(store.mergeFromOtherWindow(other));
  EXPECT_EQ(gameplay.speed, 9);
  Settings expected = defaultSettings();
  expected.gameplay.speed = 9;
  EXPECT_EQ(store.settings(), expected);
  EXPECT_EQ(storage.get(kSettingsKey), std::nullopt);
}

TEST(SettingsCrossWindow, IgnoresRemovalUnusableTextAndSuppression) {
  MemoryKeyValueStore storage;
  SettingsStore store(storage);
  store.load();
  store.settings().gameplay.speed = 2;
  // An absent value, as for a removed key, unparsable text and non-object JSON all make the merge
  // return false and leave memory unchanged.
  EXPECT_FALSE(store.mergeFromOtherWindow(std::nullopt));
  EXPECT_FALSE(store.mergeFromOtherWindow("{"));
  EXPECT_FALSE(store.mergeFromOtherWindow("[1]"));
  EXPECT_EQ(store.settings().gameplay.speed, 2);
  // While saves are suppressed, a merge is refused even for valid text.
  store.suppressSave();
  EXPECT_FALSE(store.mergeFromOtherWindow(R"({"gameplay": {"speed": 9}})"));
  EXPECT_EQ(store.settings().gameplay.speed, 2);
}

TEST(SettingsCrossWindow, OnlyMergesAndKeepsTheCurrentRevision) {
  MemoryKeyValueStore storage;
  SettingsStore store(storage);
  store.load();
  // Only the merge: no migrations (an old window's language text stays as written), revision stays 6.
  EXPECT_TRUE(store.mergeFromOtherWindow(R"({"revision": 5, "language": "de", "video": {"hdFont": "smooth"}})"));
  EXPECT_EQ(store.settings().language, "de");
  EXPECT_EQ(store.settings().video.hdFont, "smooth");
  EXPECT_EQ(store.settings().revision, 6);
}

TEST(SettingsMerge, NonObjectGivesDefaultsAndCountsNothing) {
  // The count starts at -1 so the check shows it is written as 0, not left untouched.
  int invalid = -1;
  EXPECT_EQ(mergeStoredSettings(Json(5), &invalid), defaultSettings());
  EXPECT_EQ(invalid, 0);
  // settingsFromStoredText gives nullopt for text that is not a JSON object, and a saved default
  // record reads back equal to the defaults.
  EXPECT_EQ(settingsFromStoredText("[]", builtInLanguage), std::nullopt);
  EXPECT_EQ(settingsFromStoredText(settingsToJson(defaultSettings()), builtInLanguage), defaultSettings());
}

}  // namespace
}  // namespace icx
