/*
 * Turns the feed template into a request, maps the HTTP answer to a release, no release or an
 * error, and streams a package into the caller's sink. EndpointProvider does the network work with
 * two clients, so the feed's time-out does not apply to package downloads. BuildAwareProvider sits
 * in front of another provider, changes the version it is asked about and filters its answer,
 * while downloads pass straight through.
 */
#include "update/provider.hpp"

#include <utility>

#include "liveui/semver.hpp"

namespace qb::update {
namespace {

constexpr auto kFeedTimeout = std::chrono::seconds(30);

// The time left until deadline for a request; zero means none was set.
Result<std::chrono::milliseconds> timeLeft(Clock::time_point deadline) {
  if (deadline == Clock::time_point::max()) return std::chrono::milliseconds(0);
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // The cast drops fractions of a millisecond, so 0.4 ms left becomes 0 and must count as expired:
  // passed on as 0, it would mean that no deadline was set.
  if (left <= std::chrono::milliseconds(0)) return fail(std::string(net::kDeadlineExceeded));
  return left;
}

}  // namespace

EndpointProvider::EndpointProvider(std::string feedTemplate)
    : template_(std::move(feedTemplate)),
      feedClient_(net::ClientOptions{.overallTimeout = kFeedTimeout}),
      downloadClient_(net::ClientOptions{}) {}

Result<std::unique_ptr<EndpointProvider>> EndpointProvider::create(std::string feedTemplate) {
  if (feedTemplate.empty()) return fail("no update feed address in this build");
  // Fills the template with sample values, so a malformed address fails at creation and not at the
  // first check.
  auto probe = feedAddress(feedTemplate, "linux", "amd64", "0.0.0");
  if (!probe) return std::unexpected(probe.error());
  return std::unique_ptr<EndpointProvider>(new EndpointProvider(std::move(feedTemplate)));
}

Result<std::optional<Release>> EndpointProvider::Check(Clock::time_point deadline, const CheckRequest& request) {
  auto addr = feedAddress(template_, request.platform, request.arch, request.currentVersion);
  if (!addr) return std::unexpected(addr.error());
  auto left = timeLeft(deadline);
  if (!left) return fail("GET " + *addr + ": " + left.error().message);

  net::Request req;
  req.url = *addr;
  req.headers = {{"Accept", "application/json"}};
  req.deadline = *left;
  req.maxBytes = kMaxFeedBytes;
  req.cancel = request.cancel;
  req.onRedirect = net::followRedirects();
  auto res = feedClient_.send(req);
  if (!res) return std::unexpected(res.error());
  // This test must come before the range test below, which would report 404 as a failure.
  if (res->status == 204 || res->status == 404) return std::optional<Release>();
  if (res->status < 200 || res->status > 299) return fail("feed answered " + res->statusText);
  if (res->overLimit) return fail("feed answer is larger than 8 MiB");
  auto release = parseRelease(res->body, *addr, request.platform, request.arch);
  if (!release) return std::unexpected(release.error());
  return std::optional<Release>(std::move(*release));
}

Status EndpointProvider::Download(const Release& release, const DownloadSink& sink, const std::atomic<bool>* cancel) {
  net::Request req;
  req.url = release.artifact.url;
  req.onRedirect = net::followRedirects();
  req.cancel = cancel;
  // Without a stated size no byte limit is set here, and the sink alone decides when to stop.
  if (release.artifact.size) req.maxBytes = *release.artifact.size;
  req.sink = sink;
  auto res = downloadClient_.send(req);
  if (!res) return std::unexpected(res.error());
  if (res->status < 200 || res->status > 299) return fail("download " + release.artifact.url + ": " + res->statusText);
  if (res->overLimit) return fail("package is larger than its stated size");
  return {};
}

BuildAwareProvider::BuildAwareProvider(std::shared_ptr<Provider> inner) : inner_(std::move(inner)) {}

Result<std::optional<Release>> BuildAwareProvider::Check(Clock::time_point deadline, const CheckRequest& request) {
  CheckRequest latest = request;
  // The real version stays in request for the comparison below; only the copy sent to the feed is
  // changed.
  latest.currentVersion = "0.0.0";
  auto answer = inner_->Check(deadline, latest);
  if (!answer) return std::unexpected(answer.error());
  // An app at 1.4.0 that is answered 1.4.0 gets no release, while an answer of 1.5.0 is handed on
  // unchanged. Having nothing newer is a successful empty result, not an error.
  if (!*answer || !versionNewer((*answer)->version, request.currentVersion)) return std::optional<Release>();
  return answer;
}

Status BuildAwareProvider::Download(const Release& release, const DownloadSink& sink, const std::atomic<bool>* cancel) {
  return inner_->Download(release, sink, cancel);
}

std::string BuildAwareProvider::Name() const { return inner_->Name(); }

}  // namespace qb::update
