// The unsaved run state: the main state word that drives the outer loop,
// working values of the interpreter, the message and choice windows,
// transfers, the frame loop, sound, the title bar and the map drawing, and
// the screen transition. One instance, gGameRunState.
//
// The transition draws the captured old screen over the new scene: faded
// out, or wiped away through a rule image (a plain fade when the rule image
// is missing).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/owned_handle.h"
#include "state/main_state.h"

struct Game_Interpreter;
struct MapRenderer;

// Selects the constructor a live global record uses before start-up: the
// field defaults only, reading no other global (their own construction
// order across files is not fixed). Start-up then builds the record.
struct StaticInitTag {};

// The operating system's version record, as the font sizing reads it.
// Filled with the values of a current NT-family system.
struct OsVersionInfo {
  uint32_t size = 148;
  uint32_t majorVersion = 10;
  uint32_t minorVersion = 0;
  uint32_t buildNumber = 19045;
  uint32_t platformId = 2;  // the NT family
  std::string servicePack;
};

// Game_RunState::messageWaitKind: whether the message window releases the
// waiting interpreter (messageWaiter) when it closes.
enum MessageWaitKind : int32_t {
  kMessageWaitNone = -1,
  kMessageWaitReleaseOnClose = 1,
};

// Game_RunState::messageFollowMode: the choice window's word to the message
// held open for it. Anything but kMessageFollowNone closes the held message
// in its next update.
enum MessageFollowMode : int32_t {
  kMessageFollowNone = 0,
  kMessageFollowClose = 1,
  // Before the first message or choices command of a run.
  kMessageFollowInitial = 99,
};

// Game_RunState::activeFade: the kind of the running transition.
enum TransitionKind : int32_t {
  kTransitionNone = -1,
  kTransitionRuleWipe = 0,
  kTransitionPlainFade = 1,
};

// The title bar's mode (gTitleInfoMode): the normal title or the
// information line, or a request to build one of them anew. F8 turns a
// rebuild request into kTitleBarNone, which shows nothing new until F8 is
// pressed again.
enum TitleBarMode : int32_t {
  kTitleBarNormal = 0,
  kTitleBarInfoLine = 1,
  kTitleBarNone = -1,
  kTitleBarRebuildNormal = -10,
  kTitleBarRebuildInfoLine = -11,
};

// The title bar's mode word (a TitleBarMode): what the title bar shows and
// builds next. F8 alternates it; start-up, a screenshot's end and a live
// load ask for a rebuild.
extern int32_t gTitleInfoMode;

