// Event commands for the demo, named as an author thinks of them. Each
// helper appends the command (or the few commands) to a CommandBuilder; the
// numbers are the command codes and operands the player reads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/command_builder.h"

// Variables of the demo (normal variables 2,000,000 + n).
constexpr int32_t kOpeningSeen = 2000001;

// Pictures: the title card and its text, the message window and its face.
constexpr int32_t kTitleCardPicture = 10;
constexpr int32_t kTitleTextPicture = 11;
constexpr int32_t kWindowPicture = 90;
constexpr int32_t kFacePicture = 91;

// Sound effects (rows of the System Database's SE type).
constexpr int32_t kChimeSe = 0;
constexpr int32_t kDoorSe = 1;

// Where the message window stands on the 640 x 480 screen.
constexpr int32_t kWindowX = 16, kWindowY = 330, kWindowW = 608, kWindowH = 138;
constexpr int32_t kNoFace = -1;

void Message(CommandBuilder& b, const std::string& text);
// A choice of up to ten answers; the last one is also what cancel picks.
// `cases` adds the commands of each answer, in order.
void Choice(CommandBuilder& b, const std::vector<std::string>& answers,
            const std::vector<std::function<void(CommandBuilder&)>>& cases);
void SetVariable(CommandBuilder& b, int32_t variable, int32_t value);
void Wait(CommandBuilder& b, int32_t frames);
void PlaySe(CommandBuilder& b, int32_t se);

// The message window's picture and, unless `face` is kNoFace, a face
// (0 .. kFaceCount - 1) at its right end; WindowOff takes both away.
void WindowOn(CommandBuilder& b, int32_t face);
void WindowOff(CommandBuilder& b);

// Pictures: an image (anchored at its centre), a string picture, a move of
// a range of pictures to a place and size, and the erase of a range.
void ShowPicture(CommandBuilder& b, int32_t number, const std::string& file, int32_t x, int32_t y, int32_t fadeFrames);
void ShowText(CommandBuilder& b, int32_t number, const std::string& text, int32_t x, int32_t y, int32_t fadeFrames);
void MovePictures(CommandBuilder& b, int32_t first, int32_t last, int32_t x, int32_t y, int32_t zoom, int32_t frames);
void ErasePictures(CommandBuilder& b, int32_t first, int32_t last, int32_t fadeFrames);

// The running map event turns to face the player.
void FacePlayer(CommandBuilder& b);
// Sends the player to a map (its row in the map list) at a cell, with the
// screen fading across.
void Transfer(CommandBuilder& b, int32_t map, int32_t x, int32_t y);
// Saves the game into slot 1 or loads it back.
void SaveGame(CommandBuilder& b);
void LoadGame(CommandBuilder& b);
