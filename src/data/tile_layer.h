// One tile layer of a map: `width` columns of `height` cell values held in
// one array, column by column (cell (x, y) at x * height + y), so that a
// tile query is one index and a copy of the map is one allocation a layer.
// layer[x] is column x as a span, so layer[x][y] reads a cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class TileLayer {
 public:
  TileLayer() = default;
  TileLayer(size_t width, size_t height, int32_t fill)
      : width_(width), height_(height), cells_(width * height, fill) {}

  // Columns, as the outer size of a column-by-column table.
  size_t size() const { return width_; }
  size_t Width() const { return width_; }
  size_t Height() const { return height_; }
  std::span<int32_t> operator[](size_t x) { return {cells_.data() + x * height_, height_}; }
  std::span<const int32_t> operator[](size_t x) const { return {cells_.data() + x * height_, height_}; }
  // Every cell, column by column (the order of the map and save files).
  std::span<int32_t> Cells() { return cells_; }
  std::span<const int32_t> Cells() const { return cells_; }
  const int32_t* data() const { return cells_.data(); }

  bool operator==(const TileLayer&) const = default;

 private:
  size_t width_ = 0;
  size_t height_ = 0;
  std::vector<int32_t> cells_;
};
