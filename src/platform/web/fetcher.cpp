// The page's fetches: `fetch()` relative to the page; the answer comes back through
// icx_web_fetch_result on the page's single script thread.
#include <emscripten.h>

#include <cstdlib>
#include <map>

#include "platform/fetcher.h"

EM_JS(void, icx_fetch_run, (int request, const char* path), {
  function deliver(status, bytes, error) {
    var n = bytes ? bytes.length : 0;
    var p = _malloc(Math.max(1, n));
    if (!p) { status = 0; n = 0; error = "out of memory"; p = _malloc(1); }
    else if (n) HEAPU8.set(bytes, p);
    var en = lengthBytesUTF8(error) + 1, ep = _malloc(en);
    stringToUTF8(error, ep, en);
    _icx_web_fetch_result(request, status, p, n, ep);
  }
  var url = UTF8ToString(path);
  Promise.resolve().then(function () { return fetch(url); }).then(function (response) {
    return response.arrayBuffer().then(function (buf) { deliver(response.status, new Uint8Array(buf), ""); });
  }).catch(function (e) { deliver(0, null, String((e && e.message) || e || "network error")); });
});

namespace icx::platform {

namespace {

std::map<int, Fetcher::Done>& pending() {
  static std::map<int, Fetcher::Done> p;
  return p;
}

class BrowserFetcher : public Fetcher {
 public:
  void fetch(const std::string& path, Done done) override {
    static int next = 1;  // one numbering for every fetcher: the answers share one table
    int id = next++;
    pending().emplace(id, std::move(done));
    icx_fetch_run(id, path.c_str());
  }
};

}  // namespace

std::unique_ptr<Fetcher> makeBrowserFetcher() { return std::make_unique<BrowserFetcher>(); }

}  // namespace icx::platform

extern "C" {

// The body and the error text were allocated for us; we free them.
EMSCRIPTEN_KEEPALIVE void icx_web_fetch_result(int request, int status, uint8_t* data, int length, char* error) {
  using namespace icx::platform;
  FetchResponse r;
  r.status = status;
  r.error = error ? error : "";
  std::free(error);
  if (data && length > 0) r.body.assign(data, data + length);
  std::free(data);
  auto it = pending().find(request);
  if (it == pending().end()) return;
  Fetcher::Done done = std::move(it->second);
  pending().erase(it);
  done(std::move(r));
}

}  // extern "C"
