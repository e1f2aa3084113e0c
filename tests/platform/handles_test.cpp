#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

struct CountingRecord : PlatformHandleRecord {
  explicit CountingRecord(int* released) : released(released) {}
  ~CountingRecord() override { ++*released; }
  std::string Dump() const override { return "counting"; }
  int* released;
};

constexpr int32_t kTestKind = 60;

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
