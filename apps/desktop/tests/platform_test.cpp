#include <gtest/gtest.h>

#include <filesystem>

#include "base/files.hpp"
#include "platform/base64.hpp"
#include "platform/logger.hpp"

namespace fs = std::filesystem;

TEST(Base64, RoundTripsEveryLength) {
  std::string bytes;
  for (int i = 0; i < 40; ++i) {
    auto decoded = qb::base64Decode(qb::base64Encode(bytes));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, bytes);
    bytes += static_cast<char>(i * 37);
  }
  EXPECT_EQ(qb::base64Encode("hi!"), "aGkh");
  EXPECT_FALSE(qb::base64Decode("a$b=").has_value());
}

TEST(Logger, QuotesValuesThatNeedIt) {
  EXPECT_EQ(qb::formatLogLine(qb::LogLevel::Info, "liveui: installed", {{"version", "1.2.3"}, {"err", "a \"b\""}}),
            "INFO liveui: installed version=1.2.3 err=\"a \\\"b\\\"\"");
}

TEST(AtomicWrite, InterruptedWriteKeepsOldFile) {
  auto dir = fs::temp_directory_path() / ("qb-fsutil-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto file = dir / "x.json";
  ASSERT_TRUE(qb::writeFileAtomic(file, "old", fs::perms(0600)).has_value());
  EXPECT_EQ((fs::status(file).permissions() & fs::perms::all), fs::perms(0600));
  for (std::string step : {"write", "fsync", "rename"}) {
    qb::setWriteFaultForTesting([&](std::string_view s) { return s == step; });
    EXPECT_FALSE(qb::writeFileAtomic(file, "new").has_value()) << step;
    qb::setWriteFaultForTesting(nullptr);
    EXPECT_EQ(*qb::readWholeFile(file), "old") << step;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "temp file left at " << step;
  }
  fs::remove_all(dir);
}
