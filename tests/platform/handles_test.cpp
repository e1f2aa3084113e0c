#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"

namespace {

struct CountingRecord : PlatformHandleRecord {
  explicit CountingRecord(int* released) : released(released) {}
  ~CountingRecord() override { ++*released; }
  std::string Dump() const override { return "counting"; }
  int* released;
};

constexpr int32_t kTestKind = 60;
// Kinds of their own for the bulk-delete cases, whose slots keep a history.
constexpr int32_t kBulkKind = 62;
constexpr int32_t kRetiringKind = 63;

int32_t SlotOf(int32_t handle) { return handle & 0xFFFF; }

}  // namespace

TEST(PlatformHandles, AddGetCloseAndStaleHandles) {
  ASSERT_TRUE(PlatformRegisterHandleType(kTestKind, "Test", 2));
  int released = 0;
  int32_t a = PlatformAddHandle(kTestKind, std::make_unique<CountingRecord>(&released));
  int32_t b = PlatformAddHandle(kTestKind, std::make_unique<CountingRecord>(&released));
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(PlatformHandleKind(a), kTestKind);
  // The kind is full.
  EXPECT_EQ(PlatformAddHandle(kTestKind, std::make_unique<CountingRecord>(&released)), -1);
  EXPECT_EQ(released, 1);  // the refused record was released at once
  EXPECT_NE(PlatformGetHandleRecord(a, kTestKind), nullptr);
  EXPECT_EQ(PlatformGetHandleRecord(a, kTestKind + 1), nullptr);  // wrong kind

  EXPECT_EQ(PlatformCloseHandle(a), 0);
  EXPECT_EQ(released, 2);
  EXPECT_EQ(PlatformCloseHandle(a), -1);  // closing twice fails
  // The slot is reused, but the old handle stays dead.
  int32_t c = PlatformAddHandle(kTestKind, std::make_unique<CountingRecord>(&released));
  ASSERT_GT(c, 0);
  EXPECT_NE(c, a);
  EXPECT_EQ(PlatformGetHandleRecord(a, kTestKind), nullptr);
  EXPECT_NE(PlatformGetHandleRecord(c, kTestKind), nullptr);

  EXPECT_EQ(PlatformGetHandleCountOfKind(kTestKind), 2);
  EXPECT_EQ(PlatformDumpHandles(kTestKind).size(), 2u);
  EXPECT_EQ(PlatformDeleteAllHandlesOfKind(kTestKind), 2);
  EXPECT_EQ(released, 4);
  EXPECT_EQ(PlatformGetHandleCountOfKind(kTestKind), 0);
  EXPECT_EQ(PlatformGetHandleRecord(b, kTestKind), nullptr);
}

// An owner may still hold a handle that a bulk delete freed under it, and
// release it much later: that handle must never come to name a new record,
// however often its slot is used again.
TEST(PlatformHandles, AHandleFreedByABulkDeleteNeverNamesALaterRecord) {
  ASSERT_TRUE(PlatformRegisterHandleType(kBulkKind, "Bulk", 4));
  int released = 0;
  const int32_t stale = PlatformAddHandle(kBulkKind, std::make_unique<CountingRecord>(&released));
  ASSERT_GT(stale, 0);
  EXPECT_EQ(PlatformDeleteAllHandlesOfKind(kBulkKind), 1);
  // Twice round the 8-bit generation, each time in the stale handle's slot.
  for (int cycle = 0; cycle < 512; ++cycle) {
    const int32_t fresh = PlatformAddHandle(kBulkKind, std::make_unique<CountingRecord>(&released));
    ASSERT_GT(fresh, 0) << cycle;
    ASSERT_EQ(SlotOf(fresh), SlotOf(stale)) << cycle;
    ASSERT_EQ(PlatformCloseHandle(stale), -1) << cycle;  // the stale release frees nothing
    ASSERT_NE(PlatformGetHandleRecord(fresh, kBulkKind), nullptr) << cycle;
    ASSERT_EQ(PlatformCloseHandle(fresh), 0) << cycle;
  }
  EXPECT_EQ(released, 1 + 512);
  EXPECT_EQ(PlatformGetHandleCountOfKind(kBulkKind), 0);
}

// A slot live at a bulk delete 256 times has no generation left that no
// owner may still hold: it is retired, and the kind goes on in another slot.
TEST(PlatformHandles, ASlotLiveAtEveryGenerationsBulkDeleteIsRetired) {
  ASSERT_TRUE(PlatformRegisterHandleType(kRetiringKind, "Retiring", 2));
  int released = 0;
  std::vector<int32_t> stale;
  for (int pass = 0; pass < 256; ++pass) {
    stale.push_back(PlatformAddHandle(kRetiringKind, std::make_unique<CountingRecord>(&released)));
    ASSERT_GT(stale.back(), 0) << pass;
    ASSERT_EQ(SlotOf(stale.back()), SlotOf(stale.front())) << pass;
    ASSERT_EQ(PlatformDeleteAllHandlesOfKind(kRetiringKind), 1) << pass;
  }
  const int32_t fresh = PlatformAddHandle(kRetiringKind, std::make_unique<CountingRecord>(&released));
  ASSERT_GT(fresh, 0);
  EXPECT_NE(SlotOf(fresh), SlotOf(stale.front()));
  for (int32_t handle : stale) EXPECT_EQ(PlatformCloseHandle(handle), -1) << handle;
  EXPECT_NE(PlatformGetHandleRecord(fresh, kRetiringKind), nullptr);
  EXPECT_EQ(PlatformDeleteAllHandlesOfKind(kRetiringKind), 1);
  EXPECT_EQ(released, 257);
}

TEST(PlatformHandles, RefusesBadKindsAndHandles) {
  EXPECT_FALSE(PlatformRegisterHandleType(0, "Zero", 10));
  EXPECT_FALSE(PlatformRegisterHandleType(kPlatformMaxHandleKinds, "TooBig", 10));
  EXPECT_FALSE(PlatformRegisterHandleType(kTestKind - 1, "TooMany", kPlatformMaxHandlesPerKind + 1));
  EXPECT_EQ(PlatformAddHandle(kTestKind - 2, std::make_unique<PlatformHandleRecord>()), -1);  // unregistered
  for (int32_t h : {0, -1, 1, 0x7FFFFFFF, static_cast<int32_t>(0x80000000)}) {
    EXPECT_EQ(PlatformCloseHandle(h), -1) << h;
    EXPECT_EQ(PlatformGetHandleRecord(h, kTestKind), nullptr) << h;
  }
}

TEST(PlatformUtf, RoundTripsAndReplacesInvalidInput) {
  const std::string text = "A\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80";  // A é あ 😀
  std::u16string wide = PlatformUtf8ToUtf16(text);
  EXPECT_EQ(wide, (std::u16string{u'A', 0x00E9, 0x3042, 0xD83D, 0xDE00}));
  EXPECT_EQ(PlatformUtf16ToUtf8(wide), text);
  // A cut sequence, an overlong form and a lone surrogate become U+FFFD.
  EXPECT_EQ(PlatformUtf8ToUtf16("\xE3\x81"), (std::u16string{0xFFFD, 0xFFFD}));
  EXPECT_EQ(PlatformUtf8ToUtf16("\xC0\xAF"), (std::u16string{0xFFFD, 0xFFFD}));
  EXPECT_EQ(PlatformUtf16ToUtf8(std::u16string{0xD800, u'x'}), "\xEF\xBF\xBDx");
}
