#pragma once
// The host process: one GTK application, at most one window of each kind, the built-in origin.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "hostcore/commands.h"
#include "hostcore/file_table.h"
#include "hostcore/services.h"

namespace icx::host {

inline constexpr const char* kScheme = "app";
inline constexpr const char* kOrigin = "app://localhost/";
// Commands that carry a raw body arrive as POST requests to this path + the command's name.
inline constexpr const char* kCommandPath = "/.host-command/";

struct Options {
  std::vector<std::string> args;
  bool studio = false;
  std::string query;       // --query: appended to the game page's address
  std::string stallPath;   // --test-stall: a built-in path whose request is never answered
  std::map<std::string, std::string> testFiles;  // --test-file KEY=PATH: served instead of the table
};

Options parseOptions(int argc, char** argv);

// Starts the whole life of the process; returns its exit status.
int run(int argc, char** argv);

[[noreturn]] void fatal(const std::string& message);

class HostApp : public Windows {
 public:
  HostApp(Options options, const FileTable& files);
  int exec();

  // Opens the window of the given kind, or raises it if it exists. Throws on failure.
  GtkWindow* openWindow(bool studio);
  void resetLan();

  // Runs a page's command where its kind says (at once, later on the GUI thread, or on a worker) and
  // answers on the GUI thread, exactly once. A body stream, when given, is read on a worker first.
  using Answer = std::function<void(const nlohmann::json& result, const std::string& error)>;
  void dispatch(CommandRequest request, GInputStream* body, Answer answer);

  // The page's window operations (the window_* commands).
  void setFullscreen(const std::string& window, bool on, std::function<void(bool)> settled) override;
  bool isFullscreen(const std::string& window) override;
  void close(const std::string& window) override;

  const Options& options() const { return options_; }
  const FileTable& files() const { return files_; }

 private:
  static void onActivate(GtkApplication* app, gpointer self);
  void setup();
  WebKitWebContext* webContext();
  void forget(const std::string& label);
  GtkWindow* windowNamed(const std::string& label) const;

  Options options_;
  const FileTable& files_;
  GtkApplication* app_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  Services services_;
  std::unique_ptr<Commands> commands_;
  std::map<std::string, GtkWindow*> windows_;
  bool setupDone_ = false;
  std::string setupError_;
};

// Answers app:// requests from the built-in table (scheme.cpp).
void registerBuiltinScheme(WebKitWebContext* context, HostApp* app);

}  // namespace icx::host
