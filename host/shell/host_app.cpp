/*
 * Runs the desktop shell. run() applies the environment rule, then parses options and validates
 * the built-in table on a large-stack thread, then opens the display. After that, HostApp::exec
 * drives a GtkApplication whose activation creates the services, the command set and the first
 * window. Each window is a WebKit view loading from the built-in origin, with two scripts injected
 * before page code: one forwards console output to stdout, and the other defines window.icxHost.
 * Page commands reach dispatch() from onHostCommand, and dispatch() also accepts a body stream. It
 * picks the thread by the command's Runs kind. windows_ maps labels to open windows and is kept
 * current by each window's destroy handler.
 */
#include "host_app.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "hostcore/startup.h"
#include "icx_version.h"

namespace icx::host {

namespace {

// Fixed settings for the two window kinds. The label is also the key in windows_ and the window
// name that commands receive.
struct WindowKind {
  const char* label;
  const char* page;
  const char* title;
  int width, height;
  int minWidth, minHeight;
  GdkRGBA background;
};

constexpr WindowKind kMainWindow{"main", "index.html", "Ironclash 3870 Divedodedo", 1280, 800, 640, 400,
                                 {0, 0, 0, 1}};
constexpr WindowKind kStudioWindow{"studio", "studio.html", "ICX Studio", 1440, 900, 640, 400,
                                   {4 / 255.0, 6 / 255.0, 26 / 255.0, 1}};

// Console messages of every page go to standard output, so a harness can follow the game.
constexpr const char* kConsoleScript = R"JS(
(function () {
  var handlers = window.webkit && window.webkit.messageHandlers;
  var sink = handlers && handlers.icxconsole;
  if (!sink) return;
  function text(v) {
    if (typeof v === 'string') return v;
    if (v instanceof Error) return v.stack ? v.message + '\n' + v.stack : String(v);
    try { var j = JSON.stringify(v); return j === undefined ? String(v) : j; } catch (e) { return String(v); }
  }
  ['log', 'info', 'debug', 'warn', 'error'].forEach(function (level) {
    var original = console[level] ? console[level].bind(console) : function () {};
    console[level] = function () {
      try { sink.postMessage(level + ' ' + Array.prototype.map.call(arguments, text).join(' ')); } catch (e) {}
      return original.apply(null, arguments);
    };
  });
  window.addEventListener('error', function (e) {
    try { sink.postMessage('error uncaught ' + e.message + ' (' + e.filename + ':' + e.lineno + ')'); } catch (x) {}
  });
  window.addEventListener('unhandledrejection', function (e) {
    try { sink.postMessage('error unhandled rejection ' + text(e.reason)); } catch (x) {}
  });
})();
)JS";

// The desktop object the game looks for: the window's label, commands (`invoke`, a promise of JSON
// text) and events (`listen`). Defined before any page script runs and not replaceable by it.
std::string hostObjectScript(const char* label) {
  // The label is spliced into the script between single quotes, so it must not contain a quote.
  // Only the two constant window labels are passed here.
  return std::string(R"JS(
(function () {
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.icxhost;
  if (!channel) return;
  var listeners = [];
  var post = window.fetch.bind(window);
  var host = Object.freeze({
    label: )JS") + "'" + label + "'" + R"JS(,
    invoke: function (name, args, body, headers) {
      if (body !== undefined) {
        // A raw body (a file's bytes) with request headers travels as a POST to the built-in origin.
        return post(')JS" + std::string(kOrigin) + (kCommandPath + 1) + R"JS(' + encodeURIComponent(String(name)),
                    { method: 'POST', body: body, headers: headers || {} })
          .then(function (r) { return r.text().then(function (t) { if (r.ok) return t; throw new Error(t); }); });
      }
      return channel.postMessage(JSON.stringify({ name: String(name), args: args === undefined ? 'null' : String(args) }));
    },
    listen: function (fn) { if (typeof fn === 'function') listeners.push(fn); }
  });
  Object.defineProperty(window, 'icxHost', { value: host, writable: false, configurable: false, enumerable: false });
})();
)JS";
}

// A command call of the page: {name, args}, args being the arguments' JSON text. The answer is the
// result's JSON text, or the call rejects with the error text.
gboolean onHostCommand(WebKitUserContentManager* manager, JSCValue* message, WebKitScriptMessageReply* reply,
                       gpointer self) {
  // The name stays (unreadable) when the message is not a string, or not an object with a string
  // name. Such a request is still handed to dispatch().
  CommandRequest request{"(unreadable)", nullptr, std::nullopt, {}, {}};
  const char* label = static_cast<const char*>(g_object_get_data(G_OBJECT(manager), "icx-label"));
  request.window = label ? label : "";
  std::string error;
  if (jsc_value_is_string(message)) {
    char* raw = jsc_value_to_string(message);
    auto parsed = nlohmann::json::parse(raw ? raw : "", nullptr, false);
    g_free(raw);
    if (parsed.is_object() && parsed.contains("name") && parsed["name"].is_string()) {
      request.name = parsed["name"].get<std::string>();
      if (parsed.contains("args") && parsed["args"].is_string()) {
        // args is the arguments' own JSON text, parsed a second time. A parse failure leaves a
        // discarded value, which is answered with an error naming at most 64 characters of the
        // command.
        request.args = nlohmann::json::parse(parsed["args"].get<std::string>(), nullptr, false);
      }
      if (request.args.is_discarded()) error = request.name.substr(0, 64) + ": the arguments are not JSON";
    }
  }
  if (!error.empty()) {
    webkit_script_message_reply_return_error_message(reply, error.c_str());
    return TRUE;
  }
  // The answer may come after this handler returns, so the reply and the JS context are referenced
  // here and released in the answer callback. Returning TRUE tells WebKit that the reply is
  // handled here.
  webkit_script_message_reply_ref(reply);
  auto* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
  static_cast<HostApp*>(self)->dispatch(std::move(request), nullptr,
                                        [reply, context](const nlohmann::json& result, const std::string& error) {
                                          if (error.empty()) {
                                            // The result becomes JSON text, and the page's invoke
                                            // promise resolves with that text.
                                            std::string text = answerText(result);
                                            JSCValue* value = jsc_value_new_string(context, text.c_str());
                                            webkit_script_message_reply_return_value(reply, value);
                                            g_object_unref(value);
                                          } else {
                                            webkit_script_message_reply_return_error_message(reply, error.c_str());
                                          }
                                          webkit_script_message_reply_unref(reply);
                                          g_object_unref(context);
                                        });
  return TRUE;
}

void onConsoleMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  char* raw = jsc_value_to_string(value);
  std::string message = raw ? raw : "";
  g_free(raw);
  // Each message is a level word, a space, then the text. warn and error get a prefix, other
  // levels print bare, and a message with no space prints an empty line.
  auto space = message.find(' ');
  std::string level = message.substr(0, space);
  std::string text = space == std::string::npos ? "" : message.substr(space + 1);
  const char* prefix = level == "warn" ? "warning: " : level == "error" ? "error: " : "";
  std::fprintf(stdout, "%s%s\n", prefix, text.c_str());
  // stdout is flushed after each message so a reader on a pipe sees every line at once.
  std::fflush(stdout);
}

