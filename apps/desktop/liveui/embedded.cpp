/*
 * Indexes files by path as string views, pointing either into the caller's storage or into strings
 * the tree owns.
 */
#include "liveui/embedded.hpp"

namespace qb {

EmbeddedTree::EmbeddedTree(std::span<const EmbeddedFile> files) {
  files_.reserve(files.size());
  for (const auto& f : files) files_[f.path] = f;
}

void EmbeddedTree::add(std::string path, std::string data) {
  const std::string& p = owned_.emplace_back(std::move(path));
  const std::string& d = owned_.emplace_back(std::move(data));
  // Erased first, since assignment alone would keep the old key's view.
  files_.erase(std::string_view(p));
  files_[p] = EmbeddedFile{p, d};
}

const EmbeddedFile* EmbeddedTree::find(std::string_view path) const {
  auto it = files_.find(path);
  return it == files_.end() ? nullptr : &it->second;
}

}  // namespace qb
