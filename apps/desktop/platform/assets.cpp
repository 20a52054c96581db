/*
 * Finds header values without regard to case, adds the page policy to HTML answers and serves a
 * string as a body that is read in pieces.
 */
#include "platform/assets.hpp"

#include <algorithm>
#include <cstring>

#include "base/text.hpp"

namespace qb {

void addPagePolicy(Headers& headers) {
  auto type = headerValue(headers, "Content-Type");
  // Compares only the first nine characters, so "text/html; charset=utf-8" counts as HTML too.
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
    // Once pos_ reaches the end, k is 0, which callers take as the end.
    std::size_t k = std::min(n, data_.size() - pos_);
    std::memcpy(buf, data_.data() + pos_, k);
    pos_ += k;
    return k;
  }

 private:
  std::string data_;
  std::size_t pos_ = 0;
};
}  // namespace

std::unique_ptr<BodyReader> memoryBody(std::string data) { return std::make_unique<MemoryBody>(std::move(data)); }

}  // namespace qb
