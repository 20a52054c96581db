#pragma once
// Where releases come from. The endpoint provider asks the release feed over HTTP; buildAwareProvider
// wraps it so that the feed always answers its latest release and the shell's own version rule decides.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "net/http.hpp"
#include "update/feed.hpp"

namespace qb::update {

using Clock = std::chrono::steady_clock;

struct CheckRequest {
  std::string currentVersion;
  std::string platform;
  std::string arch;
  const std::atomic<bool>* cancel = nullptr;
};

// Receives the package bytes as they arrive; an error stops the download with it.
using DownloadSink = std::function<Status(std::string_view chunk)>;

class Provider {
 public:
  virtual ~Provider() = default;
  // A release, or none when the feed has nothing for this request.
  virtual Result<std::optional<Release>> Check(Clock::time_point deadline, const CheckRequest& request) = 0;
  virtual Status Download(const Release& release, const DownloadSink& sink, const std::atomic<bool>* cancel) = 0;
  virtual std::string Name() const = 0;
};

// GET of the feed address with Accept: application/json and a 30 s client time-out; 204 and 404 mean no
// release, other statuses outside 200-299 fail, at most kMaxFeedBytes is read.
class EndpointProvider final : public Provider {
 public:
  // feedTemplate: an http(s) address with "{{platform}}" and "{{arch}}" placeholders.
  static Result<std::unique_ptr<EndpointProvider>> create(std::string feedTemplate);

  Result<std::optional<Release>> Check(Clock::time_point deadline, const CheckRequest& request) override;
  Status Download(const Release& release, const DownloadSink& sink, const std::atomic<bool>* cancel) override;
  std::string Name() const override { return "endpoint"; }

 private:
  explicit EndpointProvider(std::string feedTemplate);
  std::string template_;
  net::Client feedClient_;
  net::Client downloadClient_;
};

class BuildAwareProvider final : public Provider {
 public:
  explicit BuildAwareProvider(std::shared_ptr<Provider> inner);

  // Asks for the latest release (current version "0.0.0") and keeps it only when it is newer than the
  // request's current version by versionNewer.
  Result<std::optional<Release>> Check(Clock::time_point deadline, const CheckRequest& request) override;
  Status Download(const Release& release, const DownloadSink& sink, const std::atomic<bool>* cancel) override;
  std::string Name() const override;

 private:
  std::shared_ptr<Provider> inner_;
};

}  // namespace qb::update
