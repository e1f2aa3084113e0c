/*
 * Builds archive images in memory. Files and folders are collected into a Node tree, with names
 * converted to the archive's code page as they are added. Build lays the tree out breadth first
 * into name, file and directory tables, and appends each file's data stored raw, LZ, Huffman or
 * both, XORed with a per-file key unless keys are off. It then appends the header block and writes
 * the fixed header last. ArchiveFolder feeds a folder on disk through the same path, and an
 * optional ArchiveLayout reports where each file's record and data landed, in add order.
 */
#include "support/writers/archive_writer.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>

#include "data/archive/archive_format.h"
#include "data/archive/archive_key.h"
#include "platform/platform.h"
#include "support/writers/archive_codecs.h"

namespace {

// Every file record gets this attribute; folders get the directory attribute instead.
constexpr uint64_t kFileAttributeArchive = 0x20;
// 2024-01-02 03:04:05 UTC in 100-ns intervals since 1601.
constexpr uint64_t kSomeTime = (uint64_t{1704164645} + 11644473600ull) * 10000000ull;

// Splits on both separators and drops empty parts, so "a//b\c/" gives a, b and c.
std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : path) {
    if (c == '/' || c == '\\') {
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

std::string StripZeros(std::string text) {
  while (!text.empty() && text.back() == 0) text.pop_back();
  return text;
}

// The name record: L, check, upper-cased name zero-filled to 4L bytes, the
// written name zero-filled likewise.
void AppendName(std::vector<uint8_t>& table, const std::string& name, int32_t codePage) {
  std::string upper = ArchiveUpperCase(name, codePage);
  // L = size / 4 + 1 always leaves at least one zero after the name. An 8-byte name gets L = 3,
  // two 12-byte fields and a 28-byte record; the empty root name gets L = 1.
  uint16_t length = static_cast<uint16_t>(name.size() / 4 + 1);
  uint32_t sum = 0;
  for (unsigned char c : upper) sum += c;
  size_t at = table.size();
  table.resize(at + 4 + size_t{length} * 8, 0);
  ArchiveStore16(table.data() + at, length);
  ArchiveStore16(table.data() + at + 2, static_cast<uint16_t>(sum));
  std::copy(upper.begin(), upper.end(), table.begin() + static_cast<std::ptrdiff_t>(at + 4));
  std::copy(name.begin(), name.end(), table.begin() + static_cast<std::ptrdiff_t>(at + 4 + size_t{length} * 4));
}

// Huffman-codes `input` as the archive stores it: whole, or head and tail
// with the raw middle after the stream. Gives the stream's size.
uint64_t AppendHuffman(std::vector<uint8_t>& out, const std::vector<uint8_t>& input, uint8_t huffmanKB) {
  // A value of 255 codes the input whole. Otherwise, an input larger than 2 * KB KiB has only its
  // first and last KB KiB coded: with KB 1 and 5000 bytes, 2048 bytes are coded and the middle
  // 2952 follow raw. KB 0 leaves all input raw. The returned size excludes the raw middle.
  if (huffmanKB != 255 && input.size() > size_t{huffmanKB} * 2048) {
    size_t half = size_t{huffmanKB} * 1024;
    std::vector<uint8_t> coded(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(half));
    coded.insert(coded.end(), input.end() - static_cast<std::ptrdiff_t>(half), input.end());
    std::vector<uint8_t> stream = EncodeHuffman(coded);
    out.insert(out.end(), stream.begin(), stream.end());
    out.insert(out.end(), input.begin() + static_cast<std::ptrdiff_t>(half),
               input.end() - static_cast<std::ptrdiff_t>(half));
    return stream.size();
  }
  std::vector<uint8_t> stream = EncodeHuffman(input);
  out.insert(out.end(), stream.begin(), stream.end());
  return stream.size();
}

}  // namespace

ArchiveWriter::Node* ArchiveWriter::Folder(std::string_view path, std::string* leaf) {
  std::vector<std::string> parts = SplitPath(path);
  if (leaf) {
    *leaf = parts.empty() ? std::string() : parts.back();
    if (!parts.empty()) parts.pop_back();
  }
  Node* node = &root_;
  for (const std::string& part : parts) {
    std::string name = WideToArchiveText(PlatformUtf8ToUtf16(part), static_cast<int32_t>(options_.codePage));
    // Only folder nodes match, so a file of the same name cannot stand in for the folder; a
    // missing folder is appended.
    auto it = std::find_if(node->children.begin(), node->children.end(),
                           [&](const Node& n) { return n.isFolder && n.name == name; });
    if (it == node->children.end()) {
      node->children.push_back(Node{name, true, {}, ArchiveStorage::Raw, -1, {}});
      it = node->children.end() - 1;
    }
    node = &*it;
  }
  return node;
}

void ArchiveWriter::AddFile(std::string_view path, std::vector<uint8_t> data, std::optional<ArchiveStorage> storage) {
  std::string leaf;
  Node* folder = Folder(path, &leaf);
  std::string name = WideToArchiveText(PlatformUtf8ToUtf16(leaf), static_cast<int32_t>(options_.codePage));
  // added_ numbers files in call order, and Build uses that number to index the layout arrays.
  folder->children.push_back(Node{name, false, std::move(data), storage.value_or(options_.storage), added_++, {}});
}

void ArchiveWriter::AddFile(std::string_view path, std::string_view data, std::optional<ArchiveStorage> storage) {
  AddFile(path, std::vector<uint8_t>(data.begin(), data.end()), storage);
}

void ArchiveWriter::AddFolder(std::string_view path) { Folder(path, nullptr); }

std::vector<uint8_t> ArchiveWriter::Build(ArchiveLayout* layout) const {
  const int32_t codePage = ArchiveCodePageInUse(options_.codePage);
  const std::string keyString =
      options_.keyString ? options_.keyString->substr(0, kArchiveKeyStringMax) : std::string(kArchiveDefaultKeyString);
  ArchiveLayout local;
  ArchiveLayout& out = layout ? *layout : local;
  // The layout is reset so that a caller's struct holds only this build, with one offset slot per
  // added file.
  out = ArchiveLayout{};
  out.fileRecordOffsets.assign(static_cast<size_t>(added_), 0);
  out.fileDataOffsets.assign(static_cast<size_t>(added_), 0);

  // Breadth first: every folder's entries lie together in the file table.
  struct Placed {
    const Node* node;
    uint64_t directoryOffset;  // the folder's directory record
    uint64_t parentOffset;
    uint64_t selfRecord;  // its file-table record
    std::string keyTail;  // upper-cased names of it and its folders upward
  };
  std::vector<uint8_t> names, files, directories;
  std::vector<uint8_t> data(kArchiveHeaderSize, 0);
  std::deque<Placed> queue;

  auto addRecord = [&](const ArchiveFileEntry& entry) {
    size_t at = files.size();
    files.resize(at + kArchiveFileEntrySize);
    WriteArchiveFileEntry(entry, files.data() + at);
    return static_cast<uint64_t>(at);
  };
  // The root's own record and directory.
  ArchiveFileEntry rootRecord;
  // The root takes the first name and file record, at offset 0; its dataOffset 0 points to its
  // directory record at the start of the directory table.
  rootRecord.nameOffset = names.size();
  AppendName(names, "", codePage);
  rootRecord.attributes = kArchiveAttributeDirectory;
  rootRecord.dataOffset = 0;
  addRecord(rootRecord);
  directories.resize(kArchiveDirectoryEntrySize);
  queue.push_back(Placed{&root_, 0, kArchiveNone, 0, ""});

  while (!queue.empty()) {
    Placed folder = queue.front();
    queue.pop_front();
    std::vector<const Node*> children;
    for (const Node& child : folder.node->children) children.push_back(&child);
    // A folder's entries are ordered by their converted name bytes.
    std::sort(children.begin(), children.end(), [](const Node* a, const Node* b) { return a->name < b->name; });
    ArchiveDirectoryEntry dir;
    dir.selfOffset = folder.selfRecord;
    dir.parentOffset = folder.parentOffset;
    dir.entryCount = children.size();
    // This folder's records start at the end of the file table, where they are reserved just
    // below.
    dir.firstEntryOffset = files.size();
    WriteArchiveDirectoryEntry(dir, directories.data() + folder.directoryOffset);
    // Reserve the records, then fill them.
    uint64_t first = files.size();
    files.resize(files.size() + children.size() * kArchiveFileEntrySize);
    for (size_t i = 0; i < children.size(); ++i) {
      const Node& child = *children[i];
      ArchiveFileEntry entry;
      entry.nameOffset = names.size();
      AppendName(names, child.name, codePage);
      entry.creationTime = entry.lastAccessTime = entry.lastWriteTime = kSomeTime;
      uint64_t record = first + i * kArchiveFileEntrySize;
      std::string upper = StripZeros(ArchiveUpperCase(child.name, codePage));
      if (child.isFolder) {
        entry.attributes = kArchiveAttributeDirectory;
        // A subfolder's dataOffset is the offset of its directory record; its own entries are
        // reserved only when the queue reaches it, after every entry of this level.
        entry.dataOffset = directories.size();
        directories.resize(directories.size() + kArchiveDirectoryEntrySize);
        // For c.txt in a/b, the file's key text becomes the key string followed by the upper-cased
        // names C.TXT, B and A, cut to kArchiveFileKeyStringMax.
        queue.push_back(Placed{&child, entry.dataOffset, folder.directoryOffset, record, upper + folder.keyTail});
      } else {
        entry.attributes = kFileAttributeArchive;
        entry.size = child.data.size();
        // Record data offsets count from the end of the fixed header, while the layout's data
        // offsets below count from the start of the image.
        entry.dataOffset = data.size() - kArchiveHeaderSize;
        std::vector<uint8_t> stored;
        // An empty file stores nothing and is never keyed.
        if (!child.data.empty()) {
          switch (child.storage) {
            case ArchiveStorage::Raw: stored = child.data; break;
            case ArchiveStorage::Lz:
              stored = EncodeLz(child.data);
              entry.lzSize = stored.size();
              break;
            case ArchiveStorage::Huffman:
              entry.huffmanSize = AppendHuffman(stored, child.data, options_.huffmanKB);
              break;
            // LZ runs first: lzSize is the size of the LZ stream, and huffmanSize is the size of
            // the Huffman stream made from it.
            case ArchiveStorage::LzHuffman: {
              std::vector<uint8_t> lz = EncodeLz(child.data);
              entry.lzSize = lz.size();
              entry.huffmanSize = AppendHuffman(stored, lz, options_.huffmanKB);
              break;
            }
          }
          if (!options_.noKey) {
            std::string keyText = (keyString + upper + folder.keyTail).substr(0, kArchiveFileKeyStringMax);
            XorArchiveBytes(stored.data(), stored.size(), DeriveArchiveKey(keyText), entry.size);
          }
        }
        // Layout slots follow add order, not the sorted placement.
        out.fileRecordOffsets[static_cast<size_t>(child.order)] = record;
        out.fileDataOffsets[static_cast<size_t>(child.order)] = data.size();
        data.insert(data.end(), stored.begin(), stored.end());
      }
      WriteArchiveFileEntry(entry, files.data() + record);
    }
  }

  // The header block: names, then files, then directories.
  std::vector<uint8_t> block = names;
  out.fileTableOffset = block.size();
  block.insert(block.end(), files.begin(), files.end());
  out.directoryTableOffset = block.size();
  block.insert(block.end(), directories.begin(), directories.end());
  // Record offsets become offsets within the uncompressed header block.
  for (uint64_t& offset : out.fileRecordOffsets) offset += out.fileTableOffset;
  out.headerBlockSize = static_cast<uint32_t>(block.size());
  out.headerBlockOffset = data.size();

  // Unless stored uncompressed, the block is LZ-coded and then Huffman-coded, and it is keyed with
  // the archive key alone; headerBlockSize keeps the uncompressed size.
  std::vector<uint8_t> storedBlock = options_.headerUncompressed ? block : EncodeHuffman(EncodeLz(block));
  if (!options_.noKey) XorArchiveBytes(storedBlock.data(), storedBlock.size(), DeriveArchiveKey(keyString), 0);
  data.insert(data.end(), storedBlock.begin(), storedBlock.end());

  // The header fills the zeroed space reserved at the start, now that every offset is known.
  ArchiveHeader header;
  header.magic = kArchiveMagic;
  header.version = options_.version;
  header.headerBlockSize = out.headerBlockSize;
  header.dataStart = kArchiveHeaderSize;
  header.headerBlockOffset = out.headerBlockOffset;
  header.fileTableOffset = out.fileTableOffset;
  header.directoryTableOffset = out.directoryTableOffset;
  header.codePage = options_.codePage;
  header.flags = (options_.noKey ? kArchiveFlagNoKey : 0) |
                 (options_.headerUncompressed ? kArchiveFlagHeaderUncompressed : 0) | (options_.kind << 16);
  header.huffmanKB = options_.huffmanKB;
  WriteArchiveHeader(header, data.data());
  return data;
}

std::vector<uint8_t> ArchiveFolder(const std::string& folder, ArchiveWriterOptions options) {
  ArchiveWriter writer(options);
  namespace fs = std::filesystem;
  std::vector<fs::path> paths;
  // Sorting puts each folder before the paths under it and fixes the add order; folders are added
  // explicitly so that empty ones appear too.
  for (const auto& entry : fs::recursive_directory_iterator(folder)) paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  for (const fs::path& path : paths) {
    // Generic relative paths use "/" separators, which SplitPath accepts.
    std::string relative = fs::relative(path, folder).generic_string();
    if (fs::is_directory(path)) {
      writer.AddFolder(relative);
    } else {
      std::ifstream in(path, std::ios::binary);
      std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      writer.AddFile(relative, std::move(bytes));
    }
  }
  return writer.Build();
}
