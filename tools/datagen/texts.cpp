// ENGLISH.DAT and GERMAN.DAT from the text catalogue (content/texts/*.txt): one block per text
// number the game reads, with where it shows and its English and German wording. Numbers nobody
// reads stay empty. The checks here (code page, widths, boxes, printf arguments, news markers) catch
// a text that would show wrongly long before anyone sees the screen.
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "content.h"
#include "datagen.h"
#include "formats/codepage.h"
#include "formats/text_table.h"
#include "formats/utf8.h"

namespace icx::datagen {

namespace {

constexpr std::string_view kFolder = "texts/";
constexpr std::string_view kSuffix = ".txt";
constexpr size_t kDescriptionBytes = 31;  // the 32-byte directory field keeps a closing 0

// Widths a placeholder is assumed to take when checking boxes: names (pilots have up to 9
// letters, robots up to 8) and the pronoun words of the news.
constexpr int kNameWidth = 9;
constexpr int kPronounWidth = 4;

// Constraints on a text. A group's limits apply to the blocks after it, and each field a block
// sets itself replaces the group's value when the block is finished.
struct Limits {
  std::string usedBy;
  std::optional<int> maxWidth;               // characters per line
  std::optional<std::pair<int, int>> box;    // columns × rows after wrapping
  std::optional<std::string> args;           // printf conversions in order, e.g. "%s %d"
};

// A text block being read, from its '@' line until the next block, group or end of file. Line
// numbers let errors point at a wording's own line, or at the '@' line when that wording never
// appeared.
struct Pending {
  int number = -1;
  size_t line = 0;
  std::string description;
  Limits own;
  std::optional<std::string> english, german;
  size_t englishLine = 0, germanLine = 0;
};

// One parser serves every catalogue file. seen_ records each number's first file and line across
// all parse calls, so a duplicate is caught even when it sits in another file; the rest of the
// state is reset for each file.
class Parser {
 public:
  explicit Parser(std::map<int, std::pair<std::string, size_t>>& seen) : seen_(seen) {}

  // Group, block and '|' collection are cleared so none of them runs on from a previous file; the
  // final finish flushes the last block of this file.
  void parse(std::string_view path, std::string_view text, std::vector<CatalogueText>& out) {
    ContentReader in(path, text);
    in_ = &in;
    group_ = Limits{};
    inGroup_ = false;
    block_.reset();
    collecting_ = nullptr;
    // Every line: a blank one ends a text's '|' lines.
    while (in.nextLine()) handle(in.line(), out);
    finish(out);
    in_ = nullptr;
  }

 private:
  [[noreturn]] void fail(const std::string& what, size_t line = 0) const {
    if (line) in_->fail(int(line), what);
    in_->fail(what);
  }

  void handle(const ContentLine& l, std::vector<CatalogueText>& out) {
    std::string_view line = l.raw;
    // '|' lines are tested on the raw line so their spacing survives. The first one is appended
    // bare and each later one after '\n': "| Line one", "|", "| Line three" give "Line one\n\nLine
    // three".
    if (!line.empty() && line[0] == '|') {
      if (!collecting_) fail("a '|' line belongs under \"en:\" or \"de:\"");
      std::string_view body = line.substr(1);
      if (!body.empty()) {
        if (body[0] != ' ') fail("write '| ' and the text (or '|' alone for an empty line)");
        body.remove_prefix(1);
      }
      if (!collectingStarted_) {
        collectingStarted_ = true;
      } else {
        *collecting_ += '\n';
      }
      *collecting_ += body;
      return;
    }
    // A non-'|' line right after an empty "en:" or "de:" means that wording got no lines at all.
    // Any other non-'|' line, blank ones included, ends the run.
    if (collecting_ && !collectingStarted_) fail("expected '| ' lines holding the text");
    collecting_ = nullptr;
    // Lines the reader counts as holding nothing are skipped only after they have ended any '|'
    // run.
    if (in_->holdsNothing()) return;
    std::string_view t = l.body;
    // The open block is finished first, so it is checked against the old group's limits, not the
    // new group's.
    if (t.substr(0, 2) == "==") {
      finish(out);
      group_ = Limits{};
      inGroup_ = true;
      return;
    }
    // Finishing before starting keeps exactly one pending block at a time.
    if (t[0] == '@') {
      finish(out);
      startBlock(t);
      return;
    }
    size_t colon = t.find(':');
    if (colon == std::string_view::npos) fail("expected \"@NUMBER description\", \"== group\" or \"key: value\"");
    std::string_view key = trimmed(t.substr(0, colon)), value = trimmed(t.substr(colon + 1));
    // An empty value opens a '|' run that fills the slot; a non-empty value is the whole
    // single-line wording.
    if (key == "en" || key == "de") {
      if (!block_) fail("\"" + std::string(key) + ":\" outside a text block");
      auto& slot = key == "en" ? block_->english : block_->german;
      if (slot) fail("\"" + std::string(key) + ":\" given twice for text " + std::to_string(block_->number));
      (key == "en" ? block_->englishLine : block_->germanLine) = size_t(l.number);
      slot = std::string(value);
      if (value.empty()) {
        collecting_ = &*slot;
        collectingStarted_ = false;
      }
      return;
    }
    // Limit keys go to the open block if there is one, otherwise to the current group. Because
    // finish clears inGroup_, a group's keys must come before its first block.
    Limits* target = block_ ? &block_->own : inGroup_ ? &group_ : nullptr;
    if (!target) fail("\"" + std::string(key) + ":\" outside a text block or group");
    if (key == "used") {
      if (value.empty()) fail("\"used:\" needs a note");
      target->usedBy = value;
    } else if (key == "max") {
      target->maxWidth = number(value, "max");
    } else if (key == "fit") {
      size_t x = value.find('x');
      if (x == std::string_view::npos) fail("\"fit:\" is COLUMNSxROWS");
      // "fit: 40x3" gives a box of 40 columns and 3 rows.
      target->box = std::pair{number(value.substr(0, x), "fit"), number(value.substr(x + 1), "fit")};
    } else if (key == "args") {
      target->args = std::string(value);
    } else {
      fail("unknown key \"" + std::string(key) + "\"");
    }
  }

