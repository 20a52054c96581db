#pragma once
// The web client compiled into the program: a read-only tree of files keyed by their "/"-separated
// paths relative to the folder that holds index.html and ui-manifest.json ("index.html",
// "assets/app-1a2b.js"). Folders are not entries. Built-in files carry no modification time.
#include <cstddef>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qb {

struct EmbeddedFile {
  std::string_view path;
  std::string_view data;
};

class EmbeddedTree {
 public:
  EmbeddedTree() = default;
  // Views into storage that outlives the tree (the generated table of the build); nothing is copied.
  explicit EmbeddedTree(std::span<const EmbeddedFile> files);
  EmbeddedTree(const EmbeddedTree&) = delete;
  EmbeddedTree& operator=(const EmbeddedTree&) = delete;
  EmbeddedTree(EmbeddedTree&&) noexcept = default;
  EmbeddedTree& operator=(EmbeddedTree&&) noexcept = default;

  // Copies a file in (trees made at run time, as in tests). A second add of a path replaces it.
  void add(std::string path, std::string data);
  // Null when there is no such file.
  const EmbeddedFile* find(std::string_view path) const;
  std::size_t size() const { return files_.size(); }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::deque<std::string> owned_;  // a deque never moves its elements, so views into them stay valid
  std::unordered_map<std::string_view, EmbeddedFile, Hash, std::equal_to<>> files_;
};

}  // namespace qb
