/*
 * Shows a run of picture numbers with one set of arguments. ShowRange warns on very wide ranges,
 * then merges a fresh record for each missing number in first..last into the sorted list in one
 * pass, starting from the place Find gives for first. It then runs the given show on each record
 * in number order, stamps each with the current map and event command, and reindexes the list. The
 * three public functions differ only in which show method of the record they call.
 */
#include "presentation/picture_range.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "presentation/game_pictures.h"
#include "presentation/picture_messages.h"
#include "presentation/picture_values.h"
#include "presentation/picture_world.h"

namespace {

template <class ShowOne>
void ShowRange(int32_t first, int32_t last, ShowOne show) {
  // The width is computed in 64 bits. When last is below first it is negative: nothing is inserted
  // or shown, and only the count and index are refreshed.
  int64_t width = int64_t{last} - first;
  std::string range = std::to_string(first) + " - " + std::to_string(last);
  // The absolute value makes a reversed range warn too.
  if (std::llabs(width) >= PictureRangeWarning) {
    ReportError(1, GetMessageText(kPictureRangeWarning), range, ErrorLocationText());
  }
  // A range wider than a 32-bit count can walk is only warned about.
  if (width >= INT32_MAX) return;
  size_t start = static_cast<size_t>(gPictures.Find(first));
  PictureMapView view = CurrentPictureMapView();
  PictureCommandPlace place = CurrentPictureCommandPlace();
  // Every missing number gets its fresh record first, in one pass over the
  // list, so that the records behind the range move once, not once per
  // inserted number; the shows then run on a whole, sorted list.
  if (width >= 0) {
    auto& old = gPictures.pictures;
    std::vector<std::unique_ptr<Game_Picture>> merged;
    // The extra reserve is capped at 2^20 records, however wide the range.
    merged.reserve(old.size() + static_cast<size_t>(std::min<int64_t>(width + 1, 1 << 20)));
    for (size_t i = 0; i < start; ++i) merged.push_back(std::move(old[i]));
    size_t i = start;
    for (int64_t k = 0; k <= width; ++k) {
      int32_t number = static_cast<int32_t>(first + k);
      // The merge relies on the old list being sorted by number, with old[start] onward holding
      // numbers from first up.
      if (i < old.size() && old[i]->number == number) {
        merged.push_back(std::move(old[i++]));
      } else {
        merged.push_back(std::make_unique<Game_Picture>());
        merged.back()->number = number;
      }
    }
    for (; i < old.size(); ++i) merged.push_back(std::move(old[i]));
    old = std::move(merged);
    gPictures.Touch();
  }
  gPictures.count = static_cast<int32_t>(gPictures.size());
  for (int64_t k = 0; k <= width; ++k) {
    // After the merge, the record at start + k has number first + k.
    Game_Picture* record = &gPictures[start + static_cast<size_t>(k)];
    show(*record);
    record->showMapId = view.mapId;
    record->showMapEvent = place.mapEvent;
    record->showCommonEvent = place.commonEvent;
    record->showLine = place.line;
  }
  gPictures.Reindex();
}

}  // namespace

void ShowPictures(int32_t first, int32_t last, const std::string& source, const PictureShowArgs& a, bool sized) {
  ShowRange(first, last, [&](Game_Picture& p) {
    p.Show(a.divX, a.divY, a.x, a.y, a.pattern, a.opacity, a.flags, a.time, a.zoomX, a.zoomY, a.angle, a.anchor,
           a.colour, a.delay, a.relative, sized ? kQueueShowSized : kQueueShow, source);
  });
}

void ShowPicturesExtended(int32_t first, int32_t last, const std::string& source, const PictureShowArgs& a) {
  ShowRange(first, last, [&](Game_Picture& p) {
    p.ShowExtended(a.divX, a.divY, a.corners, a.pattern, a.opacity, a.flags, a.time, a.zoomX, a.zoomY, a.angle,
                   a.anchor, a.colour, a.delay, a.relative, source);
  });
}

void ShowStringPictures(int32_t first, int32_t last, const std::string& text, const PictureShowArgs& a) {
  ShowRange(first, last, [&](Game_Picture& p) {
    p.ShowString(a.x, a.y, a.pattern, a.opacity, a.flags, a.time, a.zoomX, a.zoomY, a.angle, a.anchor, a.colour,
                 a.delay, a.relative, text);
  });
}
