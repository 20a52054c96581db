/*
 * Tests saving and revealing files with a fake dialog and a fake revealer, while the files
 * themselves are really written. Each Files test gets an empty folder of its own; it sets the
 * dialog's answer, calls the service and then looks at the disk and at what the fakes recorded.
 * The last test takes the same path through the service registry, as the page does, where contents
 * travel as base64.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "base/files.hpp"
#include "files/file_service.hpp"
#include "platform/base64.hpp"

namespace fs = std::filesystem;

namespace {

// Records the suggested name even when broken, and broken wins over answer. An empty answer stands
// for a cancelled dialog.
struct FakeDialog : qb::SaveDialog {
  std::string answer;
  bool broken = false;
  std::vector<std::string> presets;
  qb::Result<std::string> chooseSavePath(const std::string& suggestedName) override {
    presets.push_back(suggestedName);
    if (broken) return qb::fail("no display");
    return answer;
  }
};

struct FakeRevealer : qb::FileRevealer {
  std::vector<std::string> shown;
  qb::Status reveal(const std::string& path) override {
    shown.push_back(path);
    return {};
  }
};

struct Files : ::testing::Test {
  FakeDialog dialog;
  FakeRevealer revealer;
  qb::FileService files{dialog, revealer};
  fs::path dir;

  void SetUp() override {
    // The process id and the test's name keep runs at the same time out of each other's folders.
    dir = fs::temp_directory_path() / ("qb-files-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    // Gives the owner full rights back first, as a folder without write permission could not be
    // emptied.
    fs::permissions(dir, fs::perms::owner_all);
    fs::remove_all(dir);
  }
};

TEST(PresetFileName, DropsFolders) {
  EXPECT_EQ(qb::presetFileName("reports/2026/q1.pdf"), "q1.pdf");
  EXPECT_EQ(qb::presetFileName("q1.pdf"), "q1.pdf");
  EXPECT_EQ(qb::presetFileName("/abs/x.csv"), "x.csv");
  EXPECT_EQ(qb::presetFileName("reports/"), "reports");
  EXPECT_EQ(qb::presetFileName(""), "");
  EXPECT_EQ(qb::presetFileName("///"), "");
  // The path ends in a step up and not in a name, so nothing is suggested.
  EXPECT_EQ(qb::presetFileName("a/.."), "");
}

TEST_F(Files, SavesWhereTheUserChose) {
  dialog.answer = (dir / "q1.pdf").string();
  // The length is spelled out because the text contains a zero byte; without it the string would
  // stop after 9 of its 11 bytes.
  std::string pdf = std::string("%PDF-1.7\n\0\xff", 11);
  auto path = files.SaveFile("reports/2026/q1.pdf", pdf);
  ASSERT_TRUE(path.has_value()) << path.error().message;
  EXPECT_EQ(*path, dialog.answer);
  EXPECT_EQ(dialog.presets, std::vector<std::string>{"q1.pdf"});
  EXPECT_EQ(*qb::readWholeFile(*path), pdf);
  // The umask can be read only by setting it, so it is put back at once. With 077, for example,
  // the expected mode is 0600.
  mode_t old = ::umask(022);
  ::umask(old);
  EXPECT_EQ(static_cast<mode_t>(fs::status(*path).permissions()), 0644 & ~old);

  // A second save over the same file truncates it.
  ASSERT_TRUE(files.SaveFile("q1.pdf", "x").has_value());
  // Writing over the start alone would leave ten old bytes after the x.
  EXPECT_EQ(*qb::readWholeFile(*path), "x");
}

TEST_F(Files, CancelOrBrokenDialogIsNoError) {
  dialog.answer = "";
  auto path = files.SaveFile("a.txt", "data");
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(*path, "");
  // A dialog that fails looks to the caller just like a cancelled one: success with an empty path.
  dialog.broken = true;
  path = files.SaveFile("a.txt", "data");
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(*path, "");
}

TEST_F(Files, WriteFailureCarriesTheSystemText) {
  // The parent folder does not exist, and saving must report that instead of creating it.
  dialog.answer = (dir / "missing" / "a.txt").string();
  auto path = files.SaveFile("a.txt", "data");
  ASSERT_FALSE(path.has_value());
  EXPECT_EQ(path.error().message, "open " + dialog.answer + ": No such file or directory");
}

TEST_F(Files, RevealNeedsAPath) {
  EXPECT_EQ(files.RevealInFinder("").error().message, "no path");
  // The empty path is refused before the revealer is asked.
  EXPECT_TRUE(revealer.shown.empty());
  ASSERT_TRUE(files.RevealInFinder("/tmp/x.pdf").has_value());
  EXPECT_EQ(revealer.shown, std::vector<std::string>{"/tmp/x.pdf"});
}

TEST_F(Files, BoundMethodsTakeBase64) {
  qb::ServiceRegistry registry;
  qb::registerFileService(registry, files);
  dialog.answer = (dir / "b.bin").string();
  auto saved = registry.call("FileService", "SaveFile", nlohmann::json::array({"b.bin", qb::base64Encode("bytes")}));
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(*saved, dialog.answer);
  EXPECT_EQ(*qb::readWholeFile(dialog.answer), "bytes");
  // "%%%" is not base64, so the call fails; the check above has already read the file.
  EXPECT_FALSE(registry.call("FileService", "SaveFile", nlohmann::json::array({"b.bin", "%%%"})).has_value());
  EXPECT_EQ(registry.call("FileService", "RevealInFinder", nlohmann::json::array({""})).error().message, "no path");
}

}  // namespace
