/*
 * Loads a language's three translation files into immutable LanguageData and answers text lookups
 * from the current data. `setLanguage` gathers the system languages (the host's first, then the
 * platform's), resolves the wanted code, loads or reuses cached data, and applies it only if no
 * later change started in the meantime. `apply` then refreshes the plural rules, the text-table
 * builder, the document language and the listeners. `t`, `plural`, `trnText` and
 * `truncateGraphemes` read only data_, current_ and plural_, so until a language has been applied
 * they answer with the English keys. Every asynchronous callback checks alive_ and returns if the
 * object has been destroyed.
 */
#include "lang/translation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "formats/utf8.h"
#include "platform/json_text.h"

namespace icx::lang {

std::string numberText(double n) {
  if (std::isnan(n)) return "NaN";
  if (std::isinf(n)) return n < 0 ? "-Infinity" : "Infinity";
  // This also covers -0, which prints as "0".
  if (n == 0) return "0";
  char buf[40];
  // Whole numbers below 1e21 print without an exponent: 5 gives "5", and 1e20 gives all 21 digits.
  if (n == std::floor(n) && std::fabs(n) < 1e21) {
    std::snprintf(buf, sizeof buf, "%.0f", n);
    return buf;
  }
  // The shortest form that reads back as the same number, with the exponent written as the page does.
  for (int precision = 1; precision <= 17; ++precision) {
    // This tries precisions from 1 upward: 0.1 already reads back at precision 1, while 1.5 prints
    // as "2" at precision 1 and first matches as "1.5" at precision 2.
    std::snprintf(buf, sizeof buf, "%.*g", precision, n);
    if (std::strtod(buf, nullptr) == n) break;
  }
  std::string s = buf;
  size_t e = s.find('e');
  // The exponent loses its leading zeros but keeps its sign: "1e-07" becomes "1e-7" and "1e+21"
  // stays "1e+21".
  if (e != std::string::npos) {
    std::string mantissa = s.substr(0, e), exponent = s.substr(e + 1);
    char sign = exponent[0];
    exponent = exponent.substr(1);
    while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
    s = mantissa + "e" + sign + exponent;
  }
  return s;
}

UiTable uiTableFromJson(const nlohmann::json& file) {
  UiTable table;
  if (!file.is_object()) return table;
  for (auto it = file.begin(); it != file.end(); ++it) {
    // Strings become plain texts and objects become plural forms that keep only their string
    // members; every other kind of value is dropped.
    if (it->is_string()) {
      table.emplace(it.key(), it->get<std::string>());
    } else if (it->is_object()) {
      PluralForms forms;
      for (auto f = it->begin(); f != it->end(); ++f)
        if (f->is_string()) forms.emplace(f.key(), f->get<std::string>());
      table.emplace(it.key(), std::move(forms));
    }
  }
  return table;
}

std::optional<std::vector<std::string>> textTableFromJson(const nlohmann::json& file) {
  std::vector<std::string> list;
  auto put = [&](size_t index, const nlohmann::json& v) {
    // Non-string entries leave an empty text at their index; indices at or past kMaxTranslatedText
    // are dropped.
    if (!v.is_string() || index >= kMaxTranslatedText) return;
    if (list.size() <= index) list.resize(index + 1);
    list[index] = v.get<std::string>();
  };
  if (file.is_array()) {
    for (size_t i = 0; i < file.size(); ++i) put(i, file[i]);
    // This keeps the array's length (up to the cap) even when its trailing entries are not
    // strings.
    if (list.size() < std::min(file.size(), kMaxTranslatedText)) list.resize(std::min(file.size(), kMaxTranslatedText));
    return list;
  }
  if (file.is_object()) {
    for (auto it = file.begin(); it != file.end(); ++it) {
      const std::string& key = it.key();
      // Only keys of 1 to 9 digits count, which keeps `stoul` in range; `put` then rejects indices
      // past the cap, and any gaps stay empty.
      if (key.empty() || key.size() > 9 || key.find_first_not_of("0123456789") != std::string::npos) continue;
      put(size_t(std::stoul(key)), *it);
    }
    return list;
  }
  // Any other JSON value, the discarded result of a failed parse included, gives no table at all.
  return std::nullopt;
}

TrnTable trnTableFromJson(const nlohmann::json& file) {
  TrnTable table;
  if (!file.is_object()) return table;
  for (auto it = file.begin(); it != file.end(); ++it)
    if (it->is_string()) table.emplace(it.key(), it->get<std::string>());
  return table;
}

namespace {
bool isWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
// A text given as the count reads as the page's Number() would; NaN (category "other") otherwise.
double textNumber(const std::string& s) {
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // The whole string must be consumed, so "" and "3x" both give NaN.
  return end != s.c_str() && *end == 0 ? v : std::nan("");
}
const TextValue* findValue(const TextValues& values, std::string_view name) {
  for (const auto& [k, v] : values)
    if (k == name) return &v;
  return nullptr;
}
}  // namespace

std::string fillPlaceholders(std::string_view text, const TextValues& values) {
  // With no values, the text comes back unchanged, braces included.
  if (values.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '{') {
      size_t j = i + 1;
      while (j < text.size() && isWordChar(text[j])) ++j;
      // A placeholder is '{', one or more word characters, then '}'; unknown names stay as
      // written, so "{n} of {max}" with only n filled gives "3 of {max}".
      if (j > i + 1 && j < text.size() && text[j] == '}') {
        if (const TextValue* v = findValue(values, text.substr(i + 1, j - i - 1))) {
          out += v->text;
          i = j + 1;
          continue;
        }
      }
    }
    out += text[i++];
  }
  return out;
}

