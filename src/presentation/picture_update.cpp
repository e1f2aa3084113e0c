// The per-frame step of the pictures, erasing, and the delayed queue: a
// picture command given a delay appends an entry to the picture's queue,
// and the picture's per-frame step replays it when its time has come.
#include <algorithm>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "platform/movies/movies.h"
#include "platform/render/graphics.h"
#include "presentation/game_pictures.h"
#include "presentation/picture_image_cache.h"
#include "presentation/picture_shell.h"
#include "presentation/picture_values.h"
#include "presentation/picture_world.h"
#include "state/game_system.h"
#include "state/shell_values.h"

// Picture numbers whose queued commands log a watch line, as checked by WatchLog.
std::set<int32_t> gPictureWatchNumbers;

namespace {

// A shake with this many swings or more runs without end: RunQueue adds two swings back at each
// even count, so the count moves between this value and one more.
constexpr int32_t kEndlessShake = 100000;

// The number of ints after the kind that a replay of each kind needs.
size_t ValuesOfKind(int32_t kind) {
  switch (kind) {
    case kQueueShow:
    case kQueueShowSized: return 14;
    case kQueueShowString: return 12;
    case kQueueMove: return 11;
    case kQueueErase: return 2;
    case kQueueShowExtended: return 20;
    case kQueueMoveExtended: return 17;
    default: return 0;
  }
}

std::array<int32_t, 8> Corners(const int32_t* v) {
  std::array<int32_t, 8> corners{};
  std::copy(v, v + 8, corners.begin());
  return corners;
}

int32_t GetBgmVolumePercent() { return gGameSystem.bgmVolumePercent; }

// Counts down to 0 and then stays at 0.
void StepDown(int32_t& counter) {
  if (counter > 0) --counter;
}

}  // namespace

// An entry is {delay, kind, values...}. Its texts, at the same index in queueTexts, hold the text
// argument and, while the debug window is open, a watch line that is logged when the entry is
// replayed.
void Game_Picture::QueueCommand(int32_t delay, int32_t kind, std::vector<int32_t> values, std::string text,
                                int32_t watchKind) {
  std::vector<int32_t> entry{delay, kind};
  entry.insert(entry.end(), values.begin(), values.end());
  queueValues.push_back(std::move(entry));
  std::vector<std::string> texts{std::move(text)};
  if (PictureDebugWindowOpen()) texts.push_back(WatchLog(watchKind));
  queueTexts.push_back(std::move(texts));
}

std::string Game_Picture::WatchLog(int32_t watchKind) const {
  // The result is empty unless the debug window is open and this picture's number is watched; a
  // kind outside 0..2 leaves only the "/" part.
  if (!PictureDebugWindowOpen() || gPictureWatchNumbers.count(number) == 0) return "";
  static constexpr const char* kWords[3] = {"New", "Move", "Delete"};
  std::string word;
  if (watchKind >= 0 && watchKind <= 2) word = GetMessageText(kWords[watchKind]);
  word += "/" + GetMessageText("D");
  return PictureWatchLine(number, word);
}

// Builds the watch line from the picture number and word, then the map event and common event when
// each is not -1, then the line.
std::string PictureWatchLine(int32_t number, const std::string& word) {
  PictureCommandPlace place = CurrentPictureCommandPlace();
  std::string line = FormatText(GetMessageText("# PictureWatch=> %d <%s>"), {number, word});
  line += "\r\n    ";
  line += " -->[";
  if (place.mapEvent != -1) line += FormatText("MapEv%d/", {place.mapEvent});
  if (place.commonEvent != -1) line += FormatText(GetMessageText("ｺﾓﾝ%d/"), {place.commonEvent});
  line += FormatText(GetMessageText("%d行]"), {place.line});
  return line;
}

void Game_Picture::Erase(int32_t time, int32_t delay, int32_t colour) {
  if (delay >= 1) {
    QueueCommand(delay, kQueueErase, {time, colour}, "", 2);
    return;
  }
  // An erase that is already fading out is not restarted.
  if (fadingOut != 0) return;
  moveFramesLeft = time;
  moveFrames = time;
  // The current tone becomes the fade's start. Unless the colour has the no-tone bit, the colour
  // sets the tone to fade to: red from colour / 65536, green from the middle byte and blue from
  // the low byte.
  startToneRed = toneRed;
  startToneGreen = toneGreen;
  startToneBlue = toneBlue;
  if ((colour & PictureNoToneBit) == 0) {
    toneRed = ToneFromChannel(colour / 65536);
    toneGreen = ToneFromChannel((colour % 65536) / 256);
    toneBlue = ToneFromChannel(colour % 256);
  }
  fadingOut = 1;
  // With no fade time the picture is erased at once; otherwise RunQueue calls EraseNow when its
  // frames run out.
  if (time <= 0) {
    ReleaseEffectScreen();
    erased = 1;
    image = 0;
    previousImage = 0;
  }
}

