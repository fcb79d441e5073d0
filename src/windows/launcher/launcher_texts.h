#pragma once
// Captions of the launcher and of the windows created at start-up, byte for byte.

namespace koruvan::app_texts {

inline constexpr char kApplicationName[] = "Koruvan";
inline constexpr char kUiFontFamily[] = "Noto Sans CJK JP";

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

// The recovery file at start-up (%1: when it was written).
inline constexpr char kOfferRecovery[] =
    "前回は保存されないまま終了しました。%1 の作業内容が残っています。復元しますか？";
inline constexpr char kRecoveryDateFormat[] = "M月d日 H:mm";

} // namespace koruvan::app_texts

// The picture import window.
namespace koruvan::app_texts {
inline constexpr char kZoomIn[] = "拡大";
inline constexpr char kZoomOut[] = "縮小";
inline constexpr char kFitIntoCircle[] = "円の中に彫る内容を収めてください";
inline constexpr char kAdjustBrightness[] = "明るさを適度に調整してください";
inline constexpr char kFixPlacement[] = "範囲確定";
inline constexpr char kBrightness[] = "明るさ調整";
inline constexpr char kBack[] = "戻る";
} // namespace koruvan::app_texts

// The seal material window.
namespace koruvan::app_texts {
inline constexpr char kMaterialAndPrice[] = "印材と価格";
// The design's own size (%1 "丸10mm"), whatever entry is chosen.
inline constexpr char kDesignSize[] = "デザイン: %1";
// After "閉じる" changed the design's size (%1 before, %2 after, "15mm" or "丸15mm").
inline constexpr char kSizeChangedMm[] = "%1から%2に変更しました";
inline constexpr char kRoundShape[] = "丸";
inline constexpr char kSquareShape[] = "角";
inline constexpr char kMaterialOnWeb[] = "印材の説明をWEBで見る";
inline constexpr char kShowPrices[] = "印材価格を表示";
inline constexpr char kClose[] = "閉じる";
} // namespace koruvan::app_texts
