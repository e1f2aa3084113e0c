// The drawing state of one picture for the current frame: where it is, how
// large, at what angle, in which colour and how opaque, worked out from the
// record's target/start pairs and its effect counters. Shared by the two
// halves of Game_Picture::Render (this state, then the drawing).
#pragma once
#include <array>
#include <cstdint>

#include "data/game_data/game_pi.h"
#include "presentation/picture_values.h"

struct Game_Picture;

// The value of pi the picture angles use.
// Below this game-data version a turned picture uses one scale for both
// axes (and the anchors 5 and 6 turn about the old points).
constexpr int32_t PictureRotationDataVersion = 230;
// From this game-data version on, pictures with a negative number take the
// screen colour tone.
constexpr int32_t PictureToneDataVersion = 306;

enum class PicturePlacement { kString, kSized, kCorners, kImage };

struct PictureDrawState {
  PicturePlacement placement = PicturePlacement::kImage;
  bool rotated = false;
  int32_t r = 0;  // move frames left, at least 0
  int32_t d = 1;  // move duration, at least 1
  // Working pairs (with the extra angle, opacity and zoom folded in).
  int32_t angleT = 0, angleS = 0;
  int32_t opacityT = 0, opacityS = 0;
  double zoomXT = 100.0, zoomXS = 100.0, zoomYT = 100.0, zoomYS = 100.0;
  int32_t zoomTargetX = 100;             // the zooms as they were before the effects (legacy scale)
  double zx = 100.0, zy = 100.0;         // current zooms
  double theta = 0.0;                    // current angle in radians
  int32_t effR = 0, effG = 0, effB = 0;  // set by the drawing half (PictureEffectColour)
  int32_t offX = 0, offY = 0;
  int32_t pzX = 0, pzY = 0, pz = 100;
  int32_t pattern = 0;  // 1-based cell of an image
  // Placement: rectangle, centre of a turned image, or four corners
  // (0 top left, 1 top right, 2 bottom left, 3 bottom right).
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t cx = 0, cy = 0;
  std::array<int32_t, 4> x{}, y{};
};

// The first half of Game_Picture::Render: false when the picture draws
// nothing this frame (the record fields the state writes are written all
// the same). `draw` false stops before the visibility tests that only the
// drawing needs.
bool ComputePictureDrawState(Game_Picture& p, PictureDrawState& s, bool draw);
// The second half: adds the colour offsets of the effects to the state and
// draws it onto the current draw target. A turned image that lies wholly
// off the target costs no more than its platform settings and drawn opacity.
void DrawPictureState(Game_Picture& p, PictureDrawState& s);
// What a picture's draw leaves when nothing of it reaches the target: the
// mask switch as the picture asks, the drawn opacity, and the blend mode and
// brightness put back.
void LeavePictureUndrawn(Game_Picture& p, int32_t drawnOpacity);
// The opacity a picture draws with now, from its state's opacity pair; a
// picture fading out draws with r / d of its target opacity.
inline int32_t PictureOpacityNow(int32_t opacityT, int32_t opacityS, int32_t r, int32_t d) {
  return TruncToInt32((opacityS - opacityT) * static_cast<double>(r) / d + opacityT);
}
inline int32_t PictureFadedOpacity(int32_t opacityT, int32_t r, int32_t d) {
  return TruncToInt32(static_cast<double>(r) * opacityT / d);
}
// A layer pass's bounds: within them the early cull takes the game settings
// it reads as they were at the start (nothing a picture's draw does changes
// them); outside them it reads them for every picture.
void BeginPictureCullPass();
void EndPictureCullPass();
// The colour offsets the flash, pulse, tone and blink effects add now.
void PictureEffectColour(const Game_Picture& p, int32_t* r, int32_t* g, int32_t* b);
