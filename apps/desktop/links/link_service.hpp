#pragma once
// Deep links: the last accepted route waits here until the page, once it listens, takes it.
#include <functional>
#include <mutex>
#include <string>

#include "bridge/registry.hpp"

namespace qb {

class LinkService {
 public:
  // Answers the pending route and forgets it; empty when none.
  std::string TakePending();
  // Keeps route as the pending one (the last one wins).
  void set(std::string route);

  // What to do with a newly accepted route; set once by setupLinks before links can arrive.
  std::function<void(const std::string& route)> open;

 private:
  std::mutex mu_;
  std::string pending_;
};

// LinkService.TakePending for the page.
void registerLinkService(ServiceRegistry& registry, LinkService& links);

}  // namespace qb
