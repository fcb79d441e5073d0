#pragma once
// Texts of the editing operations, byte for byte.

namespace koruvan::editing_texts {

// Rounded corner on an inner corner: the two inner semi-axes, each followed by its number
inline constexpr char kInnerAxisA[] = "ra2:";
inline constexpr char kInnerAxisB[] = "rb2:";

// What each step of the undo history is called where undo and redo name it.
inline constexpr char kStepPen[] = "ペン";
inline constexpr char kStepErase[] = "消しゴム";
inline constexpr char kStepLine[] = "直線";
inline constexpr char kStepFill[] = "塗り";
inline constexpr char kStepSelection[] = "選択"; // a lifted selection put back as it was taken
inline constexpr char kStepMove[] = "移動";
inline constexpr char kStepEnlarge[] = "拡大";
inline constexpr char kStepThicken[] = "線太";
inline constexpr char kStepBend[] = "湾曲";
inline constexpr char kStepRotate[] = "回転";
inline constexpr char kStepDuplicate[] = "複製";
inline constexpr char kStepMirror[] = "複製ー鏡像";
inline constexpr char kStepInvert[] = "選択の反転";
inline constexpr char kStepDelete[] = "削除";
inline constexpr char kStepRoundCorner[] = "角丸";
inline constexpr char kStepRightAngle[] = "直角";
inline constexpr char kStepWhiteRed[] = "白文/朱文";
inline constexpr char kStepSize[] = "サイズ変更";
inline constexpr char kStepOpen[] = "開く";
inline constexpr char kStepLettering[] = "文字入れ";
inline constexpr char kStepImport[] = "画像の取り込み";
inline constexpr char kStepOther[] = "編集"; // a change no operation recorded
// Joins the names of the transforms done to one lifted selection ("移動・回転").
inline constexpr char kStepJoiner[] = "・";

} // namespace koruvan::editing_texts
