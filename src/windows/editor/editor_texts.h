/*
 * Holds the editor's wording as plain char arrays, which the windows turn into QString as UTF-8,
 * so the compiler must also store these literals as UTF-8. Several constants serve more than one
 * control, and some messages quote a caption in their own text, so a change of wording can reach
 * further than the group it stands in.
 */
#pragma once
// Captions and messages of the editor window, byte for byte.

namespace koruvan::editor_texts {

inline constexpr char kTitle[] = "Koruvan";
// The title names the design's file ("*" before it while changes are unsaved).
inline constexpr char kUntitled[] = "新しいデザイン";
// editorTitle puts mark, name, separator and title together: a changed file a.txt reads "*a.txt -
// Koruvan". With no file and no changes, kTitle stands alone.
inline constexpr char kUnsavedMark[] = "*";
inline constexpr char kTitleSeparator[] = " - ";

// Top bar
inline constexpr char kCtrl[] = "Ctrl";
inline constexpr char kZoomIn[] = "拡大";
inline constexpr char kZoomOut[] = "縮小";
inline constexpr char kUndo[] = "取消";
inline constexpr char kRedo[] = "やり直し";
// Left out when there is no step to name; the tip is then the caption by itself.
inline constexpr char kStepTipSeparator[] = ": "; // "取消: 塗り" names what undo takes back
inline constexpr char kMenu[] = "三";

// Tool bar
inline constexpr char kScroll[] = "スクロール";
inline constexpr char kPen[] = "ペン";
inline constexpr char kFill[] = "塗り";
inline constexpr char kLine[] = "直線";
inline constexpr char kSelect[] = "選択";
// This and the two corner captions below also label Button34, Button24 and Button23 of the menu.
inline constexpr char kRectSelect[] = "四角で選択";
inline constexpr char kRoundCorner[] = "角丸";
inline constexpr char kRightAngle[] = "直角";
inline constexpr char kLineWidth[] = "線の太さ";

// Transform panel
inline constexpr char kMove[] = "移動";
inline constexpr char kEnlarge[] = "拡大";
inline constexpr char kThicken[] = "線太";
inline constexpr char kBend[] = "湾曲";
inline constexpr char kUp[] = "↑";
inline constexpr char kDown[] = "↓";
inline constexpr char kLeft[] = "←";
inline constexpr char kRight[] = "→";
inline constexpr char kStep[] = "移動量";
inline constexpr char kOk[] = "OK";
inline constexpr char kRotate[] = "回転";
inline constexpr char kRotateLeft[] = "↺90°";
inline constexpr char kRotateRight[] = "↻90°";
inline constexpr char kRotateAngle[] = "15";
inline constexpr char kRotateTip[] = "選択した部分を回します。角度は度で、正の数で右回りです。Ctrl+Z で1回分戻ります。";
inline constexpr char kAngleNotANumber[] = "回転の角度は数で入力してください。";
// The literals join into one string without a gap. The text quotes the kCtrl caption, and its
// promise about keys depends on keyPressEvent in the editor window, which hands plain keys to the
// panel while no text box is being typed in.
inline constexpr char kTransformTip[] =
    "矢印ボタンか矢印キーで1段ずつ変形します。反対の矢印で戻ります。Enter で確定します。"
    "「Ctrl」にチェックすると、動かした部分が元の線とつながったままになります。";
inline constexpr char kBendTip[] = "湾曲: 十字のどこを動かすかを選びます（上・左・中央・右・下）。";

// Bottom bar
inline constexpr char kBack[] = "戻る";
// Also the caption of the menu's Button35.
inline constexpr char kOrder[] = "彫刻申込";

// Menu
inline constexpr char kFileMenu[] = "ファイル";
// Same wording as kSelect but a separate constant, so changing one leaves the other as it is.
inline constexpr char kSelectMenu[] = "選択";
inline constexpr char kEditMenu[] = "編集";
inline constexpr char kEngraveMenu[] = "彫刻";
inline constexpr char kNameEntry[] = "文字入れ";
inline constexpr char kOpen[] = "開く";
inline constexpr char kSave[] = "保存";
inline constexpr char kNcSave[] = "NCコード保存";
inline constexpr char kSelectAll[] = "全てを選択";
inline constexpr char kReselect[] = "再選択";
inline constexpr char kDelete[] = "削除";
inline constexpr char kDuplicate[] = "複製";
inline constexpr char kDuplicateMirror[] = "複製ー鏡像";
inline constexpr char kInvertSelection[] = "選択の反転";
inline constexpr char kPreview[] = "プレビュー";

// Names the order button by its caption, so a change to kOrder must be repeated here.
inline constexpr char kThinLineWarning[] =
    "彫刻の際、細い線は切れてしまうことがあります。よろしければ、彫刻申込ボタンを押してください。";

// Tool tips of the tool bar: the gestures that act beside the checked tool.
inline constexpr char kScrollTip[] =
    "ドラッグで画面を動かします。Shift+ドラッグで描き、Ctrl+ドラッグで消します。Alt+クリックで塗ります。";
inline constexpr char kPenTip[] =
    "ドラッグで描きます。右ボタンか Ctrl+ドラッグで消します。中ボタンのドラッグで画面を動かします。Alt+クリックで塗ります。";
// Alt+click is described in all five of these tips; a change to that gesture has to be made in
// each.
inline constexpr char kFillTip[] =
    "クリックした範囲を塗ります（線の上では消します）。どの道具でも Alt+クリックで塗れます。";
inline constexpr char kLineTip[] =
    "2回のクリックで直線を引きます。Shift で水平・垂直、右ボタンか Ctrl で消します。Alt+クリックで塗ります。";
inline constexpr char kSelectTip[] =
    "クリックで頂点を置き、右クリックか最初の点の近くのクリックで閉じて選択します。Ctrl+クリックで線をひとつ選択します。Alt+クリックで塗ります。";

} // namespace koruvan::editor_texts
