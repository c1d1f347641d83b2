#include "settings/settings.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <set>

#include "lang/language_table.h"
#include "platform/json_text.h"

namespace icx {

using Json = nlohmann::json;

namespace {

constexpr std::array<std::string_view, kKeyActionCount> kActionNames = {
    "jumpUp", "jumpRight", "walkRight", "duckForward", "duck", "duckBack", "walkBack",
    "jumpLeft", "punch", "kick", "special", "scrap", "destruction", "fireIce",
};

using Keys = std::vector<std::string>;

// The controls' key presets, in action order.
const std::array<Keys, kKeyActionCount> kClassicP1 = {
    Keys{"ArrowUp", "Numpad8"}, Keys{"PageUp", "Numpad9"}, Keys{"ArrowRight", "Numpad6"},
    Keys{"PageDown", "Numpad3"}, Keys{"ArrowDown", "Numpad2", "Numpad5"}, Keys{"End", "Numpad1"},
    Keys{"ArrowLeft", "Numpad4"}, Keys{"Home", "Numpad7"}, Keys{"Enter", "NumpadEnter", "Numpad0"},
    Keys{"ShiftRight", "NumpadDecimal", "NumpadAdd"}, Keys{"Slash", "NumpadSubtract"}, Keys{"Comma"},
    Keys{"Period"}, Keys{"Semicolon"},
};
const std::array<Keys, kKeyActionCount> kClassicP2 = {
    Keys{"KeyW"}, Keys{"KeyE"}, Keys{"KeyD"}, Keys{"KeyC"}, Keys{"KeyX", "KeyS"}, Keys{"KeyZ"}, Keys{"KeyA"},
    Keys{"KeyQ"}, Keys{"ControlLeft", "KeyF"}, Keys{"ShiftLeft", "KeyG"}, Keys{"KeyH"}, Keys{"KeyR"},
    Keys{"KeyT"}, Keys{"KeyY"},
};
const std::array<Keys, kKeyActionCount> kModernP1 = {
    Keys{"KeyW"}, Keys{}, Keys{"KeyD"}, Keys{}, Keys{"KeyS"}, Keys{}, Keys{"KeyA"}, Keys{},
    Keys{"KeyJ", "KeyF"}, Keys{"KeyK", "KeyG"}, Keys{"KeyL", "KeyH"}, Keys{"KeyU", "KeyR"},
    Keys{"KeyI", "KeyT"}, Keys{"KeyO", "KeyY"},
};
const std::array<Keys, kKeyActionCount> kModernP2 = {
    Keys{"ArrowUp"}, Keys{}, Keys{"ArrowRight"}, Keys{}, Keys{"ArrowDown"}, Keys{}, Keys{"ArrowLeft"}, Keys{},
    Keys{"Comma", "Numpad1"}, Keys{"Period", "Numpad2"}, Keys{"Slash", "Numpad3"},
    Keys{"Semicolon", "Numpad4"}, Keys{"Quote", "Numpad5"}, Keys{"BracketRight", "Numpad6"},
};

// Ranges of the integer keys whose range is open: large enough for any list index the
// game can have (the menus check the values against what is installed).
constexpr int kMaxIndex = 65535;
constexpr int kMaxGamepad = 255;

const StepScale kStepScales[] = {
    {20, 0, 15},   // THROW_RANGE: 0 %..300 %
    {5, 80, 10},   // JUMP_HEIGHT: 80 %..130 %
    {20, 80, 16},  // VITALITY: 80 %..400 %
    {5, 0, 7},     // BLOCK_DAMAGE: 0 %..35 %
};

int stepMin(AdvancedStep f) { return advancedStepScale(f).offset; }
int stepMax(AdvancedStep f) {
  StepScale s = advancedStepScale(f);
  return s.offset + s.factor * s.maxStep;
}

// Every key of the record, with its type and range, visited in the stored order. One walk serves
// the merge (reading) and the writer; `S` is Settings or const Settings.
template <class S, class V>
void visitSettings(S& s, V& v) {
  v.section("video", [&] {
    auto& x = s.video;
    v.choice("graphics", x.graphics, {"classic", "remastered"});
    v.choice("classicFilter", x.classicFilter, {"sharp", "smooth", "crt"});
    v.boolean("classicWidescreen", x.classicWidescreen);
    v.boolean("crossfade", x.crossfade);
    v.boolean("screenShake", x.screenShake);
    v.boolean("fullscreen", x.fullscreen);
    v.boolean("bloom", x.bloom);
    v.boolean("motionSmoothing", x.motionSmoothing);
    v.text("hdResolution", x.hdResolution);
    v.boolean("hdArtwork", x.hdArtwork);
    v.choice("hdFont", x.hdFont, {"type", "smooth", "pixel"});
    v.boolean("hdHud", x.hdHud);
    v.boolean("fxParticles", x.fxParticles);
    v.boolean("fxLighting", x.fxLighting);
    v.boolean("fxImpact", x.fxImpact);
    v.boolean("fxAtmosphere", x.fxAtmosphere);
  });
  v.section("sound", [&] {
    auto& x = s.sound;
    v.integer("soundVol", x.soundVol, 0, 10);
    v.integer("musicVol", x.musicVol, 0, 10);
    v.boolean("enhancedMusic", x.enhancedMusic);
    v.boolean("acoustics", x.acoustics);
    v.boolean("impactBass", x.impactBass);
    v.boolean("ambience", x.ambience);
    v.choice("myMusic", x.myMusic, {"off", "fights", "always"});
    v.choice("announcer", x.announcer, {"off", "male", "female"});
  });
  v.section("gameplay", [&] {
    auto& x = s.gameplay;
    v.integer("speed", x.speed, 0, 10);
    v.integer("fightMode", x.fightMode, 0, 1);
    v.integer("power1", x.power1, 0, 7);
    v.integer("power2", x.power2, 0, 7);
    v.boolean("hazards", x.hazards);
    v.integer("difficulty", x.difficulty, 0, 6);
    v.integer("rounds", x.rounds, 0, 3);
    v.boolean("saveReplays", x.saveReplays);
    v.boolean("victoryScreens", x.victoryScreens);
    v.boolean("fightCamera", x.fightCamera);
  });
  v.section("advanced", [&] {
    auto& x = s.advanced;
    v.boolean("rehitMode", x.rehitMode);
    v.boolean("defensiveThrows", x.defensiveThrows);
    v.integer("throwRange", x.throwRange, stepMin(AdvancedStep::THROW_RANGE), stepMax(AdvancedStep::THROW_RANGE));
    v.integer("jumpHeight", x.jumpHeight, stepMin(AdvancedStep::JUMP_HEIGHT), stepMax(AdvancedStep::JUMP_HEIGHT));
    v.integer("hitPause", x.hitPause, 0, 10);
    v.integer("vitality", x.vitality, stepMin(AdvancedStep::VITALITY), stepMax(AdvancedStep::VITALITY));
    v.integer("knockDown", x.knockDown, 0, 3);
    v.integer("blockDamage", x.blockDamage, stepMin(AdvancedStep::BLOCK_DAMAGE), stepMax(AdvancedStep::BLOCK_DAMAGE));
  });
  v.section("keys", [&] {
    auto& x = s.keys;
    v.integer("ctrlType1", x.ctrlType1, 0, 5);
    v.integer("ctrlType2", x.ctrlType2, 0, 5);
    v.integer("gamepad1", x.gamepad1, -1, kMaxGamepad);
    v.integer("gamepad2", x.gamepad2, -1, kMaxGamepad);
    v.text("gamepad1Id", x.gamepad1Id);
    v.text("gamepad2Id", x.gamepad2Id);
    v.boolean("rumble", x.rumble);
    v.boolean("autoPads", x.autoPads);
    v.choice("layout", x.layout, {"classic", "modern"});
    v.choice("padLayout", x.padLayout, {"classic", "modern"});
    v.boolean("specialButton", x.specialButton);
    v.boolean("finisherKeys", x.finisherKeys);
    v.choice("touch", x.touch, {"auto", "on", "off"});
    for (auto* player : {&x.p1, &x.p2}) {
      v.section(player == &x.p1 ? "p1" : "p2", [&] {
        for (std::size_t a = 0; a < kKeyActionCount; ++a) v.textList(kActionNames[a], player->keys[a]);
      });
    }
  });
  v.section("tournament", [&] { v.text("lastName", s.tournament.lastName); });
  v.section("lan", [&] {
    v.text("name", s.lan.name);
    v.text("address", s.lan.address);
  });
  v.section("training", [&] {
    auto& x = s.training;
    v.integer("har", x.har, 0, kMaxIndex);
    v.integer("pilot", x.pilot, 0, kMaxIndex);
    v.integer("opponent", x.opponent, 0, kMaxIndex);
    v.integer("arena", x.arena, 0, kMaxIndex);
    v.integer("dummy", x.dummy, 0, kMaxIndex);
    v.boolean("inputDisplay", x.inputDisplay);
    v.boolean("frameData", x.frameData);
    v.boolean("hitboxes", x.hitboxes);
    v.text("reversal", x.reversal);
    v.textList("trialsDone", x.trialsDone);
    v.recordOrNull("tape", x.tape);
  });
  v.text("language", s.language);
  v.boolean("setupDone", s.setupDone);
  v.integer("revision", s.revision, 0, kMaxIndex);
}

// Reads stored values into a default record. `at` is the stored object of the current section, or
// null when the section is missing or not an object (then every key keeps its default).
class MergeVisitor {
 public:
  explicit MergeVisitor(const Json* root) : at_(root && root->is_object() ? root : nullptr) {}
  int invalid = 0;

