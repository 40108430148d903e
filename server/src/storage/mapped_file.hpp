#pragma once

#include <filesystem>
#include <string_view>

namespace veridraft::storage {

// A whole file mapped read-only into memory, so that a large upload can be parsed (multipart) and
// copied without being read onto the heap: the pages come from the file system's cache. Move-only.
class MappedFile {
 public:
  // Throws std::runtime_error when the file cannot be opened or mapped. An empty file maps to an
  // empty view.
  explicit MappedFile(const std::filesystem::path& path);
  MappedFile(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  MappedFile& operator=(MappedFile&&) = delete;
  ~MappedFile();

  std::string_view view() const { return {static_cast<const char*>(data_), size_}; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace veridraft::storage
