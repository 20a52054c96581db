#pragma once
// Structured logger: one line per record, "<level> <message> key=value ...". Values with blanks or
// quotes are written quoted, so lines stay machine-readable.
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qb {

enum class LogLevel { Debug, Info, Warn, Error };

using LogFields = std::vector<std::pair<std::string, std::string>>;

class Logger {
 public:
  virtual ~Logger() = default;
  virtual void log(LogLevel level, std::string_view message, const LogFields& fields) = 0;

  void debug(std::string_view m, const LogFields& f = {}) { log(LogLevel::Debug, m, f); }
  void info(std::string_view m, const LogFields& f = {}) { log(LogLevel::Info, m, f); }
  void warn(std::string_view m, const LogFields& f = {}) { log(LogLevel::Warn, m, f); }
  void error(std::string_view m, const LogFields& f = {}) { log(LogLevel::Error, m, f); }
};

// Formats one record the way every sink writes it (no trailing line break).
std::string formatLogLine(LogLevel level, std::string_view message, const LogFields& fields);

// Writes to a stream (standard error by default), one lock per line.
class StreamLogger final : public Logger {
 public:
  explicit StreamLogger(std::ostream& out);
  void log(LogLevel level, std::string_view message, const LogFields& fields) override;

 private:
  std::mutex mu_;
  std::ostream& out_;
};

// Keeps lines in memory; for tests.
class MemoryLogger final : public Logger {
 public:
  void log(LogLevel level, std::string_view message, const LogFields& fields) override;
  std::vector<std::string> lines() const;

 private:
  mutable std::mutex mu_;
  std::vector<std::string> lines_;
};

}  // namespace qb
