#pragma once
// The application session's own texts, byte for byte.

namespace koruvan::app_texts {

inline constexpr char kUiFontFamily[] = "Noto Sans CJK JP";

// The recovery file at start-up (%1: when it was written).
inline constexpr char kOfferRecovery[] =
    "前回は保存されないまま終了しました。%1 の作業内容が残っています。復元しますか？";
inline constexpr char kRecoveryDateFormat[] = "M月d日 H:mm";

// After "閉じる" in the seal material window changed the design's size (%1 before, %2 after,
// "15mm" or "丸15mm").
inline constexpr char kSizeChangedMm[] = "%1から%2に変更しました";
inline constexpr char kRoundShape[] = "丸";
inline constexpr char kSquareShape[] = "角";

} // namespace koruvan::app_texts
