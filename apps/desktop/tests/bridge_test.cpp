/*
 * Drives the page-to-shell bridge with JSON messages and compares the exact replies, page scripts
 * and recorded side effects. Harness stands in for the threads: the bridge and the event hub push
 * tasks into two queues, and a test decides when those run. A call goes through receive, the
 * worker queue and then the main queue before its reply arrives. The last tests cover argument
 * binding, the delivery script and the runtime script.
 */
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/bind.hpp"
#include "bridge/bridge.hpp"

namespace {

using nlohmann::json;

// A bridge whose worker and main-thread queues the test runs by hand, so the order of hops shows.
struct Harness {
  // Members are built in declaration order, so the registry, the queues and the event hub exist
  // before the bridge is given them.
  qb::ServiceRegistry registry;
  std::vector<std::string> delivered;
  std::deque<qb::bridge::Task> worker, main;
  qb::bridge::EventHub events{[this](const std::string& s) { delivered.push_back(s); },
                              [this](qb::bridge::Task t) { main.push_back(std::move(t)); }};
  qb::bridge::Bridge bridge{&registry, events, [this](qb::bridge::Task t) { worker.push_back(std::move(t)); },
                            [this](qb::bridge::Task t) { main.push_back(std::move(t)); }};
  // Counts how often the sender's close callback ran; frames below collects the times passed to
  // its frame callback.
  int closed = 0;
  std::vector<double> frames;
  qb::bridge::Sender sender{"k1", [this] { ++closed; }, [this](double at) { frames.push_back(at); }};

