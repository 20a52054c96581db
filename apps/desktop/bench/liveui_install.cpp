// Installing a 2,000-file, 50 MB web-client copy from a loopback server, against a plain download of
// the same files over the same loopback with the same HTTP client; and SHA-256 throughput.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "liveui/live_ui.hpp"
#include "net/testing/loopback_server.hpp"
#include "tests/liveui_support.hpp"

namespace {

namespace fs = std::filesystem;
constexpr int kFiles = 2000;
constexpr std::size_t kTotal = 50u * 1024 * 1024;

// The web client both transfer benchmarks fetch, held in memory and served by the loopback server.
// Members are initialised in the order declared, so tmp must stay above root, which copies its
// path.
struct Site {
  std::map<std::string, std::string> files;  // path -> content
  qb::LiveManifest manifest;
  qb::net::testing::LoopbackServer server;
  lt::TempDir tmp;
  fs::path root = tmp.path;

  Site() {
    // A few large files and many small ones, like a built web client; 50 MB in all.
    std::mt19937 rng(7);
    std::vector<std::size_t> sizes(kFiles);
    std::size_t sum = 0;
    for (int i = 0; i < kFiles; ++i) {
      // The first 20 files are 1 MiB each; the others start at 2,048 to 42,047 bytes. The fixed
      // seed gives the same sizes on each run.
      sizes[i] = i < 20 ? 1024 * 1024 : 2048 + rng() % 40000;
      sum += sizes[i];
    }
    // Scale the small ones so the total is exactly 50 MB.
    std::size_t large = 20u * 1024 * 1024, small = sum - large, left = kTotal - large, given = 0;
    for (int i = 20; i < kFiles; ++i) {
      // Multiplying before dividing keeps precision, and the division rounds down. If small were
      // 40,000,000, a 20,000-byte file would become 15,728 bytes, as left is 31,457,280. The last
      // file takes whatever the rounding left over, so the sum is exact.
      sizes[i] = i + 1 == kFiles ? left - given : sizes[i] * left / small;
      given += sizes[i];
    }
    manifest.version = "9.9.9";
    manifest.desktopApi = 2;
    for (int i = 0; i < kFiles; ++i) {
      std::string path =
          i == 0 ? "index.html" : "assets/g" + std::to_string(i / 100) + "/chunk-" + std::to_string(i) + ".js";
      std::string content(sizes[i], '\0');
      for (auto& c : content) c = static_cast<char>(rng());
      // Hash and size must be taken before the next line moves content away.
      manifest.files.push_back({path, lt::sha256Hex(content), static_cast<std::int64_t>(content.size())});
      files.emplace(path, std::move(content));
    }
    server.http().Get(".*", [this](const httplib::Request& q, httplib::Response& r) {
      // Request paths start with a slash and the map's keys do not.
      auto it = files.find(q.path.substr(1));
      if (it == files.end()) {
        r.status = 404;
        return;
      }
      r.set_content(it->second, "application/octet-stream");
    });
    server.start();
  }
  // The request handler reads files through this, so the server stops before the members are
  // destroyed.
  ~Site() { server.stop(); }
};

// Built on first use and shared, before either benchmark's timed loop begins.
Site& site() {
  static Site s;
  return s;
}

void BM_Install(benchmark::State& state) {
  auto& s = site();
  qb::LiveUIOptions o;
  o.dir = s.root / "ui";
  o.base = s.server.url();
  qb::LiveUI ui(o);
  int round = 0;
  for (auto _ : state) {
    auto m = s.manifest;
    // Each round installs under a new version (9.9.0, 9.9.1, ...) and the folder is removed
    // afterwards, so no round builds on the one before.
    m.version = "9.9." + std::to_string(round++);
    auto st = ui.install(qb::LiveUI::Clock::now() + std::chrono::minutes(5), m);
    if (!st) {
      state.SkipWithError(st.error().message.c_str());
      break;
    }
    // Deleting the copy is kept out of the measured time.
    state.PauseTiming();
    std::error_code ec;
    fs::remove_all(o.dir, ec);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}

// The baseline for BM_Install: files are fetched one after another with one client and written
// straight to their final names, with no hashing, fsync or rename in this loop.
void BM_PlainDownload(benchmark::State& state) {
  auto& s = site();
  qb::net::Client client;
  auto folder = s.root / "plain";
  for (auto _ : state) {
    for (const auto& f : s.manifest.files) {
      auto target = folder / f.path;
      fs::create_directories(target.parent_path());
      int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      qb::net::Request req;
      req.url = s.server.url("/" + f.path);
      // The sink writes to fd during send, so fd may be closed only after send returns. A short
      // write counts as a failure and is not retried.
      req.sink = [fd](std::string_view chunk) -> qb::Status {
        if (::write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) return qb::fail("write");
        return {};
      };
      auto r = client.send(req);
      ::close(fd);
      if (!r || r->status != 200) {
        state.SkipWithError("download failed");
        return;
      }
    }
    state.PauseTiming();
    std::error_code ec;
    fs::remove_all(folder, ec);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}

void BM_Sha256(benchmark::State& state) {
  std::string data(1024 * 1024, 'q');
  unsigned char d[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  for (auto _ : state) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    // In the chunk sizes a transfer delivers.
    for (std::size_t off = 0; off < data.size(); off += 16384) EVP_DigestUpdate(ctx, data.data() + off, 16384);
    EVP_DigestFinal_ex(ctx, d, &n);
    EVP_MD_CTX_free(ctx);
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

// Real time is used because waiting on the network and work on other threads would not show in
// this thread's CPU time. Three rounds are fixed, as each moves 50 MiB.
BENCHMARK(BM_Install)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PlainDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Sha256)->Unit(benchmark::kMicrosecond);

}  // namespace
