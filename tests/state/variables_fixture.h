// A fixture for the variable store's tests: known databases, common events
// and shell values, a small fake world of map events and party members, the
// engine seams recorded, and the error reports collected from the error log.
// Everything it touches is restored afterwards.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "data/database/database.h"
#include "data/database/database_indexes.h"
#include "data/error_report.h"
#include "data/files/game_paths.h"
#include "data/game_data/common_event.h"
#include "data/game_data/game_basic_data.h"
#include "state/game_system.h"
#include "state/game_variables.h"
#include "state/run_state.h"
#include "state/variables_world_seam.h"
#include "support/shell_values_guard.h"
#include "support/temp_folder.h"
#include "support/writers/database_writer.h"

struct FakeCharacter {
  int32_t id = 0;
  std::array<int32_t, 8> fields{};  // by CharacterIntField
  std::string graphic;
  int32_t refreshes = 0;
  int32_t movedX = 0;
  int32_t movedY = 0;

  int32_t& operator[](CharacterIntField field) { return fields[static_cast<size_t>(field)]; }
  int32_t operator[](CharacterIntField field) const { return fields[static_cast<size_t>(field)]; }
};

struct FakeWorld {
  int32_t mapId = 1;
  std::vector<FakeCharacter> events;  // map events in map order
  std::vector<FakeCharacter> party;   // [0] the player, then the followers
  std::array<int32_t, 2> playerQuarter{};
  uint8_t playerMoving = 0;
  std::array<int32_t, 2> scroll{};
  std::array<int32_t, 2> loops{};
  std::array<int32_t, 2> cells{20, 15};
  int32_t fogChanges = 0;
  int32_t panoramaChanges = 0;
};

// What the engine seams were asked to do.
struct SeamLog {
  std::vector<std::string> calls;
};

// The variable store's world over a FakeWorld.
class FakeVariablesWorld final : public VariablesWorld {
 public:
  explicit FakeVariablesWorld(FakeWorld& world) : w_(world) {}

  int32_t CurrentMapId() override { return w_.mapId; }
  int32_t FindMapEvent(int32_t id) override {
    for (size_t i = 0; i < w_.events.size(); ++i) {
      if (w_.events[i].id == id) return static_cast<int32_t>(i);
    }
    return -1;
  }
  int32_t FollowerCount() override { return static_cast<int32_t>(w_.party.size()) - 1; }
  int32_t GetField(VariableCharacterRef who, CharacterIntField field) override { return Find(who)[field]; }
  void SetField(VariableCharacterRef who, CharacterIntField field, int32_t value) override { Find(who)[field] = value; }
  void RefreshPage(VariableCharacterRef who) override { ++Find(who).refreshes; }
  void MoveByPixels(VariableCharacterRef who, int32_t dx, int32_t dy) override {
    Find(who).movedX += dx;
    Find(who).movedY += dy;
  }
  std::string GraphicName(VariableCharacterRef who) override { return Find(who).graphic; }
  void SetGraphic(VariableCharacterRef who, const std::string& name) override { Find(who).graphic = name; }
  int32_t PlayerQuarterPixel(int32_t axis) override { return w_.playerQuarter[static_cast<size_t>(axis)]; }
  void SetPlayerMoving(uint8_t moving) override { w_.playerMoving = moving; }
  int32_t ScrollQuarterPixels(int32_t axis) override { return w_.scroll[static_cast<size_t>(axis)]; }
  void SetScrollQuarterPixels(int32_t axis, int32_t value) override { w_.scroll[static_cast<size_t>(axis)] = value; }
  int32_t MapLoops(int32_t axis) override { return w_.loops[static_cast<size_t>(axis)]; }
  int32_t MapCells(int32_t axis) override { return w_.cells[static_cast<size_t>(axis)]; }
  void ChangeFog() override { ++w_.fogChanges; }
  void ChangePanorama() override { ++w_.panoramaChanges; }

 private:
  // The store asks only for characters it found through FindMapEvent and
  // FollowerCount.
  FakeCharacter& Find(VariableCharacterRef who) {
    auto& list = who.kind == VariableCharacterRef::Kind::MapEvent ? w_.events : w_.party;
    return list.at(static_cast<size_t>(who.index));
  }

  FakeWorld& w_;
};

// One report: its three texts in the order they were given.
using ReportTexts = std::array<std::string, 3>;

class VariablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedUser_ = gUserDatabase;
    savedVariable_ = gVariableDatabase;
    savedSystem_ = gSystemDatabase;
    savedEvents_ = gCommonEvents;
    gDataVersion = 320;
    gDbErrorFlag = 0;  // a read of a missing Database cell elsewhere must not report here
    ForgetVariableDatabaseLayout();
    SetGameFolder(folder_.Utf8());
    ResetRunState();
    gGameRunState.mainState = 1;  // running, so reports reach the error log
    RebuildGameSystem();
    ResizeCommonEvents(4);
    gUserDatabase = Database();
    gUserDatabase.kind = 0;
    gVariableDatabase = Database();
    gVariableDatabase.kind = 1;
    gSystemDatabase = Database();
    gSystemDatabase.kind = 2;
    replacedWorld_ = InstallVariablesWorld(&fakeWorld_);
    SetVariableSetSizes({100, 10, 0, 0, 0, 0, 0, 0, 0, 5});
  }

  void TearDown() override {
    InstallVariablesWorld(replacedWorld_);
    gDbErrorFlag = 0;
    ForgetVariableDatabaseLayout();
    gUserDatabase = savedUser_;
    gVariableDatabase = savedVariable_;
    gSystemDatabase = savedSystem_;
    gCommonEvents = savedEvents_;
    RebuildGameVariables();
    RebuildGameSystem();
    ResetRunState();
    gGameRunState.mainState = 0;
    SetGameFolder("");
  }

  // What a load of the variable Database's files recorded (a live load
  // loads them) shapes how a saved variable Database is read back.
  static void ForgetVariableDatabaseLayout() {
    gVariableDbInitialRowCounts.clear();
    gVariableDbItemClasses.clear();
    gVariableDbItemDefaults.clear();
  }

  // Reports since the last call, each its three texts in the order given.
  std::vector<ReportTexts> TakeReports() {
    std::vector<ReportTexts> reports;
    if (!folder_.Exists("Game_ErrorLog.txt")) return reports;
    std::vector<uint8_t> bytes = folder_.Read("Game_ErrorLog.txt");
    std::string log(bytes.begin() + static_cast<std::ptrdiff_t>(reportLogSize_), bytes.end());
    reportLogSize_ = bytes.size();
    std::vector<std::string> lines;
    const std::string end = "\r\r\n";
    for (size_t at = 0; at < log.size();) {
      size_t next = log.find(end, at);
      if (next == std::string::npos) break;
      lines.push_back(log.substr(at, next - at));
      at = next + end.size();
    }
    for (size_t i = 0; i + 3 < lines.size(); i += 4) reports.push_back({lines[i], lines[i + 1], lines[i + 2]});
    return reports;
  }

  // Builds gSystemDatabase with 24 types, types 14..23 sizing the variable
  // sets (set k gets sizes[k] rows), and rebuilds the store.
  void SetVariableSetSizes(const std::array<int32_t, 10>& sizes) {
    gSystemDatabase.typeData.assign(24, DbTypeData());
    gSystemDatabase.types.assign(24, DbType());
    for (size_t k = 0; k < sizes.size(); ++k) {
      gSystemDatabase.typeData[14 + k].itemKinds = {1000};
      gSystemDatabase.typeData[14 + k].AssignRows(static_cast<size_t>(sizes[k]), 1, 0);
    }
    gSystemDatabase.layoutGeneration.Bump();
    RebuildGameVariables();
  }

  // Makes type `type` of a Database: the item kinds and `rows` rows whose
  // numbers are row * 100 + item and whose strings are "r<row>i<item>".
  static void FillType(Database& db, int32_t type, const std::vector<int32_t>& kinds, int32_t rows) {
    PutDbTestType(db, type, kinds, rows);
  }

  FakeWorld& world() { return world_; }
  SeamLog& seams() { return seamLog_; }

  ShellValuesGuard shell_;
  TempFolder folder_;

 private:
  FakeWorld world_;
  FakeVariablesWorld fakeWorld_{world_};
  VariablesWorld* replacedWorld_ = nullptr;
  SeamLog seamLog_;
  Database savedUser_, savedVariable_, savedSystem_;
  std::deque<CommonEvent> savedEvents_;
  size_t reportLogSize_ = 0;
};
