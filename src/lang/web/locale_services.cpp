// The page's locale services: navigator.languages, Intl (plural rules, grapheme segmenter, language
// display names) and the document element's lang and dir. Each reaches the page through a few lines
// of script; texts come back as JSON or as plain strings that the caller frees.
#include <emscripten.h>

#include <cstdlib>

#include "lang/locale_services.h"
#include "platform/json_text.h"

namespace icx::lang {

EM_JS(char*, icx_locale_call, (int what, const char* a, const char* b, double n), {
  var out;
  try {
    if (what == 0) {
      // The preferred languages as a JSON list.
      var list = navigator.languages && navigator.languages.length ? Array.from(navigator.languages)
                                                                   : [navigator.language || ""];
      out = JSON.stringify(list);
    } else if (what == 1) {
      // Whether Intl has plural rules for the language: "1" or nothing.
      var code = UTF8ToString(a);
      if (typeof Intl == "object" && Intl.PluralRules && Intl.PluralRules.supportedLocalesOf([code]).length) out = "1";
    } else if (what == 2) {
      out = new Intl.PluralRules(UTF8ToString(a)).select(n);
    } else if (what == 3) {
      // The grapheme clusters as a JSON list, or nothing without a segmenter.
      if (typeof Intl == "object" && Intl.Segmenter) {
        var seg = new Intl.Segmenter(undefined, {granularity: "grapheme"});
        out = JSON.stringify(Array.from(seg.segment(UTF8ToString(a)), function(s) { return s.segment; }));
      }
    } else if (what == 4) {
      if (typeof Intl == "object" && Intl.DisplayNames) {
        var name = new Intl.DisplayNames([UTF8ToString(b)], {type: "language", fallback: "none"}).of(UTF8ToString(a));
        if (name) out = name;
      }
    } else if (what == 5) {
      document.documentElement.lang = UTF8ToString(a);
      document.documentElement.dir = n ? "rtl" : "ltr";
    }
  } catch (e) {
    out = undefined;  // an unknown tag or an engine without the feature: no answer
  }
  if (out === undefined) return 0;
  var size = lengthBytesUTF8(out) + 1, p = _malloc(size);
  stringToUTF8(out, p, size);
  return p;
});

namespace {

enum What { PREFERRED, HAS_PLURAL_RULES, SELECT_PLURAL, GRAPHEMES, DISPLAY_NAME, DOCUMENT };

std::optional<std::string> call(What what, const std::string& a = {}, const std::string& b = {}, double n = 0) {
  char* p = icx_locale_call(int(what), a.c_str(), b.c_str(), n);
  if (!p) return std::nullopt;
  std::string s = p;
  std::free(p);
  return s;
}

std::vector<std::string> stringList(const std::optional<std::string>& text) {
  std::vector<std::string> out;
  if (!text) return out;
  nlohmann::json list = platform::parseJson(*text);
  if (!list.is_array()) return out;
  for (const auto& v : list)
    if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}

class IntlPluralRules : public PluralRules {
 public:
  explicit IntlPluralRules(std::string code) : code_(std::move(code)) {}
  std::string select(double n) const override { return call(SELECT_PLURAL, code_, {}, n).value_or("other"); }

 private:
  std::string code_;
};

class BrowserLocaleServices : public LocaleServices {
 public:
  std::vector<std::string> preferredLanguages() override { return stringList(call(PREFERRED)); }
  std::unique_ptr<PluralRules> pluralRules(const std::string& code) override {
    if (call(HAS_PLURAL_RULES, code)) return std::make_unique<IntlPluralRules>(code);
    // A browser without the language's rules still counts correctly in the game's languages.
    return basicPluralRules(code);
  }
  std::optional<std::vector<std::string>> graphemes(std::string_view text) override {
    auto answer = call(GRAPHEMES, std::string(text));
    if (!answer) return std::nullopt;
    return stringList(answer);
  }
  std::optional<std::string> displayName(const std::string& code, const std::string& inLanguage) override {
    return call(DISPLAY_NAME, code, inLanguage);
  }
  void setDocumentLanguage(const std::string& code, bool rtl) override { call(DOCUMENT, code, {}, rtl ? 1 : 0); }
};

}  // namespace

std::unique_ptr<LocaleServices> makeBrowserLocaleServices() { return std::make_unique<BrowserLocaleServices>(); }

}  // namespace icx::lang
