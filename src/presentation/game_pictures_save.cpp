// The picture list's save section.
#include <algorithm>
#include <string>

#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "data/files/save_buffer.h"
#include "presentation/game_pictures.h"
#include "presentation/picture_messages.h"
#include "presentation/picture_shell.h"

namespace {

// The save section's count is a signed 16-bit field.
constexpr size_t kMaxSavedPictures = 32767;

}  // namespace

bool Game_Pictures::WriteSave() const {
  size_t n = std::min(pictures.size(), kMaxSavedPictures);
  if (pictures.size() > kMaxSavedPictures && gSaveCountOnly == 0 && PictureTestPlay()) {
    // The catalogue's warning on too many pictures, with the count kept.
    ReportError(0, GetMessageText(kPictureRangeWarning),
                std::to_string(kMaxSavedPictures) + " / " + std::to_string(pictures.size()), ErrorLocationText());
  }
  SaveWriteInt16(static_cast<int16_t>(n));
  for (size_t i = 0; i < n; ++i) pictures[i]->WriteSave();
  return true;
}

bool Game_Pictures::ReadSave(bool live) {
  int16_t n = 0;
  if (!SaveReadInt16(n)) return false;
  if (n < 0) return false;
  numbersCurrent_ = false;
  pictures.resize(static_cast<size_t>(n));
  for (auto& record : pictures) {
    if (record) {
      *record = Game_Picture();
    } else {
      record = std::make_unique<Game_Picture>();
    }
  }
  for (auto& record : pictures) {
    // A record that runs past the end sets the overflow flag; the rest stay fresh.
    if (gSaveReadOverflow != 0) break;
    record->ReadSave(live ? 1 : 0);
  }
  pictures.erase(std::remove_if(pictures.begin(), pictures.end(), [](const auto& p) { return p->erased != 0; }),
                 pictures.end());
  Reindex();
  return true;
}