// Only the app's own origin may be shown, and pages never open windows of their own.
gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string_view u = uri ? uri : "";
    // A prefix test on the origin, with about:blank also allowed. Other decision types fall
    // through to FALSE and keep WebKit's default handling.
    if (!u.starts_with(kOrigin) && u != "about:blank") {
      std::fprintf(stderr, "[host] refused navigation to %s\n", uri ? uri : "(none)");
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

// Returning no view refuses the page's request for a new web view.
GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void disableFeature(WebKitSettings* settings, const char* identifier) {
  WebKitFeatureList* all = webkit_settings_get_all_features();
  bool found = false;
  // Every feature with this identifier is disabled. A miss is only logged, so an engine without
  // the feature still starts.
  for (gsize i = 0; i < webkit_feature_list_get_length(all); ++i) {
    WebKitFeature* f = webkit_feature_list_get(all, i);
    if (std::strcmp(webkit_feature_get_identifier(f), identifier) == 0) {
      webkit_settings_set_feature_enabled(settings, f, FALSE);
      found = true;
    }
  }
  webkit_feature_list_unref(all);
  if (!found) std::fprintf(stderr, "[host] web engine has no feature %s\n", identifier);
}

std::string dataDirectory(const char* sub) {
  // Appends the app's folder name to the given base, such as the user data or cache folder.
  gchar* dir = g_build_filename(sub, "ironclash3870", nullptr);
  std::string out = dir;
  g_free(dir);
  return out;
}

// Runs fn on a thread with an 8 MiB stack and waits for it.
void runOnLargeStack(const std::function<void()>& fn) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 8u << 20);
  pthread_t thread;
  // The function is copied to the heap so the thread owns it and deletes it when done; the
  // caller's fn may be a temporary.
  auto* job = new std::function<void()>(fn);
  int rc = pthread_create(
      &thread, &attr,
      [](void* p) -> void* {
        auto* f = static_cast<std::function<void()>*>(p);
        (*f)();
        delete f;
        return nullptr;
      },
      job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    std::fprintf(stderr, "%s: cannot create the start-up thread: %s\n", kTitle, std::strerror(rc));
    std::abort();
  }
  // The thread is joined before returning, so a lambda that captures the caller's locals by
  // reference, as run() does, stays valid.
  pthread_join(thread, nullptr);
}

}  // namespace

