#pragma once
// Captions of the launcher and of the windows it opens, byte for byte.

namespace koruvan::launcher_texts {

inline constexpr char kApplicationName[] = "Koruvan";

inline constexpr char kOpenFile[] = "ファイルを開く";
inline constexpr char kChooseMaterial[] = "印材サイズを決める";
inline constexpr char kEnterName[] = "文字を入力する";
inline constexpr char kFromPicture[] = "画像データから作成する";
inline constexpr char kEditDesign[] = "データを加工する";
inline constexpr char kSaveDesign[] = "データを保存する";
inline constexpr char kUploadAndOrder[] = "データをアップロードし、彫刻を申し込む";
inline constexpr char kShoppingCart[] = "ショッピングカートを確認する";
inline constexpr char kQuit[] = "アプリを終了する";

inline constexpr char kPictureImportTitle[] = "画像の取り込み";
inline constexpr char kSealMaterialTitle[] = "印材の選択";
inline constexpr char kNameEntryTitle[] = "文字入れ";

} // namespace koruvan::launcher_texts

// The picture import window.
namespace koruvan::launcher_texts {
inline constexpr char kZoomIn[] = "拡大";
inline constexpr char kZoomOut[] = "縮小";
inline constexpr char kFitIntoCircle[] = "円の中に彫る内容を収めてください";
inline constexpr char kAdjustBrightness[] = "明るさを適度に調整してください";
inline constexpr char kFixPlacement[] = "範囲確定";
inline constexpr char kBrightness[] = "明るさ調整";
inline constexpr char kBack[] = "戻る";
} // namespace koruvan::launcher_texts

// The seal material window.
namespace koruvan::launcher_texts {
inline constexpr char kMaterialAndPrice[] = "印材と価格";
// The design's own size (%1 "丸10mm"), whatever entry is chosen.
inline constexpr char kDesignSize[] = "デザイン: %1";
inline constexpr char kMaterialOnWeb[] = "印材の説明をWEBで見る";
inline constexpr char kShowPrices[] = "印材価格を表示";
inline constexpr char kClose[] = "閉じる";
} // namespace koruvan::launcher_texts
