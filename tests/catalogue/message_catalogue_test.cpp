#include "catalogue/message_catalogue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/message_table.h"
#include "platform/platform.h"

namespace {

// Keys written as bytes, so the tests do not depend on how this file's own
// literals are encoded.
constexpr std::string_view kError = "\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC";  // エラー
constexpr std::string_view kFileReadError =
    "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE8\xAA\xAD\xE3\x81\xBF"
    "\xE8\xBE\xBC\xE3\x81\xBF\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC";  // ファイル読み込みエラー
constexpr std::string_view kLeftShift = "\xE5\xB7\xA6Shift";         // 左Shift
constexpr std::string_view kSquareBlank = "\xE2\x96\xA1 ";           // □ + blank
constexpr std::string_view kFilledBlank = "\xE2\x96\xA0 ";           // ■ + blank
constexpr std::string_view kFilled = "\xE2\x96\xA0";                 // ■
constexpr std::string_view kStar = "\xE2\x98\x85";                   // ★

class MessageCatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = gMessageLanguage.load(); }
  void TearDown() override { gMessageLanguage = saved_; }
  int32_t saved_ = 1;
};

std::u16string Wide(std::string_view utf8) { return PlatformUtf8ToUtf16(utf8); }

TEST_F(MessageCatalogueTest, GivesTheTextOfTheSelectedLanguage) {
  struct Case {
    int32_t language;
    std::string_view key;
    std::string_view expected;
  };
  const Case cases[] = {
      {1, kError, "Error"},
      {1, kFileReadError, "File read error"},
      {1, kLeftShift, "Left Shift"},
      {1, kSquareBlank, "|"},
      {1, kFilledBlank, "/"},
      {1, kFilled, "@"},
      {1, kStar, "*"},
      {1, "Meiryo", "MS Gothic"},
      {1, "Delay Reset", "Reset Delay"},
      {1, "New", "New"},
      {0, kError, kError},
      {0, "Meiryo", "Meiryo"},
      {0, kSquareBlank, kSquareBlank},
      {0, "Delay Reset", "Delay Reset"},
  };
  for (const Case& c : cases) {
    gMessageLanguage = c.language;
    EXPECT_EQ(GetMessageText(c.key), c.expected) << c.key << " in " << c.language;
    EXPECT_EQ(GetMessageTextWide(Wide(c.key)), Wide(c.expected)) << c.key << " in " << c.language;
  }
  gMessageLanguage = 0;
  EXPECT_EQ(GetMessageText(kError).size(), 9u);
}

TEST_F(MessageCatalogueTest, ArrowsKeepTheirGlyphInEnglish) {
  const std::string_view arrows[] = {"\xE2\x86\x90", "\xE2\x86\x91", "\xE2\x86\x92", "\xE2\x86\x93"};
  for (int32_t language : {0, 1}) {
    gMessageLanguage = language;
    for (std::string_view arrow : arrows) {
      EXPECT_EQ(GetMessageText(arrow), arrow) << language;
      EXPECT_EQ(GetMessageTextWide(Wide(arrow)), Wide(arrow)) << language;
    }
  }
}

TEST_F(MessageCatalogueTest, NearMissesGiveTheErrorString) {
  // Row 3's key with every "\r\n" written as "\n".
  std::string row3(MessageRows()[2].japanese);
  ASSERT_NE(row3.find("\r\n"), std::string::npos);
  std::string row3Lf;
  for (char c : row3) {
    if (c != '\r') row3Lf += c;
  }
  const std::string misses[] = {
      "",
      row3Lf,
      "\xE2\x96\xA1",                             // □ without its blank
      std::string(kError) + " ",                  // trailing blank
      "\xE3\x82\xB3\xE3\x83\xA2\xE3\x83\xB3%d/",  // full-width form of the half-width key ｺﾓﾝ%d/
      "\xE5\xB7\xA6shift",                        // letter case differs
      "Meiryo\n",
      "\xE3\x82\xA8\xE3\x83\xA9",  // a prefix of a key
  };
  for (int32_t language : {0, 1}) {
    gMessageLanguage = language;
    for (const std::string& key : misses) {
      EXPECT_EQ(GetMessageText(key), "<ERROR STRING>") << key;
      EXPECT_EQ(GetMessageTextWide(Wide(key)), u"<ERROR STRING>") << key;
    }
  }
}