std::string_view withoutContext(std::string_view key) {
  size_t i = 0;
  while (i < key.size() && key[i] >= 'a' && key[i] <= 'z') ++i;
  // A context is a run of lower-case letters before '|': "menu|Play" gives "Play", while
  // "Menu|Play" and "|Play" stay as they are.
  return i > 0 && i < key.size() && key[i] == '|' ? key.substr(i + 1) : key;
}

Translation::Translation(platform::Fetcher& fetcher, LocaleServices& services, platform::HostBridge* host)
    : fetcher_(fetcher), services_(services), host_(host), alive_(std::make_shared<bool>(true)),
      data_(std::make_shared<const LanguageData>()) {}

Translation::~Translation() { *alive_ = false; }

// This relies on current_ being a table code; `apply` only receives codes from `resolveLanguage`.
const LanguageInfo& Translation::currentLanguageInfo() const { return *languageInfo(current_); }

void Translation::systemLanguages(std::function<void(std::vector<std::string>)> done) {
  auto finish = [this, alive = alive_, done = std::move(done)](std::vector<std::string> list) {
    if (!*alive) return;
    // The host's tags come first and the platform's follow; empty tags are removed.
    for (auto& tag : services_.preferredLanguages()) list.push_back(std::move(tag));
    std::erase_if(list, [](const std::string& s) { return s.empty(); });
    done(std::move(list));
  };
  if (!host_ || !host_->available()) {
    // Without a usable host, only the platform's list is used, and `done` runs before this
    // returns.
    finish({});
    return;
  }
  host_->call("os_languages", nlohmann::json::object(),
              [finish](const nlohmann::json& result, const std::string& error) {
                std::vector<std::string> list;
                if (error.empty() && result.is_array())
                  for (const auto& v : result)
                    if (v.is_string()) list.push_back(v.get<std::string>());
                finish(std::move(list));
              });
}

std::string Translation::resolveLanguage(const std::string& wanted, const std::vector<std::string>& system) {
  if (isSupported(wanted)) return wanted;
  // The default is picked once from the first system list and then reused, even if the system
  // languages change later.
  if (!default_) default_ = pickLanguage(system);
  return *default_;
}

