// Keyboard, mouse, game controller and touch operations over the device
// state, and the two pad records made from a controller in the standard
// layout.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/backends/backend.h"
#include "platform/window/devices.h"

namespace {

// Pad numbers 1 and 4097 (pad 1 with the keyboard) name the first pad; 2..4
// the others.
PadDevice* Pad(int32_t pad) {
  // Only the low 12 bits choose the pad, so 4097 (0x1001) and 1 both give index 0; pad 0, pad 5
  // and a pad not connected give null, which each caller turns into its failure value.
  int32_t index = (pad & 0xFFF) - 1;
  if (index < 0 || index >= 4) return nullptr;
  PadDevice& p = Devices().pads[index];
  return p.connected ? &p : nullptr;
}

// A stick axis -32768..32767 to -1000..1000 with the dead zone.
int32_t StickAxis(int16_t value, double deadZone) {
  // Values past the dead zone are not rescaled: with zone 0.2, 5000 (0.15) reads 0 and 8000 reads
  // 244.
  double v = value / 32767.0;
  if (std::fabs(v) < deadZone) return 0;
  // -32768 divides to just below -1 and the clamp keeps it at -1000; 16384 gives 500.
  return std::clamp(static_cast<int32_t>(std::lround(v * 1000.0)), -1000, 1000);
}

// A trigger 0..32767 to -1000..1000 (released -1000), as DirectInput axes.
int32_t TriggerAxis(int16_t value) {
  // 0 gives -1000, 16384 gives 0 and 32767 gives 1000; the product stays within 32 bits, at most
  // about 65.5 million.
  return std::clamp(static_cast<int32_t>(value) * 2000 / 32767 - 1000, -1000, 1000);
}

bool IsXInput(int32_t type) { return type == kPlatformPadXbox360 || type == kPlatformPadXboxOne; }
bool IsSwitch(int32_t type) { return type >= kPlatformPadJoyConL && type <= kPlatformPadSwitchOther; }

// Directions are hundredths of a degree clockwise from up, -1 centred; diagonals are checked
// first, and opposite directions held together fall to the first single match, so up with down
// gives 0.
int32_t Hat(const PadDevice& p) {
  const bool up = p.buttons[PadDevice::DpadUp], down = p.buttons[PadDevice::DpadDown];
  const bool left = p.buttons[PadDevice::DpadLeft], right = p.buttons[PadDevice::DpadRight];
  if (up && right) return 4500;
  if (down && right) return 13500;
  if (down && left) return 22500;
  if (up && left) return 31500;
  if (up) return 0;
  if (right) return 9000;
  if (down) return 18000;
  if (left) return 27000;
  return -1;
}

// DirectInput button order: XInput pads A, B, X, Y, LB, RB, back, start,
// left stick, right stick; PlayStation-like pads square, cross, circle,
// triangle, L1, R1, L2, R2, share, options, L3, R3, PS; Switch pads B, A, Y,
// X, L, R, ZL, ZR, minus, plus, left stick, right stick, home.
void DirectInputButtons(const PadDevice& p, uint8_t out[32]) {
  // Unused slots stay 0 and a held button is 128.
  std::memset(out, 0, 32);
  const auto b = [&](int i) { return static_cast<uint8_t>(p.buttons[i] ? 128 : 0); };
  // A trigger counts as held once past 8000 of its 32767 travel.
  const auto trig = [&](int axis) { return static_cast<uint8_t>(p.axes[axis] > 8000 ? 128 : 0); };
  if (IsXInput(p.type)) {
    const int order[] = {PadDevice::A,
                         PadDevice::B,
                         PadDevice::X,
                         PadDevice::Y,
                         PadDevice::LeftShoulder,
                         PadDevice::RightShoulder,
                         PadDevice::Back,
                         PadDevice::Start,
                         PadDevice::LeftStick,
                         PadDevice::RightStick};
    // XInput-type pads give ten buttons and no trigger buttons; their triggers are on the z axis.
    for (int i = 0; i < 10; ++i) out[i] = b(order[i]);
    return;
  }
  if (IsSwitch(p.type)) {
    // The standard layout places Nintendo's B at the bottom (A position).
    out[0] = b(PadDevice::A);
    out[1] = b(PadDevice::B);
    out[2] = b(PadDevice::X);
    out[3] = b(PadDevice::Y);
  } else {
    // Other pads put the left face button first, so slots 0..3 hold left, bottom, right and top.
    out[0] = b(PadDevice::X);
    out[1] = b(PadDevice::A);
    out[2] = b(PadDevice::B);
    out[3] = b(PadDevice::Y);
  }
  // Slots 4..12 are the same for Switch and other pads, thirteen buttons in all.
  out[4] = b(PadDevice::LeftShoulder);
  out[5] = b(PadDevice::RightShoulder);
  out[6] = trig(PadDevice::TriggerLeft);
  out[7] = trig(PadDevice::TriggerRight);
  out[8] = b(PadDevice::Back);
  out[9] = b(PadDevice::Start);
  out[10] = b(PadDevice::LeftStick);
  out[11] = b(PadDevice::RightStick);
  out[12] = b(PadDevice::Guide);
}

// The mouse buttons by their index in the change queue.
constexpr int32_t kMouseButtonBits[3] = {kPlatformMouseLeft, kPlatformMouseRight, kPlatformMouseMiddle};

}  // namespace

