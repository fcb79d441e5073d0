#pragma once
// Texts of the preview, the size change and the white/red switch, byte for byte.

namespace koruvan::canvas_texts {

// "画像サイズを" + old width + "から" + new width + "に変更しました。"
inline constexpr char kSizeChangedBefore[] = "画像サイズを";
inline constexpr char kSizeChangedFrom[] = "から";
inline constexpr char kSizeChangedAfter[] = "に変更しました。";

} // namespace koruvan::canvas_texts
