#pragma once
// Runs a program directly (never through a shell) and waits for it.
#include "platform/desktop.hpp"

namespace qb {

class SpawnCommandRunner final : public CommandRunner {
 public:
  // argv[0] is looked up on PATH. Standard output is discarded; standard error stays the app's.
  Result<int> run(const std::vector<std::string>& argv) override;
};

}  // namespace qb