  template <class F>
  void section(std::string_view key, F&& body) {
    const Json* outer = at_;
    const Json* inner = find(key);
    if (inner && !inner->is_object()) {
      ++invalid;
      inner = nullptr;
    }
    at_ = inner;
    body();
    at_ = outer;
  }

  void boolean(std::string_view key, bool& value) {
    if (const Json* j = find(key)) {
      if (j->is_boolean()) value = j->get<bool>();
      else ++invalid;
    }
  }

  void integer(std::string_view key, int& value, int min, int max) {
    if (const Json* j = find(key)) {
      if (!j->is_number()) {
        ++invalid;
        return;
      }
      // Clamp as a double before converting, so no value is out of the int range (a trap in wasm).
      double d = j->get<double>();
      if (!(d >= min)) d = min;  // also NaN (not produced by the parser, but cheap to exclude)
      if (d > max) d = max;
      value = static_cast<int>(std::trunc(d));
      if (value != j->get<double>()) ++invalid;
    }
  }

  void text(std::string_view key, std::string& value) {
    if (const Json* j = find(key)) {
      if (j->is_string()) value = j->get<std::string>();
      else ++invalid;
    }
  }

  void choice(std::string_view key, std::string& value, std::initializer_list<std::string_view> allowed) {
    if (const Json* j = find(key)) {
      if (j->is_string() && std::find(allowed.begin(), allowed.end(), j->get_ref<const std::string&>()) != allowed.end())
        value = j->get<std::string>();
      else
        ++invalid;
    }
  }

