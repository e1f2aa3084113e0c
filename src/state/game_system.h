// The saved system state: the settings and running effects a save carries
// besides the map, the characters, the pictures and the variables, and the
// main interpreter. The live one is gGameSystem; every saved-game snapshot
// holds one more.
//
// Program-wide names. Values that other parts of the program know by a
// global name are fields of the live gGameSystem; callers write the field:
//   gFrameSkip         gGameSystem.frameSkipLevel
//   gMoveDuringEvents  gGameSystem.moveDuringEvents
//   gSceneDraw         gGameSystem.mapSceneLive
//   gStringInputState  gGameSystem.keyboardInputResult
//   gLastSaveSlot      gGameSystem.currentSaveNumber
//   gMeasuredFps       gGameSystem.programFps
//   gFrameCounter      gGameSystem.frameCounter
//   gTextFontSize      gGameSystem.rubyFontSize
//   gFontThickness     gGameSystem.fontThickness
//   gFontFaceRequests  gGameSystem.fontFaceRequests
//   gFontSlot4Face     gGameSystem.fontFaceText
//   gFontFaceFound     gGameSystem.fontSlotValues
//
// Copies (a snapshot of the live state, or the live state assigned from a
// snapshot) are member-wise, except that the main interpreter and the kept
// screenshot images, their graphs and the filter screen stay with the object
// that made them: a copy starts with an idle main interpreter and no images,
// and assigning from another object keeps the target's own. So destroying a
// snapshot never releases an image the live game shows nor touches the live
// main interpreter's string input; the object that made the images releases
// them when it goes. Game_System has no move operations: moving copies.
//
// The drawing steps (ApplyColorTone's brightness and box, ApplyScreenFilter's
// targets and filters) draw through the platform's renderer with the values
// of ColorToneBrightness, ColorToneAddColor, ScreenFilterDrawnHsb and
// ScreenFilterBlur.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/owned_handle.h"
#include "state/game_interpreter.h"
#include "state/run_state.h"

// The main interpreter's slot: a copy starts idle as a main interpreter, and
// assigning from another slot keeps this one's interpreter.
struct MainInterpreterSlot : Game_Interpreter {
  MainInterpreterSlot() = default;
  MainInterpreterSlot(const MainInterpreterSlot&) : Game_Interpreter() {
    isMainInterpreter = 1;
    Reset();
  }
  MainInterpreterSlot& operator=(const MainInterpreterSlot&) { return *this; }
};

// One screen-filter layer. The countdowns fall by one per frame to 0; the
// drawn values move from the start values to the layer's values as they do.
struct ScreenFilterLayer {
  int32_t hueType = 0;  // 0 relative, 1 absolute
  int32_t hue = 0;
  int32_t saturation = 0;
  int32_t brightness = 0;
  int32_t blur = 0;
  int32_t hsbCountdown = 0;
  int32_t blurCountdown = 0;
  // The values at the start of the current transition, and the lengths.
  int32_t startHue = 0;
  int32_t startSaturation = 0;
  int32_t startBrightness = 0;
  int32_t startBlur = 0;
  int32_t hsbLength = 0;
  int32_t blurLength = 0;
};

struct Game_System {
  static constexpr int32_t kKeyInputPermissionCount = 272;
  static constexpr int32_t kFontSlotCount = 5;

