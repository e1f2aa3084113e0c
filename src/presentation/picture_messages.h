// Catalogue keys of the picture reports.
#pragma once

// Heading line of a file-load report; the two entries below it take the file name through %s.
constexpr const char* kPictureFileErrorHead = "【ピクチャ表示】ファイル読み込みエラー";
constexpr const char* kPictureFileMissing = "%s が見つかりません";
constexpr const char* kPictureFileNotImage =
    "%s を読み込みましたが画像データにできませんでした。メモリ不足の疑いがあります。";
// Takes four %d values in order: the divisions across, the divisions down, then the image's X size
// and Y size.
constexpr const char* kPictureSplitTooLarge = "分割数が画像サイズより大きすぎます！ 横%d分割 縦%d分割  サイズX=%d Y=%d";
constexpr const char* kPictureZeroDivisions = "[ﾃｽﾄ時専用ｴﾗｰ] ﾋﾟｸﾁｬ %d が分割数(ｻｲｽﾞ)0以下です！ > 横%d 縦%d";
constexpr const char* kPictureDelayNote = "ディレイを使用していた場合は↓と位置が変わることがあります";
// Takes the picture number, then its divisions across and down; the note on the next line belongs
// to the same report.
constexpr const char* kPictureTooManyCells = "【エラー】ﾋﾟｸﾁｬ %d の分割数が10000個以上です！ > 横%d 縦%d";
constexpr const char* kPictureTooManyCellsNote = "このピクチャは表示されません。分割数は1万個以内にしてください！";
constexpr const char* kPictureTooManySprites =
    "総スプライト数が32000を超えました！　これ以上は正常に表示されません。表示中のピクチャや、ピクチャの分割数を減らし"
    "てください";
constexpr const char* kPictureTriangleDirection =
    "[ピクチャ表示] <TRI-?\?\?>で入力可能な?\?\?は DOWN,LEFT,RIGHT,UP のみです";
constexpr const char* kPictureNoShape = "[ピクチャ表示]対応する図形モードがありません　＞　";
constexpr const char* kPictureShapeList =
    "選択例一覧=>[<SQUARE><LINE><TRI-?\?>(?\?=UP/DOWN/LEFT/RIGHT) <CIRCLE><GRADX-999-000><GRADY-911-119>]";
// Takes the picture ID, the requested pattern and the largest allowed pattern, in that order.
constexpr const char* kPicturePatternTooLarge = "ｴﾗｰ【ピクチャ】パターン番号が大きすぎます！ >ID%d パターン%d(Max%d)";
constexpr const char* kPicturePatternNote = "※ディレイが設定されていた場合は、↓の位置とは異なります";
constexpr const char* kPictureRangeWarning =
    "[ピクチャ表示] 10000枚以上のピクチャを同時表示しようとしています！　クラッシュの危険性があります！";
