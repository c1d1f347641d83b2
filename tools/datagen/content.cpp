/*
 * Holds the generator's content texts and the helpers every content parser uses. contentFile and
 * contentPaths look texts up in kContentFiles. ContentReader walks a text line by line, counting
 * every line, so a parser can report "FILE:LINE" through contentError. The number readers accept
 * only the whole text as a number, and readDescription builds key-value blocks from indentation on
 * top of the reader.
 */
#include "content.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "content_files.h"

namespace icx::datagen {

std::string_view contentFile(std::string_view path) {
  // Linear search; if two entries share a path, the first one wins.
  for (const auto& f : kContentFiles)
    if (f.path == path) return f.text;
  throw std::runtime_error("no content file " + std::string(path));
}

std::vector<std::string_view> contentPaths() {
  std::vector<std::string_view> paths;
  for (const auto& f : kContentFiles) paths.push_back(f.path);
  // string_view compares byte by byte, so the order is plain lexicographic and does not depend on
  // the locale.
  std::sort(paths.begin(), paths.end());
  return paths;
}

// ---- Reading --------------------------------------------------------------------------------------

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// For example ("fonts/f.txt", 3) gives "fonts/f.txt:3".
std::string contentPlace(std::string_view file, int line) { return std::string(file) + ":" + std::to_string(line); }

void contentError(std::string_view file, int line, const std::string& what) {
  throw std::runtime_error(contentPlace(file, line) + ": " + what);
}

ContentReader::ContentReader(std::string_view file, std::string_view text, char remark)
    : file_(file), text_(text), remark_(remark) {}

bool ContentReader::nextLine() {
  // done_ is set once the final piece, with no '\n' after it, has been returned, so each call
  // after that returns false.
  if (done_) return false;
  // A text ending in '\n' makes this search start at text_.size() on the next call, giving npos
  // and an empty final line.
  size_t end = text_.find('\n', pos_);
  if (end == std::string_view::npos) {
    end = text_.size();
    done_ = true;
  }
  // Empty text still yields one empty line, numbered 1.
  std::string_view raw = text_.substr(pos_, end - pos_);
  pos_ = end + 1;
  // Dropping the '\r' lets "\r\n" files count lines and measure bodies exactly like "\n" files.
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  size_t indent = 0;
  while (indent < raw.size() && (raw[indent] == ' ' || raw[indent] == '\t')) ++indent;
  // Numbers continue from the previous line_, which starts at 0, so the first line is 1.
  line_ = {line_.number + 1, raw, indent, trimmed(raw.substr(indent))};
  return true;
}

bool ContentReader::next() {
  // Blank lines and remark lines are counted by nextLine but skipped here.
  while (nextLine())
    if (!holdsNothing()) return true;
  return false;
}

// With no mark, find returns npos and substr keeps the whole string.
std::string_view beforeRemark(std::string_view s, char mark) { return s.substr(0, s.find(mark)); }

std::vector<std::string_view> contentWords(std::string_view s) {
  std::vector<std::string_view> out;
  size_t p = 0;
  // "  a\tb " gives {"a", "b"}; an empty or all-blank string gives no words.
  while (p < s.size()) {
    while (p < s.size() && blank(s[p])) ++p;
    size_t e = p;
    while (e < s.size() && !blank(s[e])) ++e;
    if (e > p) out.push_back(s.substr(p, e - p));
    p = e;
  }
  return out;
}

std::optional<long long> wholeNumber(std::string_view s) {
  bool negative = !s.empty() && s.front() == '-';
  // Only one sign is removed, so "+-5" still fails the digit check below.
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
  // 18 digits always fit, so no text overflows.
  if (s.empty() || s.size() > 18 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  long long v = 0;
  // The digit check has already passed, so from_chars reads the whole text.
  std::from_chars(s.data(), s.data() + s.size(), v);
  return negative ? -v : v;
}

// Plain decimals only ("-1.5", "2e-3": no '+' sign, spaces, hex or words), read by strtod, which
// rounds exactly in every C library and reads '.' in the C locale datagen runs in (the web build's
// C++ library has no from_chars for doubles).
std::optional<double> decimalNumber(std::string_view s) {
  auto plain = [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'; };
  // The character check rejects "inf", "nan", hex and blanks before strtod can read them.
  if (s.empty() || s.front() == '+' || !std::all_of(s.begin(), s.end(), plain)) return std::nullopt;
  // strtod needs a NUL-terminated string, and the view may not end in one.
  const std::string text(s);
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  // Leftover text rejects "1-2" and "1e", because strtod stops after the "1". ERANGE rejects
  // "1e999".
  if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
  return v;
}

// ---- Description blocks ---------------------------------------------------------------------------

std::vector<DescBlock> readDescription(std::string_view text, std::string_view file) {
  std::vector<DescBlock> blocks;
  // Points at the value a deeper line would continue. It is reset after every push_back, because
  // the push can move the vector's elements.
  DescLine* last = nullptr;
  size_t lastIndent = 0;
  ContentReader in(file, text);
  while (in.next()) {
    const ContentLine& l = in.line();
    // Deeper than the line above: its value goes on.
    if (last && lastIndent > 0 && l.indent > lastIndent) {
      last->value += last->value.empty() ? std::string(l.body) : " " + std::string(l.body);
      continue;
    }
    size_t colon = l.body.find(':');
    // colon == 0 means an empty key.
    if (colon == std::string_view::npos || colon == 0) in.fail("expected \"key: value\"");
    DescLine d{l.number, std::string(trimmed(l.body.substr(0, colon))), std::string(trimmed(l.body.substr(colon + 1)))};
    for (char& c : d.key)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (l.indent == 0) {
      blocks.push_back({d, {}});
      last = &blocks.back().head;
    } else {
      if (blocks.empty()) in.fail("an indented field belongs under a block");
      blocks.back().fields.push_back(d);
      last = &blocks.back().fields.back();
    }
    // Continuation lines skip this step, so further continuations are still compared with the
    // field's indent.
    lastIndent = l.indent;
  }
  return blocks;
}

int descInt(std::string_view file, const DescLine& l, std::string_view text, int lo, int hi) {
  // The number is range-checked as a long long before the cast to int. The messages quote the
  // line's stored value.
  auto v = wholeNumber(trimmed(text));
  if (!v) contentError(file, l.line, "\"" + l.key + "\" needs a whole number, not \"" + l.value + "\"");
  if (*v < lo || *v > hi)
    contentError(file, l.line, "\"" + l.key + "\" must lie in " + std::to_string(lo) + " … " + std::to_string(hi));
  return int(*v);
}

}  // namespace icx::datagen
