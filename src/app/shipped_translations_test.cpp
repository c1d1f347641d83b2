// The German translation files as shipped: their keys are the game's own texts, their values keep
// the placeholders, and `t` fills them.
#include <gtest/gtest.h>

#include <set>

#include <nlohmann/json.hpp>

#include "app/boot.h"
#include "app/boot_tips.h"
#include "app/game_data_startup.h"
#include "app/screenshot.h"
#include "app/shipped_files.h"
#include "formats/import.h"
#include "formats/text_table.h"
#include "formats/zip.h"

namespace icx {
namespace {

using nlohmann::json;

// Every interface text the game shows through the translation today. A text added to the game
// belongs here and in the German file.
std::vector<std::string> interfaceTexts() {
  namespace it = formats::importText;
  std::vector<std::string> texts = {
      kBootLoadingGameData.status, kBootLoadingMods.status, kBootStartingRenderer.status, kBootLoadingArtwork.status,
      kBootReady.status, kNoWebGl2, kCannotImportHere, it::kIntro, it::kDropZone, it::kChooseFile, it::kChooseFolder,
      it::kNote, it::kReading, it::kUnpacking, it::kFound, it::kReady, it::kCouldNotRead, it::kNoGameFiles,
      it::kSomeMissing, formats::kArchiveDamaged, formats::kArchiveTooBig, formats::kNotAZip, "out of memory",
      kScreenshotSaved, kScreenshotSavedAt, kScreenshotFailed, kGraphicsResetText, kDropHintText};
  texts.insert(texts.end(), kBootTips.begin(), kBootTips.end());
  return texts;
}

std::multiset<std::string> placeholders(std::string_view text) {
  std::multiset<std::string> names;
  for (size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
    size_t close = text.find('}', open);
    if (close == std::string_view::npos) break;
    names.emplace(text.substr(open + 1, close - open - 1));
  }
  return names;
}

TEST(ShippedGerman, InterfaceFileHasEveryTextWithItsPlaceholders) {
  const json file = json::parse(testing::shippedFile("lang/ui/de.json"));
  ASSERT_TRUE(file.is_object());
  const auto texts = interfaceTexts();
  const std::set<std::string> known(texts.begin(), texts.end());
  for (const auto& text : texts) EXPECT_TRUE(file.contains(text)) << "no German for: " << text;
  for (auto it = file.begin(); it != file.end(); ++it) {
    SCOPED_TRACE(it.key());
    // A key that is not exactly the game's text is never looked up: the text stays English.
    EXPECT_TRUE(known.count(std::string(lang::withoutContext(it.key())))) << "not a text of the game";
    const auto expected = placeholders(lang::withoutContext(it.key()));
    if (it->is_string()) {
      EXPECT_FALSE(it->get<std::string>().empty());
      EXPECT_EQ(placeholders(it->get<std::string>()), expected);
    } else {
      ASSERT_TRUE(it->is_object()) << "neither a text nor plural forms";
      EXPECT_TRUE(it->contains("other"));
      for (auto form = it->begin(); form != it->end(); ++form) {
        ASSERT_TRUE(form->is_string()) << form.key();
        EXPECT_TRUE(form.key() == "zero" || form.key() == "one" || form.key() == "two" || form.key() == "few" ||
                    form.key() == "many" || form.key() == "other")
            << form.key();
        EXPECT_EQ(placeholders(form->get<std::string>()), expected) << form.key();
      }
    }
  }
}

TEST(ShippedGerman, TextTableAndTournamentFilesReadWhole) {
  const json table = json::parse(testing::shippedFile("lang/de.json"));
  ASSERT_TRUE(table.is_object());
  for (auto it = table.begin(); it != table.end(); ++it) {
    ASSERT_TRUE(it->is_string()) << it.key();
    EXPECT_LT(std::stoul(it.key()), formats::kEnglishTextCount) << it.key();
  }
  // Every entry survives the reading (nothing is dropped as a non-text or a bad number).
  auto list = lang::textTableFromJson(table);
  ASSERT_TRUE(list);
  EXPECT_EQ(size_t(std::count_if(list->begin(), list->end(), [](const auto& s) { return !s.empty(); })), table.size());
  const json trn = json::parse(testing::shippedFile("lang/trn/de.json"));
  ASSERT_TRUE(trn.is_object());
  EXPECT_EQ(lang::trnTableFromJson(trn).size(), trn.size());
}

TEST(ShippedGerman, TranslatesAndFillsThePlaceholders) {
  platform::MemoryFetcher fetcher;
  testing::serveGermanTranslations(fetcher);
  lang::NativeLocaleServices locale;
  lang::Translation tr(fetcher, locale, nullptr);
  tr.setLanguage("de");
  fetcher.runPending();
  ASSERT_EQ(tr.currentLanguage(), "de");
  const formats::Translate translate = [&](std::string_view s) { return tr.t(s); };
  struct Case {
    std::string got, want;
  };
  const Case cases[] = {
      {tr.t(kScreenshotSavedAt, {{"where", "/home/a/Bilder/ICX 3870.png"}}),
       "Bildschirmfoto gespeichert: /home/a/Bilder/ICX 3870.png"},
      {formats::foundText(7, translate), "7 Spieldateien gefunden. Sie werden in diesem Browser gespeichert\u2026"},
      {formats::unpackingText("ICX21.EXE", translate), "ICX21.EXE wird entpackt\u2026"},
      {formats::couldNotReadText(tr.t("out of memory"), translate),
       "Die Dateien konnten nicht gelesen werden: zu wenig Speicher"},
      {tr.t(kBootReady.status), "BEREIT"},
      // Not a text of the game's: unchanged.
      {tr.t("Screenshot saved!"), "Screenshot saved!"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
  // The translation files were all there, so the language is kept and not fetched again.
  tr.setLanguage("en");
  tr.setLanguage("de");
  fetcher.runPending();
  EXPECT_EQ(fetcher.requests("lang/ui/de.json"), 1);
}

}  // namespace
}  // namespace icx
