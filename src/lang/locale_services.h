#pragma once
// What the language layer takes from the platform: the preferred languages, plural rules,
// grapheme segmentation, language display names and the document's language and direction. In
// the page these are Intl, navigator.languages and the document element (`makeBrowserLocaleServices`,
// created by the page's entry point with the other page services); `NativeLocaleServices` serves
// native tests and tools.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace icx::lang {

class PluralRules {
 public:
  virtual ~PluralRules() = default;
  // "zero", "one", "two", "few", "many" or "other".
  virtual std::string select(double n) const = 0;
};

class LocaleServices {
 public:
  virtual ~LocaleServices() = default;
  // The platform's preferred languages, most preferred first (or its single language).
  virtual std::vector<std::string> preferredLanguages() = 0;
  // The language's plural rules; null when the platform has none.
  virtual std::unique_ptr<PluralRules> pluralRules(const std::string& code) = 0;
  // The text's grapheme clusters in order; nothing when the platform has no segmenter.
  virtual std::optional<std::vector<std::string>> graphemes(std::string_view text) = 0;
  // The name of language `code` in language `inLanguage`; nothing when unknown.
  virtual std::optional<std::string> displayName(const std::string& code, const std::string& inLanguage) = 0;
  // The document's language and text direction.
  virtual void setDocumentLanguage(const std::string& code, bool rtl) = 0;
};

// Plural rules of the game's 14 languages for whole and decimal numbers (the common categories of
// each; enough for the game's counts), null for other codes.
std::unique_ptr<PluralRules> basicPluralRules(const std::string& code);
// Clusters of a base character with its combining marks, variation selectors and joiner sequences,
// CR LF and flag pairs (no conjunct or Hangul-syllable rules).
std::vector<std::string> basicGraphemes(std::string_view text);

// Native back-end. Tests set the fields; the document's settings are recorded.
class NativeLocaleServices : public LocaleServices {
 public:
  std::vector<std::string> preferred = {"en-US"};
  bool hasPluralRules = true;
  bool hasSegmenter = true;
  std::string documentLanguage;
  bool documentRtl = false;

  std::vector<std::string> preferredLanguages() override { return preferred; }
  std::unique_ptr<PluralRules> pluralRules(const std::string& code) override;
  std::optional<std::vector<std::string>> graphemes(std::string_view text) override;
  // The table's English name in English and native name in the language itself.
  std::optional<std::string> displayName(const std::string& code, const std::string& inLanguage) override;
  void setDocumentLanguage(const std::string& code, bool rtl) override {
    documentLanguage = code;
    documentRtl = rtl;
  }
};

// The page's back-end. Only in the web build. Without Intl's plural rules for a language it uses
// `basicPluralRules`.
std::unique_ptr<LocaleServices> makeBrowserLocaleServices();

}  // namespace icx::lang
