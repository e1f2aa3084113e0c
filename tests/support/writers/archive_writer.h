// Builds ".varn" archives (format version 8) in memory for tests, benchmarks
// and fuzz seeds: a tree of folders and files, each file stored raw, LZ,
// Huffman, or LZ then Huffman (whole or partial Huffman coding), enciphered
// with the key string or stored without a key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class ArchiveStorage { Raw, Lz, Huffman, LzHuffman };

struct ArchiveWriterOptions {
  // The key string; none means the default key string.
  std::optional<std::string> keyString;
  bool noKey = false;               // flags bit 0: nothing enciphered
  bool headerUncompressed = false;  // flags bit 1
  uint8_t huffmanKB = 255;          // 255: whole files Huffman-coded
  uint32_t codePage = 932;
  uint32_t kind = 0;  // flags bits 16..31
  uint16_t version = 8;
  ArchiveStorage storage = ArchiveStorage::Raw;  // for files that name none
};

// Where things landed in the built archive (offsets in the file or block).
struct ArchiveLayout {
  uint64_t headerBlockOffset = 0;
  uint64_t fileTableOffset = 0;
  uint64_t directoryTableOffset = 0;
  uint32_t headerBlockSize = 0;
  // Per file added, in the order added: its file-table record's offset
  // inside the header block, and its stored bytes' offset in the file.
  std::vector<uint64_t> fileRecordOffsets;
  std::vector<uint64_t> fileDataOffsets;
};

class ArchiveWriter {
 public:
  explicit ArchiveWriter(ArchiveWriterOptions options = {}) : options_(std::move(options)) {}

  // `path` uses "/" or "\" between components, UTF-8 (converted into the
  // code page). Folders on the way are created.
  void AddFile(std::string_view path, std::vector<uint8_t> data, std::optional<ArchiveStorage> storage = std::nullopt);
  void AddFile(std::string_view path, std::string_view data, std::optional<ArchiveStorage> storage = std::nullopt);
  void AddFolder(std::string_view path);

  // The archive file. Entries of a folder are sorted by name.
  std::vector<uint8_t> Build(ArchiveLayout* layout = nullptr) const;

 private:
  struct Node {
    std::string name;  // in the code page
    bool isFolder = false;
    std::vector<uint8_t> data;
    ArchiveStorage storage = ArchiveStorage::Raw;
    int32_t order = -1;  // the order the file was added
    std::vector<Node> children;
  };
  Node* Folder(std::string_view path, std::string* leaf);
  ArchiveWriterOptions options_;
  Node root_{"", true, {}, ArchiveStorage::Raw, -1, {}};
  int32_t added_ = 0;
};

// Stores the whole game folder at `folder` (files and folders below it) as
// an archive, every file with `storage`.
std::vector<uint8_t> ArchiveFolder(const std::string& folder, ArchiveWriterOptions options);
