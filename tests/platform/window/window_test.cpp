// The window back end under a virtual X server: a window of a given size
// shows a known frame, read back from the X server with xwd.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/backends/backend.h"
#include "platform/backends/sdl_library.h"
#include "platform/backends/sdl_message_box.h"
#include "platform/backends/x11_display.h"
#include "platform/platform.h"
#include "support/virtual_display.h"

namespace {

uint32_t Be32(const std::vector<uint8_t>& d, size_t at) {
  return (uint32_t{d[at]} << 24) | (uint32_t{d[at + 1]} << 16) | (uint32_t{d[at + 2]} << 8) | d[at + 3];
}

// The root window as (r, g, b) triples, from xwd's dump format.
struct Screenshot {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> rgb;
  uint32_t At(int32_t x, int32_t y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

bool ReadRootWindow(const std::string& display, Screenshot& out) {
  std::string command = "xwd -root -silent -display " + display;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  std::vector<uint8_t> data;
  uint8_t buffer[65536];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) data.insert(data.end(), buffer, buffer + n);
  int status = pclose(pipe);
  if (status != 0 || data.size() < 100) {
    std::fprintf(stderr, "xwd gave status %d and %zu bytes\n", status, data.size());
    return false;
  }
  uint32_t headerSize = Be32(data, 0), width = Be32(data, 16), height = Be32(data, 20);
  uint32_t byteOrder = Be32(data, 28), bitsPerPixel = Be32(data, 44), bytesPerLine = Be32(data, 48);
  uint32_t redMask = Be32(data, 56), greenMask = Be32(data, 60), blueMask = Be32(data, 64);
  uint32_t colours = Be32(data, 76);
  size_t pixelsAt = headerSize + static_cast<size_t>(colours) * 12;
  // 24-bit dumps pack their pixels in 3 bytes (the lines keep their pad).
  const uint32_t step = bitsPerPixel / 8;
  if ((bitsPerPixel != 24 && bitsPerPixel != 32) || bytesPerLine < step * width ||
      data.size() < pixelsAt + static_cast<size_t>(bytesPerLine) * height) {
    std::fprintf(stderr, "xwd dump not understood: %u bits, %zu bytes\n", bitsPerPixel, data.size());
    return false;
  }
  auto shiftOf = [](uint32_t mask) {
    int s = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++s;
    return s;
  };
  out.width = static_cast<int32_t>(width);
  out.height = static_cast<int32_t>(height);
  out.rgb.resize(static_cast<size_t>(width) * height);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = data.data() + pixelsAt + static_cast<size_t>(y) * bytesPerLine + x * step;
      uint32_t v = 0;
      for (uint32_t k = 0; k < step; ++k) v |= uint32_t{p[k]} << (byteOrder ? 8 * (step - 1 - k) : 8 * k);
      uint32_t r = (v & redMask) >> shiftOf(redMask), g = (v & greenMask) >> shiftOf(greenMask),
               b = (v & blueMask) >> shiftOf(blueMask);
      out.rgb[static_cast<size_t>(y) * width + x] = (r << 16) | (g << 8) | b;
    }
  return true;
}

}  // namespace

