#pragma once
// The page bridge protocol, independent of the web engine. The page runtime (runtime.js) posts JSON
// text on the script message channel "quillbank" and waits for a reply:
//   {"t":"call","s":service,"m":method,"a":[args...]}  reply: the result as JSON text, or an error
//                                                     message that rejects the page's promise
//   {"t":"emit","n":event,"d":data}                    to the shell's listeners, then to every window
//   {"t":"frame","at":epochMs}                         first paint (start-up measurement only)
// Every message also carries "k", the sender's key; one without it is refused.
// The shell reaches pages with window.quillbank.__deliver(event, data) (deliveryScript). A backend
// only carries messages: it hands each one to Bridge::receive with its window and a reply function.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.hpp"
#include "bridge/registry.hpp"
#include "platform/events.hpp"

namespace qb::bridge {

using Task = std::function<void()>;
using Runner = std::function<void(Task)>;

// JSON text as the page reads it (invalid UTF-8 replaced, never thrown on).
std::string jsonText(const nlohmann::json& value);

// The text a message without its sender's key is refused with.
inline constexpr std::string_view kNotAllowed = "not allowed from this page";

// A new key for a window's runtime.
std::string newKey();

// The script that delivers an application event to a page.
std::string deliveryScript(const std::string& name, const nlohmann::json& data);

// The runtime to inject at document start: runtime.js applied to the window's environment and options.
std::string runtimeScript(const nlohmann::json& env, const nlohmann::json& options);

// Application events: the shell's own listeners and the windows. Backends give it the function that
// runs a script in every window (main thread) and a runner onto the main thread.
class EventHub final : public Events {
 public:
  EventHub(std::function<void(const std::string& script)> broadcast, Runner onMain);
  void emit(const std::string& name, const nlohmann::json& data) override;
  void on(const std::string& name, Handler handler) override;
  // A page emitted: shell listeners first, then every window. Main thread.
  void fromPage(const std::string& name, const nlohmann::json& data);

 private:
  std::function<void(const std::string&)> broadcast_;
  Runner onMain_;
  std::mutex mu_;
  std::map<std::string, std::vector<Handler>> handlers_;
};

// The window a message came from, as far as the protocol needs it.
struct Sender {
  // The key given to the window's top-frame runtime (runtimeScript's options.key): only messages that
  // carry it are answered, so no frame inside the page reaches a bound method or an app event.
  std::string key;
  std::function<void()> close;                     // the framework's own Window.Close
  std::function<void(double epochMs)> firstFrame;  // may be empty
};

// Called exactly once per message: JSON text, or the error text that rejects the page's promise.
using Reply = std::function<void(Result<std::string>)>;

class Bridge {
 public:
  // Bound calls run through `worker` (they may take seconds); their replies go back through `onMain`.
  Bridge(const ServiceRegistry* services, EventHub& events, Runner worker, Runner onMain);
  // Main thread. Replies at once to everything but bound calls.
  void receive(std::string_view text, const Sender& from, Reply reply);

 private:
  const ServiceRegistry* services_;
  EventHub& events_;
  Runner worker_;
  Runner onMain_;
};

}  // namespace qb::bridge
