/*
 * Each helper appends one or more event commands to a CommandBuilder as a code with number and
 * string operands: 101 message, 102/401/499 choice, 121 variable, 180 wait, 140 sound, 150
 * picture, 201 route, 130 transfer and 220 save or load. Picture option words are built by OR-ing
 * an action from the low bits, a kind from bits 4 and 5, the centring bit 12 and the range bit 24.
 */
#include "demo/script.h"

#include "demo/art.h"
#include "support/writers/window_images.h"

namespace {

constexpr int32_t kKeep = -1000000;  // a picture value left as it is
constexpr int32_t kPlayerId = -2;
constexpr int32_t kThisEvent = -1;

// The picture command's option word.
constexpr int32_t kShow = 0, kMove = 1, kErase = 2;
constexpr int32_t kFromFile = 0 << 4, kStringPicture = 2 << 4, kWindowFrame = 3 << 4;
constexpr int32_t kCentred = 1 << 12;
constexpr int32_t kRange = 1 << 24;

}  // namespace

void Message(CommandBuilder& b, const std::string& text) { b.Add(101, {}, {text}); }

void Choice(CommandBuilder& b, const std::vector<std::string>& answers,
            const std::vector<std::function<void(CommandBuilder&)>>& cases) {
  // The option word holds the answer count in the low four bits and the cancel case above them:
  // two answers give 2 | (3 << 4) = 50, so cancel picks case 3, the second answer.
  const int32_t count = static_cast<int32_t>(answers.size());
  // The cancel case is stored plus 2, like the case numbers below.
  b.Add(102, {count | ((count + 1) << 4)}, answers);
  for (int32_t k = 0; k < count; ++k) {
    // Each answer gets a 401 header numbered k + 2 even when it has no commands; an answer with no
    // entry in `cases`, or an empty function, gets an empty branch.
    b.Add(401, {k + 2});
    if (static_cast<size_t>(k) < cases.size() && cases[static_cast<size_t>(k)]) {
      b.Nested(cases[static_cast<size_t>(k)]);
    }
  }
  b.Add(499);
}

void SetVariable(CommandBuilder& b, int32_t variable, int32_t value) { b.Add(121, {variable, value, 0, 0}); }

void Wait(CommandBuilder& b, int32_t frames) { b.Add(180, {frames}); }

// The SE row goes in bits 8 and up, beside the 2 << 4 flag: kDoorSe (1) gives 256 | 32 = 288.
void PlaySe(CommandBuilder& b, int32_t se) { b.Add(140, {(se << 8) | (2 << 4), 0}); }

void WindowOn(CommandBuilder& b, int32_t face) {
  // A window-frame picture is cut 3 x 3 and stretched to the size given.
  b.Add(150, {kShow | kWindowFrame, kWindowPicture, 0, kWindowW, kWindowH, 1, 255, kWindowX, kWindowY, 100, 0},
        {kWindowFrameFile});
  // With the 96-pixel face, the face sits 18 pixels in from the window's right end and is centred
  // vertically: x = 16 + 608 - 96 - 18 = 510, y = 330 + (138 - 96) / 2 = 351.
  if (face != kNoFace) {
    constexpr int32_t kFaceSize = 96;
    b.Add(150,
          {kShow | kFromFile, kFacePicture, 0, kFaceCount, 1, face + 1, 255, kWindowX + kWindowW - kFaceSize - 18,
           kWindowY + (kWindowH - kFaceSize) / 2, 100, 0},
          {"Picture/faces.png"});
  }
}

// A single range erase covers both pictures, because the face number directly follows the
// window's.
void WindowOff(CommandBuilder& b) { ErasePictures(b, kWindowPicture, kFacePicture, 0); }

void ShowPicture(CommandBuilder& b, int32_t number, const std::string& file, int32_t x, int32_t y, int32_t fadeFrames) {
  b.Add(150, {kShow | kFromFile | kCentred, number, fadeFrames, 1, 1, 1, 255, x, y, 100, 0}, {file});
}

void ShowText(CommandBuilder& b, int32_t number, const std::string& text, int32_t x, int32_t y, int32_t fadeFrames) {
  b.Add(150, {kShow | kStringPicture | kCentred, number, fadeFrames, 1, 1, 1, 255, x, y, 100, 0}, {text});
}

void MovePictures(CommandBuilder& b, int32_t first, int32_t last, int32_t x, int32_t y, int32_t zoom, int32_t frames) {
  // args: option, first, time, -, -, pattern, opacity, x, y, zoom, angle,
  // name variable, colour, delay, range end.
  b.Add(150, {kMove | kRange, first, frames, 0, 0, kKeep, 255, x, y, zoom, 0, 0, 0x1000000, 0, last});
}

void ErasePictures(CommandBuilder& b, int32_t first, int32_t last, int32_t fadeFrames) {
  b.Add(150, {kErase | kRange, first, fadeFrames, 0, 0, last});
}

void FacePlayer(CommandBuilder& b) {
  constexpr uint8_t kTurnToPlayer = 26;
  b.Add(201, {kThisEvent}).Route(RouteBuilder().Step(kTurnToPlayer).Build());
}

void Transfer(CommandBuilder& b, int32_t map, int32_t x, int32_t y) {
  constexpr int32_t kFadeAcross = 1 << 4;
  // kPlayerId as the target means the player is the one transferred.
  b.Add(130, {kPlayerId, x, y, map, kFadeAcross});
}

void SaveGame(CommandBuilder& b) { b.Add(220, {0, 1}); }

void LoadGame(CommandBuilder& b) { b.Add(220, {1, 1}); }