  // Allowing at most 6 digits keeps stoi inside int. Zero is refused, so "fit: 0x3" fails on "0".
  int number(std::string_view s, std::string_view what) const {
    if (s.empty() || s.size() > 6 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        std::stoi(std::string(s)) == 0)
      fail("\"" + std::string(what) + ":\" needs a whole number above 0, not \"" + std::string(s) + "\"");
    return std::stoi(std::string(s));
  }

  // end starts after the '@', so end > 6 means more than five digits. The description is whatever
  // follows the digits, trimmed.
  void startBlock(std::string_view t) {
    size_t end = 1;
    while (end < t.size() && t[end] >= '0' && t[end] <= '9') ++end;
    if (end == 1 || end > 6) fail("expected a text number after '@'");
    int n = std::stoi(std::string(t.substr(1, end - 1)));
    if (n < 0 || size_t(n) >= formats::kEnglishTextCount)
      fail("text number " + std::to_string(n) + " is out of range (0 … " +
           std::to_string(formats::kEnglishTextCount - 1) + ")");
    if (auto it = seen_.find(n); it != seen_.end())
      fail("text number " + std::to_string(n) + " given twice (first at " +
           contentPlace(it->second.first, int(it->second.second)) + ")");
    size_t line = size_t(in_->line().number);
    seen_[n] = {in_->file(), line};
    block_ = Pending{};
    block_->number = n;
    block_->line = line;
    block_->description = std::string(trimmed(t.substr(end)));
  }

  // The block's limits are the group's, overridden field by field by the block's own. The block
  // then needs a note, a description of at most 31 code-page bytes, and both wordings non-empty
  // and passing check. Clearing inGroup_ stops later group keys, but group_ itself stays, so later
  // blocks in the same group still inherit it.
  void finish(std::vector<CatalogueText>& out) {
    if (collecting_ && !collectingStarted_) fail("expected '| ' lines holding the text");
    collecting_ = nullptr;
    if (!block_) return;
    Pending b = std::move(*block_);
    block_.reset();
    inGroup_ = false;
    std::string n = std::to_string(b.number);
    Limits lim = group_;
    if (!b.own.usedBy.empty()) lim.usedBy = b.own.usedBy;
    if (b.own.maxWidth) lim.maxWidth = b.own.maxWidth;
    if (b.own.box) lim.box = b.own.box;
    if (b.own.args) lim.args = b.own.args;
    if (lim.usedBy.empty()) fail("text " + n + " has no \"used:\" note", b.line);
    if (b.description.empty()) fail("text " + n + " needs a description after its number", b.line);
    // A description of up to 31 bytes still leaves its closing 0 room in the 32-byte field.
    if (formats::toCodePage(b.description).size() > kDescriptionBytes || !fitsCodePage(b.description))
      fail("the description of text " + n + " must be at most " + std::to_string(kDescriptionBytes) +
               " code-page-437 characters",
           b.line);
    for (auto [lang, text, line] : {std::tuple{"English", &b.english, b.englishLine}, std::tuple{"German", &b.german, b.germanLine}}) {
      if (!*text || (*text)->empty()) fail("text " + n + " lacks its " + lang + " wording", line ? line : b.line);
      check(**text, n, lang, lim, line);
    }
    // Only the sets are compared, so the markers may differ in order and repetition; "~1 won"
    // against "~2 gewann" fails.
    if (nameMarkers(*b.english) != nameMarkers(*b.german))
      fail("text " + n + ": English and German must use the same name markers (~1 … ~5)", b.germanLine);
    out.push_back({b.number, b.description, lim.usedBy, std::move(*b.english), std::move(*b.german)});
  }

