// Effects on a range of pictures: timed colour, position, zoom, angle and
// opacity effects (stored here, advanced by the per-frame step, drawn by the
// drawing state), movie controls, filters, the reset, copying and moving a
// picture to a range of numbers, and the use of the screen mask.
#include "presentation/picture_effects.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "platform/movies/movies.h"
#include "presentation/game_picture.h"
#include "presentation/game_pictures.h"
#include "presentation/picture_messages.h"
#include "presentation/picture_values.h"
#include "presentation/picture_world.h"
#include "state/game_system.h"
#include "state/shell_values.h"

namespace {

// Each channel is halved and moved up by 100, then clamped to 0..200 and packed as 8 bits per
// channel, red highest: -200 gives 0, 0 gives 100, 200 and above give 200.
int32_t PackColour(int32_t r, int32_t g, int32_t b) {
  auto level = [](int32_t v) { return std::clamp(v / 2 + 100, 0, 200); };
  return level(r) << 16 | level(g) << 8 | level(b);
}

// Starts a new ease of (target, start) toward v from the value shown now.
void Ease(int32_t& target, int32_t& start, int32_t left, int32_t duration, int32_t v) {
  // EasedInt gives the value shown now, so a new ease starts from where the running one has got to
  // and never jumps back to an older start.
  start = EasedInt(target, start, left, duration);
  target = v;
}

// Every timed effect is stopped, the tone goes back to neutral, and the point zoom and extra zoom
// go back to 100 at both ends of their eases.
void ResetEffects(Game_Picture& p) {
  p.flashColor = p.flashDuration = p.flashFramesLeft = 0;
  p.pulseColor = p.pulseDuration = p.pulseFramesLeft = 0;
  p.toneColor = p.startToneColor = PictureNeutralColor;
  p.toneDuration = p.toneFramesLeft = 0;
  p.shiftX = p.startShiftX = p.shiftY = p.startShiftY = p.shiftDuration = p.shiftFramesLeft = 0;
  p.shakeX = p.shakeY = p.shakeSwingsLeft = p.shakePeriod = p.shakeCounter = 0;
  p.pointZoomCenterX = p.startPointZoomCenterX = p.pointZoomCenterY = p.startPointZoomCenterY = 0;
  p.pointZoomPercent = p.startPointZoomPercent = 100;
  p.pointZoomDuration = p.pointZoomFramesLeft = 0;
  p.blinkColor = p.blinkPeriod = p.blinkCounter = p.blinkMode = 0;
  p.zoomPulseX = p.zoomPulseY = p.zoomPulseCounter = p.zoomPulsePeriod = p.zoomPulseRest = 0;
  p.animFirstPattern = p.animLastPattern = p.animStepCounter = p.animStepFrames = p.animMode = p.animPattern = 0;
  p.pivotX = p.startPivotX = p.pivotY = p.startPivotY = p.pivotDuration = p.pivotFramesLeft = 0;
  p.extraZoomX = p.startExtraZoomX = p.extraZoomY = p.startExtraZoomY = 100;
  p.extraZoomDuration = p.extraZoomFramesLeft = 0;
  p.extraAngle = p.startExtraAngle = p.extraAngleDuration = p.extraAngleFramesLeft = 0;
  p.extraOpacity = p.startExtraOpacity = p.extraOpacityDuration = p.extraOpacityFramesLeft = 0;
  p.extraZoomActive = p.extraAngleOpacityActive = p.pivotActive = 0;
}

// `sourceFiltered`: the source drew an effect screen, which stays the
// source's; the copy builds one of its own from the source's own image.
void PlaceCopy(Game_Picture& copy, int32_t number, bool sourceFiltered) {
  copy.number = number;
  // When the source was filtered, the copy's image and cells are the source's effect screen; its
  // own saved image and cells are put back and its filters applied to them again, so the copy ends
  // up with an effect screen of its own.
  if (sourceFiltered) {
    copy.image = copy.savedImage;
    copy.cells = copy.savedCells;
    copy.savedImage = -1;
    copy.savedCells.clear();
    // The loop walks a copy of the filter list, so it is not disturbed if ApplyFilter changes
    // copy.filters.
    const auto filters = copy.filters;
    for (const auto& entry : filters) copy.ApplyFilter(entry);
  }
  // The copy records the map and the event line that ran this command as the place it was shown
  // from.
  const PictureMapView view = CurrentPictureMapView();
  const PictureCommandPlace place = CurrentPictureCommandPlace();
  copy.showMapId = view.mapId;
  copy.showMapEvent = place.mapEvent;
  copy.showCommonEvent = place.commonEvent;
  copy.showLine = place.line;
}

}  // namespace

// Times below 2 (0, 1 or negative) stay as given; longer times are divided by the frame speed,
// taken as at least 1: 60 at speed 2 gives 30.
int32_t PictureEffectTime(int32_t p4) { return p4 < 2 ? p4 : p4 / std::max(1, gFrameSpeed); }

