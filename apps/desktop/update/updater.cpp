/*
 * Carries one release from the feed's answer to an installed version that is ready to start. check
 * stores the release it finds; downloadAndInstall copies it, streams the package to a work folder
 * while hashing it, verifies size, digest and signature, and only then calls the installer. State
 * moves from downloading through verifying and installing to ready, and falls back to idle on
 * failure. mu_ guards the state and the pending release for short moments, while checkMu_ and
 * installMu_ are held for a whole check or install.
 */
#include "update/updater.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/files.hpp"
#include "base/sha256.hpp"
#include "liveui/text.hpp"

namespace qb::update {
using liveui::quote;
namespace {

using json = nlohmann::json;

// The package file being written: every chunk is written out, hashed and counted.
class PackageWriter {
 public:
  // O_EXCL makes the open fail if the file already exists, so old content is not written over. A
  // constructor cannot return a Status, so the reason is kept in openError_, which must be read
  // before the first write.
  PackageWriter(const std::filesystem::path& path, const std::string& digestAlgo)
      : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)),
        md_(digestAlgo == "sha512" ? Digest::Algo::Sha512 : Digest::Algo::Sha256) {
    if (fd_ < 0) openError_ = std::strerror(errno);
  }
  ~PackageWriter() {
    if (fd_ >= 0) ::close(fd_);
  }
  const std::string& openError() const { return openError_; }

  Status write(std::string_view chunk) {
    QB_TRY(writeAll(fd_, chunk, "package"));
    md_.update(chunk);
    written_ += chunk.size();
    return {};
  }

  // Gives up fd_ before closing, so the destructor does not close the same number again. The
  // result is checked because a write error may surface only at close.
  Status close() {
    int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) return failErrno("write package");
    return {};
  }

  std::string digest() { return md_.bytes(); }

  std::uint64_t written() const { return written_; }

 private:
  int fd_;
  Digest md_;
  std::string openError_;
  std::uint64_t written_ = 0;
};

}  // namespace

// Ready counts as busy too: a new check must not replace the release that is installed and waiting
// for its restart.
bool isBusyState(std::string_view s) { return s == kDownloading || s == kVerifying || s == kInstalling || s == kReady; }

Result<std::unique_ptr<Updater>> Updater::configure(UpdaterOptions options) {
  if (!options.provider) return fail("updater: no provider");
  if (!options.installer) return fail("updater: no installer");
  if (options.currentVersion.empty()) return fail("updater: no current version");
  auto key = updatesign::ParsePublicKey(options.publicKeyPem);
  if (!key) return std::unexpected(key.error());
  return std::unique_ptr<Updater>(new Updater(std::move(options), *key));
}

Updater::Updater(UpdaterOptions options, updatesign::PublicKey key) : opt_(std::move(options)), key_(key) {}

// Raises the cancel flag first, then takes both long-held locks, which waits until a running
// install or check has let go of the members.
Updater::~Updater() {
  cancel_ = true;
  std::lock_guard install(installMu_);
  std::lock_guard check(checkMu_);
}

std::string Updater::state() const {
  std::lock_guard lock(mu_);
  return state_;
}

std::optional<Release> Updater::pending() const {
  std::lock_guard lock(mu_);
  return pending_;
}

// Takes mu_, which is not recursive, so callers must not hold it.
void Updater::setState(std::string_view s) {
  std::lock_guard lock(mu_);
  state_ = s;
}

// Called with mu_ released throughout, so a listener that asks for state() does not deadlock.
void Updater::emit(const std::string& name, const json& data) {
  if (opt_.events) opt_.events->emit(name, data);
}

// Logs, tells the page and hands the error back, so a caller can report and return in one
// statement.
Status Updater::failed(std::string_view stage, Error error) {
  if (opt_.log) opt_.log->warn("updater: " + std::string(stage) + " failed", {{"error", error.message}});
  emit("updater:error", json{{"stage", stage}, {"message", error.message}});
  return std::unexpected(std::move(error));
}

Result<std::optional<Release>> Updater::check(Clock::time_point deadline) {
  std::lock_guard serial(checkMu_);
  {
    std::lock_guard lock(mu_);
    if (isBusyState(state_)) return pending_;
    state_ = kChecking;
  }
  auto answer = opt_.provider->Check(deadline, CheckRequest{opt_.currentVersion, opt_.platform, opt_.arch, &cancel_});
  {
    std::lock_guard lock(mu_);
    // An install may have begun while the feed was being asked; its state must stand, so only this
    // check's own state is reset.
    if (state_ == kChecking) state_ = kIdle;
    if (answer) pending_ = *answer;
  }
  // Sent to the page but not logged here, because UpdateService::CheckForUpdates logs the returned
  // error.
  if (!answer) {
    emit("updater:error", json{{"stage", "check"}, {"message", answer.error().message}});
    return answer;
  }
  if (*answer) emit("updater:available", json{{"version", (*answer)->version}, {"notes", (*answer)->notes}});
  return answer;
}

