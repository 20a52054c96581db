/*
 * Looks up and adds HTTP headers for the app origin's answers, and moves bodies between memory and
 * the BodyReader interface: memoryBody wraps a string as a reader, and readBody drains a reader
 * back into a string.
 */
#include "platform/assets.hpp"

#include <algorithm>
#include <cstring>

#include "base/text.hpp"

namespace qb {

void addPagePolicy(Headers& headers) {
  auto type = headerValue(headers, "Content-Type");
  // Tests a prefix, so a type with parameters such as "text/html; charset=utf-8" gets the policy
  // too.
  if (type.size() >= 9 && equalFold(std::string_view(type).substr(0, 9), "text/html")) {
    headers.emplace_back("Content-Security-Policy", std::string(kPagePolicy));
  }
}

std::string headerValue(const Headers& headers, std::string_view name) {
  for (const auto& [k, v] : headers) {
    if (equalFold(k, name)) return v;
  }
  return {};
}

namespace {
class MemoryBody final : public BodyReader {
 public:
  explicit MemoryBody(std::string data) : data_(std::move(data)) {}
  Result<std::size_t> read(char* buf, std::size_t n) override {
    std::size_t k = std::min(n, data_.size() - pos_);
    std::memcpy(buf, data_.data() + pos_, k);
    pos_ += k;
    return k;
  }
  std::optional<std::string_view> contiguous() const override { return std::string_view(data_).substr(pos_); }

 private:
  std::string data_;
  std::size_t pos_ = 0;
};
}  // namespace

std::unique_ptr<BodyReader> memoryBody(std::string data) { return std::make_unique<MemoryBody>(std::move(data)); }

std::optional<std::string> readBody(BodyReader& body, std::size_t limit) {
  constexpr std::size_t kChunk = 64 * 1024;
  std::string out;
  out.reserve(limit + 1);
  for (;;) {
    std::size_t at = out.size();
    out.resize(at + kChunk);
    auto n = body.read(out.data() + at, kChunk);
    if (!n) return std::nullopt;
    out.resize(at + *n);
    if (*n == 0) return out;
    // Checked after each chunk that held data: with a limit of 10, a body of 10 bytes ends at the
    // empty read above and is returned, while 11 bytes yield none.
    if (out.size() > limit) return std::nullopt;
  }
}

}  // namespace qb
