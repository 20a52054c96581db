/*
 * Carries JSON messages between pages and native code. Bridge::receive checks a message's key,
 * then routes it by kind: a first-frame report, an event for the EventHub, or a service call that
 * runs on the worker and answers through onMain. EventHub passes events to native handlers and to
 * pages, the latter as script text built by deliveryScript. The registry and the hub are borrowed
 * and must outlive their users.
 */
#include "bridge/bridge.hpp"

#include <memory>
#include <utility>

#include "base/sha256.hpp"

namespace qb::bridge {

std::string_view runtimeSource();  // runtime.js, compiled in

namespace {
using nlohmann::json;

constexpr std::string_view kBadMessage = "bad bridge message";

bool textMember(const json& msg, const char* name) { return msg.contains(name) && msg[name].is_string(); }
}  // namespace

// 16 bytes make 32 digits. If the random source fails the key is empty, and receive refuses an
// empty key.
std::string newKey() { return secureRandomHex(16); }

// The replace handler swaps invalid UTF-8 for a replacement character; the default handler would
// throw.
std::string jsonText(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// The leading test makes the script do nothing in a page where window.quillbank is not set.
std::string deliveryScript(const std::string& name, const json& data) {
  return "window.quillbank&&window.quillbank.__deliver(" + jsonText(name) + "," + jsonText(data) + ")";
}

// The source is put in parentheses and called with two arguments, so it must be a single function
// expression.
std::string runtimeScript(const json& env, const json& options) {
  return "(" + std::string(runtimeSource()) + ")(" + jsonText(env) + "," + jsonText(options) + ");";
}

EventHub::EventHub(std::function<void(const std::string&)> broadcast, Runner onMain)
    : broadcast_(std::move(broadcast)), onMain_(std::move(onMain)) {}

// The script is built at once on the calling thread, so data need not outlive the call; the queued
// task holds this, so the hub must.
void EventHub::emit(const std::string& name, const json& data) {
  onMain_([this, script = deliveryScript(name, data)] { broadcast_(script); });
}

void EventHub::on(const std::string& name, Handler handler) {
  std::lock_guard lock(mu_);
  handlers_[name].push_back(std::move(handler));
}

void EventHub::fromPage(const std::string& name, const json& data) {
  // Handlers are copied and run outside the lock, so one may call on() without deadlock; it then
  // takes effect from the next event.
  std::vector<Handler> handlers;
  {
    std::lock_guard lock(mu_);
    if (auto it = handlers_.find(name); it != handlers_.end()) handlers = it->second;
  }
  for (auto& h : handlers) h(data);
  broadcast_(deliveryScript(name, data));
}

Bridge::Bridge(const ServiceRegistry* services, EventHub& events, Runner worker, Runner onMain)
    : services_(services), events_(events), worker_(std::move(worker)), onMain_(std::move(onMain)) {}

void Bridge::receive(std::string_view text, const Sender& from, Reply reply) {
  // With exceptions off, bad JSON gives a discarded value, which is not an object and fails the
  // next test.
  json msg = json::parse(text, nullptr, false);
  if (!msg.is_object()) return reply(fail(std::string(kBadMessage)));
  // The key is checked before the kind is read, so a message without the sender's key reaches no
  // handler or service.
  if (from.key.empty() || !textMember(msg, "k") || msg["k"].get<std::string>() != from.key) {
    return reply(fail(std::string(kNotAllowed)));
  }
  if (!textMember(msg, "t")) return reply(fail(std::string(kBadMessage)));
  auto kind = msg["t"].get<std::string>();
  if (kind == "frame") {
    reply(std::string());
    if (from.firstFrame && msg.contains("at") && msg["at"].is_number()) from.firstFrame(msg["at"].get<double>());
    return;
  }
  if (kind == "emit") {
    if (!textMember(msg, "n")) return reply(fail("event name must be text"));
    events_.fromPage(msg["n"].get<std::string>(), msg.value("d", json()));
    return reply(std::string());
  }
  if (kind != "call" || !textMember(msg, "s") || !textMember(msg, "m")) return reply(fail(std::string(kBadMessage)));
  auto service = msg["s"].get<std::string>();
  auto method = msg["m"].get<std::string>();
  // The framework's own window call acts on the window that asked.
  if (service == "Window" && method == "Close") {
    // Answers before closing, as the page may be gone afterwards. "null" is the same text a call
    // without a result gives.
    reply(std::string("null"));
    if (from.close) from.close();
    return;
  }
  if (!services_) return reply(fail("unknown method " + service + "." + method));
  // Captures copies and the registry pointer, not this or from, so the task does not depend on the
  // Bridge or the sender still existing. Missing arguments become an empty array.
  worker_([services = services_, service, method, args = msg.value("a", json::array()), reply = std::move(reply),
           onMain = onMain_]() mutable {
    auto result = services->call(service, method, args);
    Result<std::string> answer = result ? Result<std::string>(jsonText(*result)) : fail(std::move(result).error());
    // The result is turned into text on the worker; only the reply itself goes through onMain.
    onMain([reply = std::move(reply), answer = std::move(answer)]() mutable { reply(std::move(answer)); });
  });
}

}  // namespace qb::bridge
