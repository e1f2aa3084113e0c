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

#include "data/error_report.h"
#include "data/game_paths.h"
#include "data/common_event.h"
#include "data/database.h"
#include "data/database_indexes.h"
#include "data/game_basic_data.h"
#include "state/game_system.h"
#include "state/game_variables.h"
#include "state/run_state.h"
#include "state/variables_world_seam.h"
#include "world/variables_world.h"
#include "support/database_writer.h"
#include "support/shell_values_guard.h"
#include "support/temp_folder.h"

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
    CurrentWorld() = &world_;
    CurrentSeamLog() = &seamLog_;
    InstallFakeWorld();
    SetVariableSetSizes({100, 10, 0, 0, 0, 0, 0, 0, 0, 5});
  }

  void TearDown() override {
    InstallLiveWorldForVariables();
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
    CurrentWorld() = nullptr;
    CurrentSeamLog() = nullptr;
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
  static FakeWorld*& CurrentWorld() {
    static FakeWorld* world = nullptr;
    return world;
  }
  static SeamLog*& CurrentSeamLog() {
    static SeamLog* log = nullptr;
    return log;
  }
  static FakeCharacter* Find(VariableCharacterRef who) {
    FakeWorld& w = *CurrentWorld();
    auto& list = who.kind == VariableCharacterRef::Kind::MapEvent ? w.events : w.party;
    return who.index >= 0 && static_cast<size_t>(who.index) < list.size() ? &list[static_cast<size_t>(who.index)]
                                                                          : nullptr;
  }
  static void Log(const std::string& call) { CurrentSeamLog()->calls.push_back(call); }

  static void InstallFakeWorld() {
    VariablesWorldSeam& s = gVariablesWorld;
    s.currentMapId = [] { return CurrentWorld()->mapId; };
    s.findMapEvent = [](int32_t id) {
      const auto& events = CurrentWorld()->events;
      for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].id == id) return static_cast<int32_t>(i);
      }
      return int32_t{-1};
    };
    s.followerCount = [] { return static_cast<int32_t>(CurrentWorld()->party.size()) - 1; };
    s.getField = [](VariableCharacterRef who, CharacterIntField field) { return (*Find(who))[field]; };
    s.setField = [](VariableCharacterRef who, CharacterIntField field, int32_t value) { (*Find(who))[field] = value; };
    s.refreshPage = [](VariableCharacterRef who) { ++Find(who)->refreshes; };
    s.moveByPixels = [](VariableCharacterRef who, int32_t dx, int32_t dy) {
      Find(who)->movedX += dx;
      Find(who)->movedY += dy;
    };
    s.graphicName = [](VariableCharacterRef who) { return Find(who)->graphic; };
    s.setGraphic = [](VariableCharacterRef who, const std::string& name) { Find(who)->graphic = name; };
    s.playerQuarterPixel = [](int32_t axis) { return CurrentWorld()->playerQuarter[static_cast<size_t>(axis)]; };
    s.setPlayerMoving = [](uint8_t moving) { CurrentWorld()->playerMoving = moving; };
    s.scrollQuarterPixels = [](int32_t axis) { return CurrentWorld()->scroll[static_cast<size_t>(axis)]; };
    s.setScrollQuarterPixels = [](int32_t axis, int32_t v) { CurrentWorld()->scroll[static_cast<size_t>(axis)] = v; };
    s.mapLoops = [](int32_t axis) { return CurrentWorld()->loops[static_cast<size_t>(axis)]; };
    s.mapCells = [](int32_t axis) { return CurrentWorld()->cells[static_cast<size_t>(axis)]; };
    s.changeFog = [] { ++CurrentWorld()->fogChanges; };
    s.changePanorama = [] { ++CurrentWorld()->panoramaChanges; };
  }

  FakeWorld world_;
  SeamLog seamLog_;
  Database savedUser_, savedVariable_, savedSystem_;
  std::deque<CommonEvent> savedEvents_;
  size_t reportLogSize_ = 0;
};
