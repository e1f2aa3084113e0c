// The per-frame order of the map scene's characters and middle tile rows:
// characters are bucketed by their screen rows (no comparison sort), and
// Next hands out one item at a time, a tile row of the middle layer after
// each character row that closes a tile row.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct DrawOrder {
  // Item codes: >= 0 map event index; -10 the player; -11..-15 followers
  // 0..4; -1000 - t the middle tile layer's row t; -1 the end.
  static constexpr int32_t kPlayer = -10;
  static constexpr int32_t kEnd = -1;

  // 0 below the others, 1 ordinary, 2 on top.
  std::array<std::vector<std::vector<int32_t>>, 3> buckets;
  int32_t rowIndex = 0;
  int32_t itemIndex = 0;
  int32_t rowLimitPlusOne = 0;
  int32_t bucketIndex = 0;
  int32_t rowUnit = 4;  // pixels per bucket row
  int32_t rowOffset = 0;
  int32_t spare = 0;

  // The row unit from the basic data's tile-size setting.
  void SetRowUnit();
  // Fills the buckets for this frame and resets the iteration.
  void Build();
  int32_t Next(int32_t pixelOffset);

 private:
  int32_t RowsPerTile() const;
};
