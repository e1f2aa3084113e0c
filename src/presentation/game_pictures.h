// The picture list: every picture of a game state, strictly ascending by
// picture number, with a coarse index of 31 bucket numbers that lets a
// search skip to the thirty-second of the list holding a number. The live
// list is gPictures; every saved game state holds one more.
//
// Records are held by pointer so that inserting in front of many pictures
// moves pointers, never the records themselves.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "presentation/game_picture.h"

struct Game_Pictures {
  std::vector<std::unique_ptr<Game_Picture>> pictures;
  int32_t count = 0;  // the number of records the bucket numbers were computed for
  std::array<int32_t, 32> bucketNumbers{};
  int32_t cursor = 0;  // scratch index of the move, erase and effect operations

  Game_Pictures() = default;
  Game_Pictures(const Game_Pictures& other) { *this = other; }
  Game_Pictures& operator=(const Game_Pictures& other);
  Game_Pictures(Game_Pictures&&) noexcept = default;
  Game_Pictures& operator=(Game_Pictures&&) noexcept = default;

  size_t size() const { return pictures.size(); }
  Game_Picture& operator[](size_t i) { return *pictures[i]; }
  const Game_Picture& operator[](size_t i) const { return *pictures[i]; }

  // Marks the list changed since the last reindex (the number snapshot of
  // the search is not used until the next one).
  void Touch() { numbersCurrent_ = false; }
  // Inserts a fresh record (number -1) at index i.
  Game_Picture& InsertFresh(size_t i);
  // Removes the records [first, last).
  void Erase(size_t first, size_t last);

  // Empties the list; with alsoImages the picture image cache too.
  void Clear(bool alsoImages);
  // Recomputes count and the bucket numbers.
  void Reindex();
  // The index of the first record numbered at least `number` (the record
  // count when there is none), by the bucket numbers then a scan.
  int32_t Find(int32_t number) const;
  // The record with exactly that number, or null.
  Game_Picture* FindExact(int32_t number);

  // The picture-list save section: a signed 16-bit record count, then the
  // records. At most 32,767 records are written (those with the lowest
  // numbers); a longer list is reported in test play.
  bool WriteSave() const;
  // Reads the section into this (cleared) list; false when the count is
  // missing or negative. Erased records read back are dropped.
  bool ReadSave(bool live);

 private:
  // The records' numbers as of the last reindex, for a search that stays in
  // one small array; valid while numbersCurrent_.
  std::vector<int32_t> numbers_;
  bool numbersCurrent_ = false;
  // With numbers_: the number range [first, last] cut into slices of
  // 2^sliceShift_ numbers, at most about two slices per record; the records
  // of slice s are numbers_[sliceStarts_[s], sliceStarts_[s + 1]). A look-up
  // goes straight to its slice and searches only that.
  std::vector<int32_t> sliceStarts_;
  int32_t sliceShift_ = 0;
};

extern Game_Pictures gPictures;

// FindPictureSlot on the live list.
void FindPictureSlot(const int32_t* wantedNumber, int32_t* outIndex);
// The file name (or text) of the live picture with that number, up to its
// first zero byte, or "<<NotFound>>".
std::string GetPictureName(int32_t number);
