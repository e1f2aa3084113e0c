// The picture command (code 150): shows, moves and erases pictures, and
// discards their delayed commands, for one number or a range of numbers.
//
// Option word: bits 0-3 the operation, 4-7 the show source, 8-11 the blend
// mode (the show's flags nibble; 15 keeps it), 12-15 the anchor, 16-19 the
// relative flag (value 1), 20-23 the zoom mode, bit 24 the range, 25 the map
// scroll link, 26 the extended (four-corner) layout, 27 the drawing option.
#include <algorithm>

#include "catalogue/message_catalogue.h"
#include "data/text/text_code_escapes.h"
#include "interpreter/commands/command_families.h"
#include "presentation/game_pictures.h"
#include "presentation/picture_range.h"
#include "presentation/picture_shell.h"
#include "presentation/picture_values.h"
#include "presentation/picture_world.h"
#include "presentation/text_escapes.h"
#include "state/game_interpreter.h"

namespace {

// The operation is the low four bits of the option word.
enum Operation : int32_t { kShow = 0, kMove = 1, kErase = 2, kDelayReset = 3 };

constexpr uint32_t kRangeBit = 0x1000000;
constexpr uint32_t kScrollLinkBit = 0x2000000;
constexpr uint32_t kExtendedBit = 0x4000000;
constexpr uint32_t kAltDrawBit = 0x8000000;
// A flag in args[13]: when set, the colour is built from the channel operands in args[16..18]
// instead.
constexpr int32_t kColourFromChannels = 0x2000000;
// The colour every erase passes to Game_Picture::Erase.
constexpr int32_t kEraseColour = 0x1000000;

// Each line feed becomes the two characters backslash and n. Every other character is copied
// unchanged.
std::string LineFeedsAsEscapes(const std::string& name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

// Writes only while the debug window is open and some number is watched. It adds one line per
// watched number in first..last, in ascending set order. Show, move and erase with a delay of at
// least 1 append the D text and the delay in brackets, e.g. Move(D5).
void WriteWatchLines(int32_t op, int32_t first, int32_t last, int32_t delay) {
  if (!PictureDebugWindowOpen() || gPictureWatchNumbers.empty()) return;
  static constexpr const char* kWords[4] = {"New", "Move", "Delete", "Delay Reset"};
  std::string word = op >= 0 && op <= 3 ? GetMessageText(kWords[op]) : std::string();
  if (op >= 0 && op <= 2 && delay >= 1) word += "(" + GetMessageText("D") + std::to_string(delay) + ")";
  for (auto it = gPictureWatchNumbers.lower_bound(first); it != gPictureWatchNumbers.end() && *it <= last; ++it) {
    AppendPictureDebugLine(PictureWatchLine(*it, word));
  }
}

class PictureCommand {
 public:
  // argc_ is 0 when there is no current command. Every optional argument below is read only if
  // argc_ shows the command carries it.
  explicit PictureCommand(Game_Interpreter& in) : in_(in) {
    word_ = static_cast<uint32_t>(in.Arg(1));
    argc_ = in.currentCommand != nullptr ? in.currentCommand->args.size() : 0;
  }

  void Run() {
    const int32_t op = static_cast<int32_t>(word_ & 15);
    int32_t colour = PictureNeutralColor;
    int32_t delay = 0;
    int32_t zoomX = 100, zoomY = 100;
    if (op == kShow || op == kMove) {
      // With the channel flag set, each channel is clamped to 0..200 and packed as
      // r*65536+g*256+b. For r=100, g=50, b=200 that is 6553600+12800+200=6566600.
      if (argc_ >= 14) {
        colour = in_.Arg(13);
        if ((colour & kColourFromChannels) != 0) {
          colour = Channel(16) * 65536 + Channel(17) * 256 + Channel(18);
        }
      }
      if (argc_ >= 15) delay = Value(14);
      Zooms(&zoomX, &zoomY);
    } else if (op == kErase) {
      // An erase takes its delay from args[4] instead of args[14].
      if (argc_ >= 5) delay = Value(4);
      colour = kEraseColour;
    }
    int32_t first = Value(2);
    int32_t last = first;
    // This is the index of the range's end operand for each operation. It is used only when bit 24
    // is set and the command carries more arguments than that index.
    size_t rangeEnd = op == kErase ? 6 : (op == kDelayReset ? 3 : 15);
    if ((word_ & kRangeBit) != 0 && argc_ > rangeEnd) {
      int32_t end = Value(rangeEnd);
      // The bounds are put in order, so 10 and 3 give first 3 and last 10.
      last = std::max(first, end);
      first = std::min(first, end);
    }
    // Watch lines are written before the operation runs.
    WriteWatchLines(op, first, last, delay);
    switch (op) {
      case kShow: Show(first, last, colour, delay, zoomX, zoomY); break;
      case kMove: Move(first, last, colour, delay, zoomX, zoomY); break;
      // Value(3) is evaluated inside the lambda, so its operand is read again for every picture
      // erased.
      case kErase: EachPicture(first, last, [&](Game_Picture& p) { p.Erase(Value(3), delay, colour); }); break;
      case kDelayReset:
        EachPicture(first, last, [](Game_Picture& p) {
          p.queueValues.clear();
          p.queueTexts.clear();
        });
        break;
      default: break;
    }
  }

 private:
  int32_t Value(size_t i) { return in_.ReadValue(in_.Arg(i)); }
  // A colour channel operand, limited to 0..200.
  int32_t Channel(size_t i) { return std::clamp(Value(i), 0, 200); }
  int32_t Blend() const { return static_cast<int32_t>((word_ >> 8) & 15); }
  int32_t Anchor() const { return static_cast<int32_t>((word_ >> 12) & 15); }
  // Relative is 1 only when bits 16 to 19 hold exactly 1. Any other value gives 0.
  uint8_t Relative() const { return (word_ & 0xF0000) == 0x10000 ? 1 : 0; }
  bool Extended() const { return (word_ & kExtendedBit) != 0; }
  // The drawing-option bit takes precedence over the scroll-link bit, and at most one flag is
  // added to the blend nibble.
  int32_t ShowFlags() const {
    if ((word_ & kAltDrawBit) != 0) return Blend() + PictureAltDrawFlag;
    if ((word_ & kScrollLinkBit) != 0) return Blend() + PictureScrollLinkFlag;
    return Blend();
  }

  void Zooms(int32_t* zoomX, int32_t* zoomY) {
    // Bits 20 to 23 select the zoom mode. 0 uses args[10] for both axes. 1 and 2 zoom one axis and
    // leave the other at 100. 3 reads X from args[10] and Y from args[19]. 4 keeps the current
    // zoom. Any other value gives 100.
    switch ((word_ >> 20) & 15) {
      case 0: *zoomX = *zoomY = Value(10); break;
      case 1:
        *zoomY = Value(10);
        *zoomX = 100;
        break;
      case 2:
        *zoomX = Value(10);
        *zoomY = 100;
        break;
      case 3:
        *zoomX = Value(10);
        *zoomY = Value(19);
        break;
      case 4: *zoomX = *zoomY = PictureKeepValue; break;
      default: *zoomX = *zoomY = 100; break;
    }
  }

  // The eight corner operands are args[8], args[9], then args[20..25].
  std::array<int32_t, 8> Corners() {
    return {Value(8), Value(9), Value(20), Value(21), Value(22), Value(23), Value(24), Value(25)};
  }

  std::string String0() const {
    const EventCommand* c = in_.currentCommand;
    return c != nullptr && !c->strings.empty() ? c->strings[0] : std::string();
  }

  void Show(int32_t first, int32_t last, int32_t colour, int32_t delay, int32_t zoomX, int32_t zoomY) {
    const int32_t kind = static_cast<int32_t>((word_ >> 4) & 15);
    // Sources above 4 make the show do nothing.
    if (kind > 4) return;
    PictureShowArgs a;
    a.x = Value(8);
    a.y = Value(9);
    a.pattern = Value(6);
    a.opacity = Value(7);
    a.flags = ShowFlags();
    a.time = Value(3);
    a.zoomX = zoomX;
    a.zoomY = zoomY;
    a.angle = Value(11);
    a.anchor = Anchor();
    a.colour = colour;
    a.delay = delay;
    a.relative = Relative();
    // Kind 2 is a string picture: the first string is expanded with this interpreter's event
    // context, and no division or corner values are read.
    if (kind == 2) {
      TextEscapeOptions options;
      options.commonEvent = in_.commonEvent;
      options.mapId = in_.mapId;
      options.mapEvent = in_.mapEvent;
      ShowStringPictures(first, last, ExpandTextEscapes(options, String0()), a);
      return;
    }
    // Kinds 1 and 4 take the name from the string operand args[12], with text codes turned into
    // escapes. Other kinds use the first string. Only kind 4 keeps its line feeds.
    std::string name = kind == 1 || kind == 4 ? TextCodesToEscapes(in_.ReadString(in_.Arg(12))) : String0();
    if (kind != 4) name = LineFeedsAsEscapes(name);
    a.divX = Value(4);
    a.divY = Value(5);
    // The four-corner layout applies only to kinds 0 and 1. The corners define the shape, so zoom
    // and angle are set to keep.
    if (Extended() && kind <= 1) {
      a.corners = Corners();
      a.zoomX = a.zoomY = a.angle = PictureKeepValue;
      ShowPicturesExtended(first, last, name, a);
    } else {
      ShowPictures(first, last, name, a, kind >= 3);
    }
  }

  void Move(int32_t first, int32_t last, int32_t colour, int32_t delay, int32_t zoomX, int32_t zoomY) {
    // The map view and command place are taken once. Every picture moved by this command records
    // the same values.
    PictureMapView view = CurrentPictureMapView();
    PictureCommandPlace place = CurrentPictureCommandPlace();
    EachPicture(first, last, [&](Game_Picture& p) {
      if (Extended()) {
        p.MoveExtended(Corners(), Value(6), Value(7), Blend(), Value(3), PictureKeepValue, PictureKeepValue,
                       PictureKeepValue, colour, delay, Relative());
      } else {
        p.Move(Value(8), Value(9), Value(6), Value(7), Blend(), Value(3), zoomX, zoomY, Value(11), colour, delay,
               Relative());
      }
      p.moveMapId = view.mapId;
      p.moveMapEvent = place.mapEvent;
      p.moveCommonEvent = place.commonEvent;
      p.moveLine = place.line;
    });
  }

  // Every existing picture numbered first..last, in list order.
  template <class Operation>
  void EachPicture(int32_t first, int32_t last, Operation operation) {
    // FindPictureSlot sets the shared gPictures.cursor to the slot for first. The loop walks from
    // there and stops at the first entry numbered above last.
    FindPictureSlot(&first, &gPictures.cursor);
    for (size_t i = static_cast<size_t>(gPictures.cursor); i < gPictures.size() && gPictures[i].number <= last; ++i) {
      operation(gPictures[i]);
    }
  }

  Game_Interpreter& in_;
  uint32_t word_ = 0;
  size_t argc_ = 0;
};

}  // namespace

CommandResult RunPictureCommand(Game_Interpreter& in) {
  PictureCommand(in).Run();
  // Every picture command ends with Continue.
  return CommandResult::Continue;
}
