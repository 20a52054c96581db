// The asset handler's cost per request: a 2 KB and a 200 KB file, from the built-in tree and from a
// version folder on disk, body read to the end; and the page itself (pin and the page global).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "liveui/live_ui.hpp"
#include "tests/liveui_support.hpp"

namespace {

namespace fs = std::filesystem;

// Holds two trees side by side: a built-in copy, version 1.0.0, and a folder ui/1.1.0 with a
// "current" file naming it. The scripts have different names in each tree, so each exists in one
// place only. tree is declared before ui because ui is given a pointer to it and must be destroyed
// first.
struct Fixture {
  lt::TempDir tmp;
  fs::path root = tmp.path;
  qb::EmbeddedTree tree;
  std::unique_ptr<qb::LiveUI> ui;

  Fixture() {
    auto version = root / "ui" / "1.1.0";
    fs::create_directories(version / "assets");
    std::mt19937 rng(1);
    auto blob = [&](std::size_t n) {
      std::string s(n, '\0');
      for (auto& c : s) c = static_cast<char>('a' + rng() % 26);
      return s;
    };
    auto small = blob(2 * 1024), large = blob(200 * 1024);
    std::string page =
        "<!doctype html><html><head><meta charset=utf-8><title>Quillbank</title>"
        "<script type=module src=/assets/index.js></script></head><body><div id=app></div></body></html>";
    tree.add("index.html", page);
    tree.add("ui-manifest.json", R"({"version":"1.0.0"})");
    tree.add("assets/small.js", small);
    tree.add("assets/large.js", large);
    std::ofstream(version / "index.html") << page;
    std::ofstream(version / "assets/small-disk.js") << small;
    std::ofstream(version / "assets/large-disk.js") << large;
    // The temporary stream closes at the end of the statement, so the file is complete before
    // LiveUI is created below.
    std::ofstream(root / "ui" / "current") << "1.1.0";
    qb::LiveUIOptions o;
    o.dir = root / "ui";
    o.embedded = &tree;
    o.base = "https://quillbank.example.com";
    ui = std::make_unique<qb::LiveUI>(o);
  }
};

// One fixture serves all the benchmarks, so the "current" file carries over between them and serve
// must rewrite it each time.
Fixture& fixture() {
  static Fixture f;
  return f;
}

// Sets the active tree once, outside the timed loop, then measures a request together with reading
// its whole body. path must exist in the tree pinVersion picks, or the run may end with "not 200".
void serve(benchmark::State& state, const char* path, bool pinVersion) {
  auto& f = fixture();
  // The page load before decides which tree is active: the version folder or the built-in copy.
  {
    // The stream's block must end before pin() is called, since closing it is what flushes the new
    // content to the file.
    std::ofstream cur(f.root / "ui" / "current");
    cur << (pinVersion ? "1.1.0" : "");
  }
  f.ui->pin();
  f.ui->ready();
  qb::AssetRequest req{"GET", path, "", {{"Accept", "*/*"}}};
  std::vector<char> buf(64 * 1024);
  // Counts the bytes really read, as bodies differ in size between the benchmarks.
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto r = f.ui->serve(req);
    if (r.status != 200) {
      state.SkipWithError("not 200");
      break;
    }
    for (;;) {
      // A 200 KB body is 204,800 bytes, so it takes at least four reads of up to 65,536, and then
      // one that returns zero.
      auto n = r.body->read(buf.data(), buf.size());
      if (!n || *n == 0) break;
      bytes += *n;
    }
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_BuiltIn2KB(benchmark::State& s) { serve(s, "/assets/small.js", false); }
void BM_BuiltIn200KB(benchmark::State& s) { serve(s, "/assets/large.js", false); }
void BM_Folder2KB(benchmark::State& s) { serve(s, "/assets/small-disk.js", true); }
void BM_Folder200KB(benchmark::State& s) { serve(s, "/assets/large-disk.js", true); }
// Both trees hold the same page text, so this and the next benchmark differ in where the page
// comes from.
void BM_PageFromFolder(benchmark::State& s) { serve(s, "/", true); }
void BM_PageBuiltIn(benchmark::State& s) { serve(s, "/", false); }

BENCHMARK(BM_BuiltIn2KB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuiltIn200KB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Folder2KB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Folder200KB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageFromFolder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageBuiltIn)->Unit(benchmark::kMicrosecond);

}  // namespace
