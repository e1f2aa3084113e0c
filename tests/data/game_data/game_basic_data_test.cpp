/*
 * Checks how Load turns a Game.dat file into the global gGameBasicData, and what the load does to
 * other globals: text encoding, message language, data version, edit stamp and the screen size
 * kept in shortValues 16 and 17. Each test writes bytes into a temporary game folder through the
 * fixture and calls Load with or without message boxes. It then reads fields, accessors or the
 * boxes caught by boxes_. The bytes come from BuildGameDat in every data file form, from
 * hand-written vectors, or from truncated and patched copies of a good file. These globals outlive
 * a test, so the fixture sets them in a fixed order before each test and puts them back after it.
 */
#include "data/game_data/game_basic_data.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "catalogue/message_catalogue.h"
#include "data/files/game_paths.h"
#include "data/text/char_codes.h"
#include "platform/backends/backend.h"
#include "support/message_box_catcher.h"
#include "support/temp_folder.h"
#include "support/writers/game_dat_writer.h"

namespace {

class GameBasicDataTest : public ::testing::Test {
 protected:
  // SetGameFolder must run first: Write returns a path built from gDataFolder, and that path has
  // to lead to the Data folder inside folder_ for Load to find the file.
  void SetUp() override {
    SetGameFolder(folder_.Utf8());
    gTextEncoding = 1;
    gMessageLanguage = 0;  // before SetDefaults, which looks the default title up
    gGameBasicData.SetDefaults();
    // Set after SetDefaults; only the newer-data warning test gives it a real value, 300.
    gProgramVersion = 0;
  }
  // Puts the globals back so that a later test, in this file or another, does not start with a
  // loaded file's encoding or language.
  void TearDown() override {
    gGameBasicData.SetDefaults();
    gTextEncoding = 1;
    gMessageLanguage = 0;
  }

  // Writes under the temp folder's Data/ and returns the same file as seen through gDataFolder,
  // which is the form Load takes.
  std::string Write(const std::vector<uint8_t>& bytes) {
    folder_.Write("Data/BasicData/Game.dat", bytes);
    return gDataFolder + "BasicData/Game.dat";
  }
  // Returns Load's result, 1 on success and 0 on failure; messages are off by default, so a test
  // sees boxes only where it passes 1.
  int32_t LoadBytes(const std::vector<uint8_t>& bytes, uint8_t showMessages = 0) {
    return gGameBasicData.Load(Write(bytes), showMessages);
  }

