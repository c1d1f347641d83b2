/*
 * Holds three file layers and caches the parses made from them. Lookups of the game's own files
 * try the imported layer and then the built-in one; the mods layer is read only for BK and AF
 * replacements, .WID pictures and `robotExists`. Every layer change goes through `changed`, which
 * bumps the generation and drops the parse caches, so the next lookup reads again; animation
 * scripts, mod tournaments and the text table are kept. Cached parses are keyed by upper-case name
 * and stored only after the reader returns, so a throwing read leaves no entry.
 */
#include "assets/asset_store.h"

#include <set>

#include "formats/errors.h"
#include "formats/text.h"

namespace icx::assets {

namespace {
// The references mod files are completed from: always the game's own, never a mod's replacement.
constexpr std::string_view kArenaReference = "ARENA0.BK";
constexpr std::string_view kRobotReference = "FIGHTR0.AF";
}  // namespace

AssetStore::AssetStore(platform::Logger& logger) : logger_(logger) {}

// `MODS` breaks out of the switch to the return below, which also covers any value outside the
// enum.
formats::GameFiles& AssetStore::files(Layer layer) {
  switch (layer) {
    case Layer::BUILT_IN: return builtIn_;
    case Layer::IMPORTED: return imported_;
    case Layer::MODS: break;
  }
  return mods_;
}

// Reuses the non-const selector; `files` only picks a member and changes nothing.
const formats::GameFiles& AssetStore::layer(Layer layer) const { return const_cast<AssetStore*>(this)->files(layer); }

void AssetStore::changed() {
  ++generation_;
  bks_.clear();
  afs_.clear();
  pics_.clear();
  tournaments_.clear();
  altPalettes_.reset();
  fonts_.reset();
}

void AssetStore::registerFile(Layer layer, std::string_view name, formats::SharedBytes bytes) {
  files(layer).registerFile(name, std::move(bytes));
  changed();
}

void AssetStore::registerFile(Layer layer, std::string_view name, formats::Bytes bytes) {
  files(layer).registerFile(name, std::move(bytes));
  changed();
}

void AssetStore::registerAll(Layer layer, formats::FileMap all) {
  files(layer).registerAll(std::move(all));
  changed();
}

// Only an actual removal counts as a change: removing an absent name keeps the generation and
// every cache.
void AssetStore::removeFile(Layer layer, std::string_view name) {
  if (files(layer).remove(name)) changed();
}

void AssetStore::clearLayer(Layer layer) {
  files(layer).clear();
  changed();
}

bool AssetStore::has(std::string_view name) const { return imported_.has(name) || builtIn_.has(name); }

// A name in neither layer is left to the built-in layer's `getShared`.
formats::SharedBytes AssetStore::getShared(std::string_view name) const {
  if (auto bytes = imported_.find(name)) return bytes;
  return builtIn_.getShared(name);
}

// The view points into bytes that the layer itself holds, so it is valid only until that file is
// replaced or removed.
std::span<const uint8_t> AssetStore::get(std::string_view name) const { return *getShared(name); }

// The set merges both layers: a name present in both appears once, and the result comes out
// ascending.
std::vector<std::string> AssetStore::list(std::string_view suffix) const {
  std::set<std::string> names;
  for (const auto* table : {&builtIn_, &imported_})
    for (auto& n : table->list(suffix)) names.insert(std::move(n));
  return {names.begin(), names.end()};
}

// The sink captures `this`, so it must not be used after the store is gone.
formats::LogSink AssetStore::logSink() {
  return [this](std::string_view line) { logger_.warn(line); };
}

// Upper-casing the key makes "main.bk" and "MAIN.BK" share one parse. A mod file is read leniently
// and completed from the reference through `get`, which never looks at mods, so a mod's own
// ARENA0.BK is never the reference. A missing reference throws before anything is cached.
std::shared_ptr<const formats::BkRaw> AssetStore::bkRaw(std::string_view name) {
  std::string key = formats::upperAscii(name);
  if (auto it = bks_.find(key); it != bks_.end()) return it->second;
  std::shared_ptr<formats::BkRaw> parsed;
  if (auto mod = mods_.find(key)) {
    parsed = std::make_shared<formats::BkRaw>(formats::readBk(*mod, true));
    formats::completeModArena(*parsed, formats::readBk(get(kArenaReference)), key);
  } else {
    parsed = std::make_shared<formats::BkRaw>(formats::readBk(get(name)));
  }
  return bks_.emplace(key, std::move(parsed)).first->second;
}

// The raw parse is shared and left untouched; `makeBkFile` builds a new file on each call, so
// changing one loaded file does not affect the next. The .WID picture is looked up in the mods
// layer only.
formats::BkFile AssetStore::loadBkFile(std::string_view name) {
  auto raw = bkRaw(name);
  std::optional<formats::ByteView> wid;
  auto widBytes = mods_.find(formats::widFileName(name));
  if (widBytes) wid = formats::ByteView(*widBytes);
  return formats::makeBkFile(*raw, name, wid, logSink());
}

// Same scheme as `bkRaw`: a mod file is read leniently and completed from the game's FIGHTR0.AF,
// never from a mod's.
std::shared_ptr<const formats::AfRaw> AssetStore::afRaw(std::string_view name) {
  std::string key = formats::upperAscii(name);
  if (auto it = afs_.find(key); it != afs_.end()) return it->second;
  std::shared_ptr<formats::AfRaw> parsed;
  if (auto mod = mods_.find(key)) {
    parsed = std::make_shared<formats::AfRaw>(formats::readAf(*mod, true));
    formats::completeModRobot(*parsed, formats::readAf(get(kRobotReference)));
  } else {
    parsed = std::make_shared<formats::AfRaw>(formats::readAf(get(name)));
  }
  return afs_.emplace(key, std::move(parsed)).first->second;
}

formats::AfFile AssetStore::loadAfFile(int robot) {
  std::string name = formats::robotFileName(robot);
  return formats::makeAfFile(*afRaw(name), name, logSink());
}

// A negative number is rejected before a file name is built; the mods layer and the game's layers
// both count.
bool AssetStore::robotExists(int robot) const {
  if (robot < 0) return false;
  std::string name = formats::robotFileName(robot);
  return mods_.has(name) || has(name);
}

// A missing file or a failed parse throws before `emplace`, so a file registered later is read on
// the next call.
formats::PicPhotos AssetStore::readPic(std::string_view name) {
  std::string key = formats::upperAscii(name);
  if (auto it = pics_.find(key); it != pics_.end()) return it->second;
  auto photos = std::make_shared<const std::vector<formats::PicPhoto>>(formats::parsePic(get(name)));
  return pics_.emplace(key, std::move(photos)).first->second;
}

// A null pointer means "not read yet"; `changed` resets it, which forces a fresh read.
std::shared_ptr<const std::vector<formats::Palette>> AssetStore::altPalettes() {
  if (!altPalettes_)
    altPalettes_ = std::make_shared<const std::vector<formats::Palette>>(formats::readAltPalettes(get("ALTPALS.DAT")));
  return altPalettes_;
}

std::shared_ptr<const formats::Fonts> AssetStore::fonts() {
  if (!fonts_) fonts_ = std::make_shared<const formats::Fonts>(formats::readFonts(get("CHARSMAL.DAT"), get("GRAPHCHR.DAT")));
  return fonts_;
}

// Mod tournaments are matched on the name exactly as given, before the case-insensitive game
// cache, so "war.trn" does not find a mod registered as "WAR.TRN".
formats::TournamentPtr AssetStore::tournament(std::string_view name) {
  if (auto it = modTournaments_.find(name); it != modTournaments_.end()) return it->second;
  std::string key = formats::upperAscii(name);
  if (auto it = tournaments_.find(key); it != tournaments_.end()) return it->second;
  auto t = std::make_shared<const formats::Tournament>(formats::readTrn(get(name), key));
  return tournaments_.emplace(key, std::move(t)).first->second;
}

// Registering or removing does not call `changed`, so the generation and the cached game parses
// stay.
void AssetStore::registerTournament(std::string_view name, formats::TournamentPtr t) {
  if (t) modTournaments_[std::string(name)] = std::move(t);
  else if (auto it = modTournaments_.find(name); it != modTournaments_.end()) modTournaments_.erase(it);
}

// `std::map` iterates in key order, which gives the sorted list.
std::vector<std::string> AssetStore::modTournaments() const {
  std::vector<std::string> names;
  for (const auto& [name, t] : modTournaments_) names.push_back(name);
  return names;
}

// `changed` never clears `scripts_`, and map nodes do not move, so the returned reference lasts as
// long as the store.
const formats::AnimationScript& AssetStore::animationScript(std::string_view text) {
  if (auto it = scripts_.find(text); it != scripts_.end()) return *it->second;
  auto parsed = std::make_unique<const formats::AnimationScript>(formats::parseAnimation(text));
  return *scripts_.emplace(std::string(text), std::move(parsed)).first->second;
}

// An absent file gives an empty list without logging; only `FormatError` is caught and logged, and
// any other exception still propagates.
std::vector<std::string> AssetStore::tableOrNothing(std::string_view name) {
  if (!has(name)) return {};
  try {
    return formats::parseTextTable(get(name));
  } catch (const formats::FormatError& e) {
    logger_.warn("[engine] " + std::string(name) + ": " + e.what());
    return {};
  }
}

// German is used only for code "de" when GERMAN.DAT exists; otherwise null is passed, so "de"
// without it falls from the translated entries straight to English.
void AssetStore::buildTextTable(std::string_view code, const std::vector<std::string>* translated) {
  std::vector<std::string> english = tableOrNothing("ENGLISH.DAT");
  std::vector<std::string> german;
  const bool withGerman = code == "de" && has("GERMAN.DAT");
  if (withGerman) german = tableOrNothing("GERMAN.DAT");
  texts_.install(formats::composeTextTable(code, english, withGerman ? &german : nullptr, translated));
}

}  // namespace icx::assets
