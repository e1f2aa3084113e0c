// The window back end (SDL2): the finished frame goes to a streaming texture
// and is presented without vsync (the frame loop keeps its own time); events
// become the device state. Message boxes use SDL where a display can show
// them (their line on standard error is written in any case).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/backends/backend.h"
#include "platform/backends/desktop.h"
#include "platform/backends/message_box_process.h"
#include "platform/backends/sdl_library.h"
#include "platform/backends/sdl_message_box.h"
#include "platform/backends/x11_display.h"
#include "platform/render/graphics.h"
#include "platform/render/renderer.h"
#include "platform/window/devices.h"
#include "platform/window/window.h"

namespace {

bool DisplayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

class SdlBackend final : public PlatformBackend {
 public:
  SdlBackend() : start_(std::chrono::steady_clock::now()) {}
  ~SdlBackend() override { Close(); }

  const char* Name() const override { return "sdl"; }

  PlatformMessageBoxAnswer ShowMessageBox(std::string_view text, std::string_view caption,
                                          PlatformMessageBoxButtons buttons) override {
    const auto fallback =
        buttons == PlatformMessageBoxButtons::YesNo ? PlatformMessageBoxAnswer::Yes : PlatformMessageBoxAnswer::Ok;
    // What closing the box without a button gives (its Escape button), as a
    // quit signal does.
    const auto closed = buttons == PlatformMessageBoxButtons::YesNo      ? PlatformMessageBoxAnswer::No
                        : buttons == PlatformMessageBoxButtons::OkCancel ? PlatformMessageBoxAnswer::Cancel
                                                                         : PlatformMessageBoxAnswer::Ok;
    PlatformSayMessageBox(text, caption);
    if (DisplayAvailable() && EnsureVideo()) {
      const MessageBoxProcessOutcome outcome =
          ShowBox(MakeSdlMessageBox(text, caption, buttons, LiveWindow() ? window_ : nullptr));
      if (outcome.end.pressed) return *outcome.end.pressed;
      if (outcome.quit || outcome.end.shown) return closed;
    }
    return fallback;
  }

  int64_t NowUs() override {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
  }

  void Wait(int32_t milliseconds) override {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }

