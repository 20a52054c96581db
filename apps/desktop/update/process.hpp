#pragma once
// Running a program without a shell: the package's unpacker and the unpacked binary's --version.
#include <chrono>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "platform/desktop.hpp"

namespace qb::update {

struct ProcessOutput {
  int exitStatus = 0;
  std::string out;  // standard output, at most the cap given
};

// argv[0] is looked up on PATH. Standard input is /dev/null, standard error is inherited; the program is
// killed when it runs longer than timeout.
Result<ProcessOutput> runCaptured(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                                  std::size_t maxOut = 64 * 1024);

// CommandRunner over runCaptured, with a generous time limit.
class ProcessRunner final : public CommandRunner {
 public:
  explicit ProcessRunner(std::chrono::milliseconds timeout = std::chrono::minutes(10)) : timeout_(timeout) {}
  Result<int> run(const std::vector<std::string>& argv) override;

 private:
  std::chrono::milliseconds timeout_;
};

}  // namespace qb::update