Status Updater::downloadAndInstall() {
  // A second install fails at once where a second check would wait its turn.
  std::unique_lock serial(installMu_, std::try_to_lock);
  if (!serial.owns_lock()) return fail("an update is already being installed");
  Release release;
  {
    std::lock_guard lock(mu_);
    if (state_ == kReady) return {};
    if (!pending_) return fail(std::string(kNoPendingRelease));
    // Works on a copy, since mu_ is released during the long download and pending_ may be replaced
    // meanwhile.
    release = *pending_;
    state_ = kDownloading;  // from here on a check answers the pending release
  }
  return runInstall(release);
}

Status Updater::runInstall(const Release& release) {
  emit("updater:download-started");
  auto work = opt_.installer->newWorkDir();
  if (!work) {
    setState(kIdle);
    return failed("download", work.error());
  }
  // Every failure after the work folder exists goes through here, so the folder is discarded and a
  // later try starts from idle.
  auto abandon = [&](std::string_view stage, Error e) {
    opt_.installer->discard(*work);
    setState(kIdle);
    return failed(stage, std::move(e));
  };

  std::filesystem::path package = *work / "package";
  auto fetched = fetchAndCheck(release, package);
  // fetchAndCheck enters verifying only after the file is complete, so the state tells which stage
  // failed. It is read before abandon resets it to idle.
  if (!fetched) return abandon(state() == kDownloading ? "download" : "verify", fetched.error());

  setState(kInstalling);
  emit("updater:installing");
  auto installed = opt_.installer->install(*work, package, release.artifact.filetype, release.version);
  if (!installed) return abandon("install", installed.error());

  setState(kReady);
  emit("updater:ready");
  if (opt_.log) opt_.log->info("updater: installed", {{"version", release.version}});
  return {};
}

Status Updater::fetchAndCheck(const Release& release, const std::filesystem::path& package) {
  const Artifact& a = release.artifact;
  PackageWriter out(package, a.digestAlgo);
  if (!out.openError().empty()) return fail("create " + quote(package.string()) + ": " + out.openError());

  // An unknown size is reported to the page as a total of 0.
  const std::uint64_t total = a.size.value_or(0);
  // Limits progress events to about one per percent, but at least 64 KiB apart. A package of
  // 52,428,800 bytes reports every 524,288; one of 1,000,000 would give 10,000, so 65,536 is used.
  const std::uint64_t step = std::max<std::uint64_t>(64 * 1024, total / 100);
  std::uint64_t reported = 0;
  auto progress = [&] {
    reported = out.written();
    emit("updater:progress", json{{"written", reported}, {"total", total}});
  };
  auto downloaded = opt_.provider->Download(
      release,
      [&](std::string_view chunk) -> Status {
        if (auto w = out.write(chunk); !w) return w;
        // Stops an oversized download at the chunk that crosses the limit; a package that is too
        // short shows only after the end, below.
        if (a.size && out.written() > *a.size) return fail("package is larger than its stated size");
        if (out.written() - reported >= step) progress();
        return {};
      },
      &cancel_);
  if (!downloaded) return downloaded;
  if (auto closed = out.close(); !closed) return closed;
  if (a.size && out.written() != *a.size)
    return fail("package is " + std::to_string(out.written()) + " bytes, not " + std::to_string(*a.size));
  // Reports the last part, which is usually smaller than a step, so the page sees the full count.
  if (out.written() != reported) progress();

  setState(kVerifying);
  emit("updater:verifying");
  std::string digest = out.digest();
  // The stated digest is optional, but the signature below is not, and it is checked against the
  // digest computed from the received bytes.
  if (!a.digest.empty() && a.digest != digest) return fail("bad " + a.digestAlgo + " for " + quote(a.filename));
  if (a.signature.empty()) return fail("release " + release.version + " has no signature");
  std::string algo = a.signatureAlgo.empty() ? "ed25519" : a.signatureAlgo;
  auto verified = updatesign::verifyDigestSignature(key_, algo, a.digestAlgo, digest, a.signature);
  // Only this one message is reworded to name the file; other errors, such as those about the
  // algorithm, pass through unchanged.
  if (!verified && verified.error().message == "bad signature") return fail("bad signature for " + quote(a.filename));
  if (!verified) return verified;
  return {};
}

Status Updater::relaunch() {
  if (state() != kReady) return fail("no update is ready to start");
  auto st = opt_.installer->relaunch();
  // The state stays ready after a failure, so the relaunch can be tried again without a new
  // install.
  if (!st) return failed("relaunch", st.error());
  return st;
}

}  // namespace qb::update
