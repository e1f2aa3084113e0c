/*
 * Checks the write journal of TileLayer. After StartJournal, WrittenSince, given the revision read
 * at the start, fills a list of the cell indexes written since then, in write order with repeats,
 * and returns true. Any other revision, no journal, a copy, a move, an assignment or too many
 * writes makes it return false. The caller must then treat every cell as written.
 */
#include "data/game_data/tile_layer.h"

#include <gtest/gtest.h>

#include <span>
#include <utility>
#include <vector>

namespace {

// Copies the span into a vector for comparison and reports through kept whether the journal
// answered.
std::vector<size_t> Written(const TileLayer& layer, uint64_t since, bool* kept) {
  std::span<const size_t> written;
  *kept = layer.WrittenSince(since, written);
  return {written.begin(), written.end()};
}

TEST(TileLayerTest, TheJournalNamesTheCellsWrittenSinceItsStart) {
  TileLayer layer(4, 3, 0);
  bool kept = true;
  const uint64_t fresh = layer.Revision();
  layer.Set(1, 1, 5);
  Written(layer, fresh, &kept);
  EXPECT_FALSE(kept) << "no journal before one is started";

  layer.StartJournal();
  const uint64_t start = layer.Revision();
  layer.Set(1, 2, 7);  // index 1 x 3 + 2
  layer.SetAt(0, 9);
  layer.Set(1, 2, 8);
  EXPECT_NE(layer.Revision(), start);
  // The index is x × height + y, so (1, 2) gives 5; the second write to that cell appears again
  // rather than merging with the first.
  EXPECT_EQ(Written(layer, start, &kept), (std::vector<size_t>{5, 0, 5}));
  EXPECT_TRUE(kept);
  Written(layer, layer.Revision(), &kept);
  EXPECT_FALSE(kept) << "only the revision the journal started at is answered";

  // Started again: the earlier start is no longer answered.
  layer.StartJournal();
  const uint64_t again = layer.Revision();
  // Nothing written since the new start gives an empty list, which still counts as answered.
  EXPECT_TRUE(Written(layer, again, &kept).empty());
  EXPECT_TRUE(kept);
  Written(layer, start, &kept);
  EXPECT_FALSE(kept);
}

TEST(TileLayerTest, CopiesMovesAndLongRunsOfWritesEndTheJournal) {
  TileLayer layer(20, 20, 0);
  bool kept = false;
  auto started = [](const TileLayer& l) {
    // StartJournal can be called on a const layer, so the journal is kept apart from the cells.
    l.StartJournal();
    return l.Revision();
  };

  uint64_t start = started(layer);
  TileLayer copy = layer;
  copy.Set(0, 0, 1);
  Written(copy, start, &kept);
  EXPECT_FALSE(kept) << "copy";
  // The copy answers no start taken on the original, and its own write moves its revision on.
  EXPECT_NE(copy.Revision(), start);

  start = started(layer);
  TileLayer moved = std::move(layer);
  Written(moved, start, &kept);
  EXPECT_FALSE(kept) << "moved";
  Written(layer, start, &kept);
  EXPECT_FALSE(kept) << "moved from";

  start = started(moved);
  moved = copy;
  Written(moved, start, &kept);
  EXPECT_FALSE(kept) << "assigned";
  start = started(moved);
  moved = TileLayer(20, 20, 3);
  Written(moved, start, &kept);
  EXPECT_FALSE(kept) << "move-assigned";

  // Past the limit the layer stops keeping the list; the reader reads all.
  start = started(moved);
  for (size_t i = 0; i < 100; ++i) moved.SetAt(i, 1);
  EXPECT_EQ(Written(moved, start, &kept).size(), 100u);
  // 400 more writes end the list: 100 writes are kept, 500 are not.
  for (size_t i = 0; i < moved.CellCount(); ++i) moved.SetAt(i, 2);
  Written(moved, start, &kept);
  EXPECT_FALSE(kept) << "every cell written";
}

}  // namespace
