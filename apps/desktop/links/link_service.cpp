/*
 * One mutex-guarded slot: set overwrites it and TakePending swaps it for an empty string in one
 * locked step.
 */
#include "links/link_service.hpp"
#include "bridge/bind.hpp"

#include <utility>

namespace qb {

std::string LinkService::TakePending() {
  std::lock_guard lock(mu_);
  return std::exchange(pending_, std::string());
}

void LinkService::set(std::string route) {
  std::lock_guard lock(mu_);
  pending_ = std::move(route);
}

// The handler captures links by reference, so links must outlive it.
void registerLinkService(ServiceRegistry& registry, LinkService& links) {
  bind(registry, "LinkService", "TakePending", [&links] { return links.TakePending(); });
}

}  // namespace qb
