#pragma once
// The plain serving of the built-in web client, used when the live UI is off without a development
// server (its UI folder could not be determined): GET and HEAD of files, "index.html" for "/" and for
// page routes (a last segment without "."), 404 otherwise.
#include <memory>

#include "liveui/embedded.hpp"
#include "platform/assets.hpp"

namespace qb {

// The tree must outlive the handler.
std::shared_ptr<AssetHandler> newPlainAssetHandler(const EmbeddedTree& tree);

}  // namespace qb
