// The operations the player needs from its platform: handles, log, locks,
// message boxes, clocks and ending the program. Each forwards to the back end
// chosen once at start-up (see backend.h). Images and drawing are declared in
// graphics.h, fonts and text in fonts.h, the window and devices in window.h;
// this header includes them all.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------
// Handles.
//
// A handle is a positive int32: bits 24..29 the kind, bits 16..23 a generation
// counter, bits 0..15 the slot. A stale handle (its slot since released and
// reused) never reaches the new object. -1 means none; 0 is never a handle.
// A handle freed by a bulk delete, which its owners may still hold, is never
// handed out again: its slot skips that generation, and a slot with none left
// is retired.

// The record a handle owns. Its destructor is the kind's release step.
struct PlatformHandleRecord {
  virtual ~PlatformHandleRecord() = default;
  // One line describing the record, for the handle dump.
  virtual std::string Dump() const { return {}; }
};

constexpr int32_t kPlatformMaxHandleKinds = 64;
constexpr int32_t kPlatformMaxHandlesPerKind = 0x10000;

// Registers a kind (1..63) with its name and the most handles it may have at
// once (at most 65536). Registering a kind twice keeps the first registration.
bool PlatformRegisterHandleType(int32_t kind, const char* name, int32_t maxHandles);
bool PlatformIsHandleTypeRegistered(int32_t kind);
// Handles of the kind are never handed out twice: a slot is retired when its
// generation would come round again.
void PlatformSetHandleTypeNeverReused(int32_t kind);
// Adds a handle owning `record`; -1 when the kind is unknown or full.
int32_t PlatformAddHandle(int32_t kind, std::unique_ptr<PlatformHandleRecord> record);
// The record of a live handle of that kind, else nullptr.
PlatformHandleRecord* PlatformGetHandleRecord(int32_t handle, int32_t kind);
template <class T>
T* PlatformGetHandleRecordAs(int32_t handle, int32_t kind) {
  return static_cast<T*>(PlatformGetHandleRecord(handle, kind));
}
int32_t PlatformHandleKind(int32_t handle);
// Releases a handle of any kind: 0 on success, -1 when it is not live.
int32_t PlatformCloseHandle(int32_t handle);
// Releases every handle of a kind; returns how many were released. None of
// their values names a handle again.
int32_t PlatformDeleteAllHandlesOfKind(int32_t kind);
int32_t PlatformGetHandleCountOfKind(int32_t kind);
// One line per live handle of the kind (its Dump text).
std::vector<std::string> PlatformDumpHandles(int32_t kind);

// ---------------------------------------------------------------------------
// Log. Lines go to the back end's log (standard error when VARN_LOG is set)
// and to a short in-memory tail that tests can read.

void PlatformSetLogEnabled(int32_t enabled);
void PlatformWriteLog(std::string_view utf8);
void PlatformWriteLogWide(std::u16string_view text);
std::vector<std::string> PlatformLogTail();
void PlatformClearLogTail();

// ---------------------------------------------------------------------------
// Locks: a recursive critical section.

struct PlatformLockObject {
  std::recursive_mutex mutex;
};
void PlatformInitLock(PlatformLockObject* lock);
void PlatformLock(PlatformLockObject* lock);
void PlatformUnlock(PlatformLockObject* lock);

// ---------------------------------------------------------------------------
// Message boxes (no owner window). Returns the button chosen.

enum class PlatformMessageBoxButtons : int32_t { Ok = 0, OkCancel = 1, YesNo = 4 };
enum class PlatformMessageBoxAnswer : int32_t { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

PlatformMessageBoxAnswer PlatformMessageBox(std::string_view textUtf8, std::string_view captionUtf8,
                                            PlatformMessageBoxButtons buttons = PlatformMessageBoxButtons::Ok);
PlatformMessageBoxAnswer PlatformMessageBoxWide(std::u16string_view text, std::u16string_view caption,
                                                PlatformMessageBoxButtons buttons = PlatformMessageBoxButtons::Ok);

// ---------------------------------------------------------------------------
// Clocks. Real time with the window back end; a virtual clock headless.

int32_t PlatformGetTimeMs();
int64_t PlatformGetTimeUs();
void PlatformWait(int32_t milliseconds);
// The tick count: the milliseconds since the system started, cut to 32 bits
// (it wraps after about 49.7 days), so that separate runs read different
// counts. Headless, the virtual clock's milliseconds, so that a headless
// run is the same every time.
uint32_t PlatformGetTickCount();

// ---------------------------------------------------------------------------
// Ending the program.
//
// Every place that ends the program calls EndProgram. It throws ProgramEnd,
// which main() catches to return the exit status after an orderly unwind;
// tests catch it to see that the program would have ended. Call it on the
// main thread only.

struct ProgramEnd {
  int32_t exitCode;
};
[[noreturn]] void EndProgram(int32_t exitCode);

// Shuts the platform layer down: releases every handle of every kind.
void PlatformEnd();

// Reads a whole file through the data-file layer (folders and archives);
// false when it cannot be opened or read whole.
bool PlatformReadWholeFile(std::string_view pathUtf8, std::vector<uint8_t>& bytes);

// UTF-16 <-> UTF-8 for the layer's own use (invalid units become U+FFFD).
std::string PlatformUtf16ToUtf8(std::u16string_view text);
std::u16string PlatformUtf8ToUtf16(std::string_view text);

#include "platform/render/graphics.h"
#include "platform/sound/sound.h"
#include "platform/text/fonts.h"
#include "platform/window/window.h"