DeviceState& Devices() {
  // One state for the process, made on first use.
  static DeviceState state;
  return state;
}

void PressKey(uint8_t code, bool down) {
  DeviceState& d = Devices();
  // Change decides what reads see: a key seen as up goes down at once; released again before any
  // read, it stays down and the release waits until ShowWaitingInputChanges runs after a read.
  d.keys[code] = d.keyChanges.Change(code, d.keys[code] != 0, down) ? 1 : 0;
}

void PressMouseButton(int32_t bit, bool down) {
  DeviceState& d = Devices();
  for (size_t i = 0; i < 3; ++i) {
    // A bit other than the three mouse bits changes nothing.
    if (kMouseButtonBits[i] != bit) continue;
    if (d.mouseChanges.Change(i, (d.mouseButtons & bit) != 0, down))
      d.mouseButtons |= bit;
    else
      d.mouseButtons &= ~bit;
  }
}

void PressPadButton(PadDevice& pad, int32_t button, bool down) {
  // Out-of-range buttons are ignored, so they never index the arrays.
  if (button < 0 || button >= PadDevice::ButtonCount) return;
  const auto i = static_cast<size_t>(button);
  pad.buttons[i] = pad.buttonChanges.Change(i, pad.buttons[i] != 0, down) ? 1 : 0;
}

void ReleaseAllKeys() {
  DeviceState& d = Devices();
  std::fill(std::begin(d.keys), std::end(d.keys), 0);
  // The queue is cleared too, so presses waiting for a read do not turn keys back on after the
  // focus is lost; mouse and pad buttons are left as they are.
  d.keyChanges.Clear();
}

void ShowWaitingInputChanges() {
  DeviceState& d = Devices();
  // Only a keyboard read sets inputRead, so waiting changes of every device wait for the program
  // to read the keyboard; clearing the flag first lets one read show just one change per button.
  if (!d.inputRead) return;
  d.inputRead = false;
  // The toggles flip between 0 and 1, the only values that PressKey and PressPadButton store.
  d.keyChanges.Seen([&](size_t i) { d.keys[i] ^= 1; });
  d.mouseChanges.Seen([&](size_t i) { d.mouseButtons ^= kMouseButtonBits[i]; });
  for (PadDevice& pad : d.pads) pad.buttonChanges.Seen([&](size_t i) { pad.buttons[i] ^= 1; });
}

