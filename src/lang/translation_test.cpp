/*
 * Tests for Translation and its free helpers, run against an in-memory fetcher, native locale
 * services and a fake host bridge. Each test builds a Rig whose constructor serves small
 * translation files, and its `set` starts setLanguage and then runs pending fetches so that the
 * change finishes before it returns. Fetch answers arrive only when runPending is called, and host
 * answers only when a recorded call's reply is invoked, so tests can choose the order in which
 * answers land. Most cases are tables checked in a loop, with the input streamed into the failure
 * message.
 */
#include "lang/translation.h"

#include <gtest/gtest.h>

namespace icx::lang {
namespace {

using nlohmann::json;
using platform::FakeHostBridge;
using platform::MemoryFetcher;

// Small translation files of our own: German with a text table and tournament texts, Russian
// for its plural forms, Arabic for right-to-left.
void serveLanguages(MemoryFetcher& f) {
  // The German interface table has a plural entry with no "other" form ("{n} robots") and a value
  // that is not a text ("Broken"), so the fallbacks to English can be checked.
  f.serveText("lang/ui/de.json", json{{"Play", "Spielen"},
                                      {"menu|Back", "Zur\u00FCck"},
                                      {"Hello {name}", "Hallo {name}"},
                                      {"{n} wins", {{"one", "{n} Sieg"}, {"other", "{n} Siege"}}},
                                      {"{n} robots", {{"one", "ein Roboter"}, {"few", "nie"}}},
                                      {"Broken", 42}}
                                     .dump());
  f.serveText("lang/de.json", json{{"0", "Null"}, {"2", "Zwei\n"}, {"x", "ignored"}, {"3", 7}}.dump());
  // "END" maps to a number, which TournamentTexts expects to be treated as no translation.
  f.serveText("lang/trn/de.json", json{{"THE CUP", "DER POKAL"}, {"END", 5}}.dump());
  f.serveText("lang/ui/ru.json", json{{"Play", "\u0418\u0433\u0440\u0430\u0442\u044C"},
                                      {"{n} wins", {{"one", "{n} \u043F\u043E\u0431\u0435\u0434\u0430"},
                                                    {"few", "{n} \u043F\u043E\u0431\u0435\u0434\u044B"},
                                                    {"many", "{n} \u043F\u043E\u0431\u0435\u0434"},
                                                    {"other", "{n} \u043F\u043E\u0431\u0435\u0434\u044B*"}}}}
                                     .dump());
  f.serveText("lang/ru.json", json::array({"", 5, "\u0422\u0440\u0438"}).dump());
  f.serveText("lang/trn/ru.json", "{}");
  // Arabic brings only one interface text and empty tables; it is used to check the right-to-left
  // switch.
  f.serveText("lang/ui/ar.json", json{{"Play", "\u0627\u0644\u0639\u0628"}}.dump());
  f.serveText("lang/ar.json", "[]");
  f.serveText("lang/trn/ar.json", "{}");
}

struct Rig {
  MemoryFetcher fetcher;
  NativeLocaleServices locale;
  FakeHostBridge host;
  // Declared after the services it borrows, so they are built before it and destroyed after it.
  Translation tr{fetcher, locale, &host};
  Rig() {
    // Without a host, systemLanguages answers from locale.preferred at once, so setLanguage waits
    // only on the fetcher.
    host.hostPresent = false;
    locale.preferred = {"en-US"};
    serveLanguages(fetcher);
  }
  // Returns "(not done)" when setLanguage never called its completion.
  std::string set(const std::string& wanted) {
    std::string inForce = "(not done)";
    tr.setLanguage(wanted, [&](const std::string& c) { inForce = c; });
    fetcher.runPending();
    return inForce;
  }
};

TEST(Translation, SystemLanguagesPutTheHostFirst) {
  Rig r;
  r.host.hostPresent = true;
  r.locale.preferred = {"fr-FR", "", "en"};
  struct Case {
    json result;
    std::string error;
    std::vector<std::string> list;
  };
  // The host's list comes first with empty and non-text entries dropped, then the platform's list
  // minus its empty entry; an error reply or a result that is not an array leaves the platform's
  // list alone.
  const Case cases[] = {
      {json::array({"de-DE", "", 5, "ru"}), "", {"de-DE", "ru", "fr-FR", "en"}},
      {nullptr, "unknown command: os_languages", {"fr-FR", "en"}},
      {json{{"not", "a list"}}, "", {"fr-FR", "en"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got = {"(not done)"};
    r.tr.systemLanguages([&](std::vector<std::string> l) { got = std::move(l); });
    // Each call sends exactly one host command; clearing it after the reply keeps the next case at
    // index 0.
    ASSERT_EQ(r.host.calls.size(), 1u);
    EXPECT_EQ(r.host.calls[0].command, "os_languages");
    r.host.calls[0].reply(c.result, c.error);
    r.host.calls.clear();
    EXPECT_EQ(got, c.list);
  }
  r.host.hostPresent = false;  // a plain page: the platform's list alone, at once
  std::vector<std::string> got;
  r.tr.systemLanguages([&](std::vector<std::string> l) { got = std::move(l); });
  EXPECT_EQ(got, (std::vector<std::string>{"fr-FR", "en"}));
}

// The default is fixed the first time it is needed: "xx" is unsupported, so "pt" is taken from the
// system list, and a later call with {"de"} still gets "pt".
TEST(Translation, ResolveKeepsTheFirstDefault) {
  Rig r;
  EXPECT_EQ(r.tr.defaultLanguage(), "en");
  EXPECT_EQ(r.tr.resolveLanguage("ru", {"de"}), "ru");
  EXPECT_EQ(r.tr.defaultLanguage(), "en");  // not needed yet
  EXPECT_EQ(r.tr.resolveLanguage("xx", {"pt-BR", "en-US"}), "pt");
  EXPECT_EQ(r.tr.resolveLanguage("", {"de"}), "pt");
  EXPECT_EQ(r.tr.defaultLanguage(), "pt");
  // setLanguage with an unsupported code lands on the default.
  r.fetcher.serveText("lang/ui/pt.json", "{}");
  r.fetcher.serveText("lang/pt.json", "[]");
  r.fetcher.serveText("lang/trn/pt.json", "{}");
  EXPECT_EQ(r.set("klingon"), "pt");
  EXPECT_EQ(r.tr.currentLanguage(), "pt");
}

TEST(Translation, TranslatesKeysPlaceholdersAndPlurals) {
  Rig r;
  ASSERT_EQ(r.set("de"), "de");
  struct Case {
    std::string key;
    TextValues values;
    std::string text;
  };
  // A key without an entry loses its context prefix; only a {word} that names a given value is
  // replaced, so "{who}", "{ name}" and "{n-1}" stay; a missing n counts as 0, and a text n still
  // chooses the form.
  const Case cases[] = {
      {"Play", {}, "Spielen"},
      {"menu|Back", {}, "Zur\u00FCck"},
      {"opts|Back", {}, "Back"},                                     // untranslated: prefix removed
      {"Quit", {}, "Quit"},
      {"Hello {name}", {{"name", "Ana"}}, "Hallo Ana"},
      {"Hello {name}", {}, "Hallo {name}"},                          // no values: nothing replaced
      {"Hi {name}, {who} and { name} {n-1}", {{"name", "Bo"}}, "Hi Bo, {who} and { name} {n-1}"},
      {"{n} wins", {{"n", 1}}, "1 Sieg"},
      {"{n} wins", {{"n", 2}}, "2 Siege"},
      {"{n} wins", {}, "{n} Siege"},                                 // no n: 0
      {"{n} wins", {{"n", "1"}}, "1 Sieg"},                          // a count given as text
      {"{n} robots", {{"n", 1}}, "ein Roboter"},
      {"{n} robots", {{"n", 4}}, "4 robots"},                        // no such form and no "other": English
      {"Broken", {}, "Broken"},                                      // not a text: English
      {"Score {a}", {{"a", 2.5}}, "Score 2.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(r.tr.t(c.key, c.values), c.text) << c.key;

  // Russian categories: 1 and 21 take "one", 3 takes "few", 5 and 12 take "many"; plural() with an
  // English pair finds the same entry through its "other" text.
  ASSERT_EQ(r.set("ru"), "ru");
  const std::pair<int, std::string> counts[] = {
      {1, "1 \u043F\u043E\u0431\u0435\u0434\u0430"}, {3, "3 \u043F\u043E\u0431\u0435\u0434\u044B"},
      {5, "5 \u043F\u043E\u0431\u0435\u0434"}, {21, "21 \u043F\u043E\u0431\u0435\u0434\u0430"},
      {12, "12 \u043F\u043E\u0431\u0435\u0434"}};
  for (const auto& [n, text] : counts) {
    EXPECT_EQ(r.tr.t("{n} wins", {{"n", n}}), text);
    EXPECT_EQ(r.tr.plural(n, "{n} win", "{n} wins"), text);
  }
  // Without the platform's plural rules every count takes "other".
  r.locale.hasPluralRules = false;
  ASSERT_EQ(r.set("de"), "de");
  ASSERT_EQ(r.set("ru"), "ru");
  EXPECT_EQ(r.tr.t("{n} wins", {{"n", 1}}), "1 \u043F\u043E\u0431\u0435\u0434\u044B*");
}

TEST(Translation, PluralWithoutAnEntryUsesTheEnglishPair) {
  Rig r;
  ASSERT_EQ(r.set("de"), "de");
  struct Case {
    double n;
    TextValues values;
    std::string text;
  };
  const Case cases[] = {
      {1, {}, "1 round"},
      {0, {}, "0 rounds for {who}"},  // a placeholder without a value stays
      {2, {{"who", "Ana"}}, "2 rounds for Ana"},
      {1, {{"n", 9}}, "1 round"},  // the count replaces a value named n
  };
  // The prefix is stripped from the chosen English text, 0 takes the "other" English text, and the
  // count overrides the caller's n=9.
  for (const auto& c : cases) EXPECT_EQ(r.tr.plural(c.n, "ctx|{n} round", "ctx|{n} rounds for {who}", c.values), c.text);
  // With an entry for the "other" text the plural forms are used.
  EXPECT_EQ(r.tr.plural(1, "{n} win", "{n} wins"), "1 Sieg");
}

TEST(Translation, TournamentTexts) {
  Rig r;
  ASSERT_EQ(r.set("de"), "de");
  struct Case {
    std::string english, german, text;
  };
  // The German argument wins when it is non-empty and differs from the English; otherwise the
  // tournament table, then the English itself.
  const Case cases[] = {
      {"THE CUP", "DIE TASSE", "DIE TASSE"},  // German from the file wins
      {"THE CUP", "", "DER POKAL"},           // empty German: the table
      {"THE CUP", "THE CUP", "DER POKAL"},    // German equal to English: the table
      {"OTHER", "", "OTHER"},                 // neither: English
      {"END", "", "END"},                     // a value that is not a text is no translation
  };
  for (const auto& c : cases) EXPECT_EQ(r.tr.trnText(c.english, c.german), c.text) << c.english << "/" << c.german;
  ASSERT_EQ(r.set("ru"), "ru");
  // Under Russian the German argument is ignored, and the empty Russian table leaves the English.
  EXPECT_EQ(r.tr.trnText("THE CUP", "DIE TASSE"), "THE CUP");
}

TEST(Translation, TruncateGraphemes) {
  Rig r;
  struct Case {
    std::string text;
    int max;
    std::string cut;
  };
  const Case cases[] = {
      {"ROBOT", 10, "ROBOT"},
      {"ROBOT", 3, "ROB"},
      {"ROBOT", 0, ""},
      {"\u00C4\u00D6\u00DCXY", 3, "\u00C4\u00D6\u00DC"},                                     // below U+0300: code units
      {"\u0928\u092E\u0938\u094D\u0924\u0947", 3, "\u0928\u092E\u0938\u094D"},              // 3 whole clusters
      {"\u0928\u092E\u0938\u094D\u0924\u0947", 4, "\u0928\u092E\u0938\u094D\u0924\u0947"},  // 6 units, 4 clusters
      {"\U0001F600\U0001F600", 3, "\U0001F600\U0001F600"},                                  // 4 units, 2 clusters
      {"\U0001F600\U0001F600", 1, "\U0001F600"},
  };
  // Counting is in clusters as the segmenter reports them: the Devanagari text is six code units,
  // and three clusters keep its first four code points; the two emoji are four code units but only
  // two clusters, so a limit of 3 keeps both.
  for (const auto& c : cases) EXPECT_EQ(r.tr.truncateGraphemes(c.text, c.max), c.cut) << c.text << " " << c.max;
  // An injected segmenter decides the clusters; without one they are code points.
  r.locale.hasSegmenter = false;
  // Without a segmenter each code point is one cluster, so three code points remain.
  EXPECT_EQ(r.tr.truncateGraphemes("\u0928\u092E\u0938\u094D\u0924\u0947", 3), "\u0928\u092E\u0938");
}

TEST(Translation, LoadsThreeFilesAndCachesOnlyCompleteLoads) {
  Rig r;
  std::shared_ptr<const LanguageData> got;
  auto load = [&](const std::string& code) {
    got = nullptr;
    r.tr.loadLanguage(code, [&](std::shared_ptr<const LanguageData> d) { got = d; });
    r.fetcher.runPending();
    return got;
  };
  auto de = load("de");
  ASSERT_TRUE(de && de->textTable);
  // Entry 1 was absent from the object file, so it is empty.
  EXPECT_EQ(*de->textTable, (std::vector<std::string>{"Null", "", "Zwei\n"}));
  EXPECT_EQ(de->trn.size(), 1u);
  EXPECT_EQ(r.fetcher.requests("lang/ui/de.json"), 1);
  EXPECT_EQ(r.fetcher.requests("lang/de.json"), 1);
  EXPECT_EQ(r.fetcher.requests("lang/trn/de.json"), 1);
  EXPECT_EQ(load("de"), de);  // cached
  // The second load came from the cache, so the count stays at the first three fetches.
  EXPECT_EQ(r.fetcher.totalRequests(), 3);

  EXPECT_EQ(*load("ru")->textTable, (std::vector<std::string>{"", "", "\u0422\u0440\u0438"}));

  // English needs no files; an unsupported code fetches nothing.
  EXPECT_TRUE(load("en")->ui.empty());
  EXPECT_TRUE(load("../secret")->ui.empty());
  // Six requests: three each for German and Russian; "en" and "../secret" fetched nothing.
  EXPECT_EQ(r.fetcher.totalRequests(), 6);

  // A failed or unreadable file leaves its part empty and is tried again next time.
  r.fetcher.serveText("lang/ui/ar.json", "[\"an array is no interface table\"]");
  r.fetcher.serveText("lang/trn/ar.json", "{not json");
  auto ar = load("ar");
  EXPECT_TRUE(ar->ui.empty());
  EXPECT_TRUE(ar->trn.empty());
  ASSERT_TRUE(ar->textTable);
  r.fetcher.serveText("lang/trn/ar.json", "{}");
  r.fetcher.failNetwork("lang/ar.json", "offline");
  // A network failure leaves no text table at all, unlike an empty one.
  EXPECT_FALSE(load("ar")->textTable);
  r.fetcher.serveText("lang/ar.json", "[]");
  load("ar");
  // Three fetches of the interface file: both incomplete loads were not cached, and the third load
  // was complete.
  EXPECT_EQ(r.fetcher.requests("lang/ui/ar.json"), 3);
  load("ar");
  EXPECT_EQ(r.fetcher.requests("lang/ui/ar.json"), 3);  // the complete load was kept
}

TEST(Translation, TextTableFiles) {
  struct Case {
    json file;
    std::optional<std::vector<std::string>> list;
  };
  // Only plain decimal keys count ("007" is 7; "x", "-1" and "2.0" are skipped); the table runs up
  // to the highest number, and numbers at or past the cap add nothing; a file that is neither
  // array nor object gives no table.
  const Case cases[] = {
      {json::array({"a", nullptr, "c"}), std::vector<std::string>{"a", "", "c"}},
      {json::array({1, 2}), std::vector<std::string>{"", ""}},
      {json{{"3", "d"}, {"1", "b"}, {"x", "y"}, {"-1", "z"}, {"2.0", "w"}, {"007", "g"}},
       std::vector<std::string>{"", "b", "", "d", "", "", "", "g"}},
      {json{{"99999999999", "huge"}, {"65536", "past the cap"}}, std::vector<std::string>{}},
      {json("text"), std::nullopt},
      {json(), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(textTableFromJson(c.file), c.list) << c.file.dump();
}

TEST(Translation, SetLanguageAppliesEverything) {
  Rig r;
  std::vector<std::string> built, heard;
  r.tr.onTextTable([&](const std::string& code, const std::vector<std::string>* table) {
    built.push_back(code + ":" + (table ? std::to_string(table->size()) : "none"));
  });
  // The builder runs on registration with the current code and a null table, since English has
  // none.
  EXPECT_EQ(built, (std::vector<std::string>{"en:none"}));  // called at once
  auto unsubscribe = r.tr.onLanguageChange([&](const std::string& code) { heard.push_back(code); });

  EXPECT_EQ(r.set("ar"), "ar");
  EXPECT_EQ(r.locale.documentLanguage, "ar");
  EXPECT_TRUE(r.locale.documentRtl);
  EXPECT_TRUE(r.tr.currentLanguageInfo().rtl);
  EXPECT_EQ(r.tr.t("Play"), "\u0627\u0644\u0639\u0628");
  EXPECT_EQ(r.set("de"), "de");
  EXPECT_FALSE(r.locale.documentRtl);
  EXPECT_EQ(r.tr.t("Play"), "Spielen");
  EXPECT_EQ(r.set("en"), "en");
  EXPECT_EQ(r.tr.t("Play"), "Play");
  EXPECT_EQ(r.tr.trnText("THE CUP", ""), "THE CUP");
  // Arabic's empty array gives a table of size 0, German's has three entries, and English gives
  // none.
  EXPECT_EQ(built, (std::vector<std::string>{"en:none", "ar:0", "de:3", "en:none"}));
  EXPECT_EQ(heard, (std::vector<std::string>{"ar", "de", "en"}));

  unsubscribe();
  r.tr.onTextTable([&](const std::string& code, const std::vector<std::string>* table) {
    built.push_back("again " + code + ":" + (table ? "list" : "none"));
  });
  EXPECT_EQ(r.set("de"), "de");
  // The unsubscribed listener heard nothing more; the newly registered builder got the German
  // list.
  EXPECT_EQ(heard.size(), 3u);
  EXPECT_EQ(built.back(), "again de:list");

  // A listener may unsubscribe itself while being called.
  std::function<void()> self;
  int calls = 0;
  self = r.tr.onLanguageChange([&](const std::string&) {
    ++calls;
    self();
  });
  r.set("ru");
  r.set("de");
  EXPECT_EQ(calls, 1);
}

TEST(Translation, TheLastOfTwoQuickCallsWins) {
  // Both loads in flight: the first to be asked is dropped when it completes.
  {
    Rig r;
    std::vector<std::string> heard, inForce;
    r.tr.onLanguageChange([&](const std::string& c) { heard.push_back(c); });
    r.tr.setLanguage("de", [&](const std::string& c) { inForce.push_back("first " + c); });
    r.tr.setLanguage("ru", [&](const std::string& c) { inForce.push_back("second " + c); });
    r.fetcher.runPending();
    EXPECT_EQ(heard, (std::vector<std::string>{"ru"}));
    EXPECT_EQ(r.tr.currentLanguage(), "ru");
    EXPECT_EQ(r.tr.t("Play"), "\u0418\u0433\u0440\u0430\u0442\u044C");
    // The German call's completion reports "en", the code in force when its load finished after
    // the newer Russian call, and only "ru" is announced.
    EXPECT_EQ(inForce, (std::vector<std::string>{"first en", "second ru"}));
  }
  // The second finishes first (its data is cached): the first, finishing later, changes nothing.
  {
    Rig r;
    r.set("ru");
    r.set("en");
    std::vector<std::string> heard;
    r.tr.onLanguageChange([&](const std::string& c) { heard.push_back(c); });
    std::string first, second;
    r.tr.setLanguage("de", [&](const std::string& c) { first = c; });
    r.tr.setLanguage("ru", [&](const std::string& c) { second = c; });
    EXPECT_EQ(second, "ru");
    r.fetcher.runPending();
    // The German load finishes later and only reports the code in force.
    EXPECT_EQ(first, "ru");
    EXPECT_EQ(heard, (std::vector<std::string>{"ru"}));
    EXPECT_EQ(r.tr.currentLanguage(), "ru");
  }
  // With the host asked for its languages, answers arriving out of order.
  {
    Rig r;
    r.host.hostPresent = true;
    r.tr.setLanguage("de");
    r.tr.setLanguage("ar");
    ASSERT_EQ(r.host.calls.size(), 2u);
    // Each setLanguage first asks the host; the newer call's answer is given first, and the older
    // one arriving afterwards must not replace Arabic.
    r.host.calls[1].reply(json::array({"de"}), "");
    r.fetcher.runPending();
    r.host.calls[0].reply(json::array({"de"}), "");
    r.fetcher.runPending();
    EXPECT_EQ(r.tr.currentLanguage(), "ar");
  }
}

TEST(Translation, AnswersAfterDestructionAreIgnored) {
  MemoryFetcher fetcher;
  serveLanguages(fetcher);
  NativeLocaleServices locale;
  int heard = 0;
  {
    // With no host, systemLanguages needs no host call; the object is gone before runPending
    // delivers its fetches.
    Translation tr(fetcher, locale, nullptr);
    tr.onLanguageChange([&](const std::string&) { ++heard; });
    tr.setLanguage("de");
  }
  fetcher.runPending();
  EXPECT_EQ(heard, 0);
}

TEST(Translation, NumbersAsThePagePrintsThem) {
  // Integers print without a fraction, very large and very small values use an exponent, negative
  // zero prints as "0", and 1/3 prints with sixteen significant digits.
  const std::pair<double, const char*> cases[] = {{3, "3"},       {-2, "-2"},           {2.5, "2.5"},  {0.1, "0.1"},
                                                  {1e21, "1e+21"}, {1e-7, "1e-7"},      {-0.0, "0"},   {1.0 / 3, "0.3333333333333333"},
                                                  {123456789012, "123456789012"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(numberText(n), text) << n;
}

}  // namespace
}  // namespace icx::lang
