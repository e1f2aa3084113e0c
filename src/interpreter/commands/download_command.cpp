// The download command: the address, target and POST body prepared from the
// event's texts (escapes, code page, URL encoding), the target checked, and
// the download started on its worker; the event may wait for its end.
#include <string>

#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "data/files/path_utils.h"
#include "data/game_data/game_basic_data.h"
#include "data/text/char_codes.h"
#include "data/text/text_code_escapes.h"
#include "data/text/text_encoders.h"
#include "download/download.h"
#include "interpreter/commands/command_families.h"
#include "presentation/text_escapes.h"
#include "state/game_interpreter.h"

namespace {

// Option word A.
constexpr int32_t kWaitForEnd = 0x2;
// Option word B.
constexpr int32_t kAddressStaysUtf8 = 0x2;
// Only the part after the first '?' is URL-encoded; for "a.php?x=1" the "a.php?" prefix stays as
// it is, and an address without '?' is left whole.
constexpr int32_t kEncodeQuery = 0x4;
// POST is used only when the command also holds a third text, the body.
constexpr int32_t kPost = 0x10;
constexpr int32_t kBodyStaysUtf8 = 0x20;
constexpr int32_t kEncodeBody = 0x40;
constexpr int32_t kTextStaysUtf8 = 0x100;

// Expands the escapes in an event text with valuesOnly set, in the context of this interpreter's
// common event, map and map event.
std::string ExpandValues(const Game_Interpreter& in, const std::string& text) {
  TextEscapeOptions options;
  options.commonEvent = in.commonEvent;
  options.mapId = in.mapId;
  options.mapEvent = in.mapEvent;
  options.valuesOnly = 1;
  return ExpandTextEscapes(options, text);
}

std::string ToGameCodePage(const std::string& text) { return Utf8ToCodePage(text, GameLocaleName()); }

}  // namespace

// The address, target and body are built before the -4 result check and the target check, so
// either check can still end the command without starting a download.
CommandResult RunDownloadCommand(Game_Interpreter& in) {
  const EventCommand& command = *in.currentCommand;
  const auto stringAt = [&](size_t i) { return i < command.strings.size() ? command.strings[i] : std::string(); };
  const int32_t optionA = in.Arg(1);
  // Option word B is read only when the command has at least four arguments; otherwise every B
  // flag counts as clear.
  const int32_t optionB = command.args.size() >= 4 ? in.Arg(3) : 0;
  const bool utf8Game = gGameBasicData.utf8 == 1;

  std::string address = ExpandValues(in, stringAt(0));
  const std::string target = TextCodesToEscapes(ExpandValues(in, stringAt(1)));
  int32_t result = in.Arg(2);
  // A result in 1600000..1699999 is remapped per common event: 1600005 in common event 3 gives
  // 15000000 + 300 + 5 = 15000305.
  if (result >= 1600000 && result <= 1699999) {
    result = static_cast<int32_t>(15000000u + static_cast<uint32_t>(in.commonEvent) * 100u +
                                  static_cast<uint32_t>(result % 100));
  }
  // The address stays UTF-8 only when the flag is set and the game is UTF-8; otherwise it goes to
  // the game code page.
  if (!((optionB & kAddressStaysUtf8) && utf8Game)) address = ToGameCodePage(address);
  if (optionB & kEncodeQuery) {
    const size_t question = address.find('?');
    if (question != std::string::npos)
      address = address.substr(0, question + 1) + UrlEncode(address.substr(question + 1));
  }
  DownloadRequest request;
  if ((optionB & kPost) && command.strings.size() >= 3) {
    std::string body = TextCodesToEscapes(ExpandValues(in, stringAt(2)));
    if (!((optionB & kBodyStaysUtf8) && utf8Game)) body = ToGameCodePage(body);
    if (optionB & kEncodeBody) body = UrlEncode(body);
    request.postContent = body;
    request.usePost = 1;
  }
  // A result variable of -4 ends the command without downloading.
  if (result == -4) return CommandResult::Done;
  if (!IsSafeRelativePath(target, 1)) {
    ReportError(1, GetMessageText("エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)"),
                target, ErrorLocationText());
    return CommandResult::Done;
  }
  request.url = address;
  request.target = target;
  request.noFile = static_cast<uint8_t>(optionA & 1);
  request.resultVariable = result;
  // The received text is converted from the code page unless the text-stays-UTF-8 flag and a UTF-8
  // game both hold.
  request.convertFromCodePage = (optionB & kTextStaysUtf8) && utf8Game ? 0 : 1;
  request.mapEvent = in.mapEvent;
  request.commonEvent = in.commonEvent;
  request.mapId = in.mapId;
  // The end-wait is registered only with option A bit 0x2; on refusal the unexpanded first text is
  // reported.
  if (!StartDownload(request, (optionA & kWaitForEnd) ? &in.downloadWait : nullptr)) {
    ReportError(1, GetMessageText("前のインターネット接続が未終了です、以下のURLに接続できませんでした"), stringAt(0),
                "");
  }
  return CommandResult::Done;
}
