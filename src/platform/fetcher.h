#pragma once
// Files fetched by a path relative to the page (the built-in files the host serves). Answers arrive
// asynchronously. In the page it is `fetch()`; natively an in-memory table that tests drive.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/deferred.h"

namespace icx::platform {

struct FetchResponse {
  int status = 0;     // the HTTP status; 0 when no response arrived
  std::vector<uint8_t> body;
  std::string error;  // why no response arrived (network failure); empty otherwise

  bool ok() const { return error.empty() && status >= 200 && status <= 299; }
};

class Fetcher {
 public:
  using Done = std::function<void(FetchResponse response)>;
  virtual ~Fetcher() = default;
  // Answers later, never inside the call.
  virtual void fetch(const std::string& path, Done done) = 0;
};

// Serves what tests put in; an unknown path answers 404. Answers are queued until `runPending`.
class MemoryFetcher : public Fetcher {
 public:
  void serve(const std::string& path, std::vector<uint8_t> body, int status = 200);
  void serveText(const std::string& path, const std::string& text, int status = 200);
  // The path fails without a response (a network failure) with `error`.
  void failNetwork(const std::string& path, std::string error);
  void forget(const std::string& path) { responses_.erase(path); }

  void fetch(const std::string& path, Done done) override;

  // Runs queued answers (also those queued while running); returns how many ran.
  int runPending() { return queue_.runPending(); }
  // How many times `path` was fetched.
  int requests(const std::string& path) const;
  int totalRequests() const { return total_; }

 private:
  std::map<std::string, FetchResponse> responses_;
  std::map<std::string, int> counts_;
  DeferredQueue queue_;
  int total_ = 0;
};

// The page's `fetch()`. Only in the web build.
std::unique_ptr<Fetcher> makeBrowserFetcher();

}  // namespace icx::platform