  static bool fitsCodePage(std::string_view text) { return formats::fromCodePage(formats::toCodePage(text)) == text; }

  // The name placeholders ~1 … ~5 the text uses.
  static std::set<int> nameMarkers(std::string_view text) {
    std::set<int> found;
    // A digit after the 1–5 excludes the match, so "~12" does not count as ~1.
    for (size_t i = 0; i + 1 < text.size(); ++i)
      if (text[i] == '~' && text[i + 1] >= '1' && text[i + 1] <= '5' && (i + 2 >= text.size() || text[i + 2] < '0' || text[i + 2] > '9'))
        found.insert(text[i + 1] - '0');
    return found;
  }

  // Rejects characters that do not survive the code-page round trip and any control byte other
  // than '\n'. It collects the printf conversions, checks '~' markers, then checks line widths and
  // the wrapped box.
  void check(const std::string& text, const std::string& n, const char* lang, const Limits& lim, size_t line) const {
    std::string what = "text " + n + " (" + lang + ")";
    if (!fitsCodePage(text)) fail(what + " has characters outside code page 437", line);
    for (char c : text)
      if (uint8_t(c) < 32 && c != '\n') fail(what + " has a control character", line);
    // Conversions the game's formatter fills, and the markers of the news.
    std::string conversions;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '%') {
        char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (!lim.args) fail(what + " has '%', but no \"args:\" say the game formats it", line);
        if (next == '%') {
          ++i;
        } else if (next == 's' || next == 'd' || next == 'u' || next == 'i') {
          // Conversions are joined with single spaces: "to %s, %d" collects "%s %d", the form
          // "args:" is written in.
          conversions += (conversions.empty() ? "%" : " %") + std::string(1, next);
          ++i;
        } else {
          fail(what + " has a '%' that is neither a conversion nor \"%%\"", line);
        }
      } else if (text[i] == '~') {
        size_t k = i + 1;
        while (k < text.size() && k < i + 3 && text[k] >= '0' && text[k] <= '9') ++k;
        // At most two digits are read. "~12" reads 12 and fails as above 11; "~123" fails because
        // a third digit follows; a bare "~" reads 0 and fails.
        int marker = k > i + 1 ? std::stoi(text.substr(i + 1, k - i - 1)) : 0;
        if (marker < 1 || marker > 11 || (k < text.size() && text[k] >= '0' && text[k] <= '9'))
          fail(what + " has a '~' that is not a marker ~1 … ~11", line);
      }
    }
    // The comparison is exact: "args: %s" with German "nach %d" fails, because that wording
    // collects "%d".
    if (lim.args && conversions != *lim.args)
      fail(what + " must hold the conversions \"" + *lim.args + "\" in this order; it holds \"" + conversions + "\"", line);
    if (lim.maxWidth)
      for (std::string_view row : rows(text))
        if (int w = width(row); w > *lim.maxWidth)
          fail(what + " has a line of " + std::to_string(w) + " characters; at most " + std::to_string(*lim.maxWidth) +
                   " fit",
               line);
    if (lim.box) {
      auto [cols, maxRows] = *lim.box;
      int need = wrappedRows(text, cols);
      if (need > maxRows)
        fail(what + " needs " + std::to_string(need) + " rows of " + std::to_string(cols) + " characters; its box holds " +
                 std::to_string(maxRows),
             line);
    }
  }

  // Splits at each '\n' and keeps empty pieces: "" gives one empty row, and "a\n" gives "a" and
  // "".
  static std::vector<std::string_view> rows(std::string_view text) {
    std::vector<std::string_view> out;
    for (size_t p = 0; p <= text.size();) {
      size_t e = text.find('\n', p);
      if (e == std::string_view::npos) e = text.size();
      out.push_back(text.substr(p, e - p));
      p = e + 1;
    }
    return out;
  }

  // Shown width in characters: a conversion or a name marker as a name, a pronoun marker as a
  // pronoun, "%%" as one percent sign.
  static int width(std::string_view s) {
    // "~1 won" measures 9 + 1 + 3 = 13, and "%s%%" measures 9 + 1 = 10. Each other code point
    // counts one, whatever its UTF-8 length, and a lone '%' at the end counts as one character.
    int w = 0;
    for (size_t i = 0; i < s.size();) {
      if (s[i] == '%' && i + 1 < s.size()) {
        w += s[i + 1] == '%' ? 1 : kNameWidth;
        i += 2;
      } else if (s[i] == '~' && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '9') {
        size_t k = i + 1;
        while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k;
        w += std::stoi(std::string(s.substr(i + 1, k - i - 1))) <= 5 ? kNameWidth : kPronounWidth;
        i = k;
      } else {
        formats::nextCodePoint(s, i);
        ++w;
      }
    }
    return w;
  }

