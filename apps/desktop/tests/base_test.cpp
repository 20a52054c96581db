/*
 * Checks the base helpers: errors and the QB_TRY macros, folder creation and whole-buffer writes,
 * SHA digests, and text functions. The small functions half, quarter and even give the macros real
 * callers that return Result or Status. File checks run against the real file system inside a
 * TempDir, so the expected error texts are the system's own.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/sha256.hpp"
#include "base/text.hpp"
#include "tests/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

TEST(Error, FromErrnoNamesTheCallAndTheCode) {
  auto e = qb::errnoError("open /x", ENOENT);
  EXPECT_EQ(e.message, "open /x: No such file or directory");
  EXPECT_EQ(e.code, "ENOENT");
  EXPECT_FALSE(e.notFound());
  EXPECT_TRUE((qb::Error{"gone", std::string(qb::errc::kNotFound)}).notFound());
}

qb::Result<int> half(int n) {
  if (n % 2) return qb::fail("odd");
  return n / 2;
}
// Fails at either step: 6 halves to 3, and the second half(3) then returns "odd"; 8 gives 4, then
// 2.
qb::Result<int> quarter(int n) {
  QB_TRY_ASSIGN(int h, half(n));
  QB_TRY_ASSIGN(int q, half(h));
  return q;
}
// QB_TRY drops the halved value and passes on only an error, so a Result can be tried inside a
// Status function.
qb::Status even(int n) {
  QB_TRY(half(n));
  return {};
}

TEST(Error, TryReturnsTheFirstError) {
  EXPECT_EQ(*quarter(8), 2);
  EXPECT_EQ(quarter(6).error().message, "odd");
  EXPECT_TRUE(even(4));
  EXPECT_EQ(even(3).error().message, "odd");
}

TEST(Files, MakeDirsAndWriteAll) {
  qbtest::TempDir tmp;
  auto deep = tmp.path / "a" / "b" / "c";
  ASSERT_TRUE(qb::makeDirs(deep));
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_TRUE(qb::makeDirs(deep)) << "an existing folder is fine";
  auto file = tmp.path / "a" / "f";
  {
    std::ofstream(file) << "x";
  }
  // A regular file stands where a parent folder is needed, hence ENOTDIR.
  auto blocked = qb::makeDirs(file / "d");
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().code, "ENOTDIR");

  int fd = ::open((tmp.path / "out").c_str(), O_WRONLY | O_CREAT, 0644);
  // 1 MiB, since a single write may take fewer bytes than it was given.
  std::string big(1 << 20, 'z');
  ASSERT_TRUE(qb::writeAll(fd, big, tmp.path / "out"));
  ::close(fd);
  EXPECT_EQ(fs::file_size(tmp.path / "out"), big.size());
  // Descriptor -1 is never open; the path serves here only as the name in the error text.
  auto bad = qb::writeAll(-1, "x", "nowhere");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, "write nowhere: Bad file descriptor");
}

TEST(Digest, KnownValuesInOneOrManyChunks) {
  EXPECT_EQ(qb::sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  qb::Digest d;
  // Chunk borders must not matter: "ab" then "c" has the digest of "abc".
  d.update("ab");
  d.update("c");
  EXPECT_EQ(d.hex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  qb::Digest d512(qb::Digest::Algo::Sha512);
  d512.update("abc");
  EXPECT_EQ(d512.hex().substr(0, 16), "ddaf35a193617aba");
}

TEST(Text, TrimCharsAndWebAddresses) {
  EXPECT_EQ(qb::trimChars(" \tx y\r\n", " \t\r\n"), "x y");
  EXPECT_EQ(qb::trimChars("  ", " "), "");
  EXPECT_EQ(qb::trimChars("", " "), "");
  for (auto yes : {"http://a", "https://a/b", "HTTPS://A"}) EXPECT_TRUE(qb::isWebAddress(yes)) << yes;
  // Near misses count too: "http:/x" lacks a slash and "https" has no separator.
  for (auto no : {"javascript:alert(1)", "file:///etc", "qbapp://app/", "http:/x", "https", ""})
    EXPECT_FALSE(qb::isWebAddress(no)) << no;
}

}  // namespace