Options parseOptions(int argc, char** argv) {
  Options o;
  for (int i = 0; i < argc; ++i) o.args.emplace_back(argv[i]);
  // Studio mode comes from studioStart, not from this loop, so --studio is skipped below.
  o.studio = studioStart(o.args);
  for (size_t i = 1; i < o.args.size(); ++i) {
    const std::string& a = o.args[i];
    auto value = [&](const char* name) -> const std::string* {
      std::string flag = name;
      // --query X takes the next argument and advances i past it. A flag given last with no value
      // matches nothing and is ignored. --query=X returns its tail through a thread-local string
      // that is valid only until the next value() call.
      if (a == flag && i + 1 < o.args.size()) return &o.args[++i];
      if (a.starts_with(flag + "=")) {
        static thread_local std::string tail;
        tail = a.substr(flag.size() + 1);
        return &tail;
      }
      return nullptr;
    };
    if (auto* q = value("--query")) {
      o.query = *q;
      // A single leading ? is dropped, so --query=?fight=0 stores fight=0, which openWindow
      // appends after its own ?.
      if (o.query.starts_with("?")) o.query.erase(0, 1);
    } else if (auto* s = value("--test-stall")) {
      o.stallPath = *s;
    } else if (auto* f = value("--test-file")) {
      // The value is split at the first =, so /a.js=/tmp/a=b.js maps /a.js to /tmp/a=b.js. The key
      // must be non-empty and start with /, the file part may be empty, and a repeated key keeps
      // the last value.
      auto eq = f->find('=');
      if (eq == std::string::npos || eq == 0 || (*f)[0] != '/') {
        throw std::runtime_error("--test-file wants /PATH=FILE, got " + *f);
      }
      o.testFiles[f->substr(0, eq)] = f->substr(eq + 1);
    }
  }
  return o;
}

void fatal(const std::string& message) {
  std::fprintf(stderr, "%s could not start: %s\n", kTitle, message.c_str());
  std::fflush(stderr);
  std::exit(1);
}

int run(int argc, char** argv) {
  // Runs before options, GTK and any window, so the renderer variable is in place for the whole
  // process.
  prepareEnvironment();

  // Configuration and the built-in table are checked before anything else; a broken table is a
  // broken build, status 101.
  Options options;
  const FileTable* files = nullptr;
  runOnLargeStack([&] {
    try {
      options = parseOptions(argc, argv);
      builtinFiles().validate();
      files = &builtinFiles();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: cannot build its configuration: %s\n", kTitle, e.what());
      std::fflush(stderr);
      // _Exit ends the process at once from inside the helper thread, with no destructors or exit
      // handlers.
      std::_Exit(101);
    }
  });

  // GTK would otherwise end the process on its own when there is no display.
  int gtkArgc = 1;
  // GTK sees only the program name, so the game's own flags never reach GTK's option parsing.
  char* gtkArgvStore[] = {argv[0], nullptr};
  char** gtkArgv = gtkArgvStore;
  if (!gtk_init_check(&gtkArgc, &gtkArgv)) {
    const char* display = std::getenv("DISPLAY");
    fatal(std::string("cannot open display") + (display && *display ? std::string(": ") + display : ""));
  }

  // files is always set when this line is reached, because a failed check ended the process with
  // status 101.
  HostApp app(std::move(options), *files);
  return app.exec();
}

