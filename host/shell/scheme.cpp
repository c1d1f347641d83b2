// Serves app:// requests from the built-in file table. Small files are decompressed at once; large
// ones on a worker so the window never stalls, the answer being delivered back on the GUI thread.
#include <cstdio>
#include <string>
#include <vector>

#include <libsoup/soup.h>

#include "host_app.h"

namespace icx::host {

namespace {

// Entries whose recorded size is at most 256 KiB (262144 bytes) are read on the GUI thread. Larger
// ones are read on a worker.
constexpr uint64_t kDecodeInline = 256 * 1024;

// Per-registration state handed to every request callback. The destroy notify given in
// registerBuiltinScheme deletes it.
struct SchemeContext {
  HostApp* app;
  std::vector<WebKitURISchemeRequest*> stalled;  // --test-stall: kept open for the life of the process
};

// Moves the bytes into a heap vector owned by the GBytes, so the buffer lives as long as the
// memory stream keeps the GBytes. The local GBytes reference is dropped because the stream holds
// its own.
GInputStream* streamOf(std::vector<uint8_t>&& bytes) {
  auto* owned = new std::vector<uint8_t>(std::move(bytes));
  GBytes* gbytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                              [](gpointer p) { delete static_cast<std::vector<uint8_t>*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(gbytes);
  g_bytes_unref(gbytes);
  return stream;
}

void respond(WebKitURISchemeRequest* request, std::vector<uint8_t>&& bytes, int status, const char* reason,
             std::string_view contentType) {
  // Taken before the move, because bytes is left empty once streamOf owns it.
  auto size = gint64(bytes.size());
  GInputStream* stream = streamOf(std::move(bytes));
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_status(response, guint(status), reason);
  std::string type(contentType);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  // Scripts read the header, not the response's MIME type (wasm streaming compilation checks it).
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", type.c_str());
  soup_message_headers_replace(headers, "Content-Length", std::to_string(size).c_str());
  soup_message_headers_replace(headers, "Cache-Control", "no-cache");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  // Finishes the request. Each request must reach this once, then the local response and stream
  // references are released.
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// A plain-text 404 whose body names the path that was asked for.
void respondNotFound(WebKitURISchemeRequest* request, const std::string& path) {
  std::string body = "Not found: " + path + "\n";
  respond(request, std::vector<uint8_t>(body.begin(), body.end()), 404, "Not Found", "text/plain; charset=utf-8");
}

// A plain-text 500 carrying the message of whatever the file table threw while reading an entry.
void respondDamaged(WebKitURISchemeRequest* request, const std::string& what) {
  std::string body = what + "\n";
  respond(request, std::vector<uint8_t>(body.begin(), body.end()), 500, "Internal Server Error",
          "text/plain; charset=utf-8");
}

// Carries one large-entry read from the worker to the GUI-thread callback. An empty error means
// bytes holds the file.
struct DecodeJob {
  const FileTable* files;
  const BuiltinEntry* entry;
  std::vector<uint8_t> bytes;
  std::string error;
};

// A command with a raw body: POST kCommandPath + name, the headers as sent. The answer is 200 with the
// result's JSON text, or 400 with the error text.
void onCommandRequest(HostApp* app, WebKitURISchemeRequest* request, std::string_view rawPath) {
  // Starts with no name, no window and no headers, then fills these in from the request below.
  CommandRequest command{"", nullptr, std::nullopt, {}, {}};
  // The name is the percent-decoded rest of the path, so "/.host-command/save%20game" gives "save
  // game". A null result from unescaping leaves the name empty.
  char* name = g_uri_unescape_string(std::string(rawPath.substr(std::string_view(kCommandPath).size())).c_str(), nullptr);
  command.name = name ? name : "";
  g_free(name);
  // The window is the "icx-label" data set on the requesting view. A view without that data gives
  // an empty window name.
  if (WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request)) {
    const char* label = static_cast<const char*>(g_object_get_data(G_OBJECT(view), "icx-label"));
    command.window = label ? label : "";
  }
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    SoupMessageHeadersIter it;
    soup_message_headers_iter_init(&it, headers);
    const char *key = nullptr, *value = nullptr;
    while (soup_message_headers_iter_next(&it, &key, &value)) {
      // Header names are lowercased so lookups ignore the sender's casing. A repeated name keeps
      // only its last value.
      std::string lower = key;
      for (char& c : lower) c = g_ascii_tolower(c);
      command.headers[lower] = value;
    }
  }
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);  // transfer full, may be null
  // The extra reference keeps the request alive until the answer callback has responded and
  // released it, since dispatch may answer later.
  auto* held = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request));
  app->dispatch(std::move(command), body, [held](const nlohmann::json& result, const std::string& error) {
    std::string text = error.empty() ? answerText(result) : error;
    respond(held, std::vector<uint8_t>(text.begin(), text.end()), error.empty() ? 200 : 400,
            error.empty() ? "OK" : "Bad Request",
            error.empty() ? "application/json" : "text/plain; charset=utf-8");
    g_object_unref(held);
  });
  if (body) g_object_unref(body);
}

