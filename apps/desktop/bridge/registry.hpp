#pragma once
// Bound services: methods the page calls as Service.Method with a JSON array of arguments.
// A method returns a JSON result or an error whose text rejects the page's promise. Byte arrays arrive
// as Base64 text (see base64.hpp). Methods run on a worker pool, never on the main thread.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.hpp"

namespace qb {

using BoundMethod = std::function<Result<nlohmann::json>(const nlohmann::json& args)>;

class ServiceRegistry {
 public:
  struct Entry {
    std::string service;
    std::string method;
    BoundMethod fn;
  };

  void add(std::string service, std::string method, BoundMethod fn);
  // Registration order is kept: services are listed in the order they were added.
  std::vector<std::string> serviceNames() const;
  std::optional<BoundMethod> find(const std::string& service, const std::string& method) const;
  // Runs the method, turning a thrown exception or a bad argument list into an error value.
  Result<nlohmann::json> call(const std::string& service, const std::string& method, const nlohmann::json& args) const;

 private:
  mutable std::mutex mu_;
  std::vector<Entry> entries_;
};

// Argument helpers for bound methods: args is the JSON array the page passed.
Result<std::string> argString(const nlohmann::json& args, std::size_t i);
Result<bool> argBool(const nlohmann::json& args, std::size_t i);

}  // namespace qb
