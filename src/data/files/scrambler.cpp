#include "data/files/scrambler.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/error_log.h"
#include "data/error_report.h"
#include "data/files/path_resolver.h"
#include "data/files/path_utils.h"
#include "data/game_data/crt_random.h"
#include "platform/platform.h"

namespace {

[[noreturn]] void FailIntegrity(const std::string& fileName) {
  RenameAsideWithoutOverwrite(fileName, ".broken");
  std::string message = FormatText(
      GetMessageText("ファイル %s が改竄されたか、破損している可能性があります。\nファイル名を変更しました。"),
      {fileName});
  if (ErrorReporterIsSilent()) {
    // During start-up or a reload the reporter drops reports; the user must
    // still learn why the program ends.
    AppendErrorLog(message);
    AppendErrorLog("--------------------");
    PlatformMessageBox(message, "Error!");
  } else {
    ReportError(1, message, "", "");
  }
  EndProgram(1);
}

}  // namespace

uint8_t ByteSum8(const uint8_t* buffer, int32_t start, int32_t end) {
  // Eight bytes a step: the even and the odd bytes of each word add into
  // four 16-bit lanes. A lane gains at most 510 a word, so after 128 words
  // (from at most 255) it is still below 65536; it is then cut to its low
  // byte, which is all the sum modulo 256 needs.
  constexpr uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
  uint64_t lanes = 0;
  int32_t i = start;
  while (end - i >= 8) {
    const int32_t words = std::min<int32_t>((end - i) / 8, 128);
    for (int32_t k = 0; k < words; ++k, i += 8) {
      uint64_t word;
      std::memcpy(&word, buffer + i, sizeof word);
      lanes += (word & kLowBytes) + ((word >> 8) & kLowBytes);
    }
    lanes &= kLowBytes;
  }
  uint32_t sum =
      static_cast<uint32_t>((lanes & 0xFFFF) + ((lanes >> 16) & 0xFFFF) + ((lanes >> 32) & 0xFFFF) + (lanes >> 48));
  for (; i < end; ++i) sum += buffer[i];
  return static_cast<uint8_t>(sum);
}

std::string RenameAsideWithoutOverwrite(const std::string& fileName, const std::string& suffix) {
  std::optional<std::string> real = ResolveExistingPath(fileName);
  if (!real) return {};
  std::string target = *real + suffix;
  for (int32_t attempt = 0; attempt < kBrokenRenameTries; ++attempt) {
    int error = RenameWithoutReplacing(*real, target);
    if (error == 0) {
      size_t cut = real->find_last_of('/');
      InvalidateFolderListing(cut == std::string::npos ? std::string(".") : real->substr(0, cut));
      return target;
    }
    if (error != EEXIST) return {};
    target += "x";
  }
  return {};
}

void ScrambleFileBuffer(uint8_t* buffer, size_t bufferSize, int32_t start, int32_t end, int32_t seedCount,
                        const uint8_t* seeds, int32_t mode, uint8_t* sumByte, const std::string& fileName) {
  seedCount = std::clamp(seedCount, 0, 3);
  if (seedCount > 0 && !seeds) return;
  if (seedCount > 0 && std::all_of(seeds, seeds + seedCount, [](uint8_t s) { return s == 0; })) return;
  int64_t limit = buffer ? static_cast<int64_t>(bufferSize) : 0;
  int32_t first = static_cast<int32_t>(std::clamp<int64_t>(start, 0, limit));
  int32_t last = static_cast<int32_t>(std::clamp<int64_t>(end, first, limit));

  if (mode < 0 && sumByte) *sumByte = ByteSum8(buffer, first, last);
  for (int32_t k = 0; k < seedCount; ++k) {
    // The runtime generator stepped in a local (the thread's state is left
    // where the same number of CrtRand calls would leave it).
    uint32_t state = seeds[k];
    for (int64_t offset = first; offset < last; offset += kScrambleStrides[k]) {
      state = state * 214013u + 2531011u;
      buffer[offset] ^= static_cast<uint8_t>(((state >> 16) & 0x7FFF) >> kScrambleShift);
    }
    CrtSrand(state);
  }
  if (mode > 0 && sumByte && ByteSum8(buffer, first, last) != *sumByte) FailIntegrity(fileName);
}