  TempFolder folder_;
  // Catches message boxes instead of showing them; Take hands back the boxes caught since the last
  // Take, so each check sees only the boxes of its own load.
  MessageBoxCatcher boxes_;
};

// The same content, loaded from every combination of UTF-8 and scrambling, must decode to the same
// texts and values.
TEST_F(GameBasicDataTest, LoadsEveryForm) {
  GameDatContent content = GameDatContent::Typical();
  content.strings[0] = "テストゲーム";
  content.strings[3] = "ＭＳ ゴシック";
  // Entry 18 is the version that the newer-data warning shows, so 325 appears there as 3.25.
  content.values[18] = 325;
  for (const DataFileForm& form : AllDataFileForms()) {
    SCOPED_TRACE(testing::Message() << "utf8 " << form.utf8 << " scrambled " << form.scrambled);
    // Reset before each form so that a value left by the previous form cannot pass for a correct
    // read.
    gGameBasicData.SetDefaults();
    ASSERT_EQ(LoadBytes(BuildGameDat(content, form)), 1);
    // utf8 records which form the file was in: 1 for UTF-8, 0 otherwise.
    EXPECT_EQ(gGameBasicData.utf8, form.utf8 ? 1 : 0);
    EXPECT_EQ(gGameBasicData.strings[0], "テストゲーム");
    EXPECT_EQ(gGameBasicData.strings[3], "ＭＳ ゴシック");
    EXPECT_EQ(gGameBasicData.shortValues[18], 325);
    // A file that is not UTF-8 with a version of 10000 or more reads 229.
    EXPECT_EQ(gDataVersion, form.utf8 ? 10000 : 229);
    EXPECT_EQ(gEditStamp, 13000);
    EXPECT_EQ(gTextEncoding, 1);
    // 640 x 480 is 20 x 15 cells at 32 pixels; the cell 16 and cell 48 rows of
    // LanguageScreenAndVersionRules give 320 x 240 and 960 x 720 in the same way.
    EXPECT_EQ(gGameBasicData.shortValues[16], 640);
    EXPECT_EQ(gGameBasicData.shortValues[17], 480);
  }
  // showMessages was 0 throughout, so no load may have raised a box.
  EXPECT_TRUE(boxes_.Take().empty());
}

// A plain Game.dat written out byte by byte: two setting bytes (16, 0xC3),
// the title "T", one value, empty tables; the end offset names the second
// setting byte, 0xC3, while the file's last byte is 0.
const std::vector<uint8_t> kHandWrittenGameDat = {
    0x00, 'V',  0x00, 0x00, 'A',  'R',  0x00, 'N',  'M', 'U',                           // header, UTF-8
    0x02, 0x00, 0x00, 0x00, 0x10, 0xC3,                                                 // 2 settings
    0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 'T', 0x00, 0x0F, 0x00, 0x00, 0x00,  // E = 15
    0x00, 0x00, 0x00, 0x00,                                                             // L = 0
    0x01, 0x00, 0x00, 0x00, 0x07, 0x00,                                                 // 1 value
    0x30, 0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00,                                     // P, Q
    0x00,
};

// The hand-written bytes pin the layout. Counts and the end offset E are 4-byte little-endian
// values, a text carries a 4-byte length that counts its closing 0, and values are 2 bytes. E = 15
// names the 0xC3 setting byte, and the load succeeds. If E names the file's last byte, a 0, the
// load fails; DamagedFilesFailCleanly shows that changing the byte at E to 0xC4 fails too.
TEST_F(GameBasicDataTest, ReadsAHandWrittenFileAndTheEndByteAtItsOffset) {
  ASSERT_EQ(LoadBytes(kHandWrittenGameDat), 1);
  EXPECT_EQ(gGameBasicData.settings[0], 16);
  EXPECT_EQ(gGameBasicData.settings[1], 0xC3);
  EXPECT_EQ(gGameBasicData.strings[0], "T");
  EXPECT_EQ(gGameBasicData.shortValues[0], 7);
  EXPECT_EQ(gGameBasicData.utf8, 1);
  // Byte 21 stays 0: the screen is 20 x 15 cells of 16 pixels.
  EXPECT_EQ(gGameBasicData.shortValues[16], 320);
  EXPECT_EQ(gGameBasicData.shortValues[17], 240);

  // wrongEnd[26] is the low byte of E; the file has 49 bytes, so 0x30 = 48 is its final index.
  std::vector<uint8_t> wrongEnd = kHandWrittenGameDat;
  wrongEnd[26] = 0x30;  // E names the last byte, 0
  EXPECT_EQ(LoadBytes(wrongEnd), 0);
}

// One row of the rule table: the setting bytes and values to place over the typical content,
// whether the file is UTF-8, and the expected encoding, message language, screen width and height,
// and data version.
struct SettingsCase {
  const char* what;
  std::vector<std::pair<int, uint8_t>> settings;
  std::vector<std::pair<int, int16_t>> values;
  bool utf8;
  int32_t encoding;
  int32_t language;
  int16_t width;
  int16_t height;
  int16_t version;
};

TEST_F(GameBasicDataTest, LanguageScreenAndVersionRules) {
  // Setting 17 picks the encoding and setting 20 the message language. An encoding of 0, a
  // negative one or one past the table reads 1, and encoding 3 forces language 1; any language
  // other than 0 and 1 reads 1. Setting 0 is the cell size of a 20 x 15 cell screen: -16 (0xF0)
  // gives -320 and is raised to 100 x 100, while 127 gives 2540 x 1905, cut to 1920 x 1440. With
  // setting 21 the stored size is used within the same bounds, so 2000 x 50 becomes 1920 x 100.
  const SettingsCase cases[] = {
      {"encoding 0 is row 1", {{17, 0}}, {}, true, 1, 0, 640, 480, 10000},
      {"negative encoding is row 1", {{17, 0xFF}}, {}, true, 1, 0, 640, 480, 10000},
      {"encoding 3 makes English", {{17, 3}, {20, 0}}, {}, true, 3, 1, 640, 480, 10000},
      {"Japanese with English messages", {{17, 1}, {20, 1}}, {}, true, 1, 1, 640, 480, 10000},
      {"encoding past the table is row 1", {{17, 12}, {20, 0}}, {}, true, 1, 0, 640, 480, 10000},
      {"an unknown message language is English", {{17, 1}, {20, 7}}, {}, true, 1, 1, 640, 480, 10000},
      {"a negative message language is English", {{17, 1}, {20, 0xFF}}, {}, true, 1, 1, 640, 480, 10000},
      {"cell 16", {{0, 16}}, {}, true, 1, 0, 320, 240, 10000},
      {"cell 48", {{0, 48}}, {}, true, 1, 0, 960, 720, 10000},
      {"stored size clamped", {{21, 1}}, {{16, 2000}, {17, 50}}, true, 1, 0, 1920, 100, 10000},
      {"stored size kept", {{21, 1}}, {{16, 800}, {17, 600}}, true, 1, 0, 800, 600, 10000},
      {"negative cell kept sane", {{0, 0xF0}}, {}, true, 1, 0, 100, 100, 10000},
      {"huge cell kept sane", {{0, 127}}, {}, true, 1, 0, 1920, 1440, 10000},
      {"old code-page version kept", {}, {{15, 9999}}, false, 1, 0, 640, 480, 9999},
      {"UTF-8 keeps 10000", {}, {{15, 10000}}, true, 1, 0, 640, 480, 10000},
  };
  for (const SettingsCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset so that each row starts from defaults, not from the previous row's loaded values.
    gGameBasicData.SetDefaults();
    GameDatContent content = GameDatContent::Typical();
    // A byte such as 0xFF is stored raw, and the loader reads it back as signed, -1.
    for (auto [i, v] : c.settings) content.settings[i] = v;
    for (auto [i, v] : c.values) content.values[i] = v;
    // Only utf8 varies. The data version rows rely on it: a non-UTF-8 file keeps 9999 and a UTF-8
    // one keeps 10000.
    DataFileForm form;
    form.utf8 = c.utf8;
    ASSERT_EQ(LoadBytes(BuildGameDat(content, form)), 1);
    EXPECT_EQ(gTextEncoding, c.encoding);
    // gMessageLanguage is read with load(), since it is an atomic; SetUp and the rows assign it
    // directly.
    EXPECT_EQ(gMessageLanguage.load(), c.language);
    EXPECT_EQ(gGameBasicData.shortValues[16], c.width);
    EXPECT_EQ(gGameBasicData.shortValues[17], c.height);
    EXPECT_EQ(gDataVersion, c.version);
  }
}

// Each accessor reads its own entry of a loaded file, setting bytes as
// signed bytes: one entry at a time differs from all the others, which hold
// 85, a value that no accessor reads as its case's answer.
TEST_F(GameBasicDataTest, AccessorsReadTheirOwnEntries) {
  using G = GameBasicData;
  // Each row names a setting index, the byte stored there, a reader and its expected result. The
  // readers return int32_t, so boolean accessors are promoted with unary +. 0xF9 read as a signed
  // byte is -7, and 1 or 8 read as a flag is 1.
  const struct {
    const char* what;
    size_t setting;
    uint8_t stored;
    int32_t (*read)();
    int32_t expected;
  } settings[] = {
      {"tile size", G::kTileSize, 0xF9, [] { return gGameBasicData.TileSize(); }, -7},
      {"eight-direction chips", G::kEightDirectionChips, 8, [] { return +gGameBasicData.EightDirectionChips(); }, 1},
      {"movement directions", G::kMovementDirections, 0xF9, [] { return gGameBasicData.MovementDirections(); }, -7},
      {"MIDI", G::kMidiWanted, 1, [] { return +gGameBasicData.MidiWanted(); }, 1},
      {"frame rate", G::kFrameRate, 0xF9, [] { return gGameBasicData.FrameRate(); }, -7},
      {"shadows", G::kShadows, 1, [] { return +gGameBasicData.ShadowsOn(); }, 1},
      {"MIDI device", G::kMidiDeviceChoice, 0xF9, [] { return gGameBasicData.MidiDeviceChoice(); }, -7},
      {"pattern count", G::kPatternCount, 0xF9, [] { return gGameBasicData.PatternCount(); }, -7},
      {"whole cells", G::kWholeCellMoves, 0xF9, [] { return gGameBasicData.WholeCellMoves(); }, -7},
      {"tall characters", G::kTallCharacters, 1, [] { return +gGameBasicData.TallCharacters(); }, 1},
      {"character spacing", G::kCharacterSpacing, 0xF9, [] { return gGameBasicData.CharacterSpacing(); }, -7},
      {"line spacing", G::kLineSpacing, 0xF9, [] { return gGameBasicData.LineSpacing(); }, -7},
      {"choice line spacing", G::kChoiceLineSpacing, 0xF9, [] { return gGameBasicData.ChoiceLineSpacing(); }, -7},
      {"font mode", G::kFontMode, 0xF9, [] { return gGameBasicData.FontMode(); }, -7},
      {"language", G::kLanguage, 0xF9, [] { return gGameBasicData.Language(); }, -7},
      {"smooth scaling", G::kSmoothScaling, 0xF9, [] { return gGameBasicData.SmoothScaling(); }, -7},
      {"run in background", G::kRunInBackground, 0xF9, [] { return gGameBasicData.RunInBackground(); }, -7},
      {"snap the screen", G::kSnapScreenSize, 0xF9, [] { return gGameBasicData.SnapScreenSize(); }, -7},
      {"no simple walk cycle", G::kSimpleWalkCycle, 0, [] { return +gGameBasicData.SimpleWalkCycle(); }, 0},
  };
  for (const auto& c : settings) {
    SCOPED_TRACE(c.what);
    GameDatContent content = GameDatContent::Typical();
    // Every entry gets 85 first, then only the case's own entry gets its byte.
    std::fill(content.settings.begin(), content.settings.end(), 85);
    content.settings[c.setting] = c.stored;
    ASSERT_EQ(LoadBytes(BuildGameDat(content)), 1);
    EXPECT_EQ(c.read(), c.expected);
  }

  // Every read turns the option switches on, then F5 off; start-up turns
  // them all on again.
  GameDatContent content = GameDatContent::Typical();
  // Zeroes every option switch from kAllowF4 through kLastOptionSwitch, so the trues below come
  // from the load and not from the file.
  std::fill(content.settings.begin() + G::kAllowF4, content.settings.begin() + G::kLastOptionSwitch + 1, 0);
  ASSERT_EQ(LoadBytes(BuildGameDat(content)), 1);
  for (G::Setting key : {G::kAllowF4, G::kAllowF8, G::kAllowF11, G::kAllowF12, G::kAllowScreenshots}) {
    EXPECT_TRUE(gGameBasicData.Allows(key)) << +key;
  }
  EXPECT_FALSE(gGameBasicData.Allows(G::kAllowF5));
  // Allows reads the settings entry as it stands, so writing it after the load turns the key off;
  // F12 next to it is untouched.
  gGameBasicData.settings[G::kAllowF11] = 0;
  EXPECT_FALSE(gGameBasicData.Allows(G::kAllowF11));
  EXPECT_TRUE(gGameBasicData.Allows(G::kAllowF12));
  // Turns every switch on again, F5 included.
  gGameBasicData.TurnOnOptionSwitches();
  EXPECT_TRUE(gGameBasicData.Allows(G::kAllowF5));
  EXPECT_TRUE(gGameBasicData.Allows(G::kAllowF11));

  // The two start-up settings are raised to at least 4, each on its own.
  content = GameDatContent::Typical();
  // 0xFE is -2 as a signed byte and is raised to 4; 9 is already above 4 and stays.
  content.settings[G::kStartupSettingA] = 0xFE;
  content.settings[G::kStartupSettingB] = 9;
  content.settings[G::kLanguage] = 2;
  ASSERT_EQ(LoadBytes(BuildGameDat(content)), 1);
  gGameBasicData.RaiseStartupSettings();
  EXPECT_EQ(gGameBasicData.settings[G::kStartupSettingA], 4);
  EXPECT_EQ(gGameBasicData.settings[G::kStartupSettingB], 9);
  // The language entry keeps 2, so only the two start-up entries change.
  EXPECT_EQ(gGameBasicData.Language(), 2);

  // Values and texts.
  content = GameDatContent::Typical();
  content.settings[G::kSnapScreenSize] = 1;  // the stored screen size stands
  content.values[G::kChipNumbering] = 5;
  content.values[G::kScreenWidth] = 1000;
  content.values[G::kScreenHeight] = 700;
  content.values[G::kFirstMoveSpeed + 2 * 3] = 50;      // the party at speed 3
  content.values[G::kFirstMoveSpeed + 2 * 3 + 1] = 60;  // other characters at speed 3
  content.strings[G::kTitle] = "Quest";
  content.strings[G::kFirstFontFace + 2] = "Face 2";
  content.strings[G::kPlayerGraphic] = "hero.png";
  content.strings[G::kTitleAddition] = " II";
  ASSERT_EQ(LoadBytes(BuildGameDat(content)), 1);
  EXPECT_EQ(gGameBasicData.ChipNumbering(), 5);
  EXPECT_EQ(gGameBasicData.ScreenWidth(), 1000);
  EXPECT_EQ(gGameBasicData.ScreenHeight(), 700);
  EXPECT_EQ(gGameBasicData.MoveSpeedSteps(3, true), 50);
  EXPECT_EQ(gGameBasicData.MoveSpeedSteps(3, false), 60);
  // Speed 2 was not set here, so it reads the typical content's entry, 4.
  EXPECT_EQ(gGameBasicData.MoveSpeedSteps(2, true), 4);
  EXPECT_EQ(gGameBasicData.Title(), "Quest");
  EXPECT_EQ(gGameBasicData.FontFace(2), "Face 2");
  // Entry 1 is empty in the typical content and reads as an empty string.
  EXPECT_EQ(gGameBasicData.FontFace(1), "");
  EXPECT_EQ(gGameBasicData.PlayerGraphic(), "hero.png");
  EXPECT_EQ(gGameBasicData.TitleAddition(), " II");
}

// The file holds only 20 setting bytes, and values 1 to 14 hold 0, 1 or -1. Entries 33 and 34 keep
// what was put there before the load. Entries 22, 23 and 25 read 1, 0 and 1 after it, 25 despite
// the 0 placed in it. Values 1 to 14 read at least 1.
TEST_F(GameBasicDataTest, EntriesMissingFromTheFileKeepTheirValues) {
  GameDatContent content = GameDatContent::Typical();
  content.settings.resize(20);
  for (int i = 1; i <= 14; ++i) content.values[i] = static_cast<int16_t>(i % 3 - 1);  // -1, 0, 1, ...
  gGameBasicData.settings[33] = 9;
  gGameBasicData.settings[34] = 5;
  gGameBasicData.settings[25] = 0;
  ASSERT_EQ(LoadBytes(BuildGameDat(content)), 1);
  EXPECT_EQ(gGameBasicData.settings[33], 9);
  EXPECT_EQ(gGameBasicData.settings[34], 5);
  EXPECT_EQ(gGameBasicData.settings[22], 1);
  EXPECT_EQ(gGameBasicData.settings[23], 0);
  EXPECT_EQ(gGameBasicData.settings[25], 1);
  for (int i = 1; i <= 14; ++i) EXPECT_GE(gGameBasicData.shortValues[i], 1) << i;
}

// The address of entry 15 is taken before the load and must be the same after it. A pointer held
// into shortValues therefore stays valid when a file brings 300 settings, 40 texts and 500 values.
TEST_F(GameBasicDataTest, LongerListsGrowWithoutMovingTheirEntries) {
  const int16_t* before = &gGameBasicData.shortValues[15];
  GameDatContent content = GameDatContent::Typical();
  content.settings.resize(300, 7);
  content.strings.resize(40, "x");
  content.values.resize(500, 3);
  content.values[15] = 321;
  ASSERT_EQ(LoadBytes(BuildGameDat(content)), 1);
  EXPECT_EQ(gGameBasicData.settings.size(), 300u);
  EXPECT_EQ(gGameBasicData.strings.size(), 40u);
  EXPECT_EQ(gGameBasicData.shortValues.size(), 500u);
  EXPECT_EQ(&gGameBasicData.shortValues[15], before);
  // The data version comes from value 15; 321 is below 10000, so it is kept in either form.
  EXPECT_EQ(gDataVersion, 321);
}

// SetUp's SetDefaults gives these values; utf8 stays -1 until a load sets it to 0 or 1.
TEST_F(GameBasicDataTest, DefaultsComeFromTheUnseededGenerator) {
  EXPECT_EQ(gGameBasicData.shortValues[21], 24967);
  EXPECT_EQ(gGameBasicData.shortValues[15], 10000);
  EXPECT_EQ(gGameBasicData.strings[0], GetMessageText("新規ゲーム名"));
  EXPECT_EQ(gGameBasicData.utf8, -1);
}

TEST_F(GameBasicDataTest, WarnsAboutNewerDataOnlyWhenAsked) {
  // Versions are in hundredths: 300 shows as 3.00, and a data value 18 of 325 shows as 3.25, newer
  // than the player.
  gProgramVersion = 300;
  GameDatContent content = GameDatContent::Typical();
  content.values[18] = 325;
  // Newer data still loads and returns 1; with messages off nothing is shown.
  ASSERT_EQ(LoadBytes(BuildGameDat(content), 0), 1);
  EXPECT_TRUE(boxes_.Take().empty());
  ASSERT_EQ(LoadBytes(BuildGameDat(content), 1), 1);
  const auto boxes = boxes_.Take();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("ゲームデータのバージョン:3.25"), std::string::npos) << boxes[0].text;
  EXPECT_NE(boxes[0].text.find("varn-player が対応するバージョン:3.00 まで"), std::string::npos) << boxes[0].text;
  // The text names this player and never the Windows program.
  EXPECT_EQ(boxes[0].text.find("Game.exe"), std::string::npos) << boxes[0].text;
  EXPECT_EQ(boxes[0].caption, "エラー");
}