TEST(PlatformWindow, PresentsAKnownFrameThatTheXServerShows) {
  VirtualDisplay& display = SharedVirtualDisplay();
  if (!display.Ready()) GTEST_SKIP() << "no display and no Xvfb";
  if (std::system("which xwd > /dev/null 2>&1") != 0) GTEST_SKIP() << "no xwd to read the screen back";
  PlatformSelectBackend("sdl");
  PlatformSetScreenMode(64, 48);
  PlatformSetWindowScale(2.0);
  PlatformSetWindowed(1);
  PlatformSetScreenScalingMode(0);
  PlatformSetWindowTitleUtf8("varn window test");
  ASSERT_EQ(PlatformInit(), 0);
  // Left half red, right half blue, a green bar along the bottom.
  PlatformSetDrawTarget(kPlatformBackBuffer);
  PlatformSetBlendMode(0, 255);
  PlatformDrawBox(0, 0, 32, 48, PlatformGetColorCode(255, 0, 0), 1);
  PlatformDrawBox(32, 0, 64, 48, PlatformGetColorCode(0, 0, 255), 1);
  PlatformDrawBox(0, 40, 64, 48, PlatformGetColorCode(0, 255, 0), 1);
  for (int i = 0; i < 5; ++i) {
    PlatformProcessMessages();
    PlatformFlipScreen();
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  Screenshot shot;
  bool read = ReadRootWindow(display.Name(), shot);
  // Find the frame on the screen: the top-left red pixel.
  int32_t fx = -1, fy = -1;
  for (int32_t y = 0; read && y < shot.height && fx < 0; ++y)
    for (int32_t x = 0; x < shot.width; ++x)
      if (shot.At(x, y) == 0xFF0000) {
        fx = x;
        fy = y;
        break;
      }
  PlatformSelectBackend("headless");
  ASSERT_TRUE(read);
  ASSERT_GE(fx, 0) << "the frame is not on the screen";
  // The window is 128 x 96: every frame pixel is 2 x 2 screen pixels.
  EXPECT_EQ(shot.At(fx + 63, fy + 10), 0xFF0000u);
  EXPECT_EQ(shot.At(fx + 64, fy + 10), 0x0000FFu);
  EXPECT_EQ(shot.At(fx + 127, fy + 79), 0x0000FFu);
  EXPECT_EQ(shot.At(fx + 10, fy + 80), 0x00FF00u);
  EXPECT_EQ(shot.At(fx + 127, fy + 95), 0x00FF00u);
  if (fx + 128 < shot.width) {
    EXPECT_NE(shot.At(fx + 128, fy + 95), 0x00FF00u);  // the window ends there
  }
}

namespace {

std::string gShownBoxText;
int gPressed = 0;

// SDL's message box, as the test's: the text it was given, answered with
// gPressed (0: the first button's id; -1: closed without a button).
int RecordMessageBox(const SDL_MessageBoxData* box, int* pressed) {
  gShownBoxText = box->message;
  *pressed = gPressed == 0 ? box->buttons[0].buttonid : gPressed;
  return 0;
}

// Shows `box` in this process with SDL's box swapped for the recorder.
SdlMessageBoxEnd ShowRecorded(const SdlMessageBox& box, int pressed) {
  auto& sdl = const_cast<SdlLibrary&>(Sdl());
  const auto real = sdl.SDL_ShowMessageBox;
  sdl.SDL_ShowMessageBox = RecordMessageBox;
  gShownBoxText.clear();
  gPressed = pressed;
  const SdlMessageBoxEnd end = ShowSdlMessageBoxHere(box);
  sdl.SDL_ShowMessageBox = real;
  return end;
}

}  // namespace

// SDL breaks a box's lines at LF only and draws any other control character
// as a glyph of its font: the catalogue's CR LF and a lone CR each reach it
// as one LF, after the way through the bytes that the box's own process
// receives. A box closed without a button ends so.
TEST(PlatformWindow, ABoxBreaksItsLinesWhereTheTextDoes) {
  if (LoadSdl() == nullptr) GTEST_SKIP() << "no SDL";
  const std::string text = "Database file\r\nData/BasicData/SysDataBase.dat\ris damaged.\n\r\nOK?";
  const std::optional<SdlMessageBox> received = DecodeSdlMessageBox(
      EncodeSdlMessageBox(MakeSdlMessageBox(text, "Read Error", PlatformMessageBoxButtons::OkCancel, nullptr)));
  ASSERT_TRUE(received);
  EXPECT_EQ(received->caption, "Read Error");
  EXPECT_EQ(received->buttons, PlatformMessageBoxButtons::OkCancel);
  EXPECT_EQ(ShowRecorded(*received, 0), (SdlMessageBoxEnd{true, PlatformMessageBoxAnswer::Ok}));
  EXPECT_EQ(gShownBoxText, "Database file\nData/BasicData/SysDataBase.dat\nis damaged.\n\nOK?");
  EXPECT_EQ(ShowRecorded(*received, -1), (SdlMessageBoxEnd{true, std::nullopt}));
}

// The box's process only ever gets bytes its program made, and the program
// only bytes of its box's process, but a cut or stretched message must not
// show a box of made-up contents nor give a made-up answer.
TEST(PlatformWindow, OnlyAWholeBoxOrEndIsReadFromItsBytes) {
  const std::string bytes = EncodeSdlMessageBox({"text", "caption", PlatformMessageBoxButtons::YesNo, 0x2a00005});
  const std::optional<SdlMessageBox> whole = DecodeSdlMessageBox(bytes);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->text, "text");
  EXPECT_EQ(whole->ownerX11Window, 0x2a00005u);
  for (size_t size = 0; size < bytes.size(); ++size) EXPECT_FALSE(DecodeSdlMessageBox(bytes.substr(0, size))) << size;
  EXPECT_FALSE(DecodeSdlMessageBox(bytes + "x"));
  std::string unknownButtons = bytes;
  unknownButtons[0] = 9;
  EXPECT_FALSE(DecodeSdlMessageBox(unknownButtons));

  const SdlMessageBoxEnd notShown;
  for (const SdlMessageBoxEnd& end :
       {notShown, SdlMessageBoxEnd{true, std::nullopt}, SdlMessageBoxEnd{true, PlatformMessageBoxAnswer::Yes},
        SdlMessageBoxEnd{true, PlatformMessageBoxAnswer::Cancel}}) {
    const std::string sent = EncodeSdlMessageBoxEnd(end);
    EXPECT_EQ(sent.size(), kSdlMessageBoxEndSize);
    EXPECT_EQ(DecodeSdlMessageBoxEnd(sent), end);
    EXPECT_EQ(DecodeSdlMessageBoxEnd(sent.substr(0, 3)), notShown);
  }
  EXPECT_EQ(DecodeSdlMessageBoxEnd(std::string("\x05\0\0\0", 4)), notShown);  // no answer of ours
}

