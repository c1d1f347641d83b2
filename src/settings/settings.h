#pragma once
// The settings record: every user preference in one nested record with fixed sections,
// built from defaults, merged with what is stored, repaired and migrated to revision 6, kept as the
// one live copy that every part reads and writes directly, and saved whole after each change as
// one JSON text under the storage key "icx3870r.settings".
//
// Hardening (faults mended; see settings.cpp for the details):
// - Stored values are type- and range-checked: a value of the wrong type falls back to the key's
//   default, a number out of range is clamped (and truncated to an integer), a section that is not
//   an object counts as missing, and non-text entries of a text list are dropped.
// - The migrations read the stored revision, keys and values from the raw stored record (a missing
//   or non-numeric revision counts as 0), not from the merged record.
// - Unparsable stored text (or JSON that is not an object, or nested deeper than 64 levels) still
//   gives the defaults, but is first copied under "icx3870r.settings.corrupt" so that the next
//   save does not lose it silently.
#include <array>
#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kv_store.h"
#include "platform/log.h"

namespace icx {

inline constexpr std::string_view kSettingsKey = "icx3870r.settings";
inline constexpr std::string_view kSettingsBackupKey = "icx3870r.settings.corrupt";
inline constexpr int kSettingsRevision = 6;

// The actions of a key binding set, in the stored order.
enum class KeyAction {
  JUMP_UP, JUMP_RIGHT, WALK_RIGHT, DUCK_FORWARD, DUCK, DUCK_BACK, WALK_BACK, JUMP_LEFT,
  PUNCH, KICK, SPECIAL, SCRAP, DESTRUCTION, FIRE_ICE,
};
inline constexpr std::size_t kKeyActionCount = 14;
// The stored name: "jumpUp", ..., "fireIce".
std::string_view keyActionName(KeyAction action);

// One player's key bindings: for each action a list of key codes ("KeyW", "ArrowUp", ...).
struct KeyBindings {
  std::array<std::vector<std::string>, kKeyActionCount> keys;

