// libFuzzer target: the translation files. The input is served as all three files of a language
// (and, from its first byte on, split in three); loading and applying them, then translating
// every key with counts, must never crash or throw.
#include <cstddef>
#include <cstdint>
#include <string>

#include "lang/translation.h"
#include "platform/json_text.h"

using namespace icx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  platform::MemoryFetcher fetcher;
  size_t a = size / 3, b = 2 * size / 3;
  fetcher.serveText("lang/ui/ru.json", text);
  fetcher.serveText("lang/ru.json", text);
  fetcher.serveText("lang/trn/ru.json", text);
  fetcher.serveText("lang/ui/ar.json", text.substr(0, a));
  fetcher.serveText("lang/ar.json", text.substr(a, b - a));
  fetcher.serveText("lang/trn/ar.json", text.substr(b));
  lang::NativeLocaleServices locale;
  lang::Translation tr(fetcher, locale, nullptr);
  size_t built = 0;
  tr.onTextTable([&](const std::string&, const std::vector<std::string>* table) { built += table ? table->size() : 0; });
  for (const char* code : {"ru", "ar"}) {
    tr.setLanguage(code);
    fetcher.runPending();
    auto json = platform::parseJson(text);
    if (json.is_object() && json.size() < 200)
      for (auto it = json.begin(); it != json.end(); ++it) {
        for (double n : {0.0, 1.0, 2.0, 5.0, 11.0, 1.5}) tr.t(it.key(), {{"n", n}, {"name", "x"}});
        tr.plural(3, it.key(), it.key());
        tr.trnText(it.key(), "");
        tr.truncateGraphemes(it.key(), 3);
      }
  }
  return 0;
}
