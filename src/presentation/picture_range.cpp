#include "presentation/picture_range.h"

#include <cstdlib>

#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "presentation/game_pictures.h"
#include "presentation/picture_messages.h"
#include "presentation/picture_values.h"
#include "presentation/picture_world.h"

namespace {

template <class ShowOne>
void ShowRange(int32_t first, int32_t last, ShowOne show) {
  int64_t width = int64_t{last} - first;
  std::string range = std::to_string(first) + " - " + std::to_string(last);
  if (std::llabs(width) >= PictureRangeWarning) {
    ReportError(1, GetMessageText(kPictureRangeWarning), range, ErrorLocationText());
  }
  // A range wider than a 32-bit count can walk is only warned about.
  if (width >= INT32_MAX) return;
  size_t start = static_cast<size_t>(gPictures.Find(first));
  PictureMapView view = CurrentPictureMapView();
  PictureCommandPlace place = CurrentPictureCommandPlace();
  for (int64_t k = 0; k <= width; ++k) {
    size_t p = start + static_cast<size_t>(k);
    gPictures.count = static_cast<int32_t>(gPictures.size());
    int32_t number = static_cast<int32_t>(first + k);
    Game_Picture* record = p < gPictures.size() && gPictures[p].number == number ? &gPictures[p] : nullptr;
    if (record == nullptr) {
      record = &gPictures.InsertFresh(p);
      record->number = number;
    }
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
