#include "platform/owned_handle.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"

namespace {

bool Live(int32_t image) { return PlatformGetImageSize(image, nullptr, nullptr) == 0; }

int32_t NewImage() { return PlatformMakeImage(2, 2, 1); }

class OwnedHandles : public testing::Test {
 protected:
  void SetUp() override { PlatformDeleteAllImages(0); }
  void TearDown() override { PlatformDeleteAllImages(0); }
};

}  // namespace

TEST_F(OwnedHandles, OneHandleIsReleasedOnceWhateverPathItsOwnerTakes) {
  const int32_t a = NewImage();
  const int32_t b = NewImage();
  {
    OwnedHandle owner(a);
    EXPECT_EQ(owner.get(), a);
    EXPECT_TRUE(owner);
    owner.reset(a);  // the same handle again: kept, not released
    EXPECT_TRUE(Live(a));
    owner.reset(b);
    EXPECT_FALSE(Live(a));
    OwnedHandle moved(std::move(owner));
    EXPECT_FALSE(owner);  // NOLINT(bugprone-use-after-move): a moved-from owner holds nothing
    EXPECT_EQ(moved.get(), b);
    OwnedHandle assigned;
    assigned = std::move(moved);
    EXPECT_TRUE(Live(b));
  }
  EXPECT_FALSE(Live(b));  // released once, by the last owner
  EXPECT_EQ(PlatformGetImageHandleCount(), 0);

  const int32_t c = NewImage();
  {
    OwnedHandle owner(c);
    EXPECT_EQ(owner.release(), c);
    EXPECT_EQ(owner.get(), -1);
  }
  EXPECT_TRUE(Live(c));  // given up, not released
  PlatformDeleteHandle(c);

  // Owning nothing (-1) or a failed data-file open (0) releases nothing.
  { OwnedHandle none(0); }
  { OwnedHandle none; }
}

TEST_F(OwnedHandles, AnImageThatIsTheDrawTargetLeavesTheTargetToTheBackBuffer) {
  {
    OwnedHandle target(PlatformMakeDrawTarget(4, 4, 0));
    PlatformSetDrawTarget(target.get());
    EXPECT_EQ(PlatformGetDrawTarget(), target.get());
  }
  EXPECT_EQ(PlatformGetDrawTarget(), kPlatformBackBuffer);
}

TEST_F(OwnedHandles, ListReleasesEveryHandleOnClearAssignAndDestruction) {
  const int32_t whole = NewImage();
  const int32_t cell = PlatformDeriveImage(0, 0, 1, 1, whole);
  {
    OwnedHandleList list({whole, cell});
    EXPECT_EQ(list.handles(), (std::vector<int32_t>{whole, cell}));
    OwnedHandleList moved(std::move(list));
    EXPECT_TRUE(list.empty());  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[1], cell);
    moved = std::move(moved);  // assigning a list to itself keeps it
    EXPECT_TRUE(Live(whole));
    EXPECT_TRUE(Live(cell));
  }
  EXPECT_FALSE(Live(whole));
  EXPECT_FALSE(Live(cell));

  OwnedHandleList list;
  const int32_t first = NewImage();
  list.push_back(first);
  list.push_back(-1);  // a cell that could not be cut
  const int32_t second = NewImage();
  list.assign({second});
  EXPECT_FALSE(Live(first));
  EXPECT_TRUE(Live(second));
  const std::vector<int32_t> given = list.release();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(given, std::vector<int32_t>{second});
  EXPECT_TRUE(Live(second));
  list.push_back(second);
  list.clear();
  EXPECT_FALSE(Live(second));
  EXPECT_EQ(PlatformGetImageHandleCount(), 0);
}

TEST_F(OwnedHandles, KeptHandleStaysWithTheRecordThatMadeIt) {
  struct Record {
    int32_t value = 0;
    KeptHandle image;
  };
  const int32_t image = NewImage();
  {
    Record live;
    live.value = 1;
    live.image.reset(image);
    {
      Record copy = live;  // a snapshot: the values, no image
      EXPECT_EQ(copy.value, 1);
      EXPECT_FALSE(copy.image);
      const int32_t own = NewImage();
      copy.image.reset(own);
      copy.value = 2;
      live = copy;  // the values come over; each keeps its own image
      EXPECT_EQ(live.value, 2);
      EXPECT_EQ(live.image.get(), image);
      EXPECT_EQ(copy.image.get(), own);
    }
    EXPECT_TRUE(Live(image));  // the copy released only its own
    EXPECT_EQ(PlatformGetImageHandleCount(), 1);
  }
  EXPECT_FALSE(Live(image));
}

// Owners that held images across a bulk delete (every image freed at a load
// or a return to the title) release them later, when the freed slots have
// long held other images: an owner's old handle names none of them.
TEST_F(OwnedHandles, AnOwnerOfAnImageFreedByABulkDeleteNeverReachesALaterImage) {
  std::vector<int32_t> later;
  {
    OwnedHandle owner(NewImage());
    const int32_t whole = NewImage();
    OwnedHandleList cells({whole, PlatformDeriveImage(0, 0, 1, 1, whole)});
    PlatformDeleteAllImages(0);
    // The freed slots are used again until an 8-bit generation would come
    // round to the owners' handles: the bulk delete and 255 images, then
    // the later images.
    for (int cycle = 0; cycle < 255; ++cycle) {
      const std::vector<int32_t> made{NewImage(), NewImage(), NewImage()};
      for (int32_t held : {owner.get(), cells[0], cells[1]}) ASSERT_FALSE(Live(held)) << cycle;  // draws nothing
      for (int32_t image : made) PlatformDeleteHandle(image);
    }
    later = {NewImage(), NewImage(), NewImage()};
    for (int32_t held : {owner.get(), cells[0], cells[1]}) EXPECT_FALSE(Live(held));
  }  // the owners release their old handles here
  for (int32_t image : later) EXPECT_TRUE(Live(image)) << image;
  EXPECT_EQ(PlatformGetImageHandleCount(), 3);
}