namespace {

// The id of the window titled exactly `title` on `display`, or 0 (SDL's
// own message box sets no class, which xdotool's search needs).
unsigned long WindowTitled(const std::string& display, const std::string& title) {
  FILE* pipe = popen(("xwininfo -display " + display + " -root -tree 2>/dev/null").c_str(), "r");
  if (!pipe) return 0;
  const std::string named = " \"" + title + "\": (";
  unsigned long id = 0;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) {
    if (id == 0 && std::strstr(line, named.c_str())) id = std::strtoul(line, nullptr, 16);
  }
  pclose(pipe);
  return id;
}

// What `command` printed.
std::string Output(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::string();
  std::string out;
  char buffer[256];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// A number that xwininfo prints after `label` for window `id`.
int WindowNumber(const std::string& display, unsigned long id, const std::string& label) {
  const std::string out = Output("xwininfo -display " + display + " -id " + std::to_string(id));
  const size_t at = out.find(label);
  return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + label.size());
}

// Clicks the close button on the title bar that the window manager (the
// test display's jwm) put on window `id`: the top right square of its frame.
void ClickCloseButton(const std::string& display, unsigned long id) {
  const std::string children = Output("xwininfo -display " + display + " -children -id " + std::to_string(id));
  const size_t at = children.find("Parent window id: ");
  if (at == std::string::npos) return;
  const unsigned long frame = std::strtoul(children.c_str() + at + 18, nullptr, 16);
  const int frameX = WindowNumber(display, frame, "Absolute upper-left X:");
  const int frameY = WindowNumber(display, frame, "Absolute upper-left Y:");
  const int frameWidth = WindowNumber(display, frame, "Width:");
  const int border = WindowNumber(display, id, "Absolute upper-left X:") - frameX;
  const int title = WindowNumber(display, id, "Absolute upper-left Y:") - frameY - border;
  const int x = frameX + frameWidth - border - title / 2, y = frameY + border + title / 2;
  std::system(("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1 2>/dev/null").c_str());
}

bool ManagedByJwm(const std::string& display) {
  const std::string check = Output("xprop -display " + display + " -root _NET_SUPPORTING_WM_CHECK 2>/dev/null");
  const size_t at = check.find("# ");
  return at != std::string::npos &&
         Output("xprop -display " + display + " -id " + check.substr(at + 2) + " _NET_WM_NAME 2>/dev/null")
                 .find("\"JWM\"") != std::string::npos;
}

}  // namespace