  void textList(std::string_view key, std::vector<std::string>& value) {
    if (const Json* j = find(key)) {
      if (!j->is_array()) {
        ++invalid;
        return;
      }
      value.clear();
      for (const Json& e : *j) {
        if (e.is_string()) value.push_back(e.get<std::string>());
        else ++invalid;
      }
    }
  }

  void recordOrNull(std::string_view key, Json& value) {
    if (const Json* j = find(key)) {
      if (j->is_object() || j->is_null()) value = *j;
      else ++invalid;
    }
  }

 private:
  const Json* find(std::string_view key) const {
    if (!at_) return nullptr;
    auto it = at_->find(key);
    return it == at_->end() ? nullptr : &*it;
  }

  const Json* at_;
};

class WriteVisitor {
 public:
  Json root = Json::object();

  template <class F>
  void section(std::string_view key, F&& body) {
    Json* outer = at_;
    Json& inner = (*at_)[std::string(key)] = Json::object();
    at_ = &inner;
    body();
    at_ = outer;
  }
  void boolean(std::string_view key, const bool& value) { put(key, value); }
  void integer(std::string_view key, const int& value, int, int) { put(key, value); }
  void text(std::string_view key, const std::string& value) { put(key, value); }
  void choice(std::string_view key, const std::string& value, std::initializer_list<std::string_view>) {
    put(key, value);
  }
  void textList(std::string_view key, const std::vector<std::string>& value) { put(key, value); }
  void recordOrNull(std::string_view key, const Json& value) {
    put(key, value.is_object() ? value : Json(nullptr));
  }

