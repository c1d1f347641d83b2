/*
 * Keeps the process-wide list of formats that each format file adds through ICXTOOL_FORMAT, and
 * picks one for a given path and its contents. findFormat makes three passes in order: exact file
 * name, then extension suffix, then content sniffing. A name or extension match therefore always
 * wins over a sniff, and within each pass the format registered first wins.
 */
#include "format.h"

#include <algorithm>

namespace icxtool {

namespace {
// A function-local static exists before any format's static registration uses it, whatever order
// the files' initialisers run in.
std::vector<Format>& registry() {
  static std::vector<Format> all;
  return all;
}
// Lowers only ASCII A–Z; every other byte passes through unchanged.
std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return r;
}
}  // namespace

bool registerFormat(Format format) {
  registry().push_back(std::move(format));
  return true;
}

const std::vector<Format>& formats() { return registry(); }

const Format* findFormat(std::string_view path, Data data) {
  std::string p = lower(path);
  std::string_view name = p;
  // Whole-name entries are compared with only the part after the last '/'. For example,
  // "Data/CHARSMAL.DAT" becomes "charsmal.dat".
  if (auto slash = name.find_last_of('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  for (const auto& f : registry())
    for (const auto& n : f.extensions)
      if (!n.starts_with('.') && n == name) return &f;
  for (const auto& f : registry())
    for (const auto& ext : f.extensions)
      if (ext.starts_with('.') && p.size() >= ext.size() && p.compare(p.size() - ext.size(), ext.size(), ext) == 0)
        return &f;
  for (const auto& f : registry())
    if (f.sniff && f.sniff(data)) return &f;
  return nullptr;
}

}  // namespace icxtool