  // Rows the text takes when wrapped greedily at blanks into rows of `cols` characters (a word
  // longer than a row is cut); the game's layout never needs more.
  static int wrappedRows(std::string_view text, int cols) {
    // With cols 5, "zu lang" goes as follows. "zu" starts row 1 with used 2; "lang" needs 2 + 1 +
    // 4 = 7 > 5, so it starts row 2. The total is 2 rows.
    int total = 0;
    for (std::string_view row : rows(text)) {
      int used = 0, count = 1;
      for (size_t p = 0; p < row.size();) {
        size_t e = row.find(' ', p);
        if (e == std::string_view::npos) e = row.size();
        int w = width(row.substr(p, e - p));
        p = e + 1;
        // Runs of blanks give empty words, which take no room.
        if (w == 0) continue;
        if (used > 0 && used + 1 + w <= cols) {
          used += 1 + w;
          continue;
        }
        if (used > 0) ++count;
        // A word of width 12 in 5 columns adds (12 − 1) / 5 = 2 extra rows and leaves 12 − 10 = 2
        // columns used on its last row.
        count += (w - 1) / cols;
        used = w - (w - 1) / cols * cols;
      }
      total += count;
    }
    return total;
  }

  // Owned by the caller and shared by every parse call; it maps a number to its first file and
  // line.
  std::map<int, std::pair<std::string, size_t>>& seen_;
  // Points at the reader local to parse, so it is valid only during a parse call.
  const ContentReader* in_ = nullptr;
  Limits group_;
  bool inGroup_ = false;
  std::optional<Pending> block_;
  // Points into block_'s English or German string while a '|' run is open.
  std::string* collecting_ = nullptr;
  // Records whether the open run has had its first '|' line, which decides whether a '\n' goes
  // before the next one.
  bool collectingStarted_ = false;
};

}  // namespace

// Files are parsed in the given order, so a duplicate is reported in the later file. The output is
// sorted by number whatever the file order.
std::vector<CatalogueText> parseTextCatalogue(const std::vector<CatalogueFile>& files) {
  std::vector<CatalogueText> out;
  std::map<int, std::pair<std::string, size_t>> seen;
  Parser parser(seen);
  for (const auto& f : files) parser.parse(f.path, f.text, out);
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
  return out;
}

// Takes every content path under texts/ ending in .txt. Finding none is an error rather than an
// empty catalogue.
std::vector<CatalogueText> textCatalogue() {
  std::vector<CatalogueFile> files;
  for (std::string_view path : contentPaths())
    if (path.starts_with(kFolder) && path.ends_with(kSuffix)) files.push_back({path, contentFile(path)});
  if (files.empty()) throw std::runtime_error("no text catalogue under content/texts/");
  return parseTextCatalogue(files);
}

// Texts are placed by number, so numbers with no catalogue entry stay empty strings in both
// tables.
std::vector<DataFile> textTables() {
  const size_t count = formats::kEnglishTextCount;
  std::vector<std::string> english(count), german(count), descriptions(count);
  for (auto& t : textCatalogue()) {
    english[size_t(t.number)] = std::move(t.english);
    german[size_t(t.number)] = std::move(t.german);
    descriptions[size_t(t.number)] = std::move(t.description);
  }
  // GERMAN.DAT holds 990 entries; the reader inserts an empty one at each alignment position, so
  // the file leaves those positions out (the game shows English there).
  std::vector<int> slot(formats::kGermanTextCount);
  // Each insertion is applied in list order, and each one shifts the German indices after it up by
  // one. For example, an insertion at 3 gives 0, 1, 2, −1, 3, 4…, so slot[i] is −1 exactly where
  // the reader adds its empty entry.
  for (size_t i = 0; i < slot.size(); ++i) slot[i] = int(i);
  for (int at : formats::kGermanInsertions) slot.insert(slot.begin() + at, -1);
  std::vector<std::string> germanFile, germanDescriptions;
  germanFile.reserve(formats::kGermanTextCount);
  // The German wording at a −1 slot is dropped, together with that number's description.
  for (size_t i = 0; i < count; ++i)
    if (slot[i] >= 0) {
      germanFile.push_back(german[i]);
      germanDescriptions.push_back(descriptions[i]);
    }
  std::vector<DataFile> files;
  // English uses every description; German uses those of the numbers it keeps, so each table's
  // directory entries line up with its own texts.
  files.push_back({"ENGLISH.DAT", formats::writeTextTable(english, descriptions)});
  files.push_back({"GERMAN.DAT", formats::writeTextTable(germanFile, germanDescriptions)});
  return files;
}

}  // namespace icx::datagen