 private:
  template <class T>
  void put(std::string_view key, const T& value) {
    (*at_)[std::string(key)] = value;
  }
  Json* at_ = &root;
};

// The raw stored value at a path of object keys, or null.
const Json* raw(const Json& stored, std::initializer_list<std::string_view> path) {
  const Json* at = &stored;
  for (std::string_view key : path) {
    if (!at->is_object()) return nullptr;
    auto it = at->find(key);
    if (it == at->end()) return nullptr;
    at = &*it;
  }
  return at;
}

// The stored revision: a number, else 0 (missing or not a number).
double storedRevision(const Json& stored) {
  const Json* r = raw(stored, {"revision"});
  return r && r->is_number() ? r->get<double>() : 0.0;
}

// Whether the stored keys section holds a usable binding list for p1's `action`.
bool storedBinding(const Json& stored, std::string_view action) {
  const Json* b = raw(stored, {"keys", "p1", action});
  return b && b->is_array();
}

// The key codes bound to any action of either player, except the actions in `except`.
std::set<std::string, std::less<>> usedKeys(const KeySettings& keys, std::initializer_list<KeyAction> except) {
  std::set<std::string, std::less<>> used;
  for (const KeyBindings* player : {&keys.p1, &keys.p2}) {
    for (std::size_t a = 0; a < kKeyActionCount; ++a) {
      if (std::find(except.begin(), except.end(), static_cast<KeyAction>(a)) != except.end()) continue;
      used.insert((*player).keys[a].begin(), (*player).keys[a].end());
    }
  }
  return used;
}

Keys withoutUsed(const Keys& keys, const std::set<std::string, std::less<>>& used) {
  Keys out;
  for (const std::string& k : keys)
    if (!used.contains(k)) out.push_back(k);
  return out;
}

// The repairs and migrations after the merge, in this order, reading the stored facts from the raw
// record.
void repairAndMigrate(Settings& s, const Json& stored, const LanguageCheck& languageAvailable) {
  const double revision = storedRevision(stored);
  KeySettings& keys = s.keys;

  // No stored p1 special binding: the layout's special keys, minus keys of other actions
  // (scrap, destruction, fireIce and special themselves excluded from that test).
  if (!storedBinding(stored, "special")) {
    auto used = usedKeys(keys, {KeyAction::SPECIAL, KeyAction::SCRAP, KeyAction::DESTRUCTION, KeyAction::FIRE_ICE});
    keys.p1[KeyAction::SPECIAL] = withoutUsed(keyPreset(keys.layout, 0)[KeyAction::SPECIAL], used);
    keys.p2[KeyAction::SPECIAL] = withoutUsed(keyPreset(keys.layout, 1)[KeyAction::SPECIAL], used);
  }

  // No stored p1 scrap binding: scrap, destruction and fireIce of both players from the stored
  // layout's row, minus keys of other actions (special, just settled, counts as another action).
  if (!storedBinding(stored, "scrap")) {
    auto used = usedKeys(keys, {KeyAction::SCRAP, KeyAction::DESTRUCTION, KeyAction::FIRE_ICE});
    for (int player = 0; player < 2; ++player) {
      KeyBindings preset = keyPreset(keys.layout, player);
      KeyBindings& target = player == 0 ? keys.p1 : keys.p2;
      for (KeyAction a : {KeyAction::SCRAP, KeyAction::DESTRUCTION, KeyAction::FIRE_ICE})
        target[a] = withoutUsed(preset[a], used);
    }
  }

  // Revision below 3: the "smooth" font became the typeface.
  if (revision < 3 && s.video.hdFont == "smooth") s.video.hdFont = "type";

  // An announcer that is not one of the voices: false meant "off", anything else "male".
  if (const Json* a = raw(stored, {"sound", "announcer"})) {
    bool valid = a->is_string() && (*a == "off" || *a == "male" || *a == "female");
    if (!valid) s.sound.announcer = (a->is_boolean() && !a->get<bool>()) ? "off" : "male";
  }

  // Revision below 6: the language was a text file name.
  if (revision < 6) {
    const Json* l = raw(stored, {"language"});
    s.language = (l && l->is_string() && *l == "GERMAN.DAT") ? "de" : "auto";
  }

  // A language that cannot be chosen.
  if (s.language != "auto" && !(languageAvailable && languageAvailable(s.language))) s.language = "auto";

  s.revision = kSettingsRevision;
}

}  // namespace

std::string_view keyActionName(KeyAction action) { return kActionNames.at(static_cast<std::size_t>(action)); }

KeyBindings keyPreset(std::string_view layout, int player) {
  const bool modern = layout == "modern";
  const auto& table = player == 1 ? (modern ? kModernP2 : kClassicP2) : (modern ? kModernP1 : kClassicP1);
  KeyBindings b;
  b.keys = table;
  return b;
}

Settings defaultSettings() { return Settings{}; }

bool builtInLanguage(std::string_view code) {
  return lang::isSupported(code);
}

std::string settingsToJson(const Settings& settings) {
  WriteVisitor w;
  visitSettings(settings, w);
  // Texts that are not UTF-8 (possible only natively) get U+FFFD instead of stopping every save.
  return w.root.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Settings mergeStoredSettings(const Json& stored, int* invalidValues) {
  Settings s = defaultSettings();
  MergeVisitor m(&stored);
  visitSettings(s, m);
  if (invalidValues) *invalidValues = m.invalid;
  return s;
}

std::optional<Settings> settingsFromStoredText(std::string_view text, const LanguageCheck& languageAvailable,
                                               int* invalidValues) {
  Json stored = platform::parseJson(text);
  if (!stored.is_object()) return std::nullopt;  // unparsable, too deeply nested, or not a record
  Settings s = mergeStoredSettings(stored, invalidValues);
  repairAndMigrate(s, stored, languageAvailable);
  return s;
}

StepScale advancedStepScale(AdvancedStep field) { return kStepScales[static_cast<int>(field)]; }

int advancedValueFromStep(AdvancedStep field, int step) {
  StepScale s = advancedStepScale(field);
  return std::clamp(step, 0, s.maxStep) * s.factor + s.offset;
}

int advancedStepFromValue(AdvancedStep field, int value) {
  StepScale s = advancedStepScale(field);
  // Integer division truncates toward zero, as the menu's "truncated"; in 64 bits no difference
  // can overflow.
  long long step = (static_cast<long long>(value) - s.offset) / s.factor;
  return static_cast<int>(std::clamp<long long>(step, 0, s.maxStep));
}

SettingsStore::SettingsStore(platform::KeyValueStore& storage, platform::Logger& logger, LanguageCheck languageAvailable)
    : storage_(storage), logger_(logger), languageAvailable_(std::move(languageAvailable)) {}

Settings& SettingsStore::load() {
  Settings next = defaultSettings();
  try {
    std::optional<std::string> text;
    try {
      text = storage_.get(kSettingsKey);
    } catch (const std::exception& e) {
      logger_.warn(std::string("[platform] settings: the storage refused access, using the defaults: ") + e.what());
    }
    if (text) {
      int invalid = 0;
      if (std::optional<Settings> loaded = settingsFromStoredText(*text, languageAvailable_, &invalid)) {
        next = std::move(*loaded);
        if (invalid > 0)
          logger_.warn("[platform] settings: " + std::to_string(invalid) +
                       " stored values were unusable and were replaced or clamped");
      } else if (!suppressed_) {
        // Loading gives the defaults here, and the next save would overwrite the text for good:
        // keep it under a backup key first.
        try {
          storage_.set(kSettingsBackupKey, *text);
          logger_.warn("[platform] settings: the stored record is unreadable; using the defaults, the old text is "
                       "kept under " + std::string(kSettingsBackupKey));
        } catch (const std::exception& e) {
          logger_.warn(std::string("[platform] settings: the stored record is unreadable and could not be kept: ") +
                       e.what());
        }
      }
    }
  } catch (const std::exception& e) {
    // Whatever fails while loading gives the defaults.
    next = defaultSettings();
    logger_.warn(std::string("[platform] settings: load failed, using the defaults: ") + e.what());
  }
  live_ = std::move(next);  // in place: the live object (and its sections) keep their addresses
  return live_;
}

bool SettingsStore::save() {
  if (suppressed_) return false;
  try {
    storage_.set(kSettingsKey, settingsToJson(live_));
    return true;
  } catch (const std::exception&) {
    return false;  // storage failures (and texts that are not UTF-8) are ignored
  }
}

bool SettingsStore::mergeFromOtherWindow(const std::optional<std::string>& storedText) {
  if (suppressed_ || !storedText) return false;
  Json stored = platform::parseJson(*storedText);
  if (!stored.is_object()) return false;
  Settings merged = mergeStoredSettings(stored);
  // The live record is always of the current format, whatever revision the other window wrote
  // (saving an older revision would run the migrations again at the next load).
  merged.revision = kSettingsRevision;
  live_ = std::move(merged);  // field by field into the existing objects
  return true;
}

}  // namespace icx
