#pragma once
// The canvas module's own texts: file names, captions and messages, byte for byte.

namespace koruvan::canvas_texts {

inline constexpr char kAutosaveName[] = "koruvan.png";
inline constexpr char kRecoveryName[] = "koruvan-recovery.png";
inline constexpr char kImpressionName[] = "koruvan-out.png";
inline constexpr char kUnreadableAutosaveName[] = "koruvan-unreadable.png";
inline constexpr char kPictureFilter[] = "デザイン|*.png *.bmp";

inline constexpr char kForeignFile[] = "当アプリのファイルではありません";
inline constexpr char kSavedAs[] = "として保存しました。";
inline constexpr char kWhiteText[] = "白文"; // caption while the seal has a frame
inline constexpr char kRedText[] = "朱文";   // caption while it has none

// Messages of the program's own failure handling.
inline constexpr char kCannotWrite[] = "ファイルを書き込めませんでした: %1\n%2";
inline constexpr char kCannotRead[] = "ファイルを読み込めませんでした: %1";
inline constexpr char kCannotReadBecause[] = "ファイルを読み込めませんでした: %1\n%2";
inline constexpr char kUnknownExtension[] = "保存できるのは PNG (.png) と BMP (.bmp) のファイルだけです: %1";
inline constexpr char kAutosaveUnreadable[] =
    "前回のデータ %1 を読み込めませんでした。見本の印影で始めます。\n元のファイルは %2 に移しました。";

// Reasons, after a file name in the messages above.
inline constexpr char kDiskFull[] = "ディスクの空きが足りません (%1)";
inline constexpr char kFileTooLarge[] = "ファイルが大きすぎます (%1)";
inline constexpr char kIsAFolder[] = "フォルダです";
inline constexpr char kIsASpecialFile[] = "通常のファイルではありません (FIFO やデバイスなど)";
inline constexpr char kCutShort[] = "ファイルが途中で切れています";
inline constexpr char kNotADesignFormat[] = "PNG でも BMP でもありません";
inline constexpr char kDamagedFile[] = "ファイルが壊れています";
inline constexpr char kNameNotUtf8[] = "ファイル名が UTF-8 ではありません";

} // namespace koruvan::canvas_texts
