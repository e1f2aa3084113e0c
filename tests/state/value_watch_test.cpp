// The watch log's lines: the value, and the place of the write.
#include "state/value_watch.h"

#include <gtest/gtest.h>

#include <string>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/error_report.h"

namespace {

class ValueWatchTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = GetEventLocation(); }
  void TearDown() override { PublishEventLocation(saved_); }
  EventLocation saved_;
};

TEST_F(ValueWatchTest, LinesNameTheValueAndThePlaceOfTheWrite) {
  PublishEventLocation({7, 3, 12});
  const std::string number = ValueWatchLine(2000005, "41", false);
  EXPECT_EQ(number.find(FormatText(GetMessageText("# ValWatch=>  %d = %s"), {2000005, "41"})), 0u);
  EXPECT_NE(number.find("\r\n     -->[MapEv7/"), std::string::npos) << number;
  EXPECT_NE(number.find(FormatText(GetMessageText("ｺﾓﾝ%d/"), {3}) + FormatText(GetMessageText("%d行]"), {12})),
            std::string::npos)
      << number;

  // A string is not passed through a format: its percent signs stay.
  PublishEventLocation({-1, -1, 0});
  const std::string text = ValueWatchLine(3000001, "100%d %s done", true);
  EXPECT_NE(text.find("3000001 = 100%d %s done\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("MapEv"), std::string::npos);
}

}  // namespace
