#pragma once
// Errors are values: short lower-case texts for internal failures, full sentences for people.
#include <expected>
#include <string>
#include <utility>

namespace qb {

struct Error {
  std::string message;
};

template <class T>
using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string message) { return std::unexpected(Error{std::move(message)}); }

}  // namespace qb