HostApp::HostApp(Options options, const FileTable& files) : options_(std::move(options)), files_(files) {}

int HostApp::exec() {
  // Not unique: a studio started on its own must not be handed to a running game (and a unique
  // application needs a session bus).
  app_ = gtk_application_new("io.ironclash.divedodedo", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app_, "activate", G_CALLBACK(onActivate), this);
  // argc 0 keeps GApplication from parsing the command line, which parseOptions has already
  // handled.
  int status = g_application_run(G_APPLICATION(app_), 0, nullptr);
  g_object_unref(app_);
  // An error recorded by setup() is reported only after the main loop ends, and fatal() then exits
  // with status 1.
  if (!setupError_.empty()) fatal(setupError_);
  return status;
}

void HostApp::onActivate(GtkApplication*, gpointer self) { static_cast<HostApp*>(self)->setup(); }

void HostApp::setup() {
  // Everything is built once; a repeated activate does nothing.
  if (setupDone_) return;
  setupDone_ = true;
  services_.lan = std::make_shared<Lan>();
  services_.pads = std::make_shared<Pads>();
  commands_ = std::make_unique<Commands>(services_, processEnvironment(), this);
  // open_studio runs on the GUI thread, opening or raising the studio window, and answers null.
  commands_->add("open_studio", Runs::GUI, [this](const CommandRequest&) {
    openWindow(true);
    return nlohmann::json(nullptr);
  });
  try {
    // If the first window cannot open, the loop stops and the error text is left for exec().
    openWindow(options_.studio);
  } catch (const std::exception& e) {
    setupError_ = e.what();
    g_application_quit(G_APPLICATION(app_));
  }
}

WebKitWebContext* HostApp::webContext() {
  // Created once and shared by every window, so the game and the studio use the same storage and
  // the same scheme registration.
  if (context_) return context_;
  // IndexedDB and localStorage live in the user's data folder and survive restarts.
  std::string data = dataDirectory(g_get_user_data_dir());
  std::string cache = dataDirectory(g_get_user_cache_dir());
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  context_ = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  // The scheme is marked secure and CORS-enabled on this context's security manager before
  // registerBuiltinScheme is called.
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
  registerBuiltinScheme(context_, this);
  return context_;
}

