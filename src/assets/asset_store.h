#pragma once
// The game's assets: the game files in layers and the parses made from them. Created by the game's
// owner and passed down; nothing here is process-wide, so two games can live in one process.
//
// Layers, lowest first: the built-in set, an imported set over it (file by file), and mods over
// both. The game's own files are the built-in and imported layers; mods replace BK and AF files
// (read leniently and completed from the game's own ARENA0.BK / FIGHTR0.AF) and add .WID wide
// pictures. Any change of a layer drops every cached parse, so the next lookup reads the files as
// they are now. Parses handed out earlier stay valid: they are shared, never modified.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/af.h"
#include "formats/anim_script.h"
#include "formats/bk.h"
#include "formats/font.h"
#include "formats/game_files.h"
#include "formats/palette.h"
#include "formats/pic.h"
#include "formats/text_table.h"
#include "formats/trn.h"
#include "platform/log.h"

namespace icx::assets {

enum class Layer { BUILT_IN, IMPORTED, MODS };

class AssetStore {
 public:
  // Repairs and damaged tables are logged to `logger`, which must outlive the store.
  explicit AssetStore(platform::Logger& logger);
  AssetStore(const AssetStore&) = delete;
  AssetStore& operator=(const AssetStore&) = delete;
  platform::Logger& logger() const { return logger_; }

  // --- layers. Each change bumps the generation and drops every cached parse.
  void registerFile(Layer layer, std::string_view name, formats::SharedBytes bytes);
  void registerFile(Layer layer, std::string_view name, formats::Bytes bytes);
  void registerAll(Layer layer, formats::FileMap files);
  void removeFile(Layer layer, std::string_view name);
  void clearLayer(Layer layer);
  const formats::GameFiles& layer(Layer layer) const;
  uint64_t generation() const { return generation_; }

  // --- the game's own files: the imported layer over the built-in one (mods not included).
  bool has(std::string_view name) const;
  // Throws FormatError "Game file not loaded: {name}".
  std::span<const uint8_t> get(std::string_view name) const;
  formats::SharedBytes getShared(std::string_view name) const;
  // Upper-case names ending in the suffix, ascending, each once.
  std::vector<std::string> list(std::string_view suffix = {}) const;
  size_t fileCount() const { return list().size(); }

  // --- parses, cached until the next layer change. Errors are the reader's or the missing file's;
  // a failed read is not kept.
  // A mod's file when there is one (lenient, completed from the game's ARENA0.BK), else the game's.
  std::shared_ptr<const formats::BkRaw> bkRaw(std::string_view name);
  // A fresh BkFile with the mods' .WID picture of the file, if any, as its wide background.
  formats::BkFile loadBkFile(std::string_view name);
  // A mod's file when there is one (lenient, completed from the game's FIGHTR0.AF), else the game's.
  std::shared_ptr<const formats::AfRaw> afRaw(std::string_view name);
  // Throws "Game file not loaded: FIGHTR<n>.AF" for a robot that does not exist.
  formats::AfFile loadAfFile(int robot);
  bool robotExists(int robot) const;
  formats::PicPhotos readPic(std::string_view name);
  // The 11 palettes of ALTPALS.DAT.
  std::shared_ptr<const std::vector<formats::Palette>> altPalettes();
  // CHARSMAL.DAT and GRAPHCHR.DAT.
  std::shared_ptr<const formats::Fonts> fonts();
  // A mod tournament registered under the name, else the game's file.
  formats::TournamentPtr tournament(std::string_view name);
  // Registers a mod tournament under its name; null removes it.
  void registerTournament(std::string_view name, formats::TournamentPtr t);
  // The registered names, sorted.
  std::vector<std::string> modTournaments() const;

  // The parsed script of an animation string. It depends on the text alone, so it is parsed once and
  // kept for the store's life whatever the layers do (objects hold on to it while they play).
  const formats::AnimationScript& animationScript(std::string_view text);

  // --- the game's texts in the current language, with the robot names registered by mods.
  formats::TextTable& texts() { return texts_; }
  const formats::TextTable& texts() const { return texts_; }
  // Builds and installs the table for a language (the translation's text-table builder) from
  // ENGLISH.DAT and GERMAN.DAT and the language's translated entries (`translated` may be null). A
  // missing or damaged ENGLISH.DAT leaves the English side empty rather than failing a language
  // change (a damaged table is logged).
  void buildTextTable(std::string_view code, const std::vector<std::string>* translated);

 private:
  formats::GameFiles& files(Layer layer);
  void changed();
  // A table's texts, or none when the file is absent or damaged (logged).
  std::vector<std::string> tableOrNothing(std::string_view name);
  formats::LogSink logSink();

  template <typename T>
  using Cache = std::map<std::string, std::shared_ptr<const T>, std::less<>>;

  platform::Logger& logger_;
  formats::GameFiles builtIn_, imported_, mods_;
  uint64_t generation_ = 0;
  Cache<formats::BkRaw> bks_;
  Cache<formats::AfRaw> afs_;
  Cache<std::vector<formats::PicPhoto>> pics_;
  Cache<formats::Tournament> tournaments_;
  std::shared_ptr<const std::vector<formats::Palette>> altPalettes_;
  std::shared_ptr<const formats::Fonts> fonts_;
  std::map<std::string, formats::TournamentPtr, std::less<>> modTournaments_;
  std::map<std::string, std::unique_ptr<const formats::AnimationScript>, std::less<>> scripts_;
  formats::TextTable texts_;
};

}  // namespace icx::assets
