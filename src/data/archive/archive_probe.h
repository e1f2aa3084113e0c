// Before the archives are opened, start-up asks what the game folder holds
// (ProbeArchiveFile) and with which key string and extension its archives
// are to be read (ReadKeyFileString, from a small scrambled key store beside
// the data). Both open the operating-system files directly, not through the
// data-file layer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Probe results.
constexpr int32_t kProbeMissing = -1;       // nothing at the path, nor without its extension
constexpr int32_t kProbeFolderInstead = 0;  // no file, but something without the extension
constexpr int32_t kProbeNotArchive = -2;    // not beginning with "DX"
constexpr int32_t kProbeOtherVersion = 9;
constexpr int32_t kProbeKind0 = 10;
constexpr int32_t kProbeKind300 = 11;
constexpr int32_t kProbeKind314 = 12;
constexpr int32_t kProbeOtherKind = -3;

// What the file at `pathUtf8` is (one of the results above).
int32_t ProbeArchiveFile(std::string_view pathUtf8);

// The key store's candidate names: each base name with each extension, base
// names outer. The extensions are also the table a store's index byte names.
constexpr int32_t kKeyStoreBaseNameCount = 5;
constexpr int32_t kKeyStoreExtensionCount = 8;
extern const char* const kKeyStoreBaseNames[kKeyStoreBaseNameCount];
extern const char* const kKeyStoreExtensions[kKeyStoreExtensionCount];

// Where a store keeps its bytes (the program's own scheme; the writer of the
// tests uses the same). The range [rangeBegin, rangeEnd) is exclusive-ored
// with the C runtime generator seeded with the seed byte, each value shifted
// right by `shift`; the string's bytes lie in it from `stringAt` on, every
// strideConstant / length bytes.
struct KeyStoreLayout {
  int32_t size;
  int32_t seedAt;
  int32_t indexAt;  // -1: the store names no extension
  int32_t lengthAt;
  int32_t rangeBegin;
  int32_t rangeEnd;
  int32_t shift;
  int32_t stringAt;
  int32_t strideConstant;
  int32_t closingAt;
  uint8_t closingValue;
};
extern const KeyStoreLayout kKeyStoreLayout;       // the store beside the data
extern const KeyStoreLayout kGameFileStoreLayout;  // "GameFile.data" in the program's folder
constexpr int32_t kKeyStoreMaxLength = 127;

// The string held by the key store: mode -1 searches the program's folder,
// mode 0 the data folder; other modes give "". A valid store also sets
// `extension` (when not null) to the extension it names (with its dot).
// Empty when no candidate is a store, the store is short or invalid, or it
// holds no string (mode 0 then reads "GameFile.data" instead).
std::string ReadKeyFileString(int32_t mode, std::string* extension);
// The string held by "GameFile.data" in the program's folder (mode 0), or "".
std::string ReadGameFileString(int32_t mode);
