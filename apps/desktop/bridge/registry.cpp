/*
 * Keeps bound methods in one list guarded by a mutex and finds them by linear search. A call
 * copies the function out of the list through find, then checks the arguments and runs it with the
 * lock already released. The argument helpers turn a missing or mistyped argument into an error
 * value, so a bound method need not index the JSON unchecked.
 */
#include "bridge/registry.hpp"

#include <algorithm>
#include <exception>

namespace qb {

void ServiceRegistry::add(std::string service, std::string method, BoundMethod fn) {
  std::lock_guard lock(mu_);
  entries_.push_back({std::move(service), std::move(method), std::move(fn)});
}

std::vector<std::string> ServiceRegistry::serviceNames() const {
  std::lock_guard lock(mu_);
  std::vector<std::string> names;
  for (const auto& e : entries_) {
    // Each service is listed once, where its first method was added: adding A.x, B.y, A.z gives A,
    // B.
    if (std::find(names.begin(), names.end(), e.service) == names.end()) names.push_back(e.service);
  }
  return names;
}

std::optional<BoundMethod> ServiceRegistry::find(const std::string& service, const std::string& method) const {
  std::lock_guard lock(mu_);
  for (const auto& e : entries_) {
    // The first match wins, so adding the same pair again does not replace the earlier function.
    if (e.service == service && e.method == method) return e.fn;
  }
  return std::nullopt;
}

Result<nlohmann::json> ServiceRegistry::call(const std::string& service, const std::string& method,
                                             const nlohmann::json& args) const {
  // The copy lets a slow method run without blocking other lookups, or call back into the registry
  // without deadlock.
  auto fn = find(service, method);
  if (!fn) return fail("unknown method " + service + "." + method);
  if (!args.is_array()) return fail("arguments must be a list");
  try {
    return (*fn)(args);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

Result<std::string> argString(const nlohmann::json& args, std::size_t i) {
  if (!args.is_array() || i >= args.size() || !args[i].is_string()) {
    // Positions are counted from one in the message: i = 0 reports argument 1.
    return fail("argument " + std::to_string(i + 1) + " must be text");
  }
  return args[i].get<std::string>();
}

Result<bool> argBool(const nlohmann::json& args, std::size_t i) {
  if (!args.is_array() || i >= args.size() || !args[i].is_boolean()) {
    return fail("argument " + std::to_string(i + 1) + " must be a boolean");
  }
  return args[i].get<bool>();
}

}  // namespace qb