GtkWindow* HostApp::openWindow(bool studio) {
  const WindowKind& kind = studio ? kStudioWindow : kMainWindow;
  // A second request for the same kind raises the existing window instead of making another one.
  if (auto it = windows_.find(kind.label); it != windows_.end()) {
    gtk_widget_show(GTK_WIDGET(it->second));
    gtk_window_deiconify(it->second);
    gtk_window_present(it->second);
    return it->second;
  }

  GtkWidget* widget = gtk_application_window_new(app_);
  if (!widget) throw std::runtime_error("the window could not be created");
  GtkWindow* window = GTK_WINDOW(widget);
  gtk_window_set_title(window, kind.title);

  // Keep the window inside its monitor's work area.
  int width = kind.width, height = kind.height;
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (!monitor && display && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (monitor) {
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    // The size is clamped to the work area but never below the minimum. A 1280 x 800 window on a
    // 1366 x 738 area becomes 1280 x 738; on a 600-wide area the width is max(640, 600) = 640.
    if (area.width > 0) width = std::max(kind.minWidth, std::min(width, area.width));
    if (area.height > 0) height = std::max(kind.minHeight, std::min(height, area.height));
  }
  gtk_window_set_default_size(window, width, height);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  GdkGeometry hints{};
  hints.min_width = kind.minWidth;
  hints.min_height = kind.minHeight;
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);

  GtkCssProvider* css = gtk_css_provider_new();
  // The background becomes a CSS rule with channels rounded into 0..255; for example, the studio's
  // 4 / 255.0 gives 4.
  char* rule = g_strdup_printf("window { background-color: rgba(%d,%d,%d,%g); }", int(kind.background.red * 255 + 0.5),
                               int(kind.background.green * 255 + 0.5), int(kind.background.blue * 255 + 0.5),
                               kind.background.alpha);
  gtk_css_provider_load_from_data(css, rule, -1, nullptr);
  g_free(rule);
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);

  WebKitSettings* settings = webkit_settings_new_with_settings(
      "enable-webgl", TRUE, "enable-webaudio", TRUE, "enable-developer-extras", FALSE,
      "media-playback-requires-user-gesture", FALSE, "enable-back-forward-navigation-gestures", FALSE,
      "javascript-can-open-windows-automatically", FALSE, nullptr);
  // A hidden or minimised window keeps its timers: a network match must keep ticking.
  disableFeature(settings, "HiddenPageDOMTimerThrottling");
  WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // Commands name the window they came from.
  g_object_set_data_full(G_OBJECT(content), "icx-label", g_strdup(kind.label), g_free);
  WebKitUserScript* script = webkit_user_script_new(kConsoleScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  g_signal_connect(content, "script-message-received::icxconsole", G_CALLBACK(onConsoleMessage), nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "icxconsole");
  std::string hostScript = hostObjectScript(kind.label);
  WebKitUserScript* hostObject = webkit_user_script_new(hostScript.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, hostObject);
  webkit_user_script_unref(hostObject);
  g_signal_connect(content, "script-message-with-reply-received::icxhost", G_CALLBACK(onHostCommand), this);
  // Registered with a reply so that postMessage in the page returns a promise, which invoke hands
  // back to the game.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "icxhost", nullptr);

  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", webContext(), "settings", settings,
                                            "user-content-manager", content, "website-policies", policies, nullptr));
  g_object_unref(settings);
  g_object_unref(policies);
  g_object_unref(content);
  webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &kind.background);
  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(onCreate), nullptr);
  // The page's window.close() (quitting the game) closes its window.
  g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView* v, gpointer) {
                     GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(v));
                     if (GTK_IS_WINDOW(top)) gtk_widget_destroy(top);
                   }),
                   nullptr);

  std::string label = kind.label;
  // A second copy of the label is stored on the view itself, for the load-changed handler.
  g_object_set_data_full(G_OBJECT(view), "icx-label", g_strdup(kind.label), g_free);
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer self) {
                     auto* host = static_cast<HostApp*>(self);
                     const char* l = static_cast<const char*>(g_object_get_data(G_OBJECT(v), "icx-label"));
                     // Each load start in the main window, including a reload, resets the LAN
                     // service. The window is shown only when a load finishes, so it does not
                     // appear before its page.
                     if (event == WEBKIT_LOAD_STARTED && l && std::strcmp(l, "main") == 0) host->resetLan();
                     if (event == WEBKIT_LOAD_FINISHED) {
                       GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(v));
                       if (GTK_IS_WINDOW(top)) gtk_widget_show(top);
                     }
                   }),
                   this);

  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show(view);
  // Only the view is shown here; the window itself waits for a finished load or for the fallback
  // timer below.
  windows_[label] = window;

  struct Destroyed {
    HostApp* host;
    std::string label;
  };
  // On destroy, the label is removed from windows_, and the Destroyed record is freed together
  // with the signal closure.
  g_signal_connect_data(widget, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer p) {
                          auto* d = static_cast<Destroyed*>(p);
                          d->host->forget(d->label);
                        }),
                        new Destroyed{this, label}, [](gpointer p, GClosure*) { delete static_cast<Destroyed*>(p); },
                        GConnectFlags(0));

  std::string uri = std::string(kOrigin) + kind.page;
  // A query from the command line goes to the game page only, never to the studio.
  if (!studio && !options_.query.empty()) uri += "?" + options_.query;
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri.c_str());

  // A page that never reports that it finished loading still gets its window shown.
  struct Fallback {
    HostApp* host;
    std::string label;
  };
  g_timeout_add_seconds_full(
      G_PRIORITY_DEFAULT, 5,
      +[](gpointer p) -> gboolean {
        auto* f = static_cast<Fallback*>(p);
        // The window is looked up by label rather than by a kept pointer, so a window destroyed
        // within the 5 seconds is not touched.
        if (auto it = f->host->windows_.find(f->label); it != f->host->windows_.end()) {
          gtk_widget_show(GTK_WIDGET(it->second));
        }
        return G_SOURCE_REMOVE;
      },
      new Fallback{this, label}, [](gpointer p) { delete static_cast<Fallback*>(p); });
  return window;
}

