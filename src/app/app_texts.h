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

} // namespace koruvan::app_texts