TEST_F(MessageCatalogueTest, OtherLanguagesSelectNoRows) {
  for (int32_t language : {2, -1, 100, -7}) {
    gMessageLanguage = language;
    EXPECT_EQ(GetMessageText(kError), "<ERROR STRING>") << language;
    EXPECT_EQ(GetMessageText("Meiryo"), "<ERROR STRING>") << language;
    EXPECT_EQ(GetMessageTextWide(Wide(kError)), u"<ERROR STRING>") << language;
  }
  gMessageLanguage = 0;
  EXPECT_EQ(GetMessageText(kError), kError);
  gMessageLanguage = 1;
  EXPECT_EQ(GetMessageText(kError), "Error");
  EXPECT_EQ(GetMessageTextWide(Wide(kError)), u"Error");
}

TEST_F(MessageCatalogueTest, ResultSlotsLastThirtyHits) {
  gMessageLanguage = 1;
  const std::string& first = GetMessageText(kError);
  ASSERT_EQ(first, "Error");
  for (int i = 0; i < 29; ++i) {
    EXPECT_EQ(GetMessageText(kLeftShift), "Left Shift");
    // Misses in between do not use a slot.
    EXPECT_EQ(GetMessageText("no such key"), "<ERROR STRING>");
  }
  EXPECT_EQ(first, "Error") << "intact after 29 further hits";
  const std::string& thirtyFirst = GetMessageText("Meiryo");
  EXPECT_EQ(&thirtyFirst, &first) << "the 31st hit reuses the first hit's slot";
  EXPECT_EQ(first, "MS Gothic");
}

TEST_F(MessageCatalogueTest, EarlierResultsSurviveALanguageChange) {
  gMessageLanguage = 1;
  const std::string& english = GetMessageText(kError);
  const std::u16string& wideEnglish = GetMessageTextWide(Wide(kError));
  gMessageLanguage = 0;
  EXPECT_EQ(GetMessageText(kError), kError);
  EXPECT_EQ(english, "Error") << "a slot is not touched by a refill";
  EXPECT_EQ(wideEnglish, u"Error") << "the wide table is refilled only at its own next call";
  EXPECT_EQ(GetMessageTextWide(Wide(kError)), Wide(kError));
  // A change and back between two calls leaves the texts as they were.
  gMessageLanguage = 1;
  gMessageLanguage = 0;
  EXPECT_EQ(GetMessageText(kLeftShift), kLeftShift);
}

TEST_F(MessageCatalogueTest, WideLookupGivesTheSameTextForEveryKey) {
  for (int32_t language : {0, 1}) {
    gMessageLanguage = language;
    for (const MessageRow& row : MessageRows()) {
      const std::string narrow = GetMessageText(row.japanese);
      ASSERT_NE(narrow, "<ERROR STRING>") << row.japanese;
      EXPECT_EQ(GetMessageTextWide(Wide(row.japanese)), Wide(narrow)) << row.japanese;
    }
  }
}

// Two threads look messages up while the language flips between Japanese and
// English: every result is one of the key's two texts and stays intact for the
// next 29 hits of its own thread.
TEST_F(MessageCatalogueTest, LookupsFromTwoThreadsWhileTheLanguageChanges) {
  const std::span<const MessageRow> rows = MessageRows();
  std::atomic<bool> failed{false};
  std::atomic<bool> stop{false};
  auto lookups = [&](size_t offset) {
    for (int round = 0; round < 300 && !failed; ++round) {
      const MessageRow& held = rows[(offset + round) % rows.size()];
      const std::string& kept = GetMessageText(held.japanese);
      const std::string keptCopy = kept;
      if (keptCopy != held.japanese && keptCopy != held.english) failed = true;
      for (int i = 1; i < 30; ++i) {
        const MessageRow& row = rows[(offset + round * 7 + i) % rows.size()];
        const std::string& text = GetMessageText(row.japanese);
        if (text != row.japanese && text != row.english) failed = true;
        const std::u16string& wide = GetMessageTextWide(Wide(row.japanese));
        if (wide != Wide(row.japanese) && wide != Wide(row.english)) failed = true;
      }
      if (kept != keptCopy) failed = true;
    }
  };
  std::thread switcher([&] {
    int32_t language = 0;
    while (!stop) {
      gMessageLanguage = language;
      language ^= 1;
      std::this_thread::yield();
    }
  });
  std::thread worker(lookups, 100);
  lookups(0);
  worker.join();
  stop = true;
  switcher.join();
  EXPECT_FALSE(failed);
}

}  // namespace
