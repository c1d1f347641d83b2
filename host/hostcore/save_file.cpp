/*
 * Saves bytes from the page into the user's download folder. checkSaveRequest sanitises the
 * requested name and checks its kind. downloadFolder resolves the folder from HOME, the user
 * database and the XDG settings file. writeNewFile creates a fresh file, numbering the name until
 * one is free. saveFile runs these in that order, so a bad name fails before any folder is
 * touched.
 */
#include "hostcore/save_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace icx::host {

namespace fs = std::filesystem;

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string systemText(int error, const fs::path& path) { return std::strerror(error) + (": " + path.string()); }

// The home folder: HOME, else the user database.
fs::path homeFolder(const Environment& env) {
  if (auto home = env("HOME"); home && !home->empty()) return *home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when it has no limit, and 16384 bytes is used then.
  std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  int rc = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
  if (rc == 0 && found && found->pw_dir && *found->pw_dir) return found->pw_dir;
  throw CommandError("the home folder is not known");
}

// XDG_DOWNLOAD_DIR from a user-dirs.dirs file: "$HOME/..." or an absolute path in double quotes.
std::optional<fs::path> userDirsDownload(const fs::path& file, const fs::path& home) {
  std::ifstream in(file);
  std::string line;
  std::optional<fs::path> found;
  while (std::getline(in, line)) {
    size_t start = line.find_first_not_of(" \t");
    // The key must begin the line after optional blanks. A later matching line replaces an earlier
    // one, so the last valid line wins.
    if (start == std::string::npos || line.compare(start, 17, "XDG_DOWNLOAD_DIR=") != 0) continue;
    std::string_view value = std::string_view(line).substr(start + 17);
    if (value.size() < 2 || value.front() != '"') continue;
    size_t close = value.find('"', 1);
    if (close == std::string_view::npos) continue;
    std::string path;
    for (size_t i = 1; i < close; ++i) {
      if (value[i] == '\\' && i + 1 < close) ++i;
      path += value[i];
    }
    if (path.starts_with("$HOME")) {
      std::string rest = path.substr(5);
      // $HOME must stand whole. $HOME alone gives home itself, $HOME/Downloads gives
      // home/Downloads, and $HOMEX skips the line.
      if (!rest.empty() && rest[0] != '/') continue;
      found = rest.empty() ? home : home / rest.substr(1);
    } else if (path.starts_with("/")) {
      found = path;
    }
  }
  return found;
}

}  // namespace

std::string safeFileName(std::string_view requested) {
  std::string name;
  for (char c : requested) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                c == '-' || c == '.' || c == '_';
    if (keep) name += c;
  }
  // After filtering, leading dots and spaces are stripped. Example: ../etc/x.png filters to
  // ..etcx.png, then becomes etcx.png. A name made only of dots and spaces gives an empty result.
  size_t start = name.find_first_not_of(". ");
  if (start == std::string::npos) return {};
  name.erase(0, start);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  return name;
}

namespace {

// The extension after the last dot, without it; empty when there is none (or only a leading dot).
std::string_view extensionOf(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

}  // namespace

bool savedKind(std::string_view name) {
  std::string ext;
  for (char c : extensionOf(name)) ext += lower(c);
  for (const char* kind : {"png", "gif", "mp4", "webm", "rec", "icxmod", "icxbot", "icxtrn", "zip", "json"}) {
    if (ext == kind) return true;
  }
  return false;
}

std::string checkSaveRequest(const CommandRequest& request) {
  if (!request.body) throw CommandError("expected the file's bytes");
  auto header = request.headers.find("x-file-name");
  if (header == request.headers.end()) throw CommandError("missing file name");
  for (char c : header->second) {
    auto u = static_cast<unsigned char>(c);
    // A control or non-ASCII byte anywhere in the header rejects the name with the same text as a
    // missing header.
    if (!((u >= 32 && u <= 126) || u == '\t')) throw CommandError("missing file name");
  }
  std::string name = safeFileName(header->second);
  if (name.empty()) throw CommandError("missing file name");
  if (!savedKind(name)) throw CommandError("not a kind of file the game saves: " + name);
  return name;
}

fs::path downloadFolder(const Environment& env) {
  fs::path home = homeFolder(env);
  fs::path config = home / ".config";
  // XDG_CONFIG_HOME is used only when it is absolute; otherwise ~/.config is used.
  if (auto xdg = env("XDG_CONFIG_HOME"); xdg && !xdg->empty() && (*xdg)[0] == '/') config = *xdg;
  if (auto download = userDirsDownload(config / "user-dirs.dirs", home)) return *download;
  return home / "Downloads";
}

fs::path writeNewFile(const fs::path& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) throw CommandError(ec.message() + ": " + folder.string());

  std::string_view stem = name, ext;
  // The name is split at its last dot for numbering. shot.png becomes shot (2).png, archive.tar.gz
  // becomes archive.tar (2).gz, and a name with no dot becomes name (2).
  if (size_t dot = name.rfind('.'); dot != std::string::npos && dot != 0) {
    stem = std::string_view(name).substr(0, dot);
    ext = std::string_view(name).substr(dot);
  }
  for (unsigned n = 1;; ++n) {
    fs::path path = folder / (n == 1 ? name : std::string(stem) + " (" + std::to_string(n) + ")" + std::string(ext));
    // Exclusive: a name taken meanwhile (or a link placed there) moves on to the next one.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      // Only a taken name moves on to the next number; any other open failure is reported with
      // errno's text.
      if (errno == EEXIST) continue;
      throw CommandError(systemText(errno, path));
    }
    size_t done = 0;
    int error = 0;
    while (done < bytes.size()) {
      ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
      // A write interrupted by a signal is retried. A zero-byte write is treated as EIO, so the
      // loop cannot spin forever.
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        error = w < 0 ? errno : EIO;
        break;
      }
      done += size_t(w);
    }
    // A close error counts only if no write error came first, and EINTR from close is not treated
    // as failure.
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error != 0) {
      ::unlink(path.c_str());
      throw CommandError(systemText(error, path));
    }
    return path;
  }
}

fs::path saveFile(const CommandRequest& request, const Environment& env) {
  std::string name = checkSaveRequest(request);
  fs::path folder = downloadFolder(env) / kSaveSubfolder;
  return writeNewFile(folder, name, *request.body);
}

}  // namespace icx::host