struct Game_RunState {
  // The main state word (a MainState).
  int32_t mainState = kMainResetToTitle;
  // Set with kMainQuit when the player ends the game because of an error it
  // has reported (QuitForError): the run then ends with exit status 1.
  bool quitForError = false;
  // Text handed to the message window; not empty while a message is pending
  // or shown.
  std::string messageText;
  // Emptied by the message command.
  std::string furtherMessageText;
  // Data-folder path of the current rule image; empty for a plain fade.
  std::string transitionRuleFile;
  // Not empty while choices are pending or shown.
  std::string choiceText;
  // A MessageWaitKind: the message command sets kMessageWaitReleaseOnClose;
  // kMessageWaitNone after the close.
  int32_t messageWaitKind = kMessageWaitNone;
  // A MessageFollowMode: set to kMessageFollowClose by the choice window's
  // close when the message was held for the choice: the held message closes
  // in its next update. The message and choices commands clear it.
  int32_t messageFollowMode = kMessageFollowInitial;
  // Set by the choices command from its option word and indent: the
  // number of choices, the result of a cancel (-1 = cancelling not
  // allowed), option bits (1 left chooses 98, 2 right chooses 99, 4 a close
  // request chooses 100) and the branch slot (indent) of the waiter that
  // receives result + 2 (-1 = none).
  int32_t choiceCount = 0;
  int32_t choiceCancelCase = 0;
  int32_t choiceOptions = 0;
  int32_t choiceIndent = -1;
  // The common event the main interpreter runs next; -1 none.
  int32_t reservedCommonEvent = -1;
  // 1 while a message or choice window is shown; no transition is prepared then.
  uint8_t windowOpen = 0;
  // 1 while a transfer waits for the frame update to move the player.
  uint8_t transferPending = 0;
  // 1 while a transition is drawn.
  uint8_t transitionRunning = 0;
  // The pending transfer's map, x and y.
  std::array<int32_t, 3> transferTarget = {0, 0, 0};
  // The transfer command's value.
  int32_t transferValue = 0;
  // The interpreters waiting for the message and for the choice.
  Game_Interpreter* messageWaiter = nullptr;
  Game_Interpreter* choiceWaiter = nullptr;
  // 1 = choices shown together with a message: the message is held open
  // (no cursor, no keys) until the choice closes.
  int16_t choicesWithMessage = 0;
  // 1 while the captured screen is held for a coming transition.
  uint8_t transitionPrepared = 0;
  // Interpreters wait while a transition runs.
  uint8_t transitionWait = 0;
  // 1 = the next transition is a plain fade, 0 = a wipe with the rule image.
  uint8_t transitionPlainFade = 1;
  // Frames left of the running transition.
  int32_t transitionCountdown = 20;
  // Length in frames of the next transition.
  int32_t transitionFrames = 20;
  // The rule image for the next transition (-1 none).
  OwnedHandle transitionRuleImage;
  // Screen-sized image holding the captured screen (CreateTransitionGraphs).
  OwnedHandle transitionGraph;
  // Set by the transfer command when its transition has two phases.
  uint8_t transferTransition = 0;
  // 1 while a reload of the game data is pending.
  uint8_t reloadPending = 0;
  // The second screen-sized image (CreateTransitionGraphs): the captured
  // screen drawn in place of the map while the map scene is frozen.
  OwnedHandle frozenScreen;
  // 1 while the message window is open (as of its last update); also read
  // as a system variable.
  int32_t messageWindowValue = 0;
  // 1 when the message window's last update found its text fully shown.
  uint8_t windowFlag = 0;
  // 1 when an event asked the open message window to close.
  uint8_t messageCloseRequest = 0;
  // The choice window's cursor (-1 while no choice takes input); also read
  // as a system variable.
  int32_t choiceWindowValue = -1;
  // 1 when an event asked the open choice window to close.
  uint8_t choiceCloseRequest = 0;
  // Frame loop value.
  int32_t frameLoopValue = 0;
  // 1 when the map's tiles are to be drawn anew in the next frame.
  uint8_t mapRedraw = 0;
  // When the last frames started (microseconds); the first is this frame.
  std::array<int64_t, 5> frameStartTimes = {0, 0, 0, 0, 0};
  // Frame timing.
  std::array<int64_t, 2> frameTimes = {0, 0};
  // The operating system's version.
  OsVersionInfo osVersion;
  // A second copy of the message text, also read as a system string.
  std::string messageTextCopy;
  // 1 when the characters' images are to be loaded anew this frame.
  uint8_t characterGraphicsDirty = 0;
  // The ten choice-text slots, also read as system strings.
  std::array<std::string, 10> choiceTexts;
  // 1 while the string input command's input is open.
  int32_t stringInputOpen = 0;
  // Sound values.
  int32_t soundValue = -1;
  uint8_t soundFlag = 0;
  // Read as system variables.
  std::array<int32_t, 2> systemValues = {0, 0};
  // Sound manager and map sound values; zero until the sound manager sets
  // them.
  std::array<int32_t, 6> soundMapValues = {0, 0, 0, 0, 0, 0};
  // 1 when the panorama, or the fog, is to be loaded anew.
  uint8_t panoramaReloadPending = 0;
  uint8_t fogReloadPending = 0;
  // Sound values, also written as system variables.
  std::array<int32_t, 2> soundSystemValues = {0, 0};
  // Commands run this frame by all interpreters.
  int32_t frameCommandCount = 0;
  // Text drawing compatibility value: 1 for game data of version 202 or less.
  int32_t textDrawCompat = 0;
  // Sound value; zero until the sound manager sets it.
  int32_t soundValue2 = 0;
  // 1 = clip the mouse cursor to the window.
  int32_t cursorClip = 1;
  // The clip function is available; while 0 the cursor is never clipped.
  int32_t cursorClipEnabled = 0;
  // Download value, also read as a system variable.
  int32_t downloadValue = 0;
  // 1 when a loaded save changed the map's tiles: the frame update reloads
  // the tile layers.
  uint8_t reloadTilesAfterLoad = 0;
  // The last error text, also read as a system string.
  std::string lastErrorText;
  // A flag of the map drawing.
  uint8_t mapDrawFlag = 1;
  // The interpreter running a command, else null.
  Game_Interpreter* currentInterpreter = nullptr;
  // The scene's map drawing (the one last drawing), else null.
  MapRenderer* mapRenderer = nullptr;
  // Frame loop value.
  int32_t frameLoopValue2 = 0;
  // The tiles the frame's map drawing covers, worked out once per scene
  // draw: first column, first row, last column, last row and the cache
  // offsets x and y; -99999 until worked out.
  std::array<int32_t, 6> tileDrawCursor = {-99999, -99999, -99999, -99999, -99999, -99999};
  // Play-time value, also read as a system variable.
  int32_t playTimeValue = 0;
  // The running transition's TransitionKind.
  int32_t activeFade = kTransitionNone;
  // The rule image the running transition uses (-1 none): a view of the
  // next transition's rule image, so that choosing the next rule while this
  // one runs leaves it alone.
  OwnedHandle activeRuleImage;
  // Frames left as drawn (the countdown of the next frame).
  int32_t transitionRemaining = -1;
  // Length in frames of the running transition.
  int32_t transitionTotal = -1;
  // A function-key value.
  int32_t functionKeyValue = 0;
  // Two screen values, also written as system variables.
  int32_t screenValue1 = 0;
  int32_t screenValue2 = 0;
  // The message command's copy of Game_System's textWaitFrames: the frames
  // the message window waits after opening before the first character
  // (data version 315 or later).
  int32_t messageSettingCopy = 0;