void Game_Picture::EraseNow() {
  // Marks the image file released and records this picture as its owner before the handles are
  // dropped.
  if (!fileName.empty()) {
    gPictureImageReleased[fileName] = 1;
    gPictureImageOwner[fileName] = number;
  }
  ReleaseEffectScreen();
  erased = 1;
  notReady = 1;
  previousImage = 0;
  image = 0;
}

void Game_Picture::RunQueue() {
  // Each pass either counts an entry's delay down by gFrameSpeed and moves on, or replays and
  // removes the entry without advancing i. For example, a delay of 3 at frame speed 2 goes 3, 1,
  // -1, and the entry is replayed on the third frame.
  for (size_t i = 0; i < queueValues.size();) {
    if (!queueValues[i].empty() && queueValues[i][0] > 0) {
      queueValues[i][0] -= gFrameSpeed;
      ++i;
      continue;
    }
    std::vector<int32_t> entry = queueValues[i];
    std::vector<std::string> texts = i < queueTexts.size() ? queueTexts[i] : std::vector<std::string>();
    int32_t kind = entry.size() >= 2 ? entry[1] : -1;
    size_t needed = ValuesOfKind(kind);
    // An entry of unknown kind, or one shorter than its kind needs, is removed without being
    // replayed.
    if (needed > 0 && entry.size() >= needed + 2) {
      const int32_t* v = entry.data() + 2;
      std::string text = texts.empty() ? std::string() : texts[0];
      // Each replay passes a delay of 0, so the call acts at once instead of queueing again.
      switch (kind) {
        case kQueueShow:
        case kQueueShowSized:
          Show(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], 0,
               static_cast<uint8_t>(v[13]), kind, std::move(text));
          break;
        case kQueueShowString:
          ShowString(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], 0, static_cast<uint8_t>(v[11]),
                     std::move(text));
          break;
        case kQueueMove:
          Move(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], 0, static_cast<uint8_t>(v[10]));
          break;
        case kQueueErase: Erase(v[0], 0, v[1]); break;
        case kQueueShowExtended:
          ShowExtended(v[0], v[1], Corners(v + 2), v[10], v[11], v[12], v[13], v[14], v[15], v[16], v[17], v[18], 0,
                       static_cast<uint8_t>(v[19]), std::move(text));
          break;
        case kQueueMoveExtended:
          MoveExtended(Corners(v), v[8], v[9], v[10], v[11], v[12], v[13], v[14], v[15], 0,
                       static_cast<uint8_t>(v[16]));
          break;
        default: break;
      }
    }
    // The watch line is logged whether or not the entry was replayed.
    if (PictureDebugWindowOpen() && texts.size() >= 2 && !texts[1].empty()) AppendPictureDebugLine(texts[1]);
    if (i < queueValues.size()) queueValues.erase(queueValues.begin() + static_cast<std::ptrdiff_t>(i));
    if (i < queueTexts.size()) queueTexts.erase(queueTexts.begin() + static_cast<std::ptrdiff_t>(i));
  }

  if (isStringPicture != 0) textBlock.AdvanceReveal();

  StepDown(flashFramesLeft);
  StepDown(pulseFramesLeft);
  StepDown(toneFramesLeft);
  StepDown(shiftFramesLeft);
  // The counter is decremented before the test, so each swing lasts 2 x shakePeriod frames; a
  // period of 3 gives a swing every 6 frames.
  if (shakeSwingsLeft > 0 && --shakeCounter <= 0) {
    if (shakeSwingsLeft >= kEndlessShake && shakeSwingsLeft % 2 == 0) shakeSwingsLeft += 2;
    --shakeSwingsLeft;
    shakeCounter = 2 * shakePeriod;
  }
  // When a timed change runs out, its start value becomes its target, so later interpolation gives
  // the target.
  if (pointZoomFramesLeft > 0 && --pointZoomFramesLeft <= 0) startPointZoomPercent = pointZoomPercent;
  if (blinkPeriod > 0) {
    // Mode 0 cycles through 2 x blinkPeriod frames and mode 1 through blinkPeriod frames; the
    // 64-bit sum keeps the +1 and the doubling from overflowing.
    if (blinkMode == 0) blinkCounter = static_cast<int32_t>((int64_t{blinkCounter} + 1) % (int64_t{2} * blinkPeriod));
    if (blinkMode == 1) blinkCounter = static_cast<int32_t>((int64_t{blinkCounter} + 1) % blinkPeriod);
  }
  // The pulse counter runs down from 2 x zoomPulsePeriod to -zoomPulseRest and then starts again.
  if (zoomPulsePeriod > 0 && --zoomPulseCounter <= -zoomPulseRest) zoomPulseCounter = 2 * zoomPulsePeriod;
  // Every animStepFrames frames the animation steps one pattern toward the far end. Mode 0 stops
  // at animLastPattern and is the only mode that writes pattern; mode 1 wraps to animFirstPattern;
  // modes 2 and -2 bounce between the two ends by swapping the mode.
  if (animStepFrames > 0 && --animStepCounter == 0) {
    int32_t d = animLastPattern - animFirstPattern;
    int32_t step = d > 0 ? 1 : (d < 0 ? -1 : 0);
    switch (animMode) {
      case 0:
        if (animPattern == animLastPattern) {
          animStepFrames = 0;
        } else {
          animStepCounter = animStepFrames;
          animPattern += step;
          pattern = animPattern;
        }
        break;
      case 1:
        animStepCounter = animStepFrames;
        animPattern = animPattern == animLastPattern ? animFirstPattern : animPattern + step;
        break;
      case 2:
        animStepCounter = animStepFrames;
        if (animPattern == animLastPattern) {
          animMode = -2;
          animPattern -= step;
        } else {
          animPattern += step;
        }
        break;
      case -2:
        animStepCounter = animStepFrames;
        if (animPattern == animFirstPattern) {
          animMode = 2;
          animPattern += step;
        } else {
          animPattern -= step;
        }
        break;
      default: break;
    }
  }
  // The active flags are cleared only when no change is running and the value sits at its neutral
  // setting: a pivot of (0, 0), a zoom of 100 x 100, and an angle and opacity of 0.
  pivotActive = 1;
  if (pivotFramesLeft > 0) {
    if (--pivotFramesLeft <= 0) {
      startPivotX = pivotX;
      startPivotY = pivotY;
    }
  } else if (pivotX == 0 && pivotY == 0) {
    pivotActive = 0;
  }
  extraZoomActive = 1;
  if (extraZoomFramesLeft > 0) {
    if (--extraZoomFramesLeft <= 0) {
      startExtraZoomX = extraZoomX;
      startExtraZoomY = extraZoomY;
    }
  } else if (extraZoomX == 100 && extraZoomY == 100) {
    extraZoomActive = 0;
  }
  extraAngleOpacityActive = 1;
  if (extraAngleFramesLeft > 0 && --extraAngleFramesLeft <= 0) startExtraAngle = extraAngle;
  if (extraOpacityFramesLeft > 0 && --extraOpacityFramesLeft <= 0) startExtraOpacity = extraOpacity;
  if (extraAngleFramesLeft == 0 && extraOpacityFramesLeft == 0 && extraAngle == 0 && extraOpacity == 0) {
    extraAngleOpacityActive = 0;
  }

  // A pending restore applies the movie's saved position, speed percent, volume and play state
  // once, then clears itself.
  if (movieRestore == 1) {
    movieRestore = 0;
    PlatformSeekMovie(image, moviePosition);
    PlatformSetMovieSpeed(image, movieSpeed * 0.01);
    // The volume falls off with the cube of the level. For example, movieVolume 50 at a BGM volume
    // of 100 gives level 50, 50^3 / 100 = 1250, and a volume of 8750.
    double level = 100 - movieVolume * GetBgmVolumePercent() / 100;
    PlatformSetMovieVolume(10000 - TruncToInt32(level * level * level) / 100, image);
    if (moviePlaying == 1) {
      PlatformPlayMovie(image, 1, 0);
    } else {
      PlatformPauseMovie(image, 0);
    }
  }
  if (isMovie != 0) {
    int32_t wasPlaying = moviePlaying;
    moviePosition = PlatformTellMovie(image);
    moviePlaying = PlatformGetMovieState(image);
    // A looping movie that stopped since the last frame is rewound and played again.
    if (movieLoop == 1 && wasPlaying == 1 && moviePlaying == 0) {
      PlatformSeekMovie(image, 0);
      moviePosition = 0;
      PlatformPlayMovie(image, 1, 0);
      moviePlaying = 1;
    }
  }

  // While fading out, the counter may go below -1, and EraseNow runs once it reaches 0 or less;
  // otherwise it stops at -1.
  int32_t n = moveFramesLeft - gFrameSpeed;
  if (fadingOut != 0) {
    moveFramesLeft = n;
    if (n <= 0) EraseNow();
    return;
  }
  moveFramesLeft = std::max(-1, n);
}

// Runs each picture's frame and removes each run of adjacent pictures that are erased and have
// empty queues with one Erase call. After a removal, i is set back to the run's start, so the
// loop's ++i moves past the kept picture now in that slot.
void UpdatePictures() {
  auto& list = gPictures.pictures;
  size_t runStart = SIZE_MAX;
  for (size_t i = 0; i < list.size(); ++i) {
    Game_Picture& p = *list[i];
    p.RunQueue();
    bool removable = p.erased != 0 && p.queueValues.empty();
    if (removable) {
      if (runStart == SIZE_MAX) runStart = i;
    } else if (runStart != SIZE_MAX) {
      gPictures.Erase(runStart, i);
      i = runStart;
      runStart = SIZE_MAX;
    }
  }
  if (runStart != SIZE_MAX) gPictures.Erase(runStart, list.size());
  // Reindexing and the image release run once, after all removals.
  gPictures.Reindex();
  ReleaseOrphanPictureImages();
}