  // Takes each task off the queue before running it, so a task may push more onto the same queue;
  // those run in the same drain.
  static void drain(std::deque<qb::bridge::Task>& q) {
    while (!q.empty()) {
      auto t = std::move(q.front());
      q.pop_front();
      t();
    }
  }
  // Sends one message and runs the hops; the reply as "ok:<json>" or "error:<text>".
  std::string send(const std::string& text) {
    // With exceptions off, text that does not parse gives a value that is not an object. Such
    // text, and arrays, go out unchanged, while an object gets the sender's key "k1" added,
    // replacing one it already had.
    json msg = json::parse(text, nullptr, false);
    return sendRaw(msg.is_object() ? (msg["k"] = "k1", msg.dump()) : text);
  }
  // Sends the text as it is, key or no key, and expects exactly one reply.
  std::string sendRaw(const std::string& text) {
    std::vector<std::string> replies;
    bridge.receive(text, sender, [&](qb::Result<std::string> r) {
      replies.push_back(r ? "ok:" + *r : "error:" + r.error().message);
    });
    // The worker goes first because its tasks queue their replies for the main thread. Both drains
    // must come before the return, since the reply callback refers to the local vector.
    drain(worker);
    drain(main);
    EXPECT_EQ(replies.size(), 1u) << text;
    return replies.empty() ? "" : replies.back();
  }
  std::string call(const std::string& service, const std::string& method, const json& args) {
    return send(json{{"t", "call"}, {"s", service}, {"m", method}, {"a", args}}.dump());
  }
};

TEST(Bridge, MalformedMessagesAreRefused) {
  Harness h;
  // The last two rows are well formed and fail only at the lookup: with "a" as an object the
  // answer is still the unknown method, so the method is looked up before its arguments are
  // judged.
  const std::pair<const char*, const char*> cases[] = {
      {"not json", "error:bad bridge message"},
      {"[1,2]", "error:bad bridge message"},
      {R"({})", "error:bad bridge message"},
      {R"({"t":1})", "error:bad bridge message"},
      {R"({"t":"call","s":"A"})", "error:bad bridge message"},
      {R"({"t":"call","s":"A","m":2})", "error:bad bridge message"},
      {R"({"t":"other","s":"A","m":"B"})", "error:bad bridge message"},
      {R"({"t":"emit","d":1})", "error:event name must be text"},
      {R"({"t":"call","s":"A","m":"B","a":[]})", "error:unknown method A.B"},
      {R"({"t":"call","s":"A","m":"B","a":{}})", "error:unknown method A.B"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(h.send(text), want) << text;
}

TEST(Bridge, OnlyTheSendersKeyIsAnswered) {
  Harness h;
  int calls = 0;
  qb::bind(h.registry, "TokenService", "Load", [&] { return std::to_string(++calls); });
  std::vector<std::string> heard;
  h.events.on("quillbank:app:x", [&](const json& d) { heard.push_back(d.dump()); });
  // Sent raw so that no key is added: the key is absent, wrong, empty or not text, for service
  // calls, events and window actions alike.
  const char* refused[] = {
      R"({"t":"call","s":"TokenService","m":"Load","a":[]})",
      R"({"t":"call","s":"TokenService","m":"Load","a":[],"k":"k2"})",
      R"({"t":"call","s":"TokenService","m":"Load","a":[],"k":""})",
      R"({"t":"call","s":"TokenService","m":"Load","a":[],"k":1})",
      R"({"t":"emit","n":"quillbank:app:x","d":1})",
      R"({"t":"call","s":"Window","m":"Close"})",
  };
  for (const char* text : refused) EXPECT_EQ(h.sendRaw(text), "error:not allowed from this page") << text;
  // The refusal must come before any effect: no method ran, no listener heard the event, no script
  // was delivered and the window was not closed.
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(heard.empty());
  EXPECT_TRUE(h.delivered.empty());
  EXPECT_EQ(h.closed, 0);
  EXPECT_EQ(h.sendRaw(R"({"t":"call","s":"TokenService","m":"Load","a":[],"k":"k1"})"), R"(ok:"1")");
  // A window without a key answers nothing.
  h.sender.key.clear();
  // Here the message key and the sender's key are both empty and so equal, yet the call must be
  // refused; comparing the two is not enough.
  EXPECT_EQ(h.sendRaw(R"({"t":"call","s":"TokenService","m":"Load","a":[],"k":""})"),
            "error:not allowed from this page");
}

TEST(Bridge, CallsRunOnTheWorkerAndReplyOnTheMainThread) {
  Harness h;
  qb::bind(h.registry, "Echo", "Twice", [](const std::string& s) { return s + s; });
  std::vector<std::string> replies;
  h.bridge.receive(R"({"t":"call","s":"Echo","m":"Twice","a":["ab"],"k":"k1"})", h.sender,
                   [&](qb::Result<std::string> r) { replies.push_back(*r); });
  EXPECT_TRUE(replies.empty());
  // Receiving only queues the call; neither the method nor the reply may run inside receive.
  ASSERT_EQ(h.worker.size(), 1u);
  Harness::drain(h.worker);
  EXPECT_TRUE(replies.empty()) << "the reply waits for the main thread";
  Harness::drain(h.main);
  EXPECT_EQ(replies, std::vector<std::string>{R"("abab")"});
  // Missing arguments are an empty list; a list that is not one is refused by the registry.
  qb::bind(h.registry, "Echo", "None", [] { return 7; });
  EXPECT_EQ(h.send(R"({"t":"call","s":"Echo","m":"None"})"), "ok:7");
  // An object is not taken as an empty list, although leaving "a" out is.
  EXPECT_EQ(h.call("Echo", "None", json::object()), "error:arguments must be a list");
}

TEST(Bridge, WindowCloseActsOnTheSenderWithoutAService) {
  Harness h;
  EXPECT_EQ(h.call("Window", "Close", json::array()), "ok:null");
  EXPECT_EQ(h.closed, 1);
  // Shows that the close did not come from a registered service, as the registry is still empty.
  EXPECT_TRUE(h.registry.serviceNames().empty());
}

TEST(Bridge, PageEventsReachShellListenersThenEveryWindow) {
  Harness h;
  std::vector<std::string> order;
  h.events.on("quillbank:app:x", [&](const json& d) {
    order.push_back("listener " + d.dump());
    // Checked inside the listener, because only there does an empty list prove that the shell
    // hears the event before the pages do.
    EXPECT_TRUE(h.delivered.empty());
  });
  // An event is answered with empty text, unlike a call without a result, which answers null.
  EXPECT_EQ(h.send(R"({"t":"emit","n":"quillbank:app:x","d":{"a":[1,"two"]}})"), "ok:");
  EXPECT_EQ(order, std::vector<std::string>{R"(listener {"a":[1,"two"]})"});
  EXPECT_EQ(h.delivered, std::vector<std::string>{
                             R"(window.quillbank&&window.quillbank.__deliver("quillbank:app:x",{"a":[1,"two"]}))"});
  // The shell's own events go out through the main thread; an event without data carries null.
  h.events.emit("quillbank:app:y", nullptr);
  // Still only the earlier page event: emit has queued the new one, and it is delivered when the
  // main queue is drained.
  EXPECT_EQ(h.delivered.size(), 1u);
  Harness::drain(h.main);
  EXPECT_EQ(h.delivered.back(), R"(window.quillbank&&window.quillbank.__deliver("quillbank:app:y",null))");
  EXPECT_EQ(h.send(R"({"t":"emit","n":"quillbank:app:z"})"), "ok:");
  EXPECT_EQ(h.delivered.back(), R"(window.quillbank&&window.quillbank.__deliver("quillbank:app:z",null))");
}

TEST(Bridge, FirstFrameReportIsAnsweredAndPassedOn) {
  Harness h;
  // The second report has no time; it is answered all the same but never reaches the frame
  // callback, so frames holds one entry.
  EXPECT_EQ(h.send(R"({"t":"frame","at":1234.5})"), "ok:");
  EXPECT_EQ(h.send(R"({"t":"frame"})"), "ok:");
  EXPECT_EQ(h.frames, std::vector<double>{1234.5});
}

TEST(Bridge, DeliveryKeepsTextThatIsNotUtf8) {
  // The byte FF cannot occur in UTF-8. It comes out as the replacement character U+FFFD, the bytes
  // EF BF BD, instead of making the whole delivery fail.
  auto script = qb::bridge::deliveryScript("e", std::string("a\xff"));
  EXPECT_EQ(script, "window.quillbank&&window.quillbank.__deliver(\"e\",\"a\xEF\xBF\xBD\")");
}

TEST(Bind, DecodesArgumentsAndEncodesResults) {
  Harness h;
  std::string seen;
  qb::bind(h.registry, "S", "Two", [&](const std::string& a, bool b) { seen = a + (b ? "+" : "-"); });
  // Loose turns a wrong type or a missing argument into an empty value: 3 and no argument both
  // give "[]", where a plain string parameter is refused.
  qb::bind(h.registry, "S", "Loose", [](const qb::Loose<std::string>& a) { return "[" + a.value + "]"; });
  // A json parameter accepts whatever was sent and is null when the argument is missing.
  qb::bind(h.registry, "S", "Raw", [](const json& v) { return v.is_null() ? json("none") : v; });
  qb::bind(h.registry, "S", "Fails", []() -> qb::Status { return qb::fail("it broke"); });
  qb::bind(h.registry, "S", "Value", []() -> qb::Result<json> { return json{{"k", 1}}; });
  // An exception must end as an error reply with its text, not escape from the worker task.
  qb::bind(h.registry, "S", "Throws", []() -> int { throw std::runtime_error("boom"); });

  // Argument numbers in the errors count from 1, and a missing argument reads the same as one of
  // the wrong type. Only the first row may reach Two.
  const std::tuple<const char*, json, const char*> cases[] = {
      {"Two", json::array({"x", true}), "ok:null"},
      {"Two", json::array({1, true}), "error:argument 1 must be text"},
      {"Two", json::array({"x"}), "error:argument 2 must be a boolean"},
      {"Two", json::array({"x", "yes"}), "error:argument 2 must be a boolean"},
      {"Loose", json::array({"a"}), R"(ok:"[a]")"},
      {"Loose", json::array({3}), R"(ok:"[]")"},
      {"Loose", json::array(), R"(ok:"[]")"},
      {"Raw", json::array({{{"n", 2}}}), R"(ok:{"n":2})"},
      {"Raw", json::array(), R"(ok:"none")"},
      {"Fails", json::array(), "error:it broke"},
      {"Value", json::array(), R"(ok:{"k":1})"},
      {"Throws", json::array(), "error:boom"},
  };
  for (const auto& [method, args, want] : cases) EXPECT_EQ(h.call("S", method, args), want) << method << args;
  // Still the value from the first row, so the refused calls did not run the function.
  EXPECT_EQ(seen, "x+");
}

TEST(Runtime, AppliesTheScriptToItsEnvironment) {
  auto script = qb::bridge::runtimeScript(json{{"os", "linux"}}, json{{"reportFirstFrame", false}});
  EXPECT_TRUE(script.starts_with("("));
  // The script is a function expression called at once with the two objects as its arguments, in
  // this order: environment, then options.
  EXPECT_TRUE(script.ends_with(R"()({"os":"linux"},{"reportFirstFrame":false});)"))
      << script.substr(script.size() - 60);
  EXPECT_NE(script.find("messageHandlers"), std::string::npos);
  auto a = qb::bridge::newKey(), b = qb::bridge::newKey();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, b);
}

}  // namespace
