/*
 * Implements the platform layer's shared services on top of one process-wide back end: the back
 * end holder, the log, environment settings, locks, message boxes, clocks and UTF-16/UTF-8
 * conversion. The back end lives in a mutex-guarded static holder. PlatformGetBackend makes a
 * BareBackend lazily when none was set, and PlatformSetBackend replaces it and marks it chosen.
 * The log is a second static with its own mutex; it writes to standard error when VARN_LOG is "1"
 * and keeps the last 256 texts in a tail. Clocks and message boxes forward to whichever back end
 * is current.
 */
#include "platform/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/backends/backend.h"
#include "platform/terminal.h"

namespace {

struct BackendHolder {
  std::mutex mutex;
  std::unique_ptr<PlatformBackend> backend;
  // Only PlatformSetBackend sets this; a lazily made BareBackend leaves it false, so an explicit
  // choice can be told apart from the fallback.
  bool chosen = false;
};

// What a program that chose no back end gets: message boxes only as their
// lines on standard error, and the real clock. Programs that show nothing
// (the loaders' fuzz targets) thereby link neither back end.
class BareBackend final : public PlatformBackend {
 public:
  const char* Name() const override { return "none"; }
  PlatformMessageBoxAnswer ShowMessageBox(std::string_view text, std::string_view caption,
                                          PlatformMessageBoxButtons buttons) override {
    PlatformSayMessageBox(text, caption);
    // No one can answer, so the affirmative button is assumed: Yes for YesNo, and Ok for Ok and
    // OkCancel.
    return buttons == PlatformMessageBoxButtons::YesNo ? PlatformMessageBoxAnswer::Yes : PlatformMessageBoxAnswer::Ok;
  }
  int64_t NowUs() override {
    // The steady clock never goes back and ignores changes to the wall clock, but its epoch is
    // unspecified, so only differences between readings mean anything.
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void Wait(int32_t milliseconds) override {
    // A zero or negative wait returns at once.
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
};

// A function-local static is made on its first call, so it exists whenever another static's
// constructor asks for the back end.
BackendHolder& Holder() {
  static BackendHolder holder;
  return holder;
}

struct LogState {
  std::mutex mutex;
  bool enabled = true;
  // Read once, when the log is first used, so later changes to VARN_LOG are not seen. Unset, "0"
  // and any unusable value all leave standard error off.
  bool toStderr = PlatformLogSetting(PlatformSetting("VARN_LOG")).value_or(false);
  // Whether the next text written to standard error starts a line (and so
  // gets the prefix).
  bool atLineStart = true;
  // Each entry is one PlatformWriteLog text, not one line.
  std::deque<std::string> tail;
};

constexpr std::string_view kLinePrefix = "varn-player: ";

LogState& Log() {
  static LogState log;
  return log;
}

constexpr size_t kLogTailLines = 256;

}  // namespace

PlatformBackend& PlatformGetBackend() {
  auto& h = Holder();
  std::lock_guard lock(h.mutex);
  // The fallback is made under the lock, so two threads asking at once get the same object.
  if (!h.backend) h.backend = std::make_unique<BareBackend>();
  return *h.backend;
}

void PlatformSetBackend(PlatformBackend* backend) {
  auto& h = Holder();
  std::lock_guard lock(h.mutex);
  // The holder takes ownership and destroys the previous back end, so references from earlier
  // PlatformGetBackend calls must not be used after this.
  h.backend.reset(backend);
  h.chosen = true;
}

bool PlatformBackendChosen() {
  auto& h = Holder();
  std::lock_guard lock(h.mutex);
  return h.chosen;
}

std::string_view PlatformBackendName() { return PlatformGetBackend().Name(); }

// ---------------------------------------------------------------------------
// The player's own lines

void PlatformPrintLine(std::string_view textUtf8) {
  std::string line(kLinePrefix);
  line += textUtf8;
  line += '\n';
  // One write, so that lines of two threads never mix.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// ---------------------------------------------------------------------------
// Settings from the environment

const char* PlatformSetting(const char* name) {
  const char* value = std::getenv(name);
  // An empty variable counts as unset, so callers only test for null.
  return value && *value ? value : nullptr;
}

std::string PlatformSettingFileProblem(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  // An empty result means no problem. Otherwise the text follows the path in a message, e.g.
  // "cannot be read (No such file or directory)".
  if (fd < 0) return std::string("cannot be read (") + std::strerror(errno) + ")";
  struct stat status {};
  // A folder can be opened read-only, so the open alone does not tell. A failed fstat counts as
  // not a folder.
  const bool folder = ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
  ::close(fd);
  return folder ? "is a folder, not a file" : "";
}

// ---------------------------------------------------------------------------
// Log

std::optional<bool> PlatformLogSetting(const char* value) {
  // Unset and "0" both mean off, and any other text gives nullopt, so the caller can tell an
  // unusable value from off.
  if (!value || std::string_view(value) == "0") return false;
  if (std::string_view(value) == "1") return true;
  return std::nullopt;
}

void PlatformSetLogEnabled(int32_t enabled) {
  auto& l = Log();
  std::lock_guard lock(l.mutex);
  l.enabled = enabled != 0;
}

void PlatformWriteLog(std::string_view utf8) {
  auto& l = Log();
  std::lock_guard lock(l.mutex);
  // A disabled log skips both standard error and the tail.
  if (!l.enabled) return;
  if (l.toStderr) {
    // A text may hold several lines or end inside one (the next write goes
    // on with it): each line gets the prefix once, where it starts.
    std::string out;
    for (char c : utf8) {
      if (l.atLineStart) out += kLinePrefix;
      out += c;
      // The flag persists between calls: writing "a" and then "b\n" gives the single line
      // "varn-player: ab".
      l.atLineStart = c == '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stderr);
    std::fflush(stderr);
  }
  l.tail.emplace_back(utf8);
  // The tail is bounded to kLogTailLines entries, so the 257th write drops the oldest.
  if (l.tail.size() > kLogTailLines) l.tail.pop_front();
}

void PlatformWriteLogWide(std::u16string_view text) { PlatformWriteLog(PlatformUtf16ToUtf8(text)); }

std::vector<std::string> PlatformLogTail() {
  auto& l = Log();
  std::lock_guard lock(l.mutex);
  // The copy is taken under the lock, so a reader never sees a half-updated tail.
  return {l.tail.begin(), l.tail.end()};
}

void PlatformClearLogTail() {
  auto& l = Log();
  std::lock_guard lock(l.mutex);
  l.tail.clear();
}

// ---------------------------------------------------------------------------
// Locks

void PlatformInitLock(PlatformLockObject*) {}
// The mutex is recursive: the same thread may lock again but must unlock as often.
// PlatformInitLock has nothing to do because the mutex is ready once constructed.
void PlatformLock(PlatformLockObject* lock) { lock->mutex.lock(); }
void PlatformUnlock(PlatformLockObject* lock) { lock->mutex.unlock(); }

// ---------------------------------------------------------------------------
// Message boxes

std::string PlatformMessageBoxLine(std::string_view textUtf8, std::string_view captionUtf8) {
  std::string line(captionUtf8);
  if (!line.empty()) line += ": ";
  // Trimming stops at textStart, so the caption and its ": " are never cut.
  const size_t textStart = line.size();
  const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  bool breakPending = false;
  for (char c : textUtf8) {
    if (c == '\r' || c == '\n') {
      // A line break and the blanks on either side of it become one space.
      while (line.size() > textStart && isBlank(line.back())) line.pop_back();
      breakPending = true;
      continue;
    }
    if (breakPending && isBlank(c)) continue;
    // Blanks after a break are dropped, and a break before any text adds no space. Caption "Error"
    // with text "a \r\n  b\n" gives "Error: a b"; the last break sets pending, but nothing
    // follows, so nothing is added.
    if (breakPending && line.size() > textStart) line += ' ';
    breakPending = false;
    line += c;
  }
  return line;
}

void PlatformSayMessageBox(std::string_view textUtf8, std::string_view captionUtf8) {
  PlatformPrintLine(PlatformMessageBoxLine(textUtf8, captionUtf8));
}

PlatformMessageBoxAnswer PlatformMessageBox(std::string_view textUtf8, std::string_view captionUtf8,
                                            PlatformMessageBoxButtons buttons) {
  return PlatformGetBackend().ShowMessageBox(textUtf8, captionUtf8, buttons);
}

PlatformMessageBoxAnswer PlatformMessageBoxWide(std::u16string_view text, std::u16string_view caption,
                                                PlatformMessageBoxButtons buttons) {
  return PlatformMessageBox(PlatformUtf16ToUtf8(text), PlatformUtf16ToUtf8(caption), buttons);
}

// ---------------------------------------------------------------------------
// Clocks

int64_t PlatformGetTimeUs() { return PlatformGetBackend().NowUs(); }
// Microseconds become milliseconds and are then cut to the low 32 bits.
int32_t PlatformGetTimeMs() { return static_cast<int32_t>(static_cast<uint64_t>(PlatformGetTimeUs() / 1000)); }
void PlatformWait(int32_t milliseconds) { PlatformGetBackend().Wait(milliseconds); }
uint32_t PlatformGetTickCount() { return PlatformGetBackend().TickCount(); }

uint32_t PlatformBackend::TickCount() {
  // The boot clock counts the time the machine was suspended too.
  timespec now{};
  // Where CLOCK_BOOTTIME fails, CLOCK_MONOTONIC is used instead, and that count leaves out
  // suspended time.
  if (::clock_gettime(CLOCK_BOOTTIME, &now) != 0) ::clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  // Cutting to 32 bits gives the wrap of about 49.7 days.
  return static_cast<uint32_t>(ms);
}

// ---------------------------------------------------------------------------
// Ending the program

void EndProgram(int32_t exitCode) { throw ProgramEnd{exitCode}; }

// ---------------------------------------------------------------------------
// UTF conversion

std::string PlatformUtf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    // A high surrogate joins the low one after it into one code point: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A lone surrogate of either half becomes U+FFFD, so the output is always valid UTF-8.
      c = 0xFFFD;
    }
    // The code point is encoded in 1 to 4 bytes according to its range; e.g. U+00E9 gives 0xC3
    // 0xA9.
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string PlatformUtf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Reserving text.size() is enough, because every input byte yields at most one UTF-16 unit and a
  // 4-byte sequence yields two.
  out.reserve(text.size());
  size_t i = 0;
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  while (i < text.size()) {
    uint8_t b = byte(i);
    // Any byte that does not start a complete, valid sequence becomes U+FFFD and is consumed
    // alone, so decoding picks up again at the next byte.
    uint32_t c = 0xFFFD;
    size_t len = 1;
    if (b < 0x80) {
      c = b;
    } else if (b >= 0xC2 && b <= 0xDF && i + 1 < text.size() && (byte(i + 1) & 0xC0) == 0x80) {
      c = ((b & 0x1F) << 6) | (byte(i + 1) & 0x3F);
      len = 2;
    } else if (b >= 0xE0 && b <= 0xEF && i + 2 < text.size() && (byte(i + 1) & 0xC0) == 0x80 &&
               (byte(i + 2) & 0xC0) == 0x80) {
      c = ((b & 0x0F) << 12) | ((byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F);
      // Overlong three-byte forms and encoded surrogates become U+FFFD but still consume all three
      // bytes.
      if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
      len = 3;
    } else if (b >= 0xF0 && b <= 0xF4 && i + 3 < text.size() && (byte(i + 1) & 0xC0) == 0x80 &&
               (byte(i + 2) & 0xC0) == 0x80 && (byte(i + 3) & 0xC0) == 0x80) {
      c = ((b & 0x07) << 18) | ((byte(i + 1) & 0x3F) << 12) | ((byte(i + 2) & 0x3F) << 6) | (byte(i + 3) & 0x3F);
      // Lead byte 0xF4 can reach 0x13FFFF, so this check keeps code points at or below 0x10FFFF.
      if (c < 0x10000 || c > 0x10FFFF) c = 0xFFFD;
      len = 4;
    }
    // Code points above the BMP are split into a surrogate pair, the reverse of the join in
    // PlatformUtf16ToUtf8.
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += len;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Under LeakSanitizer: the system libraries behind the window and the fonts
// keep process-wide caches that they never free (fontconfig's configuration,
// the D-Bus connection SDL opens, the X and GL client libraries). They are
// not leaks of ours; everything else still reports. (Kept in this file, which
// every program links, so that the linker never drops it.)

extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() {
  // Each line is one suppression that matches a library name in a leak's stack.
  return "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n"
         "leak:libX11.so\n"
         "leak:libGLX\n"
         "leak:libGL.so\n"
         "leak:libEGL\n"
         "leak:swrast_dri.so\n"
         "leak:libSDL2\n";
}