void Game_Picture::ApplyEffect(int32_t kind, int32_t p1, int32_t p2, int32_t p3, int32_t p4) {
  const int32_t t = PictureEffectTime(p4);
  switch (kind) {
    case PictureEffectFlash:
      flashColor = PackColour(p1, p2, p3);
      flashDuration = flashFramesLeft = t;
      break;
    // The tone now shown becomes the start, channel by channel (red in bits 16 and up, then green
    // and blue), clamped to the packed range 0..200.
    case PictureEffectTone: {
      int32_t levels[3];
      for (int32_t c = 0; c < 3; ++c) {
        const int32_t shift = 16 - 8 * c;
        levels[c] = std::clamp(
            EasedInt((toneColor >> shift) & 0xFF, (startToneColor >> shift) & 0xFF, toneFramesLeft, toneDuration), 0,
            200);
      }
      startToneColor = levels[0] << 16 | levels[1] << 8 | levels[2];
      toneColor = PackColour(p1, p2, p3);
      // A tone without a time jumps to its target.
      toneDuration = toneFramesLeft = std::max(0, t);
      break;
    }
    case PictureEffectShift:
      Ease(shiftX, startShiftX, shiftFramesLeft, shiftDuration, p1);
      Ease(shiftY, startShiftY, shiftFramesLeft, shiftDuration, p2);
      shiftDuration = shiftFramesLeft = t;
      break;
    case PictureEffectShake:
      shakeX = p1;
      shakeY = p2;
      shakeSwingsLeft = p3;
      // The period is at least one frame; the counter starts at two periods.
      shakePeriod = std::max(t, 1);
      shakeCounter = 2 * shakePeriod;
      break;
    case PictureEffectPointZoom: {
      startPointZoomPercent = EasedInt(pointZoomPercent, startPointZoomPercent, pointZoomFramesLeft, pointZoomDuration);
      // With no point zoom showing (100), the centre jumps to the new one instead of sliding from
      // the old one while the zoom grows.
      if (startPointZoomPercent == 100) {
        startPointZoomCenterX = p1;
        startPointZoomCenterY = p2;
      } else {
        startPointZoomCenterX =
            EasedInt(pointZoomCenterX, startPointZoomCenterX, pointZoomFramesLeft, pointZoomDuration);
        startPointZoomCenterY =
            EasedInt(pointZoomCenterY, startPointZoomCenterY, pointZoomFramesLeft, pointZoomDuration);
      }
      pointZoomCenterX = p1;
      pointZoomCenterY = p2;
      pointZoomPercent = p3;
      pointZoomDuration = pointZoomFramesLeft = t;
      break;
    }
    case PictureEffectBlink:
    case PictureEffectBlinkFade:
      blinkColor = PackColour(p1, p2, p3);
      blinkPeriod = t;
      blinkCounter = 0;
      blinkMode = kind == PictureEffectBlink ? 0 : 1;
      break;
    case PictureEffectZoomPulse:
      zoomPulseX = p1;
      zoomPulseY = p2;
      zoomPulseRest = p3;
      zoomPulsePeriod = t;
      zoomPulseCounter = 2 * t;
      break;
    case PictureEffectAnimOnce:
    case PictureEffectAnimLoop:
    case PictureEffectAnimPingPong:
      animFirstPattern = p1;
      animLastPattern = p2;
      animStepFrames = animStepCounter = t;
      animPattern = p1;
      // The kind's distance from PictureEffectAnimOnce in the enum gives the mode, so once is 0.
      animMode = kind - PictureEffectAnimOnce;
      break;
    case PictureEffectPivot:
      Ease(pivotX, startPivotX, pivotFramesLeft, pivotDuration, p1);
      Ease(pivotY, startPivotY, pivotFramesLeft, pivotDuration, p2);
      pivotDuration = pivotFramesLeft = t;
      break;
    case PictureEffectExtraZoom:
      Ease(extraZoomX, startExtraZoomX, extraZoomFramesLeft, extraZoomDuration, p1);
      Ease(extraZoomY, startExtraZoomY, extraZoomFramesLeft, extraZoomDuration, p2);
      extraZoomDuration = extraZoomFramesLeft = t;
      break;
    case PictureEffectExtraAngle:
      Ease(extraAngle, startExtraAngle, extraAngleFramesLeft, extraAngleDuration, p1);
      extraAngleDuration = extraAngleFramesLeft = t;
      break;
    case PictureEffectExtraOpacity:
      Ease(extraOpacity, startExtraOpacity, extraOpacityFramesLeft, extraOpacityDuration, p1);
      extraOpacityDuration = extraOpacityFramesLeft = t;
      break;
    case PictureEffectPulse:
      pulseColor = PackColour(p1, p2, p3);
      pulseDuration = pulseFramesLeft = t;
      break;
    case PictureEffectMovieSpeed:
      if (p1 > 0) {
        // p1 is a speed in percent (150 gives 1.5); zero or less pauses the movie.
        PlatformSetMovieSpeed(image, p1 * 0.01);
        PlatformPlayMovie(image, 1, 0);
        movieSpeed = p1;
        moviePlaying = 1;
      } else {
        PlatformPauseMovie(image, 0);
        movieSpeed = 0;
        moviePlaying = 0;
      }
      break;
    case PictureEffectMovieSeek:
      PlatformSeekMovie(image, p1);
      moviePosition = p1;
      break;
    case PictureEffectMovieVolume: {
      // The volume is scaled by the music volume and turned into a cubic curve: p1 100 at full
      // music volume gives 10000, 50 gives 10000 - 125000 / 100 = 8750, 0 gives 0.
      const int32_t w = p1 * gGameSystem.bgmVolumePercent / 100;
      const double level = 100 - w;
      PlatformSetMovieVolume(10000 - TruncToInt32(level * level * level) / 100, image);
      movieVolume = p1;
      break;
    }
    case PictureEffectHsbRelative:
    case PictureEffectHsbAbsolute:
    case PictureEffectBlur:
    case PictureEffectInvert:
    // The filter kind is the distance from PictureEffectHsbRelative.
    case PictureEffectLevels: AddPictureFilter(*this, kind - PictureEffectHsbRelative, p1, p2, p3, t); break;
    case PictureEffectReset: ResetEffects(*this); break;
    case PictureEffectRemoveFilters: ReleaseEffectScreen(); break;  // the own image and cells again
    default: break;
  }
}

