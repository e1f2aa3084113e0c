// The headless back end's input script (backend.h gives the format): parsed
// once, then played into the device state frame by frame.
#include "platform/backends/input_script.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/backends/backend.h"
#include "platform/images/image_codec.h"
#include "platform/terminal.h"
#include "platform/window/devices.h"

namespace {

// Holds the parsed events and the index of the next one to play; PlayInputScript advances next and
// may rebuild events.
struct Script {
  std::mutex mutex;
  std::vector<InputScriptEvent> events;  // in frame order, stable
  // Events before this index have already been applied.
  size_t next = 0;
};

Script& TheScript() {
  static Script s;
  return s;
}

// Parses the whole string as a decimal number: empty text or trailing characters fail, e.g. "12x"
// is rejected while "-5" gives -5.
bool ParseInt(const std::string& text, int64_t& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0') return false;
  out = v;
  return true;
}

int PadButtonIndex(const std::string& name) {
  // A name's position in this list is its button index; the loop reads only the first ButtonCount
  // names.
  static const char* kNames[] = {"a",  "b",  "x",  "y",  "back", "guide", "start", "ls",
                                 "rs", "lb", "rb", "up", "down", "left",  "right"};
  for (int i = 0; i < PadDevice::ButtonCount; ++i)
    if (name == kNames[i]) return i;
  return -1;
}

int PadAxisIndex(const std::string& name) {
  static const char* kNames[] = {"lx", "ly", "rx", "ry", "lt", "rt"};
  for (int i = 0; i < PadDevice::AxisCount; ++i)
    if (name == kNames[i]) return i;
  return -1;
}

// -1 stands for "none" (the pad is disconnected); -2 marks an unknown name, which Valid rejects.
int32_t PadTypeOf(const std::string& name) {
  if (name == "xbox360") return kPlatformPadXbox360;
  if (name == "xboxone") return kPlatformPadXboxOne;
  if (name == "ps3") return kPlatformPadDualShock3;
  if (name == "ps4") return kPlatformPadDualShock4;
  if (name == "ps5") return kPlatformPadDualSense;
  if (name == "switchpro") return kPlatformPadSwitchPro;
  if (name == "other") return kPlatformPadOther;
  if (name == "none") return -1;
  return -2;
}

// 0 marks an unknown name, which Valid rejects.
int32_t MouseButtonOf(const std::string& name) {
  if (name == "left") return kPlatformMouseLeft;
  if (name == "right") return kPlatformMouseRight;
  if (name == "middle") return kPlatformMouseMiddle;
  return 0;
}

// Checks an event's arguments; false for a line that cannot be played.
bool Valid(const InputScriptEvent& e) {
  const auto& k = e.kind;
  const auto& a = e.args;
  int64_t n;
  if (k == "key+" || k == "key-" || k == "tap" || k == "quicktap")
    return a.size() == 1 && DirectInputCodeOfName(a[0]) >= 0;
  if (k == "mouse") return a.size() == 2 && ParseInt(a[0], n) && ParseInt(a[1], n);
  if (k == "button+" || k == "button-") return a.size() == 1 && MouseButtonOf(a[0]) != 0;
  if (k == "wheel") return a.size() == 1 && ParseInt(a[0], n);
  if (k == "pad") return a.size() == 1 && PadTypeOf(a[0]) != -2;
  if (k == "padbutton+" || k == "padbutton-") return a.size() == 1 && PadButtonIndex(a[0]) >= 0;
  // The range check here means Apply's int16_t cast later keeps the value intact.
  if (k == "padaxis") return a.size() == 2 && PadAxisIndex(a[0]) >= 0 && ParseInt(a[1], n) && n >= -32768 && n <= 32767;
  if (k == "touch+") return a.size() == 3 && ParseInt(a[0], n) && ParseInt(a[1], n) && ParseInt(a[2], n);
  if (k == "touch-") return a.size() == 1 && ParseInt(a[0], n);
  if (k == "active") return a.size() == 1 && (a[0] == "0" || a[0] == "1");
  if (k == "close") return a.empty();
  if (k == "answer") return a.size() == 1 && (a[0] == "ok" || a[0] == "cancel" || a[0] == "yes" || a[0] == "no");
  if (k == "shot" || k == "toolshot") return a.size() == 1;
  if (k == "toolclick") return a.size() == 2 && ParseInt(a[0], n) && ParseInt(a[1], n);
  if (k == "toolclose") return a.empty();
  // A text line with nothing after the kind has no argument and fails this check.
  if (k == "text") return a.size() == 1 && !a[0].empty();
  // Unknown kinds fail.
  return false;
}

// Writes the frame shown last as a PNG file; a frame not shown yet or a file
// that cannot be written is reported on standard error.
void WriteShot(const PixelStore& shown, const std::string& path) {
  // The frame is copied into a shared PixelStore because SurfaceView takes its pixels as a shared
  // pointer.
  auto frame = std::make_shared<PixelStore>(shown);
  std::vector<uint8_t> bytes;
  // An empty frame (nothing presented yet, or a closed tool window) and a failed encoding produce
  // the same message.
  if (frame->width <= 0 || frame->height <= 0 ||
      !EncodePng(SurfaceView{frame, 0, 0, frame->width, frame->height}, 6, bytes)) {
    PlatformPrintLine("input script: no frame to write to " + path);
    return;
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose is checked as well, because buffered bytes can still fail to reach the file at that
  // point.
  if (f) ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    // errno is saved before remove can change it, and a partly written file is removed.
    const int error = errno;
    if (f) std::remove(path.c_str());
    PlatformPrintLine("input script: cannot write " + path + " (" + std::strerror(error) + ")");
  }
}

// Applies one event to the device state; releases due in a later frame, and tool events that need
// the script unlocked, are appended to later for PlayInputScript.
void Apply(const InputScriptEvent& e, std::vector<InputScriptEvent>& later) {
  DeviceState& d = Devices();
  const auto& a = e.args;
  // Arguments have already passed Valid; values are clamped into int32_t, so "mouse 5000000000 0"
  // puts the pointer at x 2147483647.
  const auto num = [&](size_t i) {
    int64_t v = 0;
    ParseInt(a[i], v);
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  if (e.kind == "key+" || e.kind == "tap") {
    PressKey(static_cast<uint8_t>(DirectInputCodeOfName(a[0])), true);
    // The release is scheduled for the next frame: a tap at frame 3 adds a key- at frame 4.
    if (e.kind == "tap") later.push_back({e.frame + 1, "key-", a});
  } else if (e.kind == "key-") {
    PressKey(static_cast<uint8_t>(DirectInputCodeOfName(a[0])), false);
  } else if (e.kind == "quicktap") {
    // Both presses happen in this same call, before the next frame.
    PressKey(static_cast<uint8_t>(DirectInputCodeOfName(a[0])), true);
    PressKey(static_cast<uint8_t>(DirectInputCodeOfName(a[0])), false);
  } else if (e.kind == "mouse") {
    d.mouseX = num(0);
    d.mouseY = num(1);
  } else if (e.kind == "button+" || e.kind == "button-") {
    PressMouseButton(MouseButtonOf(a[0]), e.kind == "button+");
  } else if (e.kind == "wheel") {
    d.wheel += num(0);
  } else if (e.kind == "pad") {
    int32_t type = PadTypeOf(a[0]);
    // The pad is reset as a whole, so a former pad's buttons and axes do not carry over; "none"
    // leaves it disconnected with type 0.
    d.pads[0] = PadDevice{};
    d.pads[0].connected = type >= 0;
    d.pads[0].type = std::max(0, type);
    if (type >= 0) d.pads[0].name = "Scripted " + a[0] + " pad";
  } else if (e.kind == "padbutton+" || e.kind == "padbutton-") {
    PressPadButton(d.pads[0], PadButtonIndex(a[0]), e.kind == "padbutton+");
  } else if (e.kind == "padaxis") {
    // Valid has already checked both the axis index and the value's range.
    d.pads[0].axes[PadAxisIndex(a[0])] = static_cast<int16_t>(num(1));
  } else if (e.kind == "touch+") {
    // The first touch+ for an id adds a point; later ones move it.
    int64_t id = num(0);
    auto it = std::find_if(d.touches.begin(), d.touches.end(), [&](const auto& t) { return t.id == id; });
    if (it == d.touches.end()) it = d.touches.insert(d.touches.end(), TouchDevicePoint{id, 0, 0, 0});
    it->x = num(1);
    it->y = num(2);
  } else if (e.kind == "touch-") {
    int64_t id = num(0);
    // Removes every point with this id; an unknown id changes nothing.
    d.touches.erase(std::remove_if(d.touches.begin(), d.touches.end(), [&](const auto& t) { return t.id == id; }),
                    d.touches.end());
  } else if (e.kind == "active") {
    d.active = a[0] == "1";
  } else if (e.kind == "close") {
    d.closeRequested = true;
    d.quit = true;
  } else if (e.kind == "answer") {
    PlatformHeadlessQueueAnswer(a[0] == "ok"       ? PlatformMessageBoxAnswer::Ok
                                : a[0] == "cancel" ? PlatformMessageBoxAnswer::Cancel
                                : a[0] == "yes"    ? PlatformMessageBoxAnswer::Yes
                                                   : PlatformMessageBoxAnswer::No);
  } else if (e.kind == "text") {
    // Appended, so several text events before the next read accumulate.
    d.typedText += a[0];
  } else if (e.kind == "shot") {
    // Writes the frame shown last at the moment this event plays, that is, once its frame is due.
    WriteShot(PlatformHeadlessLastFrame(), a[0]);
  } else if (e.kind == "toolshot") {
    WriteShot(d.toolFrame, a[0]);
  } else if (e.kind == "toolclick" || e.kind == "toolclose") {
    // Delivered once the script is unlocked: the handler may pump messages.
    later.push_back(e);
  }
}

}  // namespace

// Parses the whole script, drops lines that cannot be read (adding "line N: text" to problems when
// given) and sorts stably by frame, so events of the same frame keep their line order.
std::vector<InputScriptEvent> ParseInputScript(std::string_view text, std::vector<std::string>* problems) {
  std::vector<InputScriptEvent> events;
  std::istringstream in{std::string(text)};
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    // "#" starts a comment, except where it begins a key code ("#28").
    for (size_t pos = line.find('#'); pos != std::string::npos; pos = line.find('#', pos + 1)) {
      bool wordStart = pos == 0 || line[pos - 1] == ' ' || line[pos - 1] == '\t';
      bool code = pos + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[pos + 1]));
      // E.g. "3 key+ #28" keeps the key code, while "3 tap Z # press" is cut at the "#".
      if (wordStart && !code) {
        line.erase(pos);
        break;
      }
    }
    std::istringstream words(line);
    std::string frameText;
    // A blank or comment-only line has no words and is skipped without being reported.
    if (!(words >> frameText)) continue;
    InputScriptEvent e;
    int64_t frame;
    // The frame must be non-negative and fit in int32_t; a line holding only a frame is reported.
    if (!ParseInt(frameText, frame) || frame < 0 || frame > INT32_MAX || !(words >> e.kind)) {
      if (problems) problems->push_back("line " + std::to_string(lineNumber) + ": " + line);
      continue;
    }
    e.frame = static_cast<int32_t>(frame);
    if (e.kind == "text") {
      // The typed text is the rest of the line, inner spaces kept.
      std::string rest;
      std::getline(words, rest);
      const size_t first = rest.find_first_not_of(" \t");
      // A trailing "\r" is trimmed too, so files with CRLF line endings type no carriage return;
      // e.g. "0 text  hello world \r" gives "hello world".
      const size_t last = rest.find_last_not_of(" \t\r");
      if (first != std::string::npos) e.args.push_back(rest.substr(first, last - first + 1));
    } else {
      for (std::string w; words >> w;) e.args.push_back(w);
    }
    if (!Valid(e)) {
      if (problems) problems->push_back("line " + std::to_string(lineNumber) + ": " + line);
      continue;
    }
    events.push_back(std::move(e));
  }
  std::stable_sort(events.begin(), events.end(), [](const auto& x, const auto& y) { return x.frame < y.frame; });
  return events;
}

