// fake-notifications: a notification server for the desktop end-to-end tests. Prints "ready", then one
// JSON line per notification shown ({"id","replaces","app","icon","title","body","actions","hints"}); reads
// commands from standard input: "click <id> [action]". Ends when standard input closes.
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/fake_notifications.hpp"

int main() {
  qb::testing::FakeNotificationServer server;
  if (!server.ok()) {
    std::cerr << "fake-notifications: " << server.error() << "\n";
    return 1;
  }
  std::mutex outMu;
  server.onShown([&](const qb::testing::ShownNotification& n) {
    nlohmann::json line = {{"id", n.id},       {"replaces", n.replaces}, {"app", n.app},         {"icon", n.icon},
                           {"title", n.title}, {"body", n.body},         {"actions", n.actions}, {"hints", n.hints}};
    std::lock_guard lock(outMu);
    std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
  });
  {
    std::lock_guard lock(outMu);
    std::cout << "ready" << std::endl;
  }
  std::string command;
  while (std::getline(std::cin, command)) {
    std::istringstream in(command);
    std::string verb, action = "default";
    std::uint32_t id = 0;
    in >> verb >> id >> action;
    if (verb == "click" && id) server.click(id, action);
  }
  return 0;
}
