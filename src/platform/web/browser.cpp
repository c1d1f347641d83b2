// The platform back-ends of the page. Each reaches the web platform through a few lines of script
// (web/glue/platform.js holds the larger pieces); results come back through the exported
// icx_web_* functions below, always on the page's single script thread.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "platform/browser.h"
#include "platform/json_text.h"

namespace icx::platform {

namespace {

// Pending asynchronous answers by request id.
template <typename Fn>
struct Pending {
  // Ids start at 1 and only grow, so a request id is never handed out twice during the page's
  // life.
  int next = 1;
  std::map<int, Fn> waiting;
  int add(Fn fn) {
    int id = next++;
    waiting.emplace(id, std::move(fn));
    return id;
  }
  // Removes the entry as it hands it back, so each answer runs at most once; an unknown or already
  // used id gives nullopt and the caller ignores the reply.
  std::optional<Fn> take(int id) {
    auto it = waiting.find(id);
    if (it == waiting.end()) return std::nullopt;
    Fn fn = std::move(it->second);
    waiting.erase(it);
    return fn;
  }
};

// Accepts null as the empty string and frees the buffer either way, so callers can pass any
// pointer malloc'd by the page's scripts and never free it themselves.
std::string takeString(char* p) {
  std::string s = p ? p : "";
  std::free(p);
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Key/value storage: localStorage. A storage that refuses access throws StorageError.

EM_JS(char*, icx_ls_get, (const char* key, int* status), {
  try {
    // The status slot gets 1 for a stored value, 0 for a missing key and -1 when access throws, so
    // an empty stored string is told apart from an absent key.
    var v = window.localStorage.getItem(UTF8ToString(key));
    // `status` is a byte address into the module heap; shifting right by 2 turns it into an index
    // of the 32-bit view.
    HEAP32[status >> 2] = v === null ? 0 : 1;
    if (v === null) return 0;
    // One extra byte for the terminating zero; the buffer is freed on the C++ side by takeString.
    var n = lengthBytesUTF8(v) + 1;
    var p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
  } catch (e) {
    HEAP32[status >> 2] = -1;
    return 0;
  }
});

// A null value means removal, which lets set and remove share one bridge; 1 reports success and 0
// a thrown storage error.
EM_JS(int, icx_ls_set, (const char* key, const char* value), {
  try {
    if (value) window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
    else window.localStorage.removeItem(UTF8ToString(key));
    return 1;
  } catch (e) {
    return 0;
  }
});

namespace {

class BrowserKeyValueStore : public KeyValueStore {
 public:
  std::optional<std::string> get(std::string_view key) override {
    int status = 0;
    // The key is copied into a std::string because a string_view need not be zero-terminated.
    char* p = icx_ls_get(std::string(key).c_str(), &status);
    if (status < 0) throw StorageError("local storage is not available");
    if (status == 0) return std::nullopt;
    // Only reached with status 1, where the pointer is a fresh buffer that takeString frees.
    return takeString(p);
  }
  void set(std::string_view key, std::string_view value) override {
    if (!icx_ls_set(std::string(key).c_str(), std::string(value).c_str())) {
      throw StorageError("local storage refused the write");
    }
  }
  void remove(std::string_view key) override {
    if (!icx_ls_set(std::string(key).c_str(), nullptr)) throw StorageError("local storage refused the removal");
  }
};

class BrowserClock : public Clock {
 public:
  double nowMs() const override { return emscripten_get_now(); }
};

class BrowserFrameScheduler : public FrameScheduler {
 public:
  // A second request before the frame fires only replaces the callback; one animation frame stays
  // outstanding, tracked by a nonzero id_.
  void request(Callback callback) override {
    callback_ = std::move(callback);
    if (id_ == 0) id_ = emscripten_request_animation_frame(&BrowserFrameScheduler::fire, this);
  }
  void cancel() override {
    // Clearing the callback as well keeps a frame that already started from running stale work.
    if (id_ != 0) emscripten_cancel_animation_frame(id_);
    id_ = 0;
    callback_ = nullptr;
  }
  // Cancelling here keeps `fire` from being called later with this object as its pointer.
  ~BrowserFrameScheduler() override { cancel(); }

 private:
  static EM_BOOL fire(double now, void* self) {
    auto* s = static_cast<BrowserFrameScheduler*>(self);
    // id_ and the callback are cleared before the call, so a callback that calls request() again
    // schedules a new frame and its new callback is not wiped afterwards.
    s->id_ = 0;
    Callback cb = std::move(s->callback_);
    s->callback_ = nullptr;
    if (cb) cb(now);
    return EM_FALSE;
  }
  long id_ = 0;
  Callback callback_;
};

}  // namespace

EM_JS(void, icx_console, (int level, const char* text), {
  var t = UTF8ToString(text);
  if (level == 2) console.error(t);
  else if (level == 1) console.warn(t);
  else console.log(t);
});

namespace {

class ConsoleLogger : public Logger {
 public:
  void write(LogLevel level, std::string_view text) override {
    // Maps ERROR to 2, WARN to 1 and every other level to 0, the codes icx_console turns into
    // console.error, console.warn and console.log.
    icx_console(level == LogLevel::ERROR ? 2 : level == LogLevel::WARN ? 1 : 0, std::string(text).c_str());
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The database: web/glue/platform.js runs each operation; the header and byte fields come back here.

EM_JS(void, icx_db_run, (int request, const char* op, const uint8_t* data, int length), {
  var bytes = HEAPU8.slice(data, data + length);
  function deliver(error, header, out) {
    // A missing header becomes "{}", so the C++ side always gets parseable text on success.
    var h = JSON.stringify(header || {});
    var hn = lengthBytesUTF8(h) + 1, hp = _malloc(hn);
    stringToUTF8(h, hp, hn);
    var en = lengthBytesUTF8(error) + 1, ep = _malloc(en);
    stringToUTF8(error, ep, en);
    // At least one byte is allocated so the data pointer is a real allocation even for an empty
    // buffer; icx_web_db_result frees it together with the two strings.
    var dn = out ? out.length : 0, dp = _malloc(Math.max(1, dn));
    if (dn) HEAPU8.set(out, dp);
    _icx_web_db_result(request, ep, hp, dp, dn);
  }
  var run;
  try {
    // A synchronous throw from the script or from JSON.parse is turned into a rejected promise, so
    // every failure goes through the same deliver path.
    run = window.icxPlatform.runDatabase(JSON.parse(UTF8ToString(op)), bytes);
  } catch (e) {
    run = Promise.reject(e);
  }
  run.then(function (r) { deliver("", r.header, r.data); },
           function (e) { deliver(String((e && e.message) || e || "database error"), null, null); });
});

namespace {

// DbKey holds a string or a double; each travels as the matching JSON string or number.
nlohmann::json keyJson(const DbKey& key) {
  if (auto* s = std::get_if<std::string>(&key)) return *s;
  return std::get<double>(key);
}

// Any other JSON type, such as null from a missing key, yields no key.
std::optional<DbKey> keyOf(const nlohmann::json& j) {
  if (j.is_string()) return DbKey(j.get<std::string>());
  if (j.is_number()) return DbKey(j.get<double>());
  return std::nullopt;
}

// Byte fields travel in one buffer; the header names their ranges.
struct Outgoing {
  Bytes data;
  // Returns the field's [offset, length] before appending it; with 10 bytes already packed, a
  // 4-byte field gives [10, 4] and the buffer grows to 14.
  nlohmann::json range(const Bytes& b) {
    nlohmann::json r = {data.size(), b.size()};
    data.insert(data.end(), b.begin(), b.end());
    return r;
  }
  // A raw value is sent alone as one range; otherwise the JSON fields go as they are and each blob
  // becomes a [name, offset, length] triple in the shared buffer.
  nlohmann::json value(const DbValue& v) {
    if (v.raw) return {{"raw", range(*v.raw)}};
    nlohmann::json blobs = nlohmann::json::array();
    for (const auto& [name, bytes] : v.blobs) {
      nlohmann::json r = range(bytes);
      blobs.push_back({name, r[0], r[1]});
    }
    return {{"fields", v.fields}, {"blobs", blobs}};
  }
};

// Unsigned-only checks reject negative or fractional offsets before any arithmetic.
std::optional<Bytes> sliceOf(const nlohmann::json& r, const uint8_t* data, size_t length) {
  if (!r.is_array() || r.size() != 2 || !r[0].is_number_unsigned() || !r[1].is_number_unsigned()) return std::nullopt;
  uint64_t at = r[0].get<uint64_t>(), n = r[1].get<uint64_t>();
  // Comparing n with length - at avoids overflow in at + n; with length 14, [10, 4] is accepted
  // and [10, 5] or [15, 0] is refused.
  if (at > length || n > length - at) return std::nullopt;
  return Bytes(data + at, data + at + n);
}

// The reverse of Outgoing::value: copies every named range out of the shared buffer, so the result
// stays valid after the buffer is freed.
std::optional<DbValue> valueOf(const nlohmann::json& v, const uint8_t* data, size_t length) {
  if (!v.is_object()) return std::nullopt;
  DbValue out;
  // A "raw" member wins over fields and blobs, as in Outgoing::value.
  if (v.contains("raw")) {
    auto b = sliceOf(v["raw"], data, length);
    if (!b) return std::nullopt;
    out.raw = std::move(*b);
    return out;
  }
  // Missing fields become an empty object and missing blobs an empty list, so a record holding
  // only some parts still reads.
  out.fields = v.value("fields", nlohmann::json::object());
  for (const auto& blob : v.value("blobs", nlohmann::json::array())) {
    // One malformed blob makes the whole record unreadable; a repeated name keeps the last range.
    if (!blob.is_array() || blob.size() != 3 || !blob[0].is_string()) return std::nullopt;
    auto b = sliceOf(nlohmann::json::array({blob[1], blob[2]}), data, length);
    if (!b) return std::nullopt;
    out.blobs[blob[0].get<std::string>()] = std::move(*b);
  }
  return out;
}

using DbAnswer = std::function<void(const std::string& error, const nlohmann::json& header, const uint8_t* data,
                                    size_t length)>;
// A function-local static is built on first use, so requests can be registered regardless of the
// order static objects are set up.
Pending<DbAnswer>& dbPending() {
  static Pending<DbAnswer> p;
  return p;
}

class BrowserDatabase : public Database {
 public:
  // The callback gets nullopt with an empty error when the key is absent, nullopt with a message
  // on failure or an unreadable record, and the value otherwise.
  void get(const std::string& store, const DbKey& key, GotValue done) override {
    run({{"op", "get"}, {"store", store}, {"key", keyJson(key)}}, {},
        [done](const std::string& error, const nlohmann::json& h, const uint8_t* d, size_t n) {
          if (!error.empty()) return done(std::nullopt, error);
          // value() returns a temporary; binding it to a const reference keeps it alive for the
          // rest of this lambda.
          const nlohmann::json& v = h.value("value", nlohmann::json());
          if (v.is_null()) return done(std::nullopt, "");
          auto value = valueOf(v, d, n);
          done(value, value ? "" : "the database answered an unreadable record");
        });
  }
  // All or nothing: on an error or on one unreadable entry the callback gets an empty list with a
  // message.
  void getAll(const std::string& store, GotEntries done) override {
    run({{"op", "getAll"}, {"store", store}}, {},
        [done](const std::string& error, const nlohmann::json& h, const uint8_t* d, size_t n) {
          std::vector<std::pair<DbKey, DbValue>> entries;
          if (!error.empty()) return done(std::move(entries), error);
          for (const auto& e : h.value("entries", nlohmann::json::array())) {
            // Each entry must be a [key, value] pair; a pair whose key is neither a string nor a
            // number counts as unreadable.
            auto key = e.is_array() && e.size() == 2 ? keyOf(e[0]) : std::nullopt;
            auto value = key ? valueOf(e[1], d, n) : std::nullopt;
            if (!value) return done({}, "the database answered an unreadable record");
            entries.emplace_back(*key, std::move(*value));
          }
          done(std::move(entries), "");
        });
  }
  // Without a key, null is sent in the key slot, and the key comes from the answer's header.
  void put(const std::string& store, DbValue value, std::optional<DbKey> key, GotKey done) override {
    Outgoing out;
    nlohmann::json op = {{"op", "put"}, {"store", store}, {"key", key ? keyJson(*key) : nlohmann::json()}};
    // Packs the value's byte fields into out.data first, so the header and the buffer describe the
    // same ranges.
    op["value"] = out.value(value);
    run(std::move(op), std::move(out.data),
        [done](const std::string& error, const nlohmann::json& h, const uint8_t*, size_t) {
          auto k = keyOf(h.value("key", nlohmann::json()));
          // A successful answer without a usable key is reported as an error with 0 as a
          // placeholder key.
          if (error.empty() && !k) return done(0.0, "the database answered no key");
          // On a failed request the key is whatever the header held, or 0 when it held none.
          done(k.value_or(0.0), error);
        });
  }
  void remove(const std::string& store, const DbKey& key, Done done) override {
    run({{"op", "remove"}, {"store", store}, {"key", keyJson(key)}}, {},
        [done](const std::string& error, const nlohmann::json&, const uint8_t*, size_t) { done(error); });
  }
  // All entries share one byte buffer; each list item is [key, value] with ranges counted from the
  // start of that buffer.
  void replaceAll(const std::string& store, std::vector<std::pair<DbKey, DbValue>> entries, Done done) override {
    Outgoing out;
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [k, v] : entries) list.push_back({keyJson(k), out.value(v)});
    run({{"op", "replaceAll"}, {"store", store}, {"entries", std::move(list)}}, std::move(out.data),
        [done](const std::string& error, const nlohmann::json&, const uint8_t*, size_t) { done(error); });
  }

 private:
  // The answer is registered before the script starts, so the id already names it when
  // icx_web_db_result arrives.
  static void run(nlohmann::json op, Bytes data, DbAnswer answer) {
    int id = dbPending().add(std::move(answer));
    // The JSON text and the bytes only need to live for this call: the script parses the text and
    // copies the bytes at once.
    icx_db_run(id, op.dump().c_str(), data.data(), int(data.size()));
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The host bridge: the host injects `icxHost` with `invoke(name, argsJson)` (a promise of JSON text)
// and `listen(fn)` (fn(name, payloadJson) for every event).

EM_JS(int, icx_host_present, (), {
  var info = window.icxPlatform.detectDesktop();
  return info.desktop ? 1 : 0;
});

// A length of -1 means no raw body; the arguments JSON is then the payload and `headers` is not
// read.
EM_JS(void, icx_host_invoke, (int request, const char* name, const char* args, const uint8_t* data, int length,
                              const char* headers), {
  function deliver(error, result) {
    // Both strings are malloc'd here and freed by icx_web_host_reply through takeString.
    var rn = lengthBytesUTF8(result) + 1, rp = _malloc(rn);
    stringToUTF8(result, rp, rn);
    var en = lengthBytesUTF8(error) + 1, ep = _malloc(en);
    stringToUTF8(error, ep, en);
    _icx_web_host_reply(request, ep, rp);
  }
  // A raw body (length >= 0) travels with its headers instead of the arguments.
  var body = length >= 0 ? HEAPU8.slice(data, data + length) : undefined;
  var head = length >= 0 ? JSON.parse(UTF8ToString(headers)) : undefined;
  window.icxPlatform.invokeHost(UTF8ToString(name), UTF8ToString(args), body, head, deliver);
});

// Offers bytes as a download of that name.
EM_JS(void, icx_page_download, (const char* name, const uint8_t* data, int length), {
  var url = URL.createObjectURL(new Blob([HEAPU8.slice(data, data + length)]));
  var a = document.createElement("a");
  a.href = url;
  a.download = UTF8ToString(name);
  a.style.display = "none";
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
});

// The three strings are read synchronously, so the caller's temporaries only have to last for the
// call.
EM_JS(void, icx_page_open, (const char* url, const char* target, const char* features), {
  window.open(UTF8ToString(url), UTF8ToString(target), UTF8ToString(features));
});

// Asks the page's scripts directly, so the answer reflects the document at the moment of the call.
EM_JS(int, icx_document_fullscreen, (), { return window.icxPlatform.documentFullscreen() ? 1 : 0; });

// The settled state comes back through _icx_web_fullscreen with the same request id.
EM_JS(void, icx_document_set_fullscreen, (int request, int on), {
  window.icxPlatform.setFullscreen(!!on, function (state) { _icx_web_fullscreen(request, state ? 1 : 0); });
});

// Reading window.top.icxHost can throw for a top window of another origin; the try turns that into
// no host, and no listener is installed.
EM_JS(void, icx_host_listen, (), {
  // A framed page (the studio's test frame) hears the events of the top window's host, as it calls
  // its commands.
  var host = window.icxHost || (window.top !== window && (function () { try { return window.top.icxHost; } catch (e) { return null; } })());
  if (!host || typeof host.listen !== "function") return;
  host.listen(function (name, payload) {
    // A string payload passes through unchanged and any other value is stringified, with undefined
    // sent as "null" so the C++ side always gets JSON text.
    var text = typeof payload === "string" ? payload : JSON.stringify(payload === undefined ? null : payload);
    var nn = lengthBytesUTF8(name) + 1, np = _malloc(nn);
    stringToUTF8(name, np, nn);
    var pn = lengthBytesUTF8(text) + 1, pp = _malloc(pn);
    stringToUTF8(text, pp, pn);
    // icx_web_host_event frees both strings.
    _icx_web_host_event(np, pp);
  });
});

namespace {

// Replies to call() and send(), keyed by request id and answered by icx_web_host_reply.
Pending<HostBridge::Reply>& hostPending() {
  static Pending<HostBridge::Reply> p;
  return p;
}

// Callbacks of fullscreen requests, answered by icx_web_fullscreen.
Pending<HostBridge::State>& fullscreenPending() {
  static Pending<HostBridge::State> p;
  return p;
}

class BrowserHostBridge;
// The bridge that icx_web_host_event hands events to; set by the most recently constructed bridge.
BrowserHostBridge* theBridge = nullptr;

class BrowserHostBridge : public HostBridge {
 public:
  // Host presence is read once here; without a host no event listener is installed and available()
  // stays false.
  BrowserHostBridge() : present_(icx_host_present() != 0) {
    theBridge = this;
    if (present_) icx_host_listen();
  }
  ~BrowserHostBridge() override {
    // Cleared only if no later bridge has taken the pointer over, so destroying an older bridge
    // leaves the newer one reachable.
    if (theBridge == this) theBridge = nullptr;
  }
  bool available() const override { return present_; }
  void call(const std::string& command, const nlohmann::json& args, Reply reply) override {
    int id = hostPending().add(std::move(reply));
    // -1 as the length marks a call without a raw body, and the headers pointer stays null.
    icx_host_invoke(id, command.c_str(), args.dump().c_str(), nullptr, -1, nullptr);
  }
  void send(const std::string& command, std::vector<uint8_t> body, Headers headers, Reply reply) override {
    int id = hostPending().add(std::move(reply));
    // With a raw body the arguments travel as "null"; the headers are serialized to JSON for the
    // script to parse.
    icx_host_invoke(id, command.c_str(), "null", body.data(), int(body.size()), nlohmann::json(headers).dump().c_str());
  }
  std::function<void()> on(const std::string& event, EventHandler handler) override {
    return handlers_.add(event, std::move(handler));
  }
  // Called from icx_web_host_event for each event the host reports.
  void deliver(const std::string& event, const nlohmann::json& payload) { handlers_.deliver(event, payload); }

 protected:
  void download(const std::string& name, const std::vector<uint8_t>& bytes) override {
    icx_page_download(name.c_str(), bytes.data(), int(bytes.size()));
  }
  void openPage(const std::string& url, const std::string& target, const std::string& features) override {
    icx_page_open(url.c_str(), target.c_str(), features.c_str());
  }
  bool documentFullscreen() override { return icx_document_fullscreen() != 0; }
  void requestDocumentFullscreen(bool on, State settled) override {
    // The request id doubles as the key that icx_web_fullscreen uses to find `settled`.
    icx_document_set_fullscreen(fullscreenPending().add(std::move(settled)), on ? 1 : 0);
  }

 private:
  bool present_;
  EventHandlers handlers_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The page.

EM_JS(char*, icx_page_query, (), {
  var q = location.search.charAt(0) == "?" ? location.search.substring(1) : location.search;
  var n = lengthBytesUTF8(q) + 1, p = _malloc(n);
  stringToUTF8(q, p, n);
  return p;
});

EM_JS(char*, icx_page_desktop, (), {
  var t = JSON.stringify(window.icxPlatform.detectDesktop());
  var n = lengthBytesUTF8(t) + 1, p = _malloc(n);
  stringToUTF8(t, p, n);
  return p;
});

// 0 asks whether the document is hidden; any other value asks whether it has focus.
EM_JS(int, icx_page_state, (int what), {
  if (what == 0) return document.hidden ? 1 : 0;
  return document.hasFocus() ? 1 : 0;
});

EM_JS(void, icx_page_reload, (), { window.icxPlatform.reload(); });

// The id names an entry in BrowserPage::delayed, which icx_web_after removes when it fires.
EM_JS(void, icx_page_after, (int id, int ms), {
  setTimeout(function () { _icx_web_after(id); }, ms);
});

EM_JS(void, icx_page_boot_tip, (const char* text), { window.icxPlatform.showBootTip(UTF8ToString(text)); });

EM_JS(void, icx_page_listen, (), {
  function call(kind, a) { _icx_web_page_event(kind, a); }
  document.addEventListener("visibilitychange", function () { call(0, document.hidden ? 1 : 0); });
  window.addEventListener("focus", function () { call(1, 1); });
  window.addEventListener("blur", function () { call(1, 0); });
  function str(s) { var n = lengthBytesUTF8(s) + 1, p = _malloc(n); stringToUTF8(s, p, n); return p; }
  function key(e, down) {
    // Bit flags: 1 down, 2 repeat, 4 Alt, 8 Ctrl, 16 Shift, 32 Meta; a first Shift+A press gives 1
    // | 16 = 17.
    var flags = (down ? 1 : 0) | (e.repeat ? 2 : 0) | (e.altKey ? 4 : 0) | (e.ctrlKey ? 8 : 0) |
                (e.shiftKey ? 16 : 0) | (e.metaKey ? 32 : 0);
    // The browser's default action is stopped only when a C++ key handler claims the key; both
    // strings are freed there.
    if (_icx_web_key_event(str(e.code || ""), str(e.key || ""), flags)) e.preventDefault();
  }
  window.addEventListener("keydown", function (e) { key(e, true); });
  window.addEventListener("keyup", function (e) { key(e, false); });
  // The mouse cursor hides after 2 s without movement; the desktop window has no context menu
  // except on text fields.
  var cursorTimer = 0;
  function cursorMoved() {
    // Any movement shows the cursor again and restarts the 2 s countdown.
    document.documentElement.style.cursor = "";
    clearTimeout(cursorTimer);
    // The first call below starts the countdown, so the cursor also hides on a page where the
    // mouse never moves.
    cursorTimer = setTimeout(function () { document.documentElement.style.cursor = "none"; }, 2000);
  }
  window.addEventListener("mousemove", cursorMoved);
  cursorMoved();
  if (window.icxPlatform.detectDesktop().desktop) {
    // Only on the desktop window: a right click keeps its menu on editable content, text areas and
    // text-like inputs.
    window.addEventListener("contextmenu", function (e) {
      var t = e.target;
      var text = t && (t.isContentEditable || t.tagName == "TEXTAREA" ||
                       (t.tagName == "INPUT" && !/^(button|checkbox|radio|range|submit|reset|file|color)$/.test(t.type)));
      if (!text) e.preventDefault();
    });
  }
  // Touches in CSS pixels of the window; the browser's own handling (scrolling, emulated clicks)
  // stops only for touches the game used.
  function touches(e, kind) {
    // Coordinates go with the window size of the moment, so the C++ side can relate the touch to
    // the current window.
    var used = false, w = window.innerWidth, h = window.innerHeight;
    for (var i = 0; i < e.changedTouches.length; i++) {
      var t = e.changedTouches[i];
      // Each changed touch is reported; the browser's handling stops if any of them was used.
      if (_icx_web_touch(t.identifier, kind, t.clientX, t.clientY, w, h)) used = true;
    }
    if (used && e.cancelable) e.preventDefault();
  }
  ["touchstart", "touchmove", "touchend", "touchcancel"].forEach(function (name, kind) {
    // The kind is the array index: 0 start, 1 move, 2 end, 3 cancel. passive:false is needed for
    // preventDefault to take effect in touch listeners.
    window.addEventListener(name, function (e) { touches(e, kind); }, {passive: false});
  });
  window.addEventListener("pagehide", function () { call(2, 0); });
  window.icxPlatform.onDrop(function (files) { _icx_web_drop(str(JSON.stringify(files))); });
  window.icxPlatform.onStorage(function (k, v) {
    // A null key becomes "", and a null value becomes a null pointer, which icx_web_storage_event
    // turns into an empty optional.
    _icx_web_storage_event(str(k === null ? "" : k), v === null ? 0 : str(v));
  });
});

EM_JS(void, icx_page_touchpad, (const char* circles), {
  window.icxPlatform.drawTouchPad(JSON.parse(UTF8ToString(circles)));
});

// The id indexes BrowserPage::timers; each tick passes performance.now().
EM_JS(void, icx_page_every, (int id, int ms), {
  setInterval(function () { _icx_web_timer(id, performance.now()); }, ms);
});

EM_JS(void, icx_page_boot, (int what, const char* text, int percent), {
  var boot = document.getElementById("boot");
  if (!boot) return;
  var status = document.getElementById("boot-status");
  var bar = document.getElementById("boot-bar-fill");
  if (what == 0) {
    // The percent is clamped to 0..100, so 150 draws a full bar and -5 an empty one.
    if (status) status.textContent = UTF8ToString(text);
    if (bar) bar.style.width = Math.max(0, Math.min(100, percent)) + "%";
  } else if (what == 1) {
    // The error class stays on; no branch here removes it.
    boot.classList.add("error");
    if (status) status.textContent = UTF8ToString(text);
  } else if (what == 3) {
    // 3 and 4 only toggle the hidden class; any other code, as used by hideBoot with 2, also
    // removes the element from the document after 650 ms.
    boot.classList.remove("hidden");
  } else if (what == 4) {
    boot.classList.add("hidden");
  } else {
    boot.classList.add("hidden");
    // The parentNode check makes the removal a no-op if the element is already gone.
    setTimeout(function () { if (boot.parentNode) boot.parentNode.removeChild(boot); }, 650);
  }
});

// The canvas: kept at its displayed size × the device pixel ratio; pointer events in device pixels.
EM_JS(void, icx_canvas_size, (int* size), {
  var c = document.getElementById("canvas");
  if (!c) { HEAP32[size >> 2] = 1; HEAP32[(size >> 2) + 1] = 1; return; }
  var dpr = window.devicePixelRatio || 1;
  var w = Math.max(1, Math.round(c.clientWidth * dpr)), h = Math.max(1, Math.round(c.clientHeight * dpr));
  if (c.width != w) c.width = w;
  if (c.height != h) c.height = h;
  HEAP32[size >> 2] = w;
  HEAP32[(size >> 2) + 1] = h;
});

// Installed only after a WebGL context was created; without a canvas element no pointer or context
// events are reported.
EM_JS(void, icx_canvas_listen, (), {
  var c = document.getElementById("canvas");
  if (!c) return;
  function send(e, kind) {
    // Positions are relative to the canvas box and scaled to device pixels, matching the buffer
    // size from icx_canvas_size.
    var dpr = window.devicePixelRatio || 1, r = c.getBoundingClientRect();
    _icx_web_pointer((e.clientX - r.left) * dpr, (e.clientY - r.top) * dpr, kind);
  }
  c.addEventListener("mousemove", function (e) { send(e, 0); });
  c.addEventListener("click", function (e) { send(e, 1); });
  c.addEventListener("contextmenu", function (e) { e.preventDefault(); send(e, 2); });
  c.addEventListener("wheel", function (e) { send(e, e.deltaY < 0 ? 3 : 4); }, {passive: true});
  // Without preventDefault the browser would never give the context back.
  c.addEventListener("webglcontextlost", function (e) { e.preventDefault(); _icx_web_graphics_reset(0); });
  c.addEventListener("webglcontextrestored", function () { _icx_web_graphics_reset(1); });
});

// The canvas as PNG, taken at once (the drawing buffer is cleared after this task) and encoded later.
EM_JS(void, icx_canvas_png, (int request), {
  function done(bytes) {
    // A missing or empty image yields a null pointer and length 0, which icx_web_canvas_png turns
    // into an empty vector.
    var p = bytes && bytes.length ? _malloc(bytes.length) : 0;
    if (p) HEAPU8.set(bytes, p);
    _icx_web_canvas_png(request, p, p ? bytes.length : 0);
  }
  var c = document.getElementById("canvas");
  if (!c || !c.toBlob) { done(null); return; }
  try {
    // toBlob encodes asynchronously; a thrown error, a null blob and a failed read all answer with
    // no image, so every request gets exactly one answer.
    c.toBlob(function (blob) {
      if (!blob) { done(null); return; }
      blob.arrayBuffer().then(function (b) { done(new Uint8Array(b)); }, function () { done(null); });
    }, "image/png");
  } catch (e) { done(null); }
});

namespace {

// Callbacks of canvasPng, answered by icx_web_canvas_png.
Pending<std::function<void(std::vector<uint8_t>)>>& pngPending() {
  static Pending<std::function<void(std::vector<uint8_t>)>> p;
  return p;
}

class BrowserPage;
// The page the exported icx_web_* functions dispatch to; null until a BrowserPage is constructed.
BrowserPage* thePage = nullptr;

class BrowserPage : public Page {
 public:
  // The page's script listeners are installed here, so events only start arriving once this object
  // exists.
  BrowserPage() {
    thePage = this;
    icx_page_listen();
  }
  std::string query() override { return takeString(icx_page_query()); }
  // Read and parsed once; later calls return the cached result. A reply that is not an object
  // leaves every field at its default.
  DesktopInfo desktop() override {
    if (!desktop_) {
      DesktopInfo d;
      nlohmann::json j = parseJson(takeString(icx_page_desktop()));
      if (j.is_object()) {
        d.desktop = j.value("desktop", false);
        d.framed = j.value("framed", false);
        d.window = j.value("window", std::string());
      }
      desktop_ = d;
    }
    return *desktop_;
  }
  bool hidden() override { return icx_page_state(0) != 0; }
  bool focused() override { return icx_page_state(1) != 0; }
  void reload() override { icx_page_reload(); }
  void onVisibility(std::function<void(bool)> fn) override { visibility.push_back(std::move(fn)); }
  void onFocus(std::function<void(bool)> fn) override { focus.push_back(std::move(fn)); }
  void onKey(KeyHandler fn) override { keys.push_back(std::move(fn)); }
  void onStorage(std::function<void(const std::string&, std::optional<std::string>)> fn) override {
    storage.push_back(std::move(fn));
  }
  void onTouch(std::function<bool(const TouchEvent&)> fn) override { touch.push_back(std::move(fn)); }
  void onLeave(std::function<void()> fn) override { leave.push_back(std::move(fn)); }
  void drawTouchPad(const std::vector<TouchCircle>& circles) override {
    nlohmann::json list = nlohmann::json::array();
    for (const TouchCircle& c : circles)
      list.push_back({{"kind", c.kind}, {"label", c.label}, {"x", c.x}, {"y", c.y}, {"size", c.size},
                      {"fromRight", c.fromRight}, {"fromBottom", c.fromBottom}, {"pressed", c.pressed}});
    icx_page_touchpad(list.dump().c_str());
  }
  // The id is the timer's index; entries are never removed, so each id stays valid for
  // icx_web_timer.
  void every(int ms, std::function<void(double)> fn) override {
    int id = int(timers.size());
    timers.push_back(std::move(fn));
    icx_page_every(id, ms);
  }
  // Unlike timers, delayed calls are keyed by Pending ids and removed when they run.
  void after(int ms, std::function<void()> fn) override { icx_page_after(delayed.add(std::move(fn)), ms); }
  void onDrop(std::function<void(const std::vector<DroppedFile>&)> fn) override { drop.push_back(std::move(fn)); }
  // Asks for a WebGL 2 context on #canvas without alpha, depth, stencil or antialiasing; any
  // failure returns UNAVAILABLE before canvas listeners are installed.
  Graphics createGraphics() override {
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    a.alpha = EM_FALSE;
    a.depth = EM_FALSE;
    a.stencil = EM_FALSE;
    a.antialias = EM_FALSE;
    // Without a preserved drawing buffer the canvas clears after each task, which is why
    // icx_canvas_png reads it at once.
    a.preserveDrawingBuffer = EM_FALSE;
    a.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    a.majorVersion = 2;
    a.minorVersion = 0;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context("#canvas", &a);
    // Creation reports failure as a handle of zero or less; making the context current can also
    // fail.
    if (ctx <= 0 || emscripten_webgl_make_context_current(ctx) != EMSCRIPTEN_RESULT_SUCCESS) return Graphics::UNAVAILABLE;
    icx_canvas_listen();
    return Graphics::WEBGL2;
  }
  std::pair<int, int> canvasSize() override {
    // Starts at 1×1, which is also what the script writes when no canvas exists.
    int size[2] = {1, 1};
    icx_canvas_size(size);
    return {size[0], size[1]};
  }
  void onPointer(std::function<void(const PointerEvent&)> fn) override { pointer.push_back(std::move(fn)); }
  void onGraphicsReset(std::function<void(bool)> fn) override { graphicsReset.push_back(std::move(fn)); }
  void canvasPng(std::function<void(std::vector<uint8_t>)> done) override {
    icx_canvas_png(pngPending().add(std::move(done)));
  }
  // Code 0 updates the status text and bar, 1 shows an error, 2 hides and removes the element, 3
  // and 4 show or hide it.
  void bootProgress(const std::string& status, int percent) override { icx_page_boot(0, status.c_str(), percent); }
  void bootError(const std::string& message) override { icx_page_boot(1, message.c_str(), 0); }
  void hideBoot() override { icx_page_boot(2, "", 0); }
  void setBootVisible(bool visible) override { icx_page_boot(visible ? 3 : 4, "", 0); }
  void showBootTip(const std::string& text) override { icx_page_boot_tip(text.c_str()); }

  // Handler lists are public so the exported icx_web_* functions can walk them; each list is run
  // in the order handlers were added.
  std::vector<std::function<void(bool)>> visibility, focus;
  std::vector<KeyHandler> keys;
  std::vector<std::function<void(const PointerEvent&)>> pointer;
  std::vector<std::function<void(const std::string&, std::optional<std::string>)>> storage;
  std::vector<std::function<void(double)>> timers;
  std::vector<std::function<bool(const TouchEvent&)>> touch;
  std::vector<std::function<void()>> leave;
  std::vector<std::function<void(const std::vector<DroppedFile>&)>> drop;
  std::vector<std::function<void(bool)>> graphicsReset;
  Pending<std::function<void()>> delayed;

 private:
  std::optional<DesktopInfo> desktop_;
};

}  // namespace

std::unique_ptr<KeyValueStore> makeBrowserKeyValueStore() { return std::make_unique<BrowserKeyValueStore>(); }
std::unique_ptr<Clock> makeBrowserClock() { return std::make_unique<BrowserClock>(); }
std::unique_ptr<FrameScheduler> makeBrowserFrameScheduler() { return std::make_unique<BrowserFrameScheduler>(); }
std::unique_ptr<Logger> makeConsoleLogger() { return std::make_unique<ConsoleLogger>(); }
std::unique_ptr<Database> makeBrowserDatabase() { return std::make_unique<BrowserDatabase>(); }
std::unique_ptr<HostBridge> makeBrowserHostBridge() { return std::make_unique<BrowserHostBridge>(); }
std::unique_ptr<Page> makeBrowserPage() { return std::make_unique<BrowserPage>(); }

}  // namespace icx::platform

// Answers from the page's scripts. Every string and buffer was allocated for us; we free it.
extern "C" {

// A null pointer gives an empty image; free on null does nothing, so both cases share one path.
EMSCRIPTEN_KEEPALIVE void icx_web_canvas_png(int request, uint8_t* data, int length) {
  std::vector<uint8_t> png(data, data + (data ? length : 0));
  std::free(data);
  if (auto done = icx::platform::pngPending().take(request)) (*done)(std::move(png));
}

EMSCRIPTEN_KEEPALIVE void icx_web_pointer(double x, double y, int kind) {
  using namespace icx::platform;
  // Indexed by the kind codes of icx_canvas_listen: 0 move, 1 click, 2 right click, 3 wheel up, 4
  // wheel down.
  static const char* const kinds[] = {"move", "click", "rclick", "wheelUp", "wheelDown"};
  // Kinds outside 0..4 and events before a page exists are dropped.
  if (!thePage || kind < 0 || kind > 4) return;
  PointerEvent e{x, y, kinds[kind]};
  for (auto& fn : thePage->pointer) fn(e);
}

EMSCRIPTEN_KEEPALIVE void icx_web_db_result(int request, char* error, char* header, uint8_t* data, int length) {
  using namespace icx::platform;
  // Both strings are converted and freed before the lookup, so a reply with no waiting request
  // leaks nothing.
  std::string err = takeString(error);
  nlohmann::json h = parseJson(takeString(header));
  if (auto answer = dbPending().take(request)) {
    // Unreadable header text counts as an error only when the script reported none; the answer
    // then gets an empty object.
    if (err.empty() && h.is_discarded()) err = "the database answered unreadable text";
    (*answer)(err, h.is_discarded() ? nlohmann::json::object() : h, data, size_t(length));
  }
  // The buffer is freed after the answer returns, so answers must copy any bytes they keep, as
  // valueOf does.
  std::free(data);
}

EMSCRIPTEN_KEEPALIVE void icx_web_host_reply(int request, char* error, char* result) {
  using namespace icx::platform;
  std::string err = takeString(error);
  nlohmann::json r = parseJson(takeString(result));
  if (auto reply = hostPending().take(request)) {
    // Reported as an error only if the host gave none; the result is then null.
    if (err.empty() && r.is_discarded()) err = "the host answered unreadable text";
    (*reply)(r.is_discarded() ? nlohmann::json() : r, err);
  }
}

EMSCRIPTEN_KEEPALIVE void icx_web_host_event(char* name, char* payload) {
  using namespace icx::platform;
  std::string n = takeString(name);
  nlohmann::json p = parseJson(takeString(payload));
  // Events with unreadable payloads or no bridge are dropped.
  if (theBridge && !p.is_discarded()) theBridge->deliver(n, p);
}

EMSCRIPTEN_KEEPALIVE void icx_web_page_event(int kind, int value) {
  using namespace icx::platform;
  if (!thePage) return;
  // Kind 2 is the pagehide notice, kind 0 visibility and kind 1 focus, as icx_page_listen sends
  // them.
  if (kind == 2) {
    for (auto& fn : thePage->leave) fn();
    return;
  }
  for (auto& fn : kind == 0 ? thePage->visibility : thePage->focus) fn(value != 0);
}

EMSCRIPTEN_KEEPALIVE int icx_web_touch(int id, int kind, double x, double y, double width, double height) {
  using namespace icx::platform;
  // Only kinds 0..3 match the touch event names; others are ignored and left to the browser.
  if (!thePage || kind < 0 || kind > 3) return 0;
  TouchEvent e{id, TouchEvent::Kind(kind), x, y, width, height};
  bool used = false;
  // fn(e) comes first so every handler sees the touch even after one has used it.
  for (auto& fn : thePage->touch) used = fn(e) || used;
  return used ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int icx_web_key_event(char* code, char* key, int flags) {
  using namespace icx::platform;
  KeyEvent e;
  // The strings are taken before the page check so they are freed even when nothing handles the
  // key.
  e.code = takeString(code);
  e.key = takeString(key);
  e.down = flags & 1;
  e.repeat = flags & 2;
  e.alt = flags & 4;
  e.ctrl = flags & 8;
  e.shift = flags & 16;
  e.meta = flags & 32;
  if (!thePage) return 0;
  for (auto& fn : thePage->keys) {
    // The first handler that claims the key stops the rest and makes the script call
    // preventDefault.
    if (fn(e)) return 1;
  }
  return 0;
}

EMSCRIPTEN_KEEPALIVE void icx_web_storage_event(char* key, char* value) {
  using namespace icx::platform;
  std::string k = takeString(key);
  std::optional<std::string> v;
  // A null value pointer is a removal and leaves the optional empty.
  if (value) v = takeString(value);
  if (thePage) {
    for (auto& fn : thePage->storage) fn(k, v);
  }
}

EMSCRIPTEN_KEEPALIVE void icx_web_after(int id) {
  using namespace icx::platform;
  if (!thePage) return;
  // take() removes the entry, so a delayed call runs once.
  if (auto fn = thePage->delayed.take(id)) (*fn)();
}

EMSCRIPTEN_KEEPALIVE void icx_web_fullscreen(int request, int state) {
  using namespace icx::platform;
  // An unknown id is ignored.
  if (auto done = fullscreenPending().take(request)) (*done)(state != 0);
}

// 0 reports a lost context, 1 a restored one.
EMSCRIPTEN_KEEPALIVE void icx_web_graphics_reset(int restored) {
  using namespace icx::platform;
  if (!thePage) return;
  for (auto& fn : thePage->graphicsReset) fn(restored != 0);
}

EMSCRIPTEN_KEEPALIVE void icx_web_drop(char* json) {
  using namespace icx::platform;
  nlohmann::json list = parseJson(takeString(json));
  if (!thePage || !list.is_array()) return;
  std::vector<DroppedFile> files;
  for (const auto& f : list) {
    // Entries without a string name are skipped; a missing or non-string type becomes the empty
    // string.
    if (!f.is_object() || !f.contains("name") || !f["name"].is_string()) continue;
    const auto type = f.contains("type") && f["type"].is_string() ? f["type"].get<std::string>() : std::string();
    files.push_back({f["name"].get<std::string>(), type});
  }
  for (auto& fn : thePage->drop) fn(files);
}

EMSCRIPTEN_KEEPALIVE void icx_web_timer(int id, double now) {
  using namespace icx::platform;
  // The id is range-checked against the list before the call.
  if (thePage && id >= 0 && size_t(id) < thePage->timers.size()) thePage->timers[size_t(id)](now);
}

}  // extern "C"