void Translation::loadLanguage(const std::string& code,
                               std::function<void(std::shared_ptr<const LanguageData>)> done) {
  if (auto it = cache_.find(code); it != cache_.end()) {
    // A cached language answers synchronously.
    done(it->second);
    return;
  }
  if (code == "en") {
    // English needs no files: its empty data makes every lookup fall back to the key.
    auto empty = std::make_shared<const LanguageData>();
    cache_[code] = empty;
    done(empty);
    return;
  }
  // Codes reach file paths only from the table.
  if (!isSupported(code)) {
    // Unsupported codes get empty data, which is not cached.
    done(std::make_shared<const LanguageData>());
    return;
  }
  struct Pending {
    // Shared by the three fetch callbacks; the last one to finish builds the data.
    int remaining = 3;
    bool failed = false;
    nlohmann::json files[3];
  };
  auto pending = std::make_shared<Pending>();
  const std::string paths[3] = {"lang/ui/" + code + ".json", "lang/" + code + ".json", "lang/trn/" + code + ".json"};
  for (int i = 0; i < 3; ++i) {
    fetcher_.fetch(paths[i], [this, alive = alive_, pending, i, code, done](platform::FetchResponse r) {
      nlohmann::json file;
      if (r.ok()) {
        file = platform::parseJson(std::string_view(reinterpret_cast<const char*>(r.body.data()), r.body.size()));
        if (file.is_discarded()) pending->failed = true;
        else pending->files[i] = std::move(file);
      } else {
        // A fetch or parse failure still yields data from whatever did parse, but that data is not
        // cached, so a later call fetches the files again.
        pending->failed = true;
      }
      // The last callback builds the data only if the object is still alive.
      if (--pending->remaining > 0 || !*alive) return;
      auto data = std::make_shared<LanguageData>();
      data->ui = uiTableFromJson(pending->files[0]);
      data->textTable = textTableFromJson(pending->files[1]);
      data->trn = trnTableFromJson(pending->files[2]);
      std::shared_ptr<const LanguageData> result = std::move(data);
      if (!pending->failed) cache_[code] = result;
      done(result);
    });
  }
}

void Translation::setLanguage(const std::string& wanted, std::function<void(const std::string&)> done) {
  // Each call takes a new token. If "de" is requested (token 1) and then "fr" (token 2), the late
  // "de" result sees changes_ == 2 and is not applied, though `done` still reports current_.
  const uint64_t token = ++changes_;
  systemLanguages([this, alive = alive_, token, wanted, done = std::move(done)](std::vector<std::string> system) {
    if (!*alive) return;
    std::string code = resolveLanguage(wanted, system);
    loadLanguage(code, [this, alive, token, code, done](std::shared_ptr<const LanguageData> data) {
      if (!*alive) return;
      if (changes_ == token) apply(code, data);
      if (done) done(current_);
    });
  });
}

void Translation::apply(const std::string& code, const std::shared_ptr<const LanguageData>& data) {
  // Counting the apply as a change as well means no token still in flight can equal changes_
  // afterwards.
  ++changes_;
  current_ = code;
  data_ = data;
  plural_ = services_.pluralRules(code);
  // The builder gets null when there is no text table (English, or an unreadable file).
  if (builder_) builder_(code, data->textTable ? &*data->textTable : nullptr);
  services_.setDocumentLanguage(code, currentLanguageInfo().rtl);
  // Iterating over a copy keeps the loop valid while listeners subscribe or unsubscribe.
  auto listeners = listeners_;  // a listener may subscribe or unsubscribe
  for (auto& [id, listener] : listeners) listener(code);
}

void Translation::onTextTable(Builder builder) {
  builder_ = std::move(builder);
  if (!builder_) return;
  auto it = cache_.find(current_);
  // The builder runs at once with the cached table of the current language, or with null when that
  // language is not cached.
  const std::vector<std::string>* table = it != cache_.end() && it->second->textTable ? &*it->second->textTable : nullptr;
  builder_(current_, table);
}