GtkWindow* HostApp::windowNamed(const std::string& label) const {
  auto it = windows_.find(label);
  // The label is cut to 64 characters so a long name from the page cannot swell the error text.
  if (it == windows_.end()) throw CommandError("no window " + label.substr(0, 64));
  return it->second;
}

namespace {

bool windowFullscreen(GtkWindow* window) {
  GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(window));
  return w && (gdk_window_get_state(w) & GDK_WINDOW_STATE_FULLSCREEN);
}

// A fullscreen request waiting for the window system: answered by the window's next change of its
// fullscreen state, by the window's end, or after kFullscreenWaitMs with the state it then has.
constexpr unsigned kFullscreenWaitMs = 2000;

struct FullscreenWait {
  GtkWindow* window;
  std::function<void(bool)> settled;
  gulong stateHandler = 0, destroyHandler = 0;
  guint timeout = 0;

  void finish(bool state) {
    g_signal_handler_disconnect(window, stateHandler);
    g_signal_handler_disconnect(window, destroyHandler);
    if (timeout) g_source_remove(timeout);
    // The callback is moved out before delete this because it is called after the record is gone.
    // The window reference taken in setFullscreen is released here.
    auto done = std::move(settled);
    g_object_unref(window);
    delete this;
    done(state);
  }
};

}  // namespace

void HostApp::setFullscreen(const std::string& label, bool on, std::function<void(bool)> settled) {
  GtkWindow* window = windowNamed(label);
  // If the window is already in the wanted state, the call is answered at once with no waiting.
  if (windowFullscreen(window) == on) {
    settled(on);
    return;
  }
  // The record holds a window reference until finish(). Both handlers and the timer are set up
  // before the request is made, so a quick state change is not missed.
  auto* wait = new FullscreenWait{GTK_WINDOW(g_object_ref(window)), std::move(settled)};
  wait->stateHandler = g_signal_connect(
      window, "window-state-event", G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* e, gpointer p) -> gboolean {
        if (e->changed_mask & GDK_WINDOW_STATE_FULLSCREEN)
          static_cast<FullscreenWait*>(p)->finish(e->new_window_state & GDK_WINDOW_STATE_FULLSCREEN);
        return FALSE;
      }),
      wait);
  wait->destroyHandler = g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer p) {
                                            // A window that ends before the state settles answers
                                            // false.
                                            static_cast<FullscreenWait*>(p)->finish(false);
                                          }),
                                          wait);
  wait->timeout = g_timeout_add(kFullscreenWaitMs, +[](gpointer p) -> gboolean {
    auto* w = static_cast<FullscreenWait*>(p);
    w->timeout = 0;  // removed by returning G_SOURCE_REMOVE
    // After 2000 ms the answer is whatever state the window has then, which may still be the old
    // one.
    w->finish(windowFullscreen(w->window));
    return G_SOURCE_REMOVE;
  }, wait);
  if (on) gtk_window_fullscreen(window);
  else gtk_window_unfullscreen(window);
}

bool HostApp::isFullscreen(const std::string& label) { return windowFullscreen(windowNamed(label)); }

void HostApp::close(const std::string& label) { gtk_window_close(windowNamed(label)); }

void HostApp::forget(const std::string& label) {
  windows_.erase(label);
  // The end of the game window resets the LAN service, as a reload of its page does.
  if (label == "main") resetLan();
}

namespace {

struct CommandJob {
  HostApp::Answer answer;
  const Commands::Command* command;
  CommandRequest request;
  GInputStream* body = nullptr;  // owned; read on the worker
  // Set once run() has executed or a body read has failed, so the completion does not run the
  // handler a second time.
  bool ran = false;
  nlohmann::json result;
  std::string error;

