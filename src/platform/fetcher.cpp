/*
 * Answers fetches from a table of canned responses, counting each request by path and in total,
 * and queues every answer for runPending.
 */
#include "platform/fetcher.h"

namespace icx::platform {

void MemoryFetcher::serve(const std::string& path, std::vector<uint8_t> body, int status) {
  FetchResponse r;
  r.status = status;
  r.body = std::move(body);
  responses_[path] = std::move(r);
}

void MemoryFetcher::serveText(const std::string& path, const std::string& text, int status) {
  serve(path, std::vector<uint8_t>(text.begin(), text.end()), status);
}

void MemoryFetcher::failNetwork(const std::string& path, std::string error) {
  FetchResponse r;
  r.error = std::move(error);
  responses_[path] = std::move(r);
}

void MemoryFetcher::fetch(const std::string& path, Done done) {
  ++counts_[path];
  ++total_;
  FetchResponse r;
  if (auto it = responses_.find(path); it != responses_.end()) {
    r = it->second;
  } else {
    // An unserved path answers like a server would: status 404 with a text body naming the path.
    r.status = 404;
    std::string text = "not found: " + path;
    r.body.assign(text.begin(), text.end());
  }
  // The response is copied out of the table at fetch time, so a later serve or forget does not
  // change answers already queued.
  queue_.push([done = std::move(done), r = std::move(r)]() mutable { done(std::move(r)); });
}


int MemoryFetcher::requests(const std::string& path) const {
  auto it = counts_.find(path);
  return it == counts_.end() ? 0 : it->second;
}

}  // namespace icx::platform