  // The construction values; textDrawCompat from gDataVersion.
  Game_RunState();
  explicit Game_RunState(StaticInitTag) {}

  // Ends the game because of an error already reported to the user (a map
  // or the common events that cannot be loaded).
  void QuitForError() {
    mainState = kMainQuit;
    quitForError = true;
  }

  // Deletes and re-makes the two screen-sized images at the screen size
  // rounded down to whole pixel-scale units; drops a reserved common event.
  void CreateTransitionGraphs();
  // Chooses the next transition: rule >= 0 a wipe with that System Database
  // type 11 rule image, -2 reloads the current rule image (nothing else
  // changes), any other negative a plain fade.
  void SetTransition(int32_t rule, int32_t frames, uint8_t wait);
  // Captures the screen for a coming transition unless a window is open or a
  // transition runs.
  void PrepareTransition();
  // Starts the prepared transition (preparing it first when nothing is
  // prepared). False while another transition still runs: the starter waits.
  bool StartTransition();
  // Runs the next transition over the screen captured now in
  // transitionGraph (the caller captured it).
  void BeginTransition();
  // Once per frame: counts the running transition down by gFrameSpeed.
  void CountDownTransition();
  // At the end of every scene draw: draws the running transition and ends it
  // (or starts its second phase) once it has run out.
  void DrawTransition();
  // Mode -1 keeps cursorClip, any other value sets it (clamped to 0..1);
  // then clips the cursor to the window or releases it.
  void ClipCursorToWindow(int32_t mode);
  // True when ClipCursorToWindow would clip the cursor now.
  bool CursorClipWanted() const;

  // Clears every pointer that names `interpreter` (the current interpreter,
  // the message and choice waiters). Called when an interpreter is destroyed.
  void ForgetInterpreter(const Game_Interpreter* interpreter) { ReplaceInterpreter(interpreter, nullptr); }
  // Points every pointer that names `from` at `to` instead. Called when an
  // interpreter's content moves to another object.
  void ReplaceInterpreter(const Game_Interpreter* from, Game_Interpreter* to) {
    if (from == nullptr) return;
    if (currentInterpreter == from) currentInterpreter = to;
    if (messageWaiter == from) messageWaiter = to;
    if (choiceWaiter == from) choiceWaiter = to;
  }
};

extern Game_RunState gGameRunState;

// Replaces gGameRunState with a newly constructed run state (every start of
// a game, and tests).
void ResetRunState();