  ~CommandJob() {
    if (body) g_object_unref(body);
  }
  void run() {
    ran = true;
    // A command without a handler answers with this error. Bodiless calls to a command with later
    // never reach run(), so for those this is the answer a call with a body gets.
    if (!command->handler) {
      error = request.name + ": takes no body";
      return;
    }
    try {
      // Any exception from the handler becomes the error text, and result is left as it was.
      result = command->handler(request);
    } catch (const std::exception& e) {
      error = e.what();
    }
  }
};

std::vector<uint8_t> readAll(GInputStream* stream) {
  std::vector<uint8_t> bytes;
  // Reads in 64 KiB pieces on the stack until the end of the stream, so the whole body ends up in
  // memory.
  uint8_t chunk[64 * 1024];
  while (true) {
    GError* error = nullptr;
    gssize n = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, &error);
    if (n < 0) {
      std::string text = error ? error->message : "the request body could not be read";
      g_clear_error(&error);
      // A read error becomes a CommandError carrying GLib's message, or a fixed text when GLib
      // gives none.
      throw CommandError(text);
    }
    if (n == 0) return bytes;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
}

}  // namespace

void HostApp::dispatch(CommandRequest request, GInputStream* body, Answer answer) {
  const Commands::Command* command = nullptr;
  try {
    // A missing command set, or any exception from find(), is answered at once with its text.
    if (!commands_) throw CommandError("the host is not ready");
    command = &commands_->find(request.name);
  } catch (const std::exception& e) {
    answer(nullptr, e.what());
    return;
  }
  auto job = std::make_unique<CommandJob>();
  job->answer = std::move(answer);
  job->command = command;
  job->request = std::move(request);
  if (body) job->body = G_INPUT_STREAM(g_object_ref(body));

  // AT_ONCE runs inside the caller before dispatch returns; for a page message, that means inside
  // WebKit's signal handler.
  if (!job->body && command->runs == Runs::AT_ONCE) {
    job->run();
    job->answer(job->result, job->error);
    return;
  }
  if (!job->body && command->later) {
    // On a later turn of the main loop; the command answers when it is done.
    auto* later = new std::function<void()>([this, job = std::shared_ptr<CommandJob>(job.release())] {
      commands_->call(job->request, std::move(job->answer));
    });
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        +[](gpointer p) -> gboolean {
          (*static_cast<std::function<void()>*>(p))();
          return G_SOURCE_REMOVE;
        },
        later, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
    return;
  }
  // For GUI commands without a body, the idle source owns the job and frees it through its destroy
  // function after the single run.
  if (!job->body && command->runs == Runs::GUI) {
    // Out of the page's call, on the next turn of the main loop.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        +[](gpointer p) -> gboolean {
          auto* j = static_cast<CommandJob*>(p);
          j->run();
          j->answer(j->result, j->error);
          return G_SOURCE_REMOVE;
        },
        job.release(), [](gpointer p) { delete static_cast<CommandJob*>(p); });
    return;
  }
  // On GLib's pool; the completion runs back on this (the GUI) thread.
  GTask* task = g_task_new(nullptr, nullptr,
                           +[](GObject*, GAsyncResult* result, gpointer) {
                             auto* j = static_cast<CommandJob*>(g_task_get_task_data(G_TASK(result)));
                             // Commands of other kinds that came with a body run here, on the GUI
                             // thread, after the worker has read the body. WORKER commands and
                             // failed reads have already set ran.
                             if (!j->ran) j->run();
                             j->answer(j->result, j->error);
                           },
                           nullptr);
  // From here the task owns the job and frees it with its task data.
  g_task_set_task_data(task, job.release(), [](gpointer p) { delete static_cast<CommandJob*>(p); });
  g_task_run_in_thread(task, +[](GTask* t, gpointer, gpointer data, GCancellable*) {
    auto* j = static_cast<CommandJob*>(data);
    if (j->body) {
      try {
        // The body is read on the pool thread, so a large upload does not block the GUI.
        j->request.body = readAll(j->body);
      } catch (const std::exception& e) {
        j->ran = true;
        j->error = e.what();
      }
    }
    // Only WORKER commands run on the pool; the rest wait for the completion.
    if (!j->ran && j->command->runs == Runs::WORKER) j->run();
    g_task_return_boolean(t, TRUE);
  });
  // The caller's reference is dropped here; the task keeps itself alive until it has returned and
  // its completion has run.
  g_object_unref(task);
}

void HostApp::resetLan() {
  // The reset joins network threads; it must not hold up the GUI thread.
  if (auto lan = services_.lan) std::thread([lan] { lan->reset(); }).detach();
}

}  // namespace icx::host
