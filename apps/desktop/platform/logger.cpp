/*
 * Turns a level, a message and key=value fields into one text line, then writes it to a stream or
 * appends it to a list in memory. Both sinks build the line through formatLogLine before they take
 * their mutex, so the lock covers just the write or the append.
 */
#include "platform/logger.hpp"

#include <iostream>

namespace qb {
namespace {

const char* levelName(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return "DEBUG";
    case LogLevel::Info: return "INFO";
    case LogLevel::Warn: return "WARN";
    case LogLevel::Error: return "ERROR";
  }
  return "INFO";
}

bool needsQuotes(std::string_view v) {
  // An empty value is written as "", so a reader can tell it from a value that was cut off.
  if (v.empty()) return true;
  for (char c : v) {
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there and
    // pass for control characters.
    if (c == ' ' || c == '"' || c == '=' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return true;
  }
  return false;
}

void appendValue(std::string& out, std::string_view v) {
  if (!needsQuotes(v)) {
    out += v;
    return;
  }
  out += '"';
  for (char c : v) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          static const char* hex = "0123456789abcdef";
          out += "\\x";
          // High nibble first: byte 0x1b becomes \x1b.
          out += hex[(c >> 4) & 0xf];
          out += hex[c & 0xf];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

}  // namespace

std::string formatLogLine(LogLevel level, std::string_view message, const LogFields& fields) {
  std::string line = levelName(level);
  line += ' ';
  line += message;
  for (const auto& [k, v] : fields) {
    line += ' ';
    line += k;
    line += '=';
    appendValue(line, v);
  }
  return line;
}

StreamLogger::StreamLogger(std::ostream& out) : out_(out) {}

void StreamLogger::log(LogLevel level, std::string_view message, const LogFields& fields) {
  auto line = formatLogLine(level, message, fields);
  std::lock_guard lock(mu_);
  out_ << line << '\n';
  out_.flush();
}

void MemoryLogger::log(LogLevel level, std::string_view message, const LogFields& fields) {
  auto line = formatLogLine(level, message, fields);
  std::lock_guard lock(mu_);
  lines_.push_back(std::move(line));
}

std::vector<std::string> MemoryLogger::lines() const {
  std::lock_guard lock(mu_);
  // The copy is made under the lock, so callers can walk it while other threads log.
  return lines_;
}

}  // namespace qb
