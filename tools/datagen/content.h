#pragma once
// The generator's source material: the readable text files under tools/datagen/content/, compiled
// into the tool so it needs nothing beside itself. Paths are relative to content/, with '/'. Every
// parser of that material reads it through ContentReader, so each error names "FILE:LINE".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace icx::datagen {

// The file's text; throws std::runtime_error "no content file PATH" when there is none.
std::string_view contentFile(std::string_view path);

// Every content path, sorted.
std::vector<std::string_view> contentPaths();

// ---- Reading --------------------------------------------------------------------------------------

// "FILE:LINE", and the error "FILE:LINE: what" (a std::runtime_error) every parser throws.
std::string contentPlace(std::string_view file, int line);
[[noreturn]] void contentError(std::string_view file, int line, const std::string& what);

struct ContentLine {
  int number = 0;         // from 1
  std::string_view raw;   // without the line break (nor a '\r' before it)
  size_t indent = 0;      // blanks (spaces, tabs) before the first character
  std::string_view body;  // without the indent and the blanks at the end
};

// A file's lines in order. A text ending in a line break has an empty last line, so a block cut
// short at the end is reported at the line after its last.
class ContentReader {
 public:
  // `remark`: a line whose body starts with it holds nothing, like a blank one.
  ContentReader(std::string_view file, std::string_view text, char remark = '#');

  // To the next line that holds something; false after the last.
  bool next();
  // To the very next line, whatever it holds; false after the last.
  bool nextLine();
  const ContentLine& line() const { return line_; }
  bool holdsNothing() const { return line_.body.empty() || line_.body.front() == remark_; }

  const std::string& file() const { return file_; }
  // At the current line, or at another one.
  [[noreturn]] void fail(const std::string& what) const { contentError(file_, line_.number, what); }
  [[noreturn]] void fail(int line, const std::string& what) const { contentError(file_, line, what); }

 private:
  std::string file_;
  std::string_view text_;
  char remark_;
  size_t pos_ = 0;
  bool done_ = false;
  ContentLine line_;
};

// Without the blanks (spaces, tabs, '\r') at either end.
std::string_view trimmed(std::string_view s);
// The text before the first `mark` (a remark at the end of a line).
std::string_view beforeRemark(std::string_view s, char mark = '#');
// The words of a line, split at blanks.
std::vector<std::string_view> contentWords(std::string_view s);
// Numbers as content writes them, the whole text and nothing else: a whole number with an optional
// sign, and a finite decimal number ("0.25", "-3", "1e3"). Parsing never depends on the locale.
std::optional<long long> wholeNumber(std::string_view s);
std::optional<double> decimalNumber(std::string_view s);

// ---- Description blocks ---------------------------------------------------------------------------
// Blocks of "key: value" lines: an unindented line starts a block, indented lines below it are the
// block's fields, and a line indented deeper than the field above continues its value (joined with
// one space). Blank lines and lines starting with '#' are skipped. Keys are read in lower case.
struct DescLine {
  int line = 0;  // 1-based
  std::string key, value;
};
struct DescBlock {
  DescLine head;
  std::vector<DescLine> fields;
};
std::vector<DescBlock> readDescription(std::string_view text, std::string_view file);
// Whole decimal number in [lo, hi], else an error naming the line.
int descInt(std::string_view file, const DescLine& l, std::string_view text, int lo, int hi);

}  // namespace icx::datagen
