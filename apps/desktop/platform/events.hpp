#pragma once
// Application events between the shell and every page. Data travels as the JSON value itself.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace qb {

class Events {
 public:
  using Handler = std::function<void(const nlohmann::json& data)>;
  virtual ~Events() = default;
  // Sends to every window. Safe from any thread.
  virtual void emit(const std::string& name, const nlohmann::json& data) = 0;
  // Listens to events that pages emit. Handlers run on the main thread.
  virtual void on(const std::string& name, Handler handler) = 0;
};

}  // namespace qb
