// The test-play pages: full-screen lists over a still of the screen that
// stop the game until the author leaves them. F7 lists the shown pictures
// with their current parameters, F9 every variable with its name. Outside
// test play they do nothing.
#pragma once

#include <cstdint>

struct InputState;

void ShowPictureDetailList();

// The picture list's keys in one poll. The counts are the polls for which
// the forward keys (confirm, left button, down) and the up key have been
// held; drawing a page starts them again.
struct PictureListKeys {
  int32_t forwardPolls = 0;
  int32_t backPolls = 0;
};
enum class PictureListStep { kStay, kTurned, kLeave };
// What one poll's input does to the list of `count` pictures, `perPage` a
// page: turns *page (kTurned), leaves (kLeave; the confirm key or the left
// button past the last page leave with *page back at 0), or nothing. Down
// and the wheel only ever turn forward, so they never leave the list.
PictureListStep PictureListPoll(const InputState& in, PictureListKeys& keys, int32_t count, int32_t perPage,
                                int32_t* page);
// resetOffset 1 starts at the left; 0 keeps the horizontal offset (the
// list's own second pass on wide screens).
void ShowVariableLists(uint8_t resetOffset);

// The page the picture list was left on and the variable lists' offset
// (kept between calls), put back to 0 (tests).
void ResetTestPlayPages();
