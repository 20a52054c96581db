/*
 * Checks that a response body can be read through a GInputStream with its bytes complete and in
 * order, and that a read failure arrives as its own message. Pattern supplies a predictable body
 * in short reads, AsyncRead pulls the stream to its end on a main loop, and pattern() builds the
 * text to compare with. An AsyncRead is used for one stream, because its data only grows and its
 * error is not reset.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gtk/gobject.hpp"
#include "platform/gtk/scheme.hpp"

namespace {

// A body that hands out at most 1000 bytes a read, then fails after `failAt` bytes when set.
class Pattern final : public qb::BodyReader {
 public:
  Pattern(std::size_t size, std::size_t failAt = 0) : size_(size), failAt_(failAt) {}
  qb::Result<std::size_t> read(char* buf, std::size_t n) override {
    // Checked before the copy, so a read that starts below failAt can still run past it.
    if (failAt_ && pos_ >= failAt_) return qb::fail("disk went away");
    // At the end size_ - pos_ is 0, and the 0 returned marks the end of the body: a size of 5
    // gives 5, then 0.
    std::size_t k = std::min({n, size_ - pos_, std::size_t{1000}});
    for (std::size_t i = 0; i < k; ++i) buf[i] = static_cast<char>('a' + (pos_ + i) % 26);
    pos_ += k;
    return k;
  }

 private:
  std::size_t size_, failAt_, pos_ = 0;
};

std::string pattern(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

// Reads the stream to its end the way WebKit does: async reads of 8 KiB on the main loop.
struct AsyncRead {
  std::string data;
  std::string error;
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  char buf[8192];
  ~AsyncRead() { g_main_loop_unref(loop); }

  static void next(GInputStream* stream, AsyncRead* self) {
    // The buffer has to outlive this call, which returns before the data is there; it belongs to
    // self, which stays on the test's stack until the loop ends.
    g_input_stream_read_async(stream, self->buf, sizeof self->buf, G_PRIORITY_DEFAULT, nullptr, done, self);
  }
  static void done(GObject* source, GAsyncResult* result, gpointer p) {
    auto* self = static_cast<AsyncRead*>(p);
    GError* e = nullptr;
    gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &e);
    if (n > 0) {
      self->data.append(self->buf, static_cast<std::size_t>(n));
      return next(G_INPUT_STREAM(source), self);
    }
    // Zero is the normal end and only a negative count sets e; its message is copied before the
    // error is freed.
    if (n < 0) self->error = e->message;
    g_clear_error(&e);
    g_main_loop_quit(self->loop);
  }
  void run(GInputStream* stream) {
    next(stream, this);
    g_main_loop_run(loop);
  }
};

TEST(SchemeStream, LargeBodiesReadAsyncAcrossTheReadAhead) {
  for (std::size_t size : {std::size_t{0}, std::size_t{5}, std::size_t{256 * 1024}, std::size_t{600 * 1024 + 7}}) {
    auto stream = qb::gtk::GRef<GInputStream>::adopt(qb::gtk::newBodyStream(std::make_unique<Pattern>(size)));
    AsyncRead r;
    r.run(stream.get());
    EXPECT_EQ(r.error, "") << size;
    EXPECT_EQ(r.data.size(), size);
    EXPECT_TRUE(r.data == pattern(size)) << size;
  }
}

TEST(SchemeStream, AReadErrorReachesTheReader) {
  auto stream =
      qb::gtk::GRef<GInputStream>::adopt(qb::gtk::newBodyStream(std::make_unique<Pattern>(900 * 1024, 300 * 1024)));
  AsyncRead r;
  r.run(stream.get());
  EXPECT_EQ(r.error, "disk went away");
  // The body yields at least 307200 bytes, yet only the first 262144 are expected to arrive.
  EXPECT_EQ(r.data, pattern(256 * 1024));  // what was read ahead before the failure
}

TEST(SchemeStream, BodiesInMemoryAreMemoryStreams) {
  auto inMemory = qb::gtk::GRef<GInputStream>::adopt(qb::gtk::bodyInputStream(qb::memoryBody("hello")));
  EXPECT_TRUE(G_IS_MEMORY_INPUT_STREAM(inMemory.get()));
  AsyncRead a;
  a.run(inMemory.get());
  EXPECT_EQ(a.data, "hello");
  auto streamed = qb::gtk::GRef<GInputStream>::adopt(qb::gtk::bodyInputStream(std::make_unique<Pattern>(3)));
  EXPECT_FALSE(G_IS_MEMORY_INPUT_STREAM(streamed.get()));
  AsyncRead b;
  b.run(streamed.get());
  EXPECT_EQ(b.data, "abc");
}

}  // namespace