  float drawRate = 1.0f;
  MainInterpreterSlot mainInterpreter;
  uint8_t spareByte1 = 0;
  uint8_t spareByte2 = 0;
  int32_t playTimeSeconds = 0;
  int32_t spareInt = 0;
  int32_t playTimeMilliseconds = 0;
  int32_t currentBgm = -1;
  int32_t currentBgs = -1;
  int32_t programFps = 0;
  int32_t drawFps = 0;
  int32_t faceNumber = 0;
  int32_t messageBoxX = -1;
  int32_t messageBoxY = -1;
  int32_t choiceBoxX = -1;
  int32_t choiceBoxY = -1;
  int32_t choiceConfirmSe = -1;
  int32_t choiceCursorSe = -1;
  int32_t choiceCancelSe = -1;
  int32_t initialChoice = 0;
  std::array<int16_t, 3> toneCurrent = {0, 0, 0};
  std::array<int16_t, 3> toneTarget = {0, 0, 0};
  std::array<int16_t, 3> toneStart = {0, 0, 0};
  int16_t toneRemaining = -1;
  int16_t toneDuration = -1;
  std::array<int16_t, 3> flashColor = {0, 0, 0};
  int16_t flashRemaining = -1;
  int16_t flashDuration = -1;
  int32_t loadCheck = 0;
  int32_t frameSkipLevel = 0;
  int32_t baseFontSize = 0;
  int32_t panoramaNumber = -1;
  int32_t panoramaSpeedX = 0;
  int32_t panoramaSpeedY = 0;
  int32_t fogNumber = -1;
  int32_t fogSpeedX = 0;
  int32_t fogSpeedY = 0;
  int32_t fogBlend = 0;
  int32_t fogOpacity = 255;
  int16_t playerShadowNumber = 0;
  int32_t keyRepeatFirstWait = 16;
  int32_t keyRepeatNextWait = 5;
  int32_t currentSaveNumber = -1;
  uint8_t moveDuringEvents = 0;
  int16_t textWaitCursorX = 0;
  int16_t textWaitCursorY = 0;
  uint8_t mapSceneLive = 1;
  int16_t partySpacing = 2;
  int32_t keyboardInputResult = 0;
  int16_t stringInputX = 0;
  int16_t stringInputY = 0;
  int32_t textSpeed = 120;
  int32_t pictureTextSpeed = 1000000;
  int32_t textWaitFrames = 1;
  uint8_t showChoiceWindow = 1;
  int32_t scrollLock = 0;
  int32_t textShadow = 0;
  int32_t textMouseInput = 0;
  int32_t transitionRule = -1;
  int32_t transitionValue = 20;
  uint8_t transitionFlag = 0;
  std::vector<std::string> partyGraphicNames;
  std::vector<int32_t> followerShadowNumbers = std::vector<int32_t>(5, -1);
  int32_t choiceCursorBlend = 0;
  int32_t panoramaParallax = 0;
  int32_t fogParallax = 0;
  int32_t repeatConfirmKey = 0;
  int32_t repeatCancelKey = 0;
  int32_t confirmKeyCode = 144;
  int32_t cancelKeyCode = 145;
  int32_t subKeyCode = 146;
  int32_t confirmPadBits = 0x10;
  int32_t cancelPadBits = 0x20;
  int32_t subPadBits = 0x40;
  int32_t frameCounter = 0;
  std::string messagePrefix;
  std::string messageSuffix;
  int32_t bgmVolumePercent = 100;
  int32_t bgsVolumePercent = 100;
  int32_t seVolumePercent = 100;
  std::string currentBgmFile;
  std::string currentBgsFile;
  std::array<int32_t, 3> bgmPlay = {0, 0, 0};
  std::array<int32_t, 3> bgsPlay = {0, 0, 0};
  std::string panoramaFile;
  std::string fogFile;
  std::string spareString1;
  std::string spareString2;
  std::string spareString3;
  uint8_t mouseVisible = 1;
  uint8_t partyLineUp = 1;
  int32_t characterDrawOption = 0;
  int32_t stringInputSmoothing = 1;
  int32_t moveRouteOption = 0;
  int32_t rubyFontSize = 0;
  int32_t tileDrawMode = 0;
  // Map image settings, indexed by setting slot (not saved): file names,
  // x and y offsets in pixels, the image handles the map drawing keeps.
  std::vector<std::string> tileImageNames;
  std::vector<int32_t> tileImageOffsetsX;
  std::vector<int32_t> tileImageOffsetsY;
  std::vector<int32_t> tileImageHandles;
  int32_t nextPictureNearest = 0;
  int32_t smoothZoom = 0;
  int32_t fontThickness = 5;
  int32_t doNotSaveTiles = 0;
  int32_t diagonalSpeedXPercent = 100;
  int32_t diagonalSpeedYPercent = 100;
  int32_t playerCenterOffsetX = 0;
  int32_t playerCenterOffsetY = 0;
  uint8_t povDirectionInput = 1;
  uint8_t leftStickDirectionInput = 1;
  // Map image settings, second run: pattern counts and frames per pattern.
  std::vector<int32_t> tileImagePatternCounts;
  std::vector<int32_t> tileImagePatternFrames;
  int32_t tileRowOption = 0;
  KeptHandle filterScreen;
  int32_t filtersOn = 0;
  std::array<ScreenFilterLayer, 2> filterLayers;
  KeptHandle mapScreenshotImage;
  KeptHandle screenshotImage;
  KeptHandle mapScreenshotGraph;
  KeptHandle screenshotGraph;
  int32_t retakeMapScreenshot = 0;
  int32_t retakeScreenshot = 0;
  int32_t screenshotTaken = 0;
  int32_t mapScreenshotTaken = 0;
  int32_t screenEffectOption = 0;
  int32_t choiceMarginX = 0;
  int32_t choiceMarginY = 0;
  std::string textOption;
  std::vector<std::string> fontFaceRequests = std::vector<std::string>(kFontSlotCount);
  std::string fontFaceText;
  std::vector<int32_t> fontSlotValues = std::vector<int32_t>(kFontSlotCount, 0);
  int32_t messageLanguage = -1;
  std::array<uint8_t, kKeyInputPermissionCount> keyInputPermissions = AllPermitted();
  int32_t padStandardMapping = 1;

