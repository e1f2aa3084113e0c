// The revision numbers of tile layers.
#include "data/game_data/tile_layer.h"

#include <atomic>

uint64_t TileLayer::NextRevision() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}
