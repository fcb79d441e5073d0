#pragma once
// The NC program's own texts: G-code words, markers, file names, captions and messages,
// byte for byte.

namespace koruvan::nc_texts {

// Program head and tail (the S and F words are followed by the chosen items).
inline constexpr char kSpindleWord[] = "S";
inline constexpr char kFeedWord[] = "F";
inline constexpr char kHeadLift[] = "G0 Z1";
inline constexpr char kSpindleOn[] = "M3";
inline constexpr char kTailLift[] = "G0 Z1";
inline constexpr char kTailHome[] = "G0 X0Y0";
inline constexpr char kSpindleOff[] = "M5";

// Trace lines.
inline constexpr char kMainMarker[] = "(1honbori-1)";
inline constexpr char kMainReturnMarker[] = "(2honbori-2)";
inline constexpr char kOutlineMarker[] = "(3rinkaku-1)";
inline constexpr char kOutlineReturnMarker[] = "(4rinkaku-2)";
inline constexpr char kRapidX[] = "G00 X";
inline constexpr char kCutX[] = "G01 X";
inline constexpr char kY[] = " Y";
inline constexpr char kPlungeZ[] = "G01 Z-";
inline constexpr char kSpaceFeed[] = " F";
inline constexpr char kTraceLift[] = "G00 Z1.0 F1000";

// Set-up program.
inline constexpr const char *kSetupProgram[] = {"$H", "G92 X-20.0 Y-20.0 Z2.0", "G0X0Y0", "G0Z0"};

// Files in the home directory.
inline constexpr char kProgramName[] = "tyokokudata.nc";
inline constexpr char kSetupName[] = "inzaiset.nc";

// Messages after writing.
inline constexpr char kProgramSaved[] = "NCCode:";
inline constexpr char kSetupSaved[] = "inzaiset:";

// Panel captions.
inline constexpr char kDiameterCaption[] = "直径";
// Asked when the typed diameter is not the design's size (%1 the design's, %2 the typed).
inline constexpr char kDiameterDiffers[] = "デザインは%1mmです。直径%2mmで作りますか？";
inline constexpr char kDepthCaption[] = "彫り深さ";
inline constexpr char kRangeCaption[] = "～";
inline constexpr char kSpeedCaption[] = "彫刻速度";
inline constexpr char kOpenParen[] = "（";
inline constexpr char kCloseParen[] = "）";
inline constexpr char kSpindleCaption[] = "スピンドル";
inline constexpr char kAngleCaption[] = "彫刻角度";
inline constexpr char kBackAndForthCaption[] = "往復彫刻";
inline constexpr char kFlipCaption[] = "左右反転";
inline constexpr char kSaveCodeCaption[] = "コード保存";
inline constexpr char kBitCaption[] = "刃物";
inline constexpr char kNoBitItem[] = "指定なし";
inline constexpr char kFlatBitItem[] = "平刃";
inline constexpr char kVBitItem[] = "V刃";
inline constexpr char kBitDiameterCaption[] = "刃の直径";
inline constexpr char kBitAngleCaption[] = "角度";
inline constexpr char kBitTipCaption[] = "先端幅";
inline constexpr char kPassDepthCaption[] = "1回の切込み";
// What an empty "1回の切込み" box means.
inline constexpr char kPassDepthNone[] = "なし（一度に彫る）";
inline constexpr char kUsedBitsCaption[] = "使った刃物";
inline constexpr char kCarvePreviewCaption[] = "削り上がり";
// A bit as the panel lists it among the bits used before.
inline constexpr char kFlatBitCaption[] = "平刃 %1 mm";
inline constexpr char kVBitCaption[] = "V刃 %1° %2 mm";
// The carve preview's figures: face lost, area left (percent, one decimal) and machine time.
inline constexpr char kCarveFigures[] = "線の欠け %1 %・残り %2 %・時間 %3";

// Failure messages of a generation run that cannot start; %1 names the box.
inline constexpr char kNoItem[] = "%1: 項目が選択されていません";
inline constexpr char kNotANumber[] = "%1: \"%2\" は数値ではありません";
inline constexpr char kOutOfRange[] = "%1: \"%2\" は範囲外です（%3）";
inline constexpr char kTooLong[] = "%1: \"%2\" は長すぎます（%3 文字まで）";
inline constexpr char kNotABit[] = "%1: \"%2\" は刃物ではありません（flat:直径 または v:角度:先端幅）";
inline constexpr char kPassDepthNeedsBit[] = "%1: \"%2\" は刃物を指定したときだけ使えます";
inline constexpr char kBitDiameterRange[] = "直径 0より大きく3 mm以下";
inline constexpr char kBitAngleRange[] = "角度 0より大きく180度未満";
inline constexpr char kBitTipRange[] = "先端幅 0～3 mm";
inline constexpr char kPassDepthRange[] = "0.01～5 mm";
// A line the machine would refuse (its line buffer holds 79 characters).
inline constexpr char kLineTooLong[] = "%1 行目が %2 文字あり、機械が受け付ける %3 文字を超えます";

// Names of the boxes in those messages.
inline constexpr char kDiameterBox[] = "直径";
inline constexpr char kOutlineDepthBox[] = "彫り深さ（輪郭）";
inline constexpr char kMainDepthBox[] = "彫り深さ（本彫り）";
inline constexpr char kMainFeedBox[] = "彫刻速度（本彫り）";
inline constexpr char kOutlineFeedBox[] = "彫刻速度（輪郭）";
inline constexpr char kReturnFeedBox[] = "彫刻速度（戻り）";
inline constexpr char kSpindleBox[] = "スピンドル";
inline constexpr char kAngleBox[] = "彫刻角度";
inline constexpr char kBitBox[] = "刃物";
inline constexpr char kPassDepthBox[] = "1回の切込み";

} // namespace koruvan::nc_texts
