// The codes of event commands (args[0] of an EventCommand): the codes the
// authoring tool stores, and the fast codes the common-event speed-up pass
// writes in their place. Loaders, the speed-up pass, the prepared forms and
// the dispatcher all name a code through this one list.
#pragma once

#include <cstdint>

enum CommandCode : int32_t {
  // The end of the event: the code of the command that closes every loaded
  // command list.
  CmdEndOfEvent = -1,
  CmdMessage = 101,
  CmdChoices = 102,
  CmdComment = 103,
  CmdCloseChoices = 104,
  CmdCloseMessage = 105,
  CmdDebugText = 106,
  CmdClearDebugText = 107,
  CmdBranchByVariable = 111,
  CmdBranchByString = 112,
  CmdVariableOperation = 121,
  CmdStringOperation = 122,
  CmdKeyInput = 123,
  CmdVariableOperationPlus = 124,
  CmdSimulateInput = 125,
  CmdKeyInputPermission = 126,
  CmdTransfer = 130,
  CmdSound = 140,
  CmdRemovedSpeech = 141,
  CmdPicture = 150,
  CmdColorTone = 151,
  CmdTransitionSettings = 160,
  CmdPrepareTransition = 161,
  CmdExecuteTransition = 162,
  CmdLoopStart = 170,
  CmdLoopBreak = 171,
  CmdEndEvent = 172,
  CmdEraseEvent = 173,
  CmdReturnToTitle = 174,
  CmdEndGame = 175,
  CmdLoopContinue = 176,
  CmdFreezeMapScene = 177,
  CmdResumeMapScene = 178,
  CmdLoopCount = 179,
  CmdWait = 180,
  CmdMoveRoute = 201,
  CmdWaitForMoves = 202,
  CmdCallEvent = 210,
  CmdReserveEvent = 211,
  CmdLabel = 212,
  CmdJumpToLabel = 213,
  CmdSaveLoad = 220,
  CmdReadSaveVariable = 221,
  CmdWriteSaveVariable = 222,
  CmdMoveDuringEventsOn = 230,
  CmdMoveDuringEventsOff = 231,
  CmdChangeChipSetting = 240,
  CmdChangeTileset = 241,
  CmdRewriteMapTiles = 242,
  CmdDbOperation = 250,
  CmdDbCsv = 251,
  CmdDbInsertDelete = 252,
  CmdDownload = 260,
  CmdPartyOperation = 270,
  CmdScreenShake = 280,
  CmdScroll = 281,
  CmdEffect = 290,
  CmdLoadCommonFile = 300,
  CmdCaseStart = 401,
  // Two codes of one case start that compares its case number.
  CmdCaseStartByScan = 402,
  CmdCaseStartByScanToo = 421,
  CmdElseCase = 420,
  CmdLoopEnd = 498,
  CmdBranchEnd = 499,
  // Two codes that do nothing.
  CmdNop1000 = 1000,
  CmdNop1001 = 1001,
  CmdYield = 1002,
  CmdSpecialText = 10001,

  // Fast codes: a family of 1000 codes each (the code's thousands); the
  // rest of the code is the variant.
  CmdFastSkip = 103000,
  CmdFastCompare = 111000,  // + comparison kind 0..6
  CmdFastLoopBreak = 171000,
  CmdFastLoopContinue = 176000,
  CmdFastJump = 179000,
  CmdFastCalc = 210000,    // + 10 x assignment + calculation
  CmdFastAssign = 250000,  // + assignment 0..3
  CmdFastDbWrite = 250100,
  CmdFastDbRead = 250101,
  CmdFastCaseCheck = 420000,
  CmdFastJumpBack = 498000,
  CmdFastLoopEnd = 498001,
};

// The last codes of the fast families that span a range.
constexpr int32_t kFastCompareLast = CmdFastCompare + 6;
constexpr int32_t kFastCalcLast = CmdFastCalc + 41;

// The family of a fast code (its thousands) and its variant inside the family.
constexpr int32_t FastFamilyOf(int32_t code) { return code / 1000; }
constexpr int32_t FastVariantOf(int32_t code) { return code % 1000; }
