#pragma once
// Errors are values: short lower-case texts for internal failures, full sentences for people. No module
// throws across its interface; the bridge edge is the only place that catches.
#include <expected>
#include <string>
#include <string_view>
#include <utility>

namespace qb {

// Error codes a caller may branch on; most errors carry none.
namespace errc {
inline constexpr std::string_view kNotFound = "not_found";
}  // namespace errc

struct Error {
  std::string message;     // the text for logs and the page ("bad sha256 for \"x\"")
  std::string code{};      // what a caller may branch on: an errc constant or the errno name ("ENOENT")
  std::string userText{};  // a full sentence for people, where there is one

  bool is(std::string_view c) const { return code == c; }
  bool notFound() const { return is(errc::kNotFound); }
};

template <class T>
using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string message) { return std::unexpected(Error{std::move(message)}); }
inline std::unexpected<Error> fail(Error error) { return std::unexpected(std::move(error)); }

// The one place errno becomes an Error: "<what>: <strerror>", with the errno name as its code.
Error errnoError(std::string_view what, int err);
Error errnoError(std::string_view what);  // the current errno
inline std::unexpected<Error> failErrno(std::string_view what) { return fail(errnoError(what)); }

}  // namespace qb

// Returns the error of a Result or Status from the enclosing function; otherwise goes on.
#define QB_TRY(expr)                                                                    \
  do {                                                                                  \
    if (auto qb_try_ = (expr); !qb_try_) return ::qb::fail(std::move(qb_try_).error()); \
  } while (0)
// Declares `decl` from the value of a Result, or returns its error from the enclosing function.
#define QB_TRY_ASSIGN(decl, expr) QB_TRY_ASSIGN_(QB_TRY_CAT_(qb_try_, __LINE__), decl, expr)
#define QB_TRY_ASSIGN_(tmp, decl, expr)                \
  auto tmp = (expr);                                   \
  if (!tmp) return ::qb::fail(std::move(tmp).error()); \
  decl = std::move(*tmp)
#define QB_TRY_CAT_(a, b) QB_TRY_CAT2_(a, b)
#define QB_TRY_CAT2_(a, b) a##b