// A box waits in a process of its own, above the game's window (which it
// belongs to), and its answer comes back from there: each key gives its
// button, and the title bar's close button gives the Escape key's. Its line
// is on standard error as it always was.
TEST(PlatformWindow, ABoxShownFromItsOwnProcessAnswersWithTheKeyPressed) {
  VirtualDisplay& display = SharedVirtualDisplay();
  if (!display.Ready()) GTEST_SKIP() << "no display and no Xvfb";
  for (const char* tool : {"xwininfo", "xprop", "xdotool"}) {
    if (std::system((std::string("which ") + tool + " > /dev/null 2>&1").c_str()) != 0) GTEST_SKIP() << "no " << tool;
  }
  PlatformSelectBackend("sdl");
  PlatformSetScreenMode(64, 48);
  PlatformSetWindowed(1);
  PlatformSetWindowTitleUtf8("varn box owner");
  ASSERT_EQ(PlatformInit(), 0);
  const uint64_t owner = X11WindowIdOf(static_cast<SDL_Window*>(PlatformGetBackend().WindowHandle()));
  const struct {
    PlatformMessageBoxButtons buttons;
    const char* key;
    PlatformMessageBoxAnswer answer;
  } cases[] = {
      {PlatformMessageBoxButtons::YesNo, "Return", PlatformMessageBoxAnswer::Yes},
      {PlatformMessageBoxButtons::YesNo, "Escape", PlatformMessageBoxAnswer::No},
      {PlatformMessageBoxButtons::OkCancel, "Escape", PlatformMessageBoxAnswer::Cancel},
      {PlatformMessageBoxButtons::YesNo, "close", PlatformMessageBoxAnswer::No},
      {PlatformMessageBoxButtons::OkCancel, "close", PlatformMessageBoxAnswer::Cancel},
      {PlatformMessageBoxButtons::Ok, "close", PlatformMessageBoxAnswer::Ok},
  };
  // The close button's place is known only on the test display's own
  // window manager.
  const bool closeButtonKnown = ManagedByJwm(display.Name());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const bool byCloseButton = std::string(c.key) == "close";
    if (byCloseButton && !closeButtonKnown) continue;
    const std::string caption = std::string("Box test ") + c.key + " " + std::to_string(static_cast<int>(c.buttons));
    std::string owned;
    bool pressed = false;
    // Presses the key in the box (or its close button) once it is up, until
    // it has gone.
    std::thread user([&] {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (std::chrono::steady_clock::now() < deadline) {
        const unsigned long box = WindowTitled(display.Name(), caption);
        if (box == 0 && pressed) return;
        if (box != 0) {
          if (owned.empty())
            owned = Output("xprop -display " + display.Name() + " -id " + std::to_string(box) + " WM_TRANSIENT_FOR");
          if (byCloseButton) {
            ClickCloseButton(display.Name(), box);
          } else {
            std::system(("xdotool key --window " + std::to_string(box) + " " + c.key + " 2>/dev/null").c_str());
          }
          pressed = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
    std::fflush(stderr);
    FILE* said = std::tmpfile();
    const int savedError = dup(2);
    dup2(fileno(said), 2);
    const PlatformMessageBoxAnswer answer = PlatformMessageBox("Line one\r\nline two", caption, c.buttons);
    std::fflush(stderr);
    dup2(savedError, 2);
    close(savedError);
    user.join();
    ASSERT_TRUE(pressed) << "no box";
    EXPECT_EQ(answer, c.answer);
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(owner));
    EXPECT_NE(owned.find(hex), std::string::npos) << owned;
    std::string line(256, '\0');
    std::rewind(said);
    line.resize(std::fread(line.data(), 1, line.size(), said));
    std::fclose(said);
    EXPECT_EQ(line, "varn-player: " + PlatformMessageBoxLine("Line one\r\nline two", caption) + "\n");
  }
  PlatformSelectBackend("headless");
}