// Replaces any previous script even when some lines failed, and starts it from the first event;
// returns whether every line was read.
bool PlatformHeadlessLoadInputScript(std::string_view text) {
  std::vector<std::string> problems;
  auto events = ParseInputScript(text, &problems);
  for (const auto& p : problems) PlatformPrintLine("input script: cannot read " + p);
  auto& s = TheScript();
  std::lock_guard lock(s.mutex);
  s.events = std::move(events);
  s.next = 0;
  return problems.empty();
}

void LoadInputScriptFromEnvironment() {
  const char* path = PlatformSetting("VARN_INPUT_SCRIPT");
  if (!path) return;
  // A file that cannot be used is reported and is not loaded.
  if (const std::string problem = PlatformSettingFileProblem(path); !problem.empty()) {
    PlatformPrintLine(std::string("VARN_INPUT_SCRIPT=") + path + ": " + problem);
    return;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  PlatformHeadlessLoadInputScript(text.str());
}

// Applies every event whose frame is at most the given frame, in order, while holding the lock;
// tool events are delivered only after the lock is released, since their handlers may pump
// messages and re-enter.
void PlayInputScript(int32_t frame) {
  std::vector<InputScriptEvent> toolEvents;
  {
    auto& s = TheScript();
    std::lock_guard lock(s.mutex);
    std::vector<InputScriptEvent> later;
    while (s.next < s.events.size() && s.events[s.next].frame <= frame) Apply(s.events[s.next++], later);
    for (auto it = later.begin(); it != later.end();) {
      if (it->kind == "toolclick" || it->kind == "toolclose") {
        toolEvents.push_back(*it);
        it = later.erase(it);
      } else {
        ++it;
      }
    }
    // Releases are merged back in: the played prefix is dropped, the new events are appended and
    // the list is re-sorted stably, so a release lands after events already queued for its frame.
    if (!later.empty()) {
      // Taps release in a later frame: merge them into the remaining events.
      std::vector<InputScriptEvent> rest(s.events.begin() + static_cast<std::ptrdiff_t>(s.next), s.events.end());
      rest.insert(rest.end(), later.begin(), later.end());
      std::stable_sort(rest.begin(), rest.end(), [](const auto& x, const auto& y) { return x.frame < y.frame; });
      s.events = std::move(rest);
      // next restarts at 0 because the played events were dropped.
      s.next = 0;
    }
  }
  for (const InputScriptEvent& e : toolEvents) {
    if (e.kind == "toolclose") {
      PlatformDeliverToolEvent(kPlatformToolClose, 0, 0);
    } else {
      // Coordinates have already passed Valid and are clamped into int32_t.
      int64_t x = 0, y = 0;
      ParseInt(e.args[0], x);
      ParseInt(e.args[1], y);
      auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
      PlatformDeliverToolEvent(kPlatformToolClick, clamp(x), clamp(y));
    }
  }
}

void PlatformHeadlessResetDevices() {
  // Resets the devices and forgets the script, including any events not yet played.
  Devices() = DeviceState{};
  auto& s = TheScript();
  std::lock_guard lock(s.mutex);
  s.events.clear();
  s.next = 0;
}

// Counts unplayed events due at the current present count; since the list is sorted by frame,
// these are the events at the front of the queue.
int32_t PlatformHeadlessDueInputEvents() {
  const int32_t frame = PlatformHeadlessPresentCount();
  auto& s = TheScript();
  std::lock_guard lock(s.mutex);
  int32_t due = 0;
  for (size_t i = s.next; i < s.events.size(); ++i) due += s.events[i].frame <= frame ? 1 : 0;
  return due;
}
