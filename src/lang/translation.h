#pragma once
// The translation state: the current language, its interface and tournament tables, loading the
// three translation files of a language, `t`, `plural`, `trnText`, `truncateGraphemes`, change
// listeners and the hook that rebuilds the active text table.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "lang/language_table.h"
#include "lang/locale_services.h"
#include "platform/fetcher.h"
#include "platform/host_bridge.h"

namespace icx::lang {

// The number as the page prints it (3, 2.5, 1e+21, NaN).
std::string numberText(double n);

// A value for a placeholder: a text, or a number (which also chooses plural forms).
struct TextValue {
  TextValue(const char* s) : text(s) {}
  TextValue(std::string_view s) : text(s) {}
  TextValue(const std::string& s) : text(s) {}
  template <typename T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
  TextValue(T n) : text(numberText(double(n))), number(double(n)) {}

  std::string text;
  std::optional<double> number;
};
using TextValues = std::vector<std::pair<std::string, TextValue>>;

// Plural forms by category name ("zero", "one", "two", "few", "many", "other").
using PluralForms = std::map<std::string, std::string, std::less<>>;
using UiTable = std::map<std::string, std::variant<std::string, PluralForms>, std::less<>>;
using TrnTable = std::map<std::string, std::string, std::less<>>;

struct LanguageData {
  UiTable ui;
  std::optional<std::vector<std::string>> textTable;  // none: no translation of the text table
  TrnTable trn;
};

// The translation files as JSON values (discarded values count as failed files, as do fetch
// failures; a failed file gives what a missing one does).
// lang/ui/<code>.json: an object; values other than texts and objects of texts are left out.
UiTable uiTableFromJson(const nlohmann::json& file);
// lang/<code>.json: an array by text number or an object with decimal keys; texts only, gaps
// empty. Numbers from kMaxTranslatedText on are ignored (the table has 1,013 entries).
std::optional<std::vector<std::string>> textTableFromJson(const nlohmann::json& file);
inline constexpr size_t kMaxTranslatedText = 65536;
// lang/trn/<code>.json: an object of texts.
TrnTable trnTableFromJson(const nlohmann::json& file);

// The text with every {word} that names a value replaced by it; other braces stay as written.
std::string fillPlaceholders(std::string_view text, const TextValues& values);
// The key without its context prefix (lower-case letters and '|').
std::string_view withoutContext(std::string_view key);

class Translation {
 public:
  using Builder = std::function<void(const std::string& code, const std::vector<std::string>* textTable)>;
  using Listener = std::function<void(const std::string& code)>;

  // `host` may be null (a plain web page or a tool): then only the platform's list counts.
  Translation(platform::Fetcher& fetcher, LocaleServices& services, platform::HostBridge* host);
  ~Translation();
  Translation(const Translation&) = delete;
  Translation& operator=(const Translation&) = delete;

  const std::string& currentLanguage() const { return current_; }
  const LanguageInfo& currentLanguageInfo() const;
  // Increases with every change started and every change applied.
  uint64_t changeCount() const { return changes_; }

  // The host's "os_languages" (ignored when it fails or there is no host), then the platform's
  // preferred languages; empty entries removed.
  void systemLanguages(std::function<void(std::vector<std::string>)> done);
  // `wanted` when supported, else the default language (picked from `system` the first time).
  std::string resolveLanguage(const std::string& wanted, const std::vector<std::string>& system);
  // The default language, "en" until it is known.
  std::string defaultLanguage() const { return default_.value_or("en"); }

  // The language's data: from the cache, or the three files fetched in parallel. Only a load in
  // which all three arrived and parsed is cached. An unsupported code gives empty data unfetched.
  void loadLanguage(const std::string& code, std::function<void(std::shared_ptr<const LanguageData>)> done);
  // Resolves, loads and applies the language unless a newer call started meanwhile; `done` gets
  // the code in force afterwards.
  void setLanguage(const std::string& wanted, std::function<void(const std::string&)> done = {});

  // Registers the text-table builder and calls it at once with the current code and its cached
  // text-table translation.
  void onTextTable(Builder builder);
  // Listeners get the new code after each change; the returned function unsubscribes.
  std::function<void()> onLanguageChange(Listener listener);

  std::string t(std::string_view key, const TextValues& values = {}) const;
  // Whether the current interface table has `key`: a text of unknown origin (an error's message)
  // goes through `t` only then, so that nothing in it is taken for a context prefix.
  bool has(std::string_view key) const { return data_->ui.find(key) != data_->ui.end(); }
  std::string plural(double n, std::string_view one, std::string_view other, const TextValues& values = {}) const;
  std::string trnText(const std::string& english, const std::string& german) const;
  // At most `max` grapheme clusters (UTF-16 units while the text has nothing from U+0300 up).
  std::string truncateGraphemes(std::string_view text, int max) const;

 private:
  void apply(const std::string& code, const std::shared_ptr<const LanguageData>& data);

  platform::Fetcher& fetcher_;
  LocaleServices& services_;
  platform::HostBridge* host_;
  std::shared_ptr<bool> alive_;  // answers arriving after destruction find it false

  std::string current_ = "en";
  std::shared_ptr<const LanguageData> data_;
  std::unique_ptr<PluralRules> plural_;
  std::optional<std::string> default_;
  std::map<std::string, std::shared_ptr<const LanguageData>> cache_;
  uint64_t changes_ = 0;
  Builder builder_;
  std::map<uint64_t, Listener> listeners_;
  uint64_t nextListener_ = 0;
};

}  // namespace icx::lang