  std::vector<std::string>& operator[](KeyAction a) { return keys[static_cast<std::size_t>(a)]; }
  const std::vector<std::string>& operator[](KeyAction a) const { return keys[static_cast<std::size_t>(a)]; }
  bool operator==(const KeyBindings&) const = default;
};

// The controls' key presets: layout "classic" (the settings default) or "modern"; player 0 or 1.
// Any other layout gives the classic preset.
KeyBindings keyPreset(std::string_view layout, int player);

struct VideoSettings {
  std::string graphics = "remastered";  // "classic" / "remastered"
  std::string classicFilter = "sharp";  // "sharp" / "smooth" / "crt"
  bool classicWidescreen = false;
  bool crossfade = true;
  bool screenShake = true;
  bool fullscreen = false;
  bool bloom = true;
  bool motionSmoothing = true;
  std::string hdResolution = "auto";  // "auto", or any other text for full resolution
  bool hdArtwork = true;
  std::string hdFont = "type";  // "type" / "smooth" / "pixel"
  bool hdHud = true;
  bool fxParticles = true;
  bool fxLighting = true;
  bool fxImpact = true;
  bool fxAtmosphere = true;
  bool operator==(const VideoSettings&) const = default;
};

struct SoundSettings {
  int soundVol = 7;  // 0..10
  int musicVol = 6;  // 0..10
  bool enhancedMusic = true;
  bool acoustics = true;
  bool impactBass = true;
  bool ambience = true;
  std::string myMusic = "fights";  // "off" / "fights" / "always"
  std::string announcer = "male";  // "off" / "male" / "female"
  bool operator==(const SoundSettings&) const = default;
};

struct GameplaySettings {
  int speed = 5;       // 0..10; the game speed is speed + 5
  int fightMode = 0;   // 0 NORMAL, 1 HYPER
  int power1 = 5;      // 0..7
  int power2 = 5;      // 0..7
  bool hazards = true;
  int difficulty = 1;  // 0..6
  int rounds = 1;      // 0..3
  bool saveReplays = true;
  bool victoryScreens = true;
  bool fightCamera = false;
  bool operator==(const GameplaySettings&) const = default;
};

struct AdvancedSettings {
  bool rehitMode = false;
  bool defensiveThrows = false;
  int throwRange = 100;  // percent 0..300 (menu step × 20)
  int jumpHeight = 100;  // percent 80..130 (menu step × 5 + 80)
  int hitPause = 4;      // ticks 0..10
  int vitality = 100;    // percent 80..400 (menu step × 20 + 80)
  int knockDown = 0;     // 0 NONE, 1 KICKS, 2 PUNCHES, 3 BOTH
  int blockDamage = 0;   // percent 0..35 (menu step × 5)
  bool operator==(const AdvancedSettings&) const = default;
};

struct KeySettings {
  int ctrlType1 = 0;  // control type 0..5 (KEYBOARD 0, GAMEPAD 1, NETWORK 2, AI 3, REC 4, SPECTATOR 5)
  int ctrlType2 = 0;
  int gamepad1 = -1;  // gamepad index, −1 none
  int gamepad2 = -1;
  std::string gamepad1Id;
  std::string gamepad2Id;
  bool rumble = true;
  bool autoPads = true;
  std::string layout = "classic";     // "classic" / "modern"
  std::string padLayout = "modern";   // "classic" / "modern"
  bool specialButton = true;
  bool finisherKeys = false;
  std::string touch = "auto";  // "auto" / "on" / "off"
  KeyBindings p1 = keyPreset("classic", 0);
  KeyBindings p2 = keyPreset("classic", 1);
  bool operator==(const KeySettings&) const = default;
};

struct TournamentSettings {
  std::string lastName;
  bool operator==(const TournamentSettings&) const = default;
};

struct LanSettings {
  std::string name;
  std::string address;
  bool operator==(const LanSettings&) const = default;
};

struct TrainingSettings {
  int har = 0;
  int pilot = 0;
  int opponent = 5;
  int arena = 0;
  int dummy = 0;
  bool inputDisplay = true;
  bool frameData = true;
  bool hitboxes = false;
  std::string reversal = "off";
  std::vector<std::string> trialsDone;
  nlohmann::json tape = nullptr;  // an object (the training recording) or null
  bool operator==(const TrainingSettings&) const = default;
};

struct Settings {
  VideoSettings video;
  SoundSettings sound;
  GameplaySettings gameplay;
  AdvancedSettings advanced;
  KeySettings keys;
  TournamentSettings tournament;
  LanSettings lan;
  TrainingSettings training;
  std::string language = "auto";  // "auto" or a language code
  bool setupDone = false;
  int revision = kSettingsRevision;
  bool operator==(const Settings&) const = default;
};

// A fresh default record.
Settings defaultSettings();

// Whether a language code can be chosen (the load's last repair). The default asks the language
// table.
using LanguageCheck = std::function<bool(std::string_view code)>;
bool builtInLanguage(std::string_view code);

// The record as the stored JSON text (every section and key, nothing else).
std::string settingsToJson(const Settings& settings);

// The merge: a fresh default record with every valid stored value taken over (checked and
// clamped; unknown keys dropped). A stored value that is not an object gives the defaults.
// `invalidValues`, when given, counts the stored values that were present but unusable.
Settings mergeStoredSettings(const nlohmann::json& stored, int* invalidValues = nullptr);

// The merge, then the repairs and migrations, from the stored text; nothing when it is not a JSON
// object.
std::optional<Settings> settingsFromStoredText(std::string_view text, const LanguageCheck& languageAvailable,
                                               int* invalidValues = nullptr);

// The ADVANCED menu's steps: the menu shows a step, the record stores a value.
enum class AdvancedStep { THROW_RANGE, JUMP_HEIGHT, VITALITY, BLOCK_DAMAGE };
struct StepScale {
  int factor;
  int offset;
  int maxStep;
};
StepScale advancedStepScale(AdvancedStep field);
// value = step × factor + offset (the step clamped to 0..maxStep).
int advancedValueFromStep(AdvancedStep field, int step);
// step = trunc((value − offset) / factor), clamped to 0..maxStep.
int advancedStepFromValue(AdvancedStep field, int value);

// The settings service: the live record, its loading and saving.
class SettingsStore {
 public:
  explicit SettingsStore(platform::KeyValueStore& storage, platform::Logger& logger = platform::defaultLogger(),
                         LanguageCheck languageAvailable = builtInLanguage);

  // Rebuilds the live record in place (references into it stay valid) and returns
  // it. Nothing stored, a storage that refuses access, or unparsable text give the defaults;
  // unparsable text is first kept under kSettingsBackupKey (unless saving is suppressed).
  Settings& load();

  // The live record; callers read and write its fields directly, then call `save`.
  Settings& settings() { return live_; }
  const Settings& settings() const { return live_; }

  // Writes the whole live record under kSettingsKey unless saving is suppressed.
  // Storage failures are ignored (the record in memory stays authoritative); returns whether it
  // was written.
  bool save();

  // Changes the live record through `edit` and saves it.
  template <class Edit>
  bool change(Edit&& edit) {
    edit(live_);
    return save();
  }

  // While on, nothing is written and other windows' changes are not merged.
  void suppressSave(bool on = true) { suppressed_ = on; }
  bool saveSuppressed() const { return suppressed_; }

  // Cross-window update: another window wrote `storedText` under kSettingsKey (nothing: it removed
  // the key). Unless saving is suppressed, the text is merged (without repairs or migrations) into
  // the live record in place. Removal or unusable text leaves the live record as it is. Returns
  // whether the live record was updated (the caller then applies it); nothing is saved.
  bool mergeFromOtherWindow(const std::optional<std::string>& storedText);

  void setLanguageCheck(LanguageCheck languageAvailable) { languageAvailable_ = std::move(languageAvailable); }

 private:
  platform::KeyValueStore& storage_;
  platform::Logger& logger_;
  LanguageCheck languageAvailable_;
  Settings live_;
  bool suppressed_ = false;
};

}  // namespace icx