void onBuiltinRequest(WebKitURISchemeRequest* request, gpointer data) {
  auto* ctx = static_cast<SchemeContext*>(data);
  const char* rawPath = webkit_uri_scheme_request_get_path(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // Only POST requests under kCommandPath are commands. A GET to the same path falls through to
  // the file lookup.
  if (rawPath && method && std::string_view(method) == "POST" && std::string_view(rawPath).starts_with(kCommandPath)) {
    onCommandRequest(ctx->app, request, rawPath);
    return;
  }
  std::string key = requestPathToKey(rawPath ? rawPath : "");
  // An empty stallPath turns this off. A matching request is referenced in stalled and never
  // finished.
  if (!ctx->app->options().stallPath.empty() && key == ctx->app->options().stallPath) {
    ctx->stalled.push_back(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)));
    return;
  }
  // Test overrides are checked before the table, so a listed key is served from disk even when the
  // table has it. An unreadable file answers 404.
  if (auto it = ctx->app->options().testFiles.find(key); it != ctx->app->options().testFiles.end()) {
    gchar* contents = nullptr;
    gsize length = 0;
    if (g_file_get_contents(it->second.c_str(), &contents, &length, nullptr)) {
      std::vector<uint8_t> bytes(contents, contents + length);
      g_free(contents);
      respond(request, std::move(bytes), 200, "OK", contentTypeFor(key));
    } else {
      respondNotFound(request, key);
    }
    return;
  }
  const FileTable& files = ctx->app->files();
  // An empty key is never looked up and ends in a 404 naming the raw path.
  const BuiltinEntry* entry = key.empty() ? nullptr : files.find(key);
  if (!entry) {
    respondNotFound(request, rawPath ? rawPath : "");
    return;
  }
  if (entry->size <= kDecodeInline) {
    try {
      respond(request, files.read(*entry), 200, "OK", contentTypeFor(key));
    } catch (const std::exception& e) {
      respondDamaged(request, e.what());
    }
    return;
  }
  // Off the GUI thread; GTask delivers the completion back on this (the GUI) thread's main context.
  GTask* task = g_task_new(
      request, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer) {
        auto* req = WEBKIT_URI_SCHEME_REQUEST(source);
        auto* job = static_cast<DecodeJob*>(g_task_get_task_data(G_TASK(result)));
        if (job->error.empty()) {
          // The content type comes from the entry's own path.
          respond(req, std::move(job->bytes), 200, "OK", contentTypeFor(job->entry->path));
        } else {
          respondDamaged(req, job->error);
        }
      },
      nullptr);
  // The task deletes the job when it is finalized, after the completion callback has run.
  g_task_set_task_data(task, new DecodeJob{&files, entry, {}, {}},
                       [](gpointer p) { delete static_cast<DecodeJob*>(p); });
  g_task_run_in_thread(task, +[](GTask* t, gpointer, gpointer taskData, GCancellable*) {
    auto* job = static_cast<DecodeJob*>(taskData);
    try {
      job->bytes = job->files->read(*job->entry);
    } catch (const std::exception& e) {
      job->error = e.what();
    }
    // The boolean only signals completion. The outcome travels in job->bytes or job->error.
    g_task_return_boolean(t, TRUE);
  });
  g_object_unref(task);
}

}  // namespace

// The scheme context lives as long as the registration and is deleted through the web context's
// destroy notify.
void registerBuiltinScheme(WebKitWebContext* context, HostApp* app) {
  webkit_web_context_register_uri_scheme(context, kScheme, onBuiltinRequest, new SchemeContext{app, {}},
                                         [](gpointer p) { delete static_cast<SchemeContext*>(p); });
}

}  // namespace icx::host
