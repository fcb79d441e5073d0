#pragma once
// Texts of setting the machine up on the blank (jogging, zeroing, touch-off, outline trace,
// the machine's settings) and the machine's states, byte for byte.

namespace koruvan::texts {

// States of a status report.
inline constexpr char kStateIdle[] = "待機";
inline constexpr char kStateRun[] = "運転中";
inline constexpr char kStateHold[] = "一時停止";
inline constexpr char kStateJog[] = "ジョグ";
inline constexpr char kStateAlarm[] = "アラーム";
inline constexpr char kStateDoor[] = "ドア";
inline constexpr char kStateCheck[] = "チェック";
inline constexpr char kStateHome[] = "原点復帰中";
inline constexpr char kStateSleep[] = "スリープ";
inline constexpr char kHoldComplete[] = "停止済み";
inline constexpr char kHoldStopping[] = "減速中";
inline constexpr char kDoorClosed[] = "閉・再開可";
inline constexpr char kDoorOpen[] = "開";
inline constexpr char kDoorRetracting[] = "退避中";
inline constexpr char kDoorRestoring[] = "復帰中";

} // namespace koruvan::texts