void PadDirectInputState(const PadDevice& p, double deadZone, PlatformJoypadDirectInputState& out) {
  out = PlatformJoypadDirectInputState{};
  out.x = StickAxis(p.axes[PadDevice::LeftX], deadZone);
  out.y = StickAxis(p.axes[PadDevice::LeftY], deadZone);
  const int32_t rightX = StickAxis(p.axes[PadDevice::RightX], deadZone);
  const int32_t rightY = StickAxis(p.axes[PadDevice::RightY], deadZone);
  // XInput-type and Switch pads put the right stick on rx/ry; Switch pads leave z at 0, so ZL and
  // ZR appear only as buttons 6 and 7.
  if (IsXInput(p.type) || IsSwitch(p.type)) {
    out.rx = rightX;
    out.ry = rightY;
    // XInput pads report both triggers on one axis, as DirectInput shows them.
    if (IsXInput(p.type))
      out.z =
          std::clamp((p.axes[PadDevice::TriggerLeft] - p.axes[PadDevice::TriggerRight]) * 1000 / 32767, -1000, 1000);
  } else {
    // Other pads put the right stick on z/rz and the triggers on rx/ry, where a released trigger
    // reads -1000.
    out.z = rightX;
    out.rz = rightY;
    out.rx = TriggerAxis(p.axes[PadDevice::TriggerLeft]);
    out.ry = TriggerAxis(p.axes[PadDevice::TriggerRight]);
  }
  // Only the first hat is set.
  out.pov[0] = Hat(p);
  DirectInputButtons(p, out.buttons);
}

bool PadXInputState(const PadDevice& p, double deadZone, PlatformJoypadXInputState& out) {
  out = PlatformJoypadXInputState{};
  // A pad not of an XInput type gives false with `out` zeroed.
  if (!IsXInput(p.type)) return false;
  const int order[16] = {PadDevice::DpadUp,
                         PadDevice::DpadDown,
                         PadDevice::DpadLeft,
                         PadDevice::DpadRight,
                         PadDevice::Start,
                         PadDevice::Back,
                         PadDevice::LeftStick,
                         PadDevice::RightStick,
                         PadDevice::LeftShoulder,
                         PadDevice::RightShoulder,
                         -1,
                         -1,
                         PadDevice::A,
                         PadDevice::B,
                         PadDevice::X,
                         PadDevice::Y};
  // Slots 10 and 11 have no button and stay 0.
  for (int i = 0; i < 16; ++i) out.buttons[i] = order[i] >= 0 && p.buttons[order[i]] ? 1 : 0;
  // 32767 gives 255 and 16384 gives 127; negative values clamp to 0.
  out.leftTrigger = static_cast<uint8_t>(std::clamp(p.axes[PadDevice::TriggerLeft] * 255 / 32767, 0, 255));
  out.rightTrigger = static_cast<uint8_t>(std::clamp(p.axes[PadDevice::TriggerRight] * 255 / 32767, 0, 255));
  auto stick = [&](int16_t v, bool flip) {
    // The same dead-zone test as StickAxis; values outside it pass unscaled.
    if (std::fabs(v / 32767.0) < deadZone) return int16_t{0};
    // The y axes are flipped because the standard layout has y down: -v - 1 maps -32768 to 32767
    // and 32767 to -32768 without leaving 16 bits.
    int32_t s = flip ? -static_cast<int32_t>(v) - 1 : v;
    return static_cast<int16_t>(std::clamp(s, -32768, 32767));
  };
  out.thumbLX = stick(p.axes[PadDevice::LeftX], false);
  out.thumbLY = stick(p.axes[PadDevice::LeftY], true);
  out.thumbRX = stick(p.axes[PadDevice::RightX], false);
  out.thumbRY = stick(p.axes[PadDevice::RightY], true);
  return true;
}

int32_t PadButtonsWord(const PadDevice& p, double deadZone) {
  PlatformJoypadDirectInputState s;
  PadDirectInputState(p, deadZone, s);
  int32_t word = 0;
  // The d-pad and the left stick (past half its travel) give the directions.
  if (p.buttons[PadDevice::DpadDown] || s.y > 500) word |= 1;
  if (p.buttons[PadDevice::DpadLeft] || s.x < -500) word |= 2;
  if (p.buttons[PadDevice::DpadRight] || s.x > 500) word |= 4;
  if (p.buttons[PadDevice::DpadUp] || s.y < -500) word |= 8;
  // DirectInput button k sets bit 4 + k, so the first button is 0x10.
  for (int k = 0; k < 28; ++k)
    if (s.buttons[k]) word |= 0x10 << k;
  return word;
}