std::function<void()> Translation::onLanguageChange(Listener listener) {
  uint64_t id = nextListener_++;
  listeners_.emplace(id, std::move(listener));
  // The unsubscriber holds only a weak reference, so calling it after the Translation is gone does
  // nothing.
  return [this, alive = std::weak_ptr<bool>(alive_), id] {
    auto a = alive.lock();
    if (a && *a) listeners_.erase(id);
  };
}

std::string Translation::t(std::string_view key, const TextValues& values) const {
  auto it = data_->ui.find(key);
  // An untranslated key gives the English key without its context.
  if (it == data_->ui.end()) return fillPlaceholders(withoutContext(key), values);
  if (const auto* s = std::get_if<std::string>(&it->second)) return fillPlaceholders(*s, values);
  const auto& forms = std::get<PluralForms>(it->second);
  double n = 0;
  if (const TextValue* v = findValue(values, "n"))
    n = v->number ? *v->number : textNumber(v->text);
  // Without plural rules the form is "other". A Russian n = 3 selects "few", falling back to
  // "other" when "few" is missing.
  auto form = forms.find(plural_ ? plural_->select(n) : "other");
  if (form == forms.end()) form = forms.find("other");
  // Forms without "other" fall back to the English text rather than to nothing.
  if (form == forms.end()) return fillPlaceholders(withoutContext(key), values);
  return fillPlaceholders(form->second, values);
}

std::string Translation::plural(double n, std::string_view one, std::string_view other, const TextValues& values) const {
  TextValues withN;
  withN.reserve(values.size() + 1);
  // The given n goes first and replaces any "n" the caller passed.
  withN.emplace_back("n", n);
  for (const auto& v : values)
    if (v.first != "n") withN.push_back(v);
  // If `other` has no translation, English chooses by n == 1; otherwise `t` picks the translated
  // form.
  if (data_->ui.find(other) == data_->ui.end()) return fillPlaceholders(withoutContext(n == 1 ? one : other), withN);
  return t(other, withN);
}

std::string Translation::trnText(const std::string& english, const std::string& german) const {
  // A non-empty German text that differs from the English one bypasses the trn table in German.
  if (current_ == "de" && !german.empty() && german != english) return german;
  auto it = data_->trn.find(english);
  return it != data_->trn.end() ? it->second : english;
}

std::string Translation::truncateGraphemes(std::string_view text, int max) const {
  // A negative max counts as 0.
  size_t limit = max > 0 ? size_t(max) : 0;
  // A cluster holds at least one UTF-16 unit, so text this short never needs a cut.
  if (formats::utf16Length(text) <= limit) return std::string(text);
  bool simple = true;
  size_t cut = text.size(), count = 0;
  for (size_t pos = 0; pos < text.size();) {
    size_t start = pos;
    char32_t c = formats::nextCodePoint(text, pos);
    // From U+0300 on, a code point may join the one before it, so the text is segmented; below
    // that, each code point is its own cluster.
    if (c >= 0x300) {
      simple = false;
      break;
    }
    // This records where the (limit+1)-th code point starts: "abcdef" with 3 cuts before 'd'.
    // Scanning continues to look for complex code points.
    if (count++ == limit && cut == text.size()) cut = start;
  }
  if (simple) return std::string(text.substr(0, cut));
  std::vector<std::string> clusters;
  if (auto g = services_.graphemes(text)) {
    clusters = std::move(*g);
  } else {
    // Without a segmenter, each code point counts as one cluster.
    for (size_t pos = 0; pos < text.size();) {
      size_t start = pos;
      formats::nextCodePoint(text, pos);
      clusters.emplace_back(text.substr(start, pos - start));
    }
  }
  // The UTF-16 length overcounts, so the text may still fit once counted in clusters.
  if (clusters.size() <= limit) return std::string(text);
  std::string out;
  for (size_t i = 0; i < limit; ++i) out += clusters[i];
  return out;
}

}  // namespace icx::lang
