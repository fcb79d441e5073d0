/*
 * Holds the wording of the set-up as constants, so that code picks a text by name. The state names
 * and the hold and door words go through machineStateText(), which decodes them as UTF-8 and puts
 * the substate in brackets behind the state. Texts with %1, %2 or %3 are templates: the places
 * have to be filled before the text is shown, in the order of their numbers.
 */
#pragma once
// Texts of setting the machine up on the blank (jogging, zeroing, touch-off, outline trace,
// the machine's settings) and the machine's states, byte for byte.

namespace koruvan::machine_texts {

// States of a status report.
inline constexpr char kStateIdle[] = "待機";
inline constexpr char kStateRun[] = "運転中";
// Can carry a substate: "Hold:0" reads 一時停止 (停止済み), any higher number 一時停止 (減速中).
inline constexpr char kStateHold[] = "一時停止";
inline constexpr char kStateJog[] = "ジョグ";
inline constexpr char kStateAlarm[] = "アラーム";
inline constexpr char kStateDoor[] = "ドア";
inline constexpr char kStateCheck[] = "チェック";
inline constexpr char kStateHome[] = "原点復帰中";
inline constexpr char kStateSleep[] = "スリープ";
// The set-up panel's state and positions while the port is closed.
inline constexpr char kStateNotConnected[] = "未接続";
inline constexpr char kNoPosition[] = "—";
inline constexpr char kHoldComplete[] = "停止済み";
inline constexpr char kHoldStopping[] = "減速中";
// These four belong to the door substates 0 to 3 in this order; machineStateText() picks them by
// index.
inline constexpr char kDoorClosed[] = "閉・再開可";
inline constexpr char kDoorOpen[] = "開";
inline constexpr char kDoorRetracting[] = "退避中";
inline constexpr char kDoorRestoring[] = "復帰中";

// Messages of the set-up operations.
inline constexpr char kSetupDuringJob[] = "彫刻中は機械を動かせません。彫刻が終わるか停止してから使ってください。";
inline constexpr char kSetupBusy[] = "機械は別の操作の途中です。終わってからもう一度押してください。";
inline constexpr char kSetupPortClosed[] = "ポートが開いていません。先に「通信開始」を押してください。";
inline constexpr char kSetupNoStatus[] = "機械から状態の応答がありません。";
inline constexpr char kSetupNothingToJog[] = "移動量がありません。";
// %1 is the command, %2 the reason it was refused.
inline constexpr char kSetupCommandRefused[] = "機械が「%1」を受け付けませんでした: %2";
inline constexpr char kSetupAlarm[] = "機械がアラームを出しました: %1\nロック解除してから続けてください。";
// For an alarm known from the state alone, so unlike kSetupAlarm it has no place for a cause.
inline constexpr char kSetupAlarmState[] = "機械がアラーム状態です。ロック解除してから続けてください。";
inline constexpr char kSetupStopped[] = "操作は中断されました。";
// ALARM:5 is GRBL's code for a probe that met nothing within its travel; %1 is that travel in
// millimetres.
inline constexpr char kProbeNoContact[] =
    "Z自動測定: %1 mm 下げてもプローブが接触しませんでした (ALARM:5)。\n"
    "タッチプレートとクリップの接続を確かめ、ロック解除してからやり直してください。原点は変えていません。";
// ALARM:4 is GRBL's code for a probe input that was not in its expected state before the cycle
// began.
inline constexpr char kProbeAlreadyTouching[] =
    "Z自動測定: 測定を始める前からプローブが接触しています (ALARM:4)。\n"
    "ビットをプレートから離し、ロック解除してからやり直してください。原点は変えていません。";
// %1 is the plate's thickness, %2 the Z of the contact in machine coordinates, not in work
// coordinates.
inline constexpr char kProbeDone[] = "Z原点を設定しました (プレート厚 %1 mm、接触した機械座標 Z %2)。";
// One text for each choice of axes that can be zeroed: X and Y, Z alone, or all three.
inline constexpr char kZeroXYDone[] = "XY原点を設定しました。";
inline constexpr char kZeroZDone[] = "Z原点を設定しました。";
inline constexpr char kZeroXYZDone[] = "XYZ原点を設定しました。";
inline constexpr char kTraceDone[] = "確認の移動が終わりました。";
// The "$" is part of the text, so %1 takes the bare number; %2 is the value and %3 the reason.
inline constexpr char kSettingRefused[] = "設定 $%1=%2 は受け付けられませんでした: %3";
inline constexpr char kSettingWritten[] = "設定 $%1 を %2 にしました (読み返した値)。";
// Here %2 is the value read back, not the one that was sent.
inline constexpr char kSettingNotReadBack[] = "設定 $%1 は書き込みましたが、読み返した値は %2 です。";
inline constexpr char kSettingUnknown[] = "(不明な設定)";
inline constexpr char kSettingValueUnusable[] = "設定値「%1」は送れません (数字、小数点、符号だけにしてください)。";

// The set-up panel of the machine window.
inline constexpr char kSetupPanelTitle[] = "印材合わせ";
inline constexpr char kZeroXY[] = "XY原点";
inline constexpr char kZeroZ[] = "Z原点";
inline constexpr char kProbe[] = "Z自動測定";
inline constexpr char kTraceOutline[] = "外周確認";
inline constexpr char kTraceBounds[] = "範囲確認";
inline constexpr char kSettings[] = "設定";
inline constexpr char kLabelState[] = "状態";
inline constexpr char kLabelWork[] = "ワーク";
inline constexpr char kLabelMachine[] = "機械";
inline constexpr char kLabelStep[] = "移動量 (mm)";
inline constexpr char kLabelJogFeed[] = "ジョグ送り";
inline constexpr char kLabelPlate[] = "プレート厚 (mm)";
inline constexpr char kLabelProbeDistance[] = "測定距離 (mm)";
inline constexpr char kLabelProbeFeed[] = "測定送り";
inline constexpr char kLabelSafeHeight[] = "安全高さ (mm)";
inline constexpr char kPositionText[] = "X %1  Y %2  Z %3";
inline constexpr char kNotANumberSetup[] = "「%1」は数値ではありません (%2)。";
// Fits the case in which programBounds() returns nullopt.
inline constexpr char kNoProgramCuts[] = "プログラムに切削する行がありません。";
// Steps in millimetres, kept as text. The smallest, 0.01, is well above the 0.0005 below which
// jogCommand() drops an axis.
inline constexpr const char *kJogSteps[] = {"0.01", "0.1", "1", "10"};
// The settings window.
inline constexpr char kSettingsTitle[] = "機械の設定";
inline constexpr char kSettingsReload[] = "読み込み";
// The order follows the fields of SettingRow: number, name, value, unit.
inline constexpr const char *kSettingsColumns[] = {"番号", "名前", "値", "単位"};

} // namespace koruvan::machine_texts