// The message names the file, the folder it was looked for in and this
// player (not the Windows program), in the message language.
TEST_F(GameBasicDataTest, AMissingFileFailsWithItsMessageWhenAsked) {
  // Nothing is written, so the file is missing; without messages Load only returns 0.
  const std::string folder = gDataFolder + "BasicData/";
  const std::string path = folder + "Game.dat";
  EXPECT_EQ(gGameBasicData.Load(path, 0), 0);
  EXPECT_TRUE(boxes_.Take().empty());
  const struct {
    int32_t language;
    const char* opening;
  } cases[] = {{0, "基本情報データ Game.dat が見つかりません。"}, {1, "Cannot locate basic info data Game.dat."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    gMessageLanguage = c.language;
    EXPECT_EQ(gGameBasicData.Load(path, 1), 0);
    const auto boxes = boxes_.Take();
    ASSERT_EQ(boxes.size(), 1u);
    const std::string& text = boxes[0].text;
    // rfind at position 0 checks only that the text starts with the opening.
    EXPECT_EQ(text.rfind(c.opening, 0), 0u) << text;
    // The folder appears after a colon and ends its line with CR LF.
    EXPECT_NE(text.find(": " + folder + "\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("varn-player"), std::string::npos) << text;
    EXPECT_EQ(text.find("Game.exe"), std::string::npos) << text;
    EXPECT_EQ(boxes[0].caption, GetMessageText("読み込みエラー"));
    // The missing-file box offers OK and Cancel.
    EXPECT_EQ(boxes[0].buttons, PlatformMessageBoxButtons::OkCancel);
  }
}

TEST_F(GameBasicDataTest, DamagedFilesFailCleanly) {
  int32_t endOffset = 0;
  // endOffset receives the place where BuildGameDat put the byte that E names.
  const std::vector<uint8_t> good = BuildGameDat(GameDatContent::Typical(), {}, &endOffset);
  std::vector<std::vector<uint8_t>> damaged;
  // The cuts run from 0 to one byte short of the end, so each one lands in a different part of the
  // file.
  for (size_t cut : {size_t{0}, size_t{5}, size_t{12}, size_t{40}, size_t{100}, good.size() - 1}) {
    damaged.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
  }
  for (size_t at : {size_t{10}, size_t{49}}) {  // the setting count, the text count
    std::vector<uint8_t> huge = good;
    // at + 3 is the top byte of a little-endian 32-bit count, so 0x7F makes the count at least
    // 0x7F000000, far beyond the file.
    huge[at + 3] = 0x7F;
    damaged.push_back(huge);
  }
  std::vector<uint8_t> wrongEnd = good;
  // The byte at E no longer matches what the loader expects, and the load must fail like the
  // truncations do.
  wrongEnd[static_cast<size_t>(endOffset)] = 0xC4;
  damaged.push_back(wrongEnd);
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    // With messages on, each failure returns 0 and shows exactly one box saying Game.dat is
    // damaged.
    EXPECT_EQ(LoadBytes(damaged[i], 1), 0);
    const auto boxes = boxes_.Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Game.dat が破損"), std::string::npos) << boxes[0].text;
  }
}

}  // namespace