// Makes copies of picture `source` numbered upward from first; with move, the source is removed
// first.
void CopyPicture(int32_t first, int32_t last, int32_t source, bool move) {
  if (gPictures.size() == 0) return;
  Game_Picture* found = gPictures.FindExact(source);
  if (found == nullptr) return;
  // A range holding only the source itself does nothing.
  if (source == first && source == last) return;
  // The count is worked in 64 bits, so INT32_MIN to INT32_MAX gives 4294967296 and is reported,
  // not wrapped.
  const int64_t n = std::llabs(int64_t{last} - first) + 1;
  if (n > INT32_MAX) {
    ReportError(1, GetMessageText(kPictureRangeWarning), std::to_string(first) + " - " + std::to_string(last),
                ErrorLocationText());
    return;
  }
  // The copy is taken by value before any erase or release, since `found` points into the list
  // that is changed below.
  const Game_Picture c = *found;
  // Whether the source was filtered is read before a move releases its effect screen.
  const bool filtered = static_cast<bool>(found->effectScreen);
  auto& list = gPictures.pictures;
  if (move) {
    // After the erase the indexes are rebuilt, so the Find calls below see the list without the
    // source.
    found->ReleaseEffectScreen();
    const size_t at = static_cast<size_t>(gPictures.Find(source));
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
    gPictures.Touch();
    gPictures.Reindex();
  }
  // The walk starts one place before the slot Find gives for first, or at 0, and depends on the
  // list being in ascending number order.
  size_t i = static_cast<size_t>(std::max(0, gPictures.Find(first) - 1));
  int64_t k = 0;
  // i may equal the list size, so copies can be appended past the last picture.
  while (k < n && i <= list.size()) {
    const int32_t number = static_cast<int32_t>(first + k);
    // A picture already holding the number is replaced: its effect screen is released and the copy
    // takes its slot.
    if (i < list.size() && list[i]->number == number) {
      list[i]->ReleaseEffectScreen();
      list[i] = std::make_unique<Game_Picture>(c);
      PlaceCopy(*list[i], number, filtered);
      ++i;
      ++k;
    } else if (i < list.size() && list[i]->number < number) {
      ++i;
    } else {
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), std::make_unique<Game_Picture>(c));
      PlaceCopy(*list[i], number, filtered);
      ++i;
      ++k;
    }
  }
  // The list is touched and reindexed once after all the replacements and inserts.
  gPictures.Touch();
  gPictures.Reindex();
}

void ApplyPictureEffect(int32_t first, int32_t last, int32_t kind, int32_t p1, int32_t p2, int32_t p3, int32_t p4) {
  // For copy and move, p1 is the source picture's number.
  if (kind == PictureEffectCopy || kind == PictureEffectMove) {
    CopyPicture(first, last, p1, kind == PictureEffectMove);
    return;
  }
  int32_t index = 0;
  // FindPictureSlot may change first; the slot it gives becomes the list's cursor, and a negative
  // slot starts the walk at 0.
  FindPictureSlot(&first, &index);
  gPictures.cursor = index;
  if (kind == PictureEffectMaskOn || kind == PictureEffectMaskOff) {
    // The mask switch walks to the list's end without stopping past last.
    for (size_t i = static_cast<size_t>(std::max(0, index)); i < gPictures.size(); ++i) {
      Game_Picture& p = gPictures[i];
      if (p.number >= first && p.number <= last) p.maskUse = kind == PictureEffectMaskOn ? 1 : 0;
    }
    return;
  }
  for (size_t i = static_cast<size_t>(std::max(0, index)); i < gPictures.size(); ++i) {
    Game_Picture& p = gPictures[i];
    // Other effects stop at the first number past last, relying on ascending order.
    if (p.number > last) break;
    if (p.number >= first) p.ApplyEffect(kind, p1, p2, p3, p4);
  }
}