// ---------------------------------------------------------------------------

int32_t PlatformGetKeyboardState(uint8_t keys[256]) {
  if (!keys) return -1;
  DeviceState& d = Devices();
  std::memcpy(keys, d.keys, 256);
  // This marks the read that ShowWaitingInputChanges waits for.
  d.inputRead = true;
  return 0;
}

int32_t PlatformGetMousePosition(int32_t* x, int32_t* y) {
  if (x) *x = Devices().mouseX;
  if (y) *y = Devices().mouseY;
  return 0;
}

int32_t PlatformSetMousePosition(int32_t x, int32_t y) {
  // The state is set at once, so a read before the back end reports the move sees the new
  // position.
  Devices().mouseX = x;
  Devices().mouseY = y;
  PlatformGetBackend().WarpMouse(x, y);
  return 0;
}

int32_t PlatformGetMouseButtons() { return Devices().mouseButtons; }

int32_t PlatformGetMouseWheel(int32_t clear) {
  int32_t w = Devices().wheel;
  // A non-zero `clear` empties the wheel count after it is read.
  if (clear) Devices().wheel = 0;
  return w;
}

int32_t PlatformGetMouseVisible() { return Devices().mouseVisible ? 1 : 0; }

int32_t PlatformSetMouseVisible(int32_t visible) {
  Devices().mouseVisible = visible != 0;
  // The back end is asked to apply the window settings, visibility among them.
  PlatformGetBackend().ApplyWindowSettings();
  return 0;
}

int32_t PlatformGetJoypadButtons(int32_t pad) {
  PadDevice* p = Pad(pad);
  // A missing pad gives 0, the same as a connected pad with nothing held.
  return p ? PadButtonsWord(*p, Devices().deadZone) : 0;
}

int32_t PlatformGetJoypadDirectInputState(int32_t pad, PlatformJoypadDirectInputState* state) {
  if (!state) return -1;
  PadDevice* p = Pad(pad);
  if (!p) {
    *state = PlatformJoypadDirectInputState{};
    return -1;
  }
  PadDirectInputState(*p, Devices().deadZone, *state);
  return 0;
}

int32_t PlatformGetJoypadXInputState(int32_t pad, PlatformJoypadXInputState* state) {
  PadDevice* p = Pad(pad);
  PlatformJoypadXInputState scratch;
  // A null state still gets a return value, through a scratch record.
  if (!state) state = &scratch;
  if (!p) {
    *state = PlatformJoypadXInputState{};
    return -1;
  }
  // Connected pads of other types give -1 with the state zeroed.
  return PadXInputState(*p, Devices().deadZone, *state) ? 0 : -1;
}

int32_t PlatformGetJoypadType(int32_t pad) {
  PadDevice* p = Pad(pad);
  return p ? p->type : -1;
}

std::string PlatformGetJoypadName(int32_t pad) {
  PadDevice* p = Pad(pad);
  return p ? p->name : std::string();
}

int32_t PlatformIsJoypadXInput(int32_t pad) {
  PadDevice* p = Pad(pad);
  // -1 for a missing pad, 0 for a connected pad of another type.
  return p ? (IsXInput(p->type) ? 1 : 0) : -1;
}

int32_t PlatformSetJoypadDeadZone(int32_t, double zone) {
  // The pad number is ignored: one dead zone, clamped to 0..1, serves every pad.
  Devices().deadZone = std::clamp(zone, 0.0, 1.0);
  return 0;
}

int32_t PlatformGetTouchCount() { return static_cast<int32_t>(Devices().touches.size()); }

int32_t PlatformGetTouchPoint(int32_t index, int32_t* x, int32_t* y, int32_t* id, int32_t* device) {
  const auto& t = Devices().touches;
  if (index < 0 || index >= static_cast<int32_t>(t.size())) return -1;
  if (x) *x = t[index].x;
  if (y) *y = t[index].y;
  // The id is cut to 32 bits.
  if (id) *id = static_cast<int32_t>(t[index].id);
  if (device) *device = t[index].device;
  return 0;
}
