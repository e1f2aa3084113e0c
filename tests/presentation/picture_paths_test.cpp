// Picture and graphic names that lead out of the game folder: a name that
// climbs above it, and a link inside the data folder that points outside,
// are refused with the path message; names that stay inside still load.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "catalogue/message_catalogue.h"
#include "data/files/event_paths.h"
#include "data/files/stream_functions.h"
#include "picture_fixture.h"
#include "presentation/graphic_cache.h"
#include "presentation/picture_image_cache.h"

namespace {

class PicturePathsTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    ReleaseGraphicCache();
    outside_.Write("pic.png", WritePngFile(MakeTestPicture(4, 4, true), 6));
    folder_.Write("Top.png", WritePngFile(MakeTestPicture(4, 4, true), 6));
    WriteImage("Picture/a.png", 4, 4);
    std::filesystem::create_symlink(outside_.path() / "pic.png", folder_.path() / "Data/Picture/out.png");
    std::filesystem::create_directory_symlink(outside_.path(), folder_.path() / "Data/Elsewhere");
    std::filesystem::create_symlink(folder_.path() / "Top.png", folder_.path() / "Data/Picture/in.png");
  }
  void TearDown() override {
    ReleaseGraphicCache();
    PictureTest::TearDown();
  }
  bool Loaded(const std::string& name) const {
    return std::any_of(gPictureImages.begin(), gPictureImages.end(),
                       [&name](const PictureImageEntry& entry) { return entry.name == name; });
  }
  // Names that lead outside: above the game folder, or through links.
  std::vector<std::string> Outside() const {
    return {"../../" + outside_.path().filename().string() + "/pic.png", "Picture/out.png", "Elsewhere/pic.png"};
  }
  TempFolder outside_;
};

TEST_F(PicturePathsTest, ShownPicturesStayInsideTheGameFolder) {
  const std::string refused = GetMessageText(kEventPathRefusedMessage);
  for (const std::string& name : Outside()) {
    SCOPED_TRACE(name);
    ShowFile(1, 1, name);
    EXPECT_FALSE(Loaded(name));
    const std::vector<std::string> reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], refused);
  }
  for (const std::string name : {"Picture/a.png", "../Top.png", "Picture/in.png"}) {
    SCOPED_TRACE(name);
    ShowFile(2, 2, name);
    EXPECT_TRUE(Loaded(name));
  }
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(PicturePathsTest, GraphicsStayInsideTheGameFolder) {
  const std::string refused = GetMessageText(kEventPathRefusedMessage);
  for (const std::string& name : Outside()) {
    SCOPED_TRACE(name);
    EXPECT_EQ(LoadGraphic(1, 1, 0, name), 0);
    EXPECT_EQ(LoadDividedGraphic(2, 2, nullptr, 0, name), -1);
    const std::vector<std::string> reports = TakeReports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], refused);
    EXPECT_EQ(reports[1], refused);
    // Below the loaders, the data-file layer refuses the file as well.
    EXPECT_EQ(DataFileSize(gDataFolder + name), -1);
  }
  for (const std::string name : {"Picture/a.png", "../Top.png", "Picture/in.png"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(LoadGraphic(1, 1, 0, name), 1);
    EXPECT_GE(LoadDividedGraphic(1, 1, nullptr, 0, name), 1);
  }
  EXPECT_TRUE(TakeReports().empty());
}

}  // namespace
