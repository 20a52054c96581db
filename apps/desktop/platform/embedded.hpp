#pragma once
// A read-only file tree compiled into the program (the built web client). Paths are relative,
// "/"-separated, without a leading "/": "frontend/dist/index.html". Built-in files have no
// modification time.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/error.hpp"

namespace qb {

struct EmbeddedFile {
  std::string_view data;  // valid as long as the tree (or the program, for the compiled tree)
  std::size_t size() const { return data.size(); }
  std::int64_t mtime = 0;  // seconds since the epoch; 0 = unknown (always for built-in files)
};

class EmbeddedFS {
 public:
  struct Entry {
    std::string_view path;
    std::string_view data;
  };

  EmbeddedFS() = default;
  // Entries point at storage that outlives the tree (static data of the program).
  explicit EmbeddedFS(const std::vector<Entry>& entries);
  // A tree that owns its bytes; for tests.
  static EmbeddedFS owning(std::vector<std::pair<std::string, std::string>> files);

  // The file at path (a cleaned relative name); nothing for a missing name or a folder.
  std::optional<EmbeddedFile> lookup(std::string_view path) const;
  // True for "" (the root) and for every folder that holds a file.
  bool isDir(std::string_view path) const;
  // The sub-tree under a folder ("frontend/dist"), rooted there; fails when no such folder.
  Result<EmbeddedFS> sub(std::string_view dir) const;
  // Every file name, sorted.
  std::vector<std::string> names() const;
  bool empty() const { return files_.empty(); }

 private:
  std::map<std::string, std::string_view, std::less<>> files_;
  std::shared_ptr<const void> owned_;  // keeps owned bytes alive across copies and sub-trees
};

// The tree compiled into the app ("frontend/dist/..."). Defined by the generated source linked
// into the executable; unit tests build their own trees instead.
const EmbeddedFS& compiledTree();

// The framework's plain serving of a tree (no live UI): GET and HEAD of files, "index.html" for "/"
// and for page routes (a last segment without "."), 404 otherwise. Used when the live UI is off.
class AssetHandler;
class BodyReader;
std::shared_ptr<AssetHandler> newEmbeddedAssetHandler(EmbeddedFS tree);

// A response body reading bytes in place (no copy); data must outlive the reader.
std::unique_ptr<BodyReader> viewBody(std::string_view data);

}  // namespace qb