  std::string WindowProblem() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!DisplayAvailable() && !(driver && *driver)) return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    if (!EnsureVideo()) {
      std::string named;
      for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) named += (named.empty() ? "" : " / ") + std::string(name) + "=" + value;
      }
      return (named.empty() ? std::string("the display") : named) + " cannot be reached: " + videoError_;
    }
    return std::string();
  }

  int32_t Init() override {
    if (window_) return 0;
    if (!EnsureVideo()) return -1;
    Sdl().SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    int32_t w, h;
    PlatformGetScreenSize(&w, &h);
    const DeviceState& d = Devices();
    Uint32 flags = SDL_WINDOW_HIDDEN;
    window_ =
        Sdl().SDL_CreateWindow(d.title.c_str(), SDL_WINDOWPOS_CENTERED_DISPLAY(DisplayIndex()),
                               SDL_WINDOWPOS_CENTERED_DISPLAY(DisplayIndex()), WindowWidth(w), WindowHeight(h), flags);
    if (!LiveWindow()) return -1;
    fullScreen_ = false;
    // A GL rasteriser on the CPU (a virtual display, a machine without a
    // GPU driver) costs several ms a frame; SDL's own software renderer
    // over the display's shared-memory images costs well under one. An X
    // server without direct rendering can only give the former, and setting
    // GL up there (loading the rasteriser and its compiler) would cost more
    // than the rest of the start together.
    if (X11DisplayMayRenderOnGpu(window_)) renderer_ = Sdl().SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (renderer_ && IsSoftwareRasteriser(renderer_)) {
      Sdl().SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
    if (!renderer_) {
      Sdl().SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      renderer_ = Sdl().SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) {
      Close();
      return -1;
    }
    ApplySettingsNow();
    Sdl().SDL_ShowWindow(window_);
    WatchX11DisplayOf(window_);
    return 0;
  }

  void ScreenModeChanged(int32_t, int32_t) override {
    if (LiveWindow()) ApplySettingsNow();
  }

  void Present(const PixelStore& frame) override {
    if (!LiveWindow() || !renderer_) return;
    if (!texture_ || textureWidth_ != frame.width || textureHeight_ != frame.height ||
        textureScaling_ != Devices().scalingMode) {
      if (texture_) Sdl().SDL_DestroyTexture(texture_);
      Sdl().SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, Devices().scalingMode == 0 ? "nearest" : "linear");
      texture_ = Sdl().SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, frame.width,
                                         frame.height);
      if (!texture_) return;
      Sdl().SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
      Sdl().SDL_RenderSetLogicalSize(renderer_, frame.width, frame.height);
      textureWidth_ = frame.width;
      textureHeight_ = frame.height;
      textureScaling_ = Devices().scalingMode;
    }
    // The pixel layout (R, G, B, A bytes) is the texture's RGBA32.
    Sdl().SDL_UpdateTexture(texture_, nullptr, frame.pixels.data(), frame.width * 4);
    Sdl().SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    Sdl().SDL_RenderClear(renderer_);
    Sdl().SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    Sdl().SDL_RenderPresent(renderer_);
    DisplayLost();
  }

  void ClipCursor(bool clip, int32_t width, int32_t height) override {
    if (!LiveWindow()) return;
    if (clip == clipped_ && width == clipWidth_ && height == clipHeight_) return;
    clipped_ = clip;
    clipWidth_ = width;
    clipHeight_ = height;
    const SDL_Rect rect{0, 0, width, height};
    Sdl().SDL_SetWindowMouseRect(window_, clip ? &rect : nullptr);
  }

  void SetClipboardText(std::string_view textUtf8) override {
    if (!EnsureVideo() || Sdl().SDL_SetClipboardText(std::string(textUtf8).c_str()) != 0) {
      PlatformBackend::SetClipboardText(textUtf8);
    }
  }

  void SetTextInputActive(bool active) override {
    if (DisplayLost() || !videoReady_) return;
    if (active) {
      Sdl().SDL_StartTextInput();
    } else {
      Sdl().SDL_StopTextInput();
      Devices().composition.clear();
    }
  }

  std::string ClipboardText() override {
    if (!EnsureVideo() || !Sdl().SDL_HasClipboardText()) return PlatformBackend::ClipboardText();
    char* text = Sdl().SDL_GetClipboardText();
    std::string result = text ? text : "";
    Sdl().SDL_free(text);
    return result;
  }

  void PumpEvents() override {
    if (DisplayLost() || !videoReady_) return;
    DeviceState& d = Devices();
    SDL_Event e;
    while (Sdl().SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          d.closeRequested = true;
          d.quit = true;
          break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
          // The streaming texture is gone with the device: it is made anew
          // by the next present, and the game brings its images back.
          if (e.type == SDL_RENDER_DEVICE_RESET) texture_ = nullptr;
          PlatformRunRestoreCallback();
          break;
        case SDL_WINDOWEVENT:
          if (toolWindow_ && e.window.windowID == Sdl().SDL_GetWindowID(toolWindow_)) {
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) PlatformDeliverToolEvent(kPlatformToolClose, 0, 0);
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) PresentToolWindow();
            break;
          }
          // With the tool window open no quit event comes when the main
          // window's close box is pressed.
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            d.closeRequested = true;
            d.quit = true;
          }
          if (e.window.event == SDL_WINDOWEVENT_MAXIMIZED) {
            d.maximized = true;
            PlatformNotifyWindowHook(kPlatformMessageSystemCommand, kPlatformSystemMaximize);
          }
          if (e.window.event == SDL_WINDOWEVENT_RESTORED && d.maximized) {
            d.maximized = false;
            PlatformNotifyWindowHook(kPlatformMessageSystemCommand, kPlatformSystemRestore);
          }
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) d.active = true;
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            d.active = false;
            ReleaseAllKeys();  // keys held while leaving stay up
          }
          break;
        case SDL_TEXTINPUT:
          d.typedText += e.text.text;
          d.composition.clear();
          break;
        case SDL_TEXTEDITING: d.composition = e.edit.text; break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
          if (uint8_t code = DirectInputCodeOfScancode(e.key.keysym.scancode)) PressKey(code, e.type == SDL_KEYDOWN);
          break;
        case SDL_MOUSEMOTION:
          if (InToolWindow(e.motion.windowID)) break;
          ReadPointer();
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          if (InToolWindow(e.button.windowID)) {
            if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT)
              PlatformDeliverToolEvent(kPlatformToolClick, e.button.x, e.button.y);
            break;
          }
          int32_t bit = e.button.button == SDL_BUTTON_LEFT     ? kPlatformMouseLeft
                        : e.button.button == SDL_BUTTON_RIGHT  ? kPlatformMouseRight
                        : e.button.button == SDL_BUTTON_MIDDLE ? kPlatformMouseMiddle
                                                               : 0;
          PressMouseButton(bit, e.type == SDL_MOUSEBUTTONDOWN);
          ReadPointer();
          break;
        }
        case SDL_MOUSEWHEEL: d.wheel += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y; break;
        case SDL_CONTROLLERDEVICEADDED: OpenController(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: CloseController(e.cdevice.which); break;
        case SDL_CONTROLLERAXISMOTION:
          if (PadDevice* p = PadOf(e.caxis.which))
            if (e.caxis.axis < PadDevice::AxisCount) p->axes[e.caxis.axis] = e.caxis.value;
          break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
          if (PadDevice* p = PadOf(e.cbutton.which))
            PressPadButton(*p, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: Touch(e.tfinger, e.type == SDL_FINGERUP); break;
        default: break;
      }
    }
    DisplayLost();
  }

  void ApplyWindowSettings() override {
    if (LiveWindow()) ApplySettingsNow();
  }

  void WarpMouse(int32_t x, int32_t y) override {
    if (!LiveWindow()) return;
    if (renderer_ && texture_) {
      // The frame is scaled into the window with letterbox bars; the
      // renderer maps a frame position to the window.
      int wx = 0, wy = 0;
      Sdl().SDL_RenderLogicalToWindow(renderer_, static_cast<float>(x), static_cast<float>(y), &wx, &wy);
      Sdl().SDL_WarpMouseInWindow(window_, wx, wy);
      return;
    }
    int32_t w, h, ww, wh;
    PlatformGetScreenSize(&w, &h);
    Sdl().SDL_GetWindowSize(window_, &ww, &wh);
    Sdl().SDL_WarpMouseInWindow(window_, w > 0 ? x * ww / w : x, h > 0 ? y * wh / h : y);
  }

  void* WindowHandle() override { return window_; }

  void SetMaximized(bool maximized) override {
    if (!LiveWindow()) return;
    if (Devices().borderless) {
      ApplySettingsNow();  // a frameless window maximises to full screen
    } else if (maximized) {
      Sdl().SDL_MaximizeWindow(window_);
    } else {
      Sdl().SDL_RestoreWindow(window_);
    }
  }

  bool DisplayRect(int32_t index, int32_t rect[4]) override {
    if (!DisplayAvailable() || !EnsureVideo()) return false;
    if (index < 0) {
      int mx = 0, my = 0;
      Sdl().SDL_GetGlobalMouseState(&mx, &my);
      index = 0;
      for (int i = 0; i < Sdl().SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r;
        const SDL_Point p{mx, my};
        if (Sdl().SDL_GetDisplayBounds(i, &r) == 0 && SDL_PointInRect(&p, &r)) index = i;
      }
    }
    SDL_Rect r;
    if (Sdl().SDL_GetDisplayBounds(index, &r) != 0) return false;
    rect[0] = r.x;
    rect[1] = r.y;
    rect[2] = r.x + r.w;
    rect[3] = r.y + r.h;
    return true;
  }

  bool UsableSize(int32_t* width, int32_t* height) override {
    if (!DisplayAvailable() || !EnsureVideo()) return false;
    const int index = window_ ? Sdl().SDL_GetWindowDisplayIndex(window_) : DisplayIndex();
    SDL_Rect r;
    if (Sdl().SDL_GetDisplayUsableBounds(index < 0 ? 0 : index, &r) != 0) return false;
    *width = r.w;
    *height = r.h;
    return true;
  }

  bool WindowRect(int32_t rect[4]) override {
    if (!LiveWindow()) return false;
    int x = 0, y = 0, w = 0, h = 0, top = 0, left = 0, bottom = 0, right = 0;
    Sdl().SDL_GetWindowPosition(window_, &x, &y);
    Sdl().SDL_GetWindowSize(window_, &w, &h);
    Sdl().SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right);
    rect[0] = x - left;
    rect[1] = y - top;
    rect[2] = x + w + right;
    rect[3] = y + h + bottom;
    return true;
  }

  // (x, y) is where the frame goes. SDL places the inside of the window and
  // takes the frame's edges off again as it last learnt them (none just
  // after full screen, until the window manager has framed the window
  // anew), so the same edges go on here.
  void MoveWindow(int32_t x, int32_t y) override {
    if (!LiveWindow()) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    Sdl().SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right);
    Sdl().SDL_SetWindowPosition(window_, x + left, y + top);
  }

  bool OpenToolWindow() override {
    if (!DisplayAvailable() || !EnsureVideo()) return false;
    const DeviceState& d = Devices();
    toolWindow_ = Sdl().SDL_CreateWindow(d.toolTitle.c_str(), d.toolX, d.toolY, d.toolWidth, d.toolHeight,
                                         SDL_WINDOW_SHOWN | SDL_WINDOW_UTILITY);
    if (!toolWindow_) return false;
    PresentToolWindow();
    return true;
  }

  void PresentToolWindow() override {
    if (DisplayLost() || !toolWindow_) return;
    const PixelStore& frame = Devices().toolFrame;
    SDL_Surface* surface = Sdl().SDL_GetWindowSurface(toolWindow_);
    if (!surface || frame.width <= 0 || frame.height <= 0) return;
    SDL_Surface* source =
        Sdl().SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(frame.pixels.data()), frame.width, frame.height,
                                                 32, frame.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!source) return;
    Sdl().SDL_UpperBlit(source, nullptr, surface, nullptr);
    Sdl().SDL_FreeSurface(source);
    Sdl().SDL_UpdateWindowSurface(toolWindow_);
  }

  void CloseToolWindow() override {
    if (!DisplayLost() && toolWindow_) Sdl().SDL_DestroyWindow(toolWindow_);
    toolWindow_ = nullptr;
  }

  void FocusMainWindow() override {
    if (LiveWindow()) Sdl().SDL_RaiseWindow(window_);
  }

 private:
  // The box waits in a process of its own while this window shows the mouse
  // cursor and holds no pointer grab, as SDL's own way of showing a box
  // arranges; the window that had the keyboard gets it back after.
  MessageBoxProcessOutcome ShowBox(const SdlMessageBox& box) {
    if (!LiveWindow()) return ShowMessageBoxInItsOwnProcess(box);
    SDL_Window* focused = Sdl().SDL_GetKeyboardFocus();
    const int cursor = Sdl().SDL_ShowCursor(SDL_QUERY);
    Sdl().SDL_ShowCursor(SDL_ENABLE);
    X11ReleasePointerGrabOf(window_);
    const MessageBoxProcessOutcome outcome = ShowMessageBoxInItsOwnProcess(box);
    if (LiveWindow()) {
      Sdl().SDL_ShowCursor(cursor);
      if (focused) Sdl().SDL_RaiseWindow(focused);
    }
    return outcome;
  }

  // Once the display's connection is lost nothing may use it again (SDL's
  // window calls would wait for answers that never come): the window, its
  // renderer and texture are forgotten, not destroyed, and the loss is a
  // close request, so the program shuts down in order.
  bool DisplayLost() {
    if (!X11DisplayLost()) return false;
    if (videoReady_) {
      window_ = toolWindow_ = nullptr;
      renderer_ = nullptr;
      texture_ = nullptr;
      videoReady_ = false;
      videoFailed_ = true;
      DeviceState& d = Devices();
      d.closeRequested = true;
      d.quit = true;
    }
    return true;
  }

  bool LiveWindow() { return !DisplayLost() && window_ != nullptr; }

  // The pointer in frame pixels: the window's scale and the letterbox bars
  // taken out (outside the frame it reads below 0 or beyond its size).
  void ReadPointer() {
    int wx = 0, wy = 0;
    Sdl().SDL_GetMouseState(&wx, &wy);
    DeviceState& d = Devices();
    if (renderer_ && texture_) {
      float lx = 0, ly = 0;
      Sdl().SDL_RenderWindowToLogical(renderer_, wx, wy, &lx, &ly);
      d.mouseX = static_cast<int32_t>(std::floor(lx));
      d.mouseY = static_cast<int32_t>(std::floor(ly));
      return;
    }
    int32_t w, h, ww, wh;
    PlatformGetScreenSize(&w, &h);
    Sdl().SDL_GetWindowSize(window_, &ww, &wh);
    d.mouseX = ww > 0 ? wx * w / ww : wx;
    d.mouseY = wh > 0 ? wy * h / wh : wy;
  }

  bool InToolWindow(Uint32 windowId) const { return toolWindow_ && windowId == Sdl().SDL_GetWindowID(toolWindow_); }

  // True when the accelerated renderer runs GL on a CPU rasteriser.
  static bool IsSoftwareRasteriser(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (Sdl().SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return false;
    std::string name = info.name;
    if (name.rfind("opengl", 0) != 0) return false;
    using GetStringFn = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetStringFn>(Sdl().SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr) return false;
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* text = getString(kGlRenderer);
    if (text == nullptr) return false;
    std::string rasteriser = reinterpret_cast<const char*>(text);
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
      if (rasteriser.find(soft) != std::string::npos) return true;
    }
    return false;
  }

  bool EnsureVideo() {
    if (DisplayLost()) return false;
    if (videoReady_) return true;
    if (videoFailed_) return false;
    // SDL itself is loaded here, on the window back end's first use of the
    // display.
    if (LoadSdl() == nullptr) {
      videoError_ = std::string(kSdlLibraryName) + " could not be loaded";
      videoFailed_ = true;
      return false;
    }
    Sdl().SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    Sdl().SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Only the display systems the environment names (unless SDL_VIDEODRIVER
    // chooses): SDL would else fall back to its off-screen driver, and the
    // game would run on with no window to see.
    if (const char* driver = std::getenv("SDL_VIDEODRIVER"); !(driver && *driver)) {
      std::string drivers;
      if (const char* x = std::getenv("DISPLAY"); x && *x) drivers = "x11";
      if (const char* w = std::getenv("WAYLAND_DISPLAY"); w && *w) drivers += drivers.empty() ? "wayland" : ",wayland";
      Sdl().SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.empty() ? "none" : drivers.c_str());
    }
    if (Sdl().SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      videoError_ = Sdl().SDL_GetError();
      videoFailed_ = true;
      return false;
    }
    videoReady_ = true;
    // Text input (and the input method's windows) only while a text-input
    // field is active.
    Sdl().SDL_StopTextInput();
    return true;
  }

  int DisplayIndex() const {
    int index = Devices().displayIndex;
    int count = Sdl().SDL_GetNumVideoDisplays();
    return index >= 0 && index < count ? index : 0;
  }

  int WindowWidth(int32_t w) const { return std::max(1, static_cast<int>(w * Devices().scaleX + 0.5)); }
  int WindowHeight(int32_t h) const { return std::max(1, static_cast<int>(h * Devices().scaleY + 0.5)); }

  void ApplySettingsNow() {
    const DeviceState& d = Devices();
    Sdl().SDL_SetWindowTitle(window_, d.title.c_str());
    Sdl().SDL_SetWindowResizable(window_, d.resizable ? SDL_TRUE : SDL_FALSE);
    int32_t w, h;
    PlatformGetScreenSize(&w, &h);
    // A maximised window without frame (style 2, which only ever comes with
    // maximising) is how a game asks for the whole screen; here panels and
    // the window manager would keep it a window, so it takes the desktop's
    // full screen instead, and leaves it for its windowed size (its place is
    // the caller's to give back). Short of that the window keeps its frame:
    // taking the frame off and putting it back makes window managers drop
    // the keyboard focus.
    const bool fullScreen = !d.windowed || (d.borderless && d.maximized);
    if (fullScreen != fullScreen_) {
      if (fullScreen) framedBeforeFullScreen_ = Framed();
      Sdl().SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
      fullScreen_ = fullScreen;
      if (!fullScreen && framedBeforeFullScreen_) AwaitFrame();
    }
    if (!fullScreen && !d.maximized) Sdl().SDL_SetWindowSize(window_, WindowWidth(w), WindowHeight(h));
    Sdl().SDL_ShowCursor(d.mouseVisible ? SDL_ENABLE : SDL_DISABLE);
  }

  // Whether the window manager frames the window (as SDL last learnt it).
  bool Framed() {
    int top = 0, left = 0, bottom = 0, right = 0;
    return Sdl().SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
           (top | left | bottom | right) != 0;
  }

  // Back from full screen the window manager frames the window anew. Until
  // SDL has learnt the frame, it would place the window by its inside
  // instead of its frame, and the manager could still move it back where it
  // put it; so this waits for the frame (the events stay queued for the
  // next pump), a quarter of a second at most.
  void AwaitFrame() {
    for (int i = 0; i < 50 && !Framed(); ++i) {
      Sdl().SDL_PumpEvents();
      if (!Framed()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  void OpenController(int deviceIndex) {
    SDL_GameController* c = Sdl().SDL_GameControllerOpen(deviceIndex);
    if (!c) return;
    for (int slot = 0; slot < 4; ++slot) {
      if (controllers_[slot]) continue;
      controllers_[slot] = c;
      PadDevice& p = Devices().pads[slot];
      p = PadDevice{};
      p.connected = true;
      if (const char* name = Sdl().SDL_GameControllerName(c)) p.name = name;
      switch (Sdl().SDL_GameControllerGetType(c)) {
        case SDL_CONTROLLER_TYPE_XBOX360: p.type = kPlatformPadXbox360; break;
        case SDL_CONTROLLER_TYPE_XBOXONE: p.type = kPlatformPadXboxOne; break;
        case SDL_CONTROLLER_TYPE_PS3: p.type = kPlatformPadDualShock3; break;
        case SDL_CONTROLLER_TYPE_PS4: p.type = kPlatformPadDualShock4; break;
        case SDL_CONTROLLER_TYPE_PS5: p.type = kPlatformPadDualSense; break;
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO: p.type = kPlatformPadSwitchPro; break;
#if SDL_VERSION_ATLEAST(2, 24, 0)
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_LEFT: p.type = kPlatformPadJoyConL; break;
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT: p.type = kPlatformPadJoyConR; break;
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR: p.type = kPlatformPadSwitchOther; break;
#endif
        default: p.type = kPlatformPadOther; break;
      }
      return;
    }
    Sdl().SDL_GameControllerClose(c);  // four pads at most
  }

  void CloseController(SDL_JoystickID id) {
    for (int slot = 0; slot < 4; ++slot) {
      if (!controllers_[slot] ||
          Sdl().SDL_JoystickInstanceID(Sdl().SDL_GameControllerGetJoystick(controllers_[slot])) != id)
        continue;
      Sdl().SDL_GameControllerClose(controllers_[slot]);
      controllers_[slot] = nullptr;
      Devices().pads[slot] = PadDevice{};
    }
  }

  PadDevice* PadOf(SDL_JoystickID id) {
    for (int slot = 0; slot < 4; ++slot)
      if (controllers_[slot] &&
          Sdl().SDL_JoystickInstanceID(Sdl().SDL_GameControllerGetJoystick(controllers_[slot])) == id)
        return &Devices().pads[slot];
    return nullptr;
  }

  void Touch(const SDL_TouchFingerEvent& f, bool up) {
    auto& touches = Devices().touches;
    auto it = std::find_if(touches.begin(), touches.end(), [&](const auto& t) { return t.id == f.fingerId; });
    if (up) {
      if (it != touches.end()) touches.erase(it);
      return;
    }
    if (it == touches.end()) it = touches.insert(touches.end(), TouchDevicePoint{f.fingerId, 0, 0, 0});
    int32_t w, h;
    PlatformGetScreenSize(&w, &h);
    it->x = static_cast<int32_t>(f.x * w);
    it->y = static_cast<int32_t>(f.y * h);
    it->device = static_cast<int32_t>(f.touchId);
  }

  void Close() {
    if (DisplayLost()) return;
    for (auto& c : controllers_)
      if (c) {
        Sdl().SDL_GameControllerClose(c);
        c = nullptr;
      }
    CloseToolWindow();
    if (texture_) Sdl().SDL_DestroyTexture(texture_);
    if (renderer_) Sdl().SDL_DestroyRenderer(renderer_);
    if (window_) Sdl().SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    // SDL's subsystems stay up until the process ends: quitting them unloads
    // the display driver's libraries while their caches still live, and a
    // later back end would load them again.
  }

  std::chrono::steady_clock::time_point start_;
  bool videoReady_ = false;
  bool videoFailed_ = false;
  std::string videoError_;  // SDL's words when the video subsystem failed
  SDL_Window* window_ = nullptr;
  SDL_Window* toolWindow_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int32_t textureWidth_ = 0, textureHeight_ = 0, textureScaling_ = -1;
  bool fullScreen_ = false;              // the desktop's full screen, as last set
  bool framedBeforeFullScreen_ = false;  // the window had a frame when it went there
  bool clipped_ = false;
  int32_t clipWidth_ = 0, clipHeight_ = 0;
  SDL_GameController* controllers_[4] = {};
};

}  // namespace

PlatformBackend* CreateSdlBackend() { return new SdlBackend(); }

// The window back end answers from SDL; the headless one needs no display.
std::string PlatformWindowProblem() {
  auto* sdl = dynamic_cast<SdlBackend*>(&PlatformGetBackend());
  return sdl ? sdl->WindowProblem() : std::string();
}