  // The defaults, the main interpreter started as the main interpreter,
  // then Reset.
  Game_System();
  // The field defaults only, for the live global before start-up builds it.
  explicit Game_System(StaticInitTag) {}
  Game_System(const Game_System&) = default;
  Game_System& operator=(const Game_System&) = default;

  // Sets the values that depend on the screen, the cell size, the frame-skip
  // setting and the data version again; also leaves the live state's frame
  // skip mode clamped to 0..2 with its draw rate.
  void Reset();
  // Once per frame: the tone transition, the flash, the filter countdowns,
  // and the screenshot-taken flags cleared.
  void UpdateTimers();
  // The colour tone pass of the scene drawing; `outRgb` (when given)
  // receives the multiplicative pass's brightness.
  void ApplyColorTone(bool additivePass, bool reset, int32_t* outRgb);
  // Makes filterScreen (screen size, no alpha) when there is none.
  void CreateFilterScreen();
  // 0 selects the drawing target; 1 and 2 apply the filter layers.
  void ApplyScreenFilter(int32_t layer);
  // 1 the map screenshot, 2 the screenshot, 99 re-makes both graphs from the
  // kept images; 1 when a screenshot was taken.
  int32_t TakeScreenshot(int32_t kind);

 private:
  static std::array<uint8_t, kKeyInputPermissionCount> AllPermitted();
};

// The brightness of the colour tone's multiplicative pass: 255 + c for a
// component c <= 0, 255 for a positive one. False, and `rgb` untouched, when
// every component is above 0 (nothing to do).
bool ColorToneBrightness(const std::array<int16_t, 3>& tone, int32_t rgb[3]);
// The box colour of the additive pass (each component clamped to 0..255).
// False when every component is 0 or below (nothing is drawn).
bool ColorToneAddColor(const std::array<int16_t, 3>& tone, int32_t rgb[3]);

// Hue, saturation and brightness a filter layer draws with now; false when
// the layer applies no HSB filter this frame.
bool ScreenFilterDrawnHsb(const ScreenFilterLayer& layer, int32_t hsb[3]);
// The Gauss blur a filter layer draws with now: the parameter (strength x
// 100, at most 1600 during a transition) and the width (8 or 16); false when
// the layer draws no blur this frame.
bool ScreenFilterBlur(const ScreenFilterLayer& layer, int32_t* parameter, int32_t* width);

extern Game_System gGameSystem;

// Replaces gGameSystem with a newly constructed one (every start of a game
// from the title, and tests). The old one is destroyed first, as the live
// objects of a finished game are.
void RebuildGameSystem();
