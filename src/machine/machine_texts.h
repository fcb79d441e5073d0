/*
 * Supplies the machine code with its user-visible strings, the commands and bytes sent to GRBL,
 * and two tables that turn GRBL codes into Japanese. Nothing runs here: the constants are inline,
 * so the files that include them share one object of each, and callers fill the %1, %2 markers
 * through QString::arg(). The Japanese is UTF-8 and has to be decoded as such, as SerialLink and
 * StreamProgress do with QString::fromUtf8(). The markers are a contract with those callers: a
 * reworded sentence may move a marker, but its number must stay with the same value.
 */
#pragma once
// The machine window's own texts: captions, file names, machine commands and messages,
// byte for byte.

namespace koruvan::machine_texts {

inline constexpr char kMachineCaption[] = "彫刻";

// Serial device choices offered before the devices the system reports.
inline constexpr const char *kPortChoices[] = {"/dev/ttyS0", "COM1", "COM2", "COM3", "COM4", "COM5"};

// Captions of the window's controls.
inline constexpr char kConnect[] = "通信開始";
inline constexpr char kDisconnect[] = "通信停止";
inline constexpr char kReceive[] = "受信";
// kNotCalibrated and kWaitCountHint quote this caption word for word, so a new wording has to go
// into them as well.
inline constexpr char kCalibrate[] = "ウエイト時間計算";
inline constexpr char kHome[] = "原点";
inline constexpr char kMountBlank[] = "印材取り付け";
inline constexpr char kEngrave[] = "彫刻";
inline constexpr char kStop[] = "停止";
inline constexpr char kDone[] = "完了";
// The two NthAnswer messages tell the user to choose this caption by name; change them together.
inline constexpr char kAcknowledged[] = "応答待ち";
inline constexpr char kPause[] = "一時停止";
inline constexpr char kResume[] = "再開";
// Quoted in kLockedHint, which sends the user to this control.
inline constexpr char kUnlock[] = "ロック解除";
inline constexpr char kResumeFromLine[] = "行から再開";
inline constexpr char kCheckRun[] = "確認実行";
// QString::arg() replaces only a % followed by a digit, so the last % stays as it is: 90 gives "送り
// 90%". The step captions below are finished text and take no argument.
inline constexpr char kFeedOverride[] = "送り %1%";
inline constexpr char kRapidOverride[] = "早送り %1%";
inline constexpr char kSpindleOverride[] = "主軸 %1%";
inline constexpr char kStepDown[] = "-10%";
inline constexpr char kStepUp[] = "+10%";
inline constexpr char kFull[] = "100%";

// Captions beside the controls.
inline constexpr char kLabelPort[] = "ポート";
inline constexpr char kLabelWaitPercent[] = "ウエイト (%)";
inline constexpr char kLabelWaitCount[] = "ウエイト回数";
inline constexpr char kLabelOffsets[] = "X / Y / Z";
inline constexpr char kLabelProgram[] = "NCプログラム";
inline constexpr char kLabelSendList[] = "送信リスト";
inline constexpr char kLabelLineCount[] = "送信行";
inline constexpr char kLabelLog[] = "通信ログ";
inline constexpr char kLabelFeedSum[] = "F合計";
inline constexpr char kLabelAngle[] = "角度";
inline constexpr char kLabelSealSize[] = "印材 (mm)";

// What is sent to the machine.
inline constexpr char kSettingsRequest[] = "$$";
// The "$" commands are stored without a line end; GRBL acts on one only once kLineEnd has followed
// it.
inline constexpr char kHomingCommand[] = "$H";
inline constexpr char kUnlockCommand[] = "$X";
inline constexpr char kCheckModeCommand[] = "$C";
// A real-time byte, like those below except kLineEnd: GRBL picks it out of the stream as it
// arrives, even in the middle of a line, so it needs no line end and gets no "ok" back.
inline constexpr char kStatusRequest = '?';
inline constexpr char kLineEnd = '\r';
inline constexpr char kResetByte = 0x18;
inline constexpr char kFeedHold = '!';
inline constexpr char kCycleResume = '~';
// 0x85 is 133, beyond a signed char. Where char is signed the constant holds -123, which is the
// same byte on the wire but does not compare equal to the int 0x85.
inline constexpr char kJogCancel = static_cast<char>(0x85);

// Messages.
inline constexpr char kCannotOpenDevice[] = "デバイス %1 を開けませんでした: %2";
// SerialLink::open() adds this below kCannotOpenDevice only when the device exists and the user
// may not read and write it.
inline constexpr char kDialoutHint[] = "このデバイスを使う権限がありません。ユーザーを dialout グループに加えてから、"
                                       "ログインし直してください (sudo adduser $USER dialout)。";
inline constexpr char kDeviceLost[] = "デバイス %1 との通信が途切れました: %2\n彫刻を中止しました。";
// Not a message of its own: SerialLink passes it as the reason, %2 of kDeviceLost, after a
// hang-up.
inline constexpr char kDeviceGone[] = "デバイスが見つかりません (取り外されたか、相手が終了しました)";
inline constexpr char kNotANumber[] = "\"%1\" は数値ではありません (%2)";
inline constexpr char kCannotReadProgram[] = "ファイルを読み込めませんでした: %1";
// A resumed job's set-up line in a message: "再開準備の 2 行目: M3".
inline constexpr char kResumeSetupLine[] = "再開準備の %1";
// Takes the line number, the line's text, the code and its meaning, in that order. The NthAnswer
// variants have no line text, so their code is %2 and not %3.
inline constexpr char kMachineError[] = "機械がエラーを返したため彫刻を停止しました。\n%1 行目: %2\nerror:%3 %4";
inline constexpr char kMachineAlarm[] = "機械がアラームを出したため彫刻を停止しました。\n%1 行目: %2\nALARM:%3 %4";
// Without acknowledgements an answer cannot be matched to a line; the message names the answer.
inline constexpr char kMachineErrorNthAnswer[] =
    "機械がエラーを返したため彫刻を停止しました。\n%1 番目の応答: error:%2 %3\n"
    "固定ウエイトでは、どの行への応答かは分かりません。行を取りこぼさないよう「応答待ち」で送ってください。";
inline constexpr char kMachineAlarmNthAnswer[] =
    "機械がアラームを出したため彫刻を停止しました。\n%1 番目の応答の後: ALARM:%2 %3\n"
    "固定ウエイトでは、どの行への応答かは分かりません。行を取りこぼさないよう「応答待ち」で送ってください。";
inline constexpr char kLockedHint[] =
    "機械は停止またはアラームの後でロックされています。「ロック解除」を押すか、原点復帰してから彫刻してください。";
inline constexpr char kLockedHintCli[] =
    "The machine is locked after a stop or an alarm: stream again with --unlock (sends \"$X\"), or home it.";
// The error:5 named here is the entry for code 5 in kGrblErrorsJa, homing not enabled in the
// settings.
inline constexpr char kNoHoming[] = "この機械には原点復帰がありません ($H に error:5)。\n"
                                    "位置は電源を入れた所、またはロック解除した所から数えます。";
inline constexpr char kNoHomingLog[] = "(原点復帰なし: 続行します)";
inline constexpr char kCheckRefused[] = "確認実行: 機械が受け付けない行がありました。\n%1 行目: %2\nerror:%3 %4";
inline constexpr char kAlarmAfterJob[] = "全行の送信後、機械がアラームを出しました。\nALARM:%1 %2";
inline constexpr char kErrorAfterJob[] = "全行の送信後、機械がエラーを返しました。\nerror:%1 %2";
// States that the machine has been reset, so it is true only after the reset was sent.
inline constexpr char kIdleTimeout[] =
    "全行を送信しましたが、機械が待機状態に戻りません (状態: %1、%2 秒待ちました)。機械をリセットしました。";
inline constexpr char kCheckPassed[] = "確認実行: 全 %1 行を機械が受け付けました。";
inline constexpr char kBadResumeLine[] = "再開する行 \"%1\" は 1 から %2 までの行番号ではありません。";
inline constexpr char kCannotResume[] = "この行からは再開できません: %1";
inline constexpr char kMachineSilent[] = "機械から %1 秒間応答がないため彫刻を停止しました。\n%2 行目: %3";

// The communication log and the progress line.
inline constexpr char kNothingSentLog[] = "(ポートが開いていません。何も送信していません)";
inline constexpr char kOverlongAnswerLog[] = "(機械から %1 バイトを超える行を受信したため捨てました: %2 行目)";
inline constexpr char kNothingReceivedLog[] = "(受信データなし)";
inline constexpr char kJobAlreadyRunningLog[] = "(彫刻中です。終わるか停止してから押してください)";
inline constexpr char kNothingSentProgress[] = "送信なし (ポートが開いていません)";
// StreamProgress::text() fills this in marker order: lines done, total, elapsed time, time left.
inline constexpr char kProgress[] = "%1 / %2 行  経過 %3  残り %4";
inline constexpr char kProgressStopped[] = "停止しました";
// After a stop: how far it went, without a time left.
inline constexpr char kProgressLinesDone[] = "%1 / %2 行  経過 %3";
// An engraving job ran to its end (%1: the time of day, "12:41").
inline constexpr char kEngravingFinished[] = "彫刻が終わりました（%1）";
// Qt's "H" is the 24-hour clock without a leading zero, so five past nine in the morning reads
// "9:05".
inline constexpr char kClockFormat[] = "H:mm";
// The settings key of the port last connected to.
inline constexpr char kLastPortKey[] = "machine/lastPort";
inline constexpr char kProgressPaused[] = "一時停止中";

// The machine window during and between jobs.
inline constexpr char kCloseDuringJob[] = "彫刻中です。停止して閉じますか？";
inline constexpr char kDryRun[] = "ポートが開いていません。機械には何も送信せず、表示だけを進めます。";
inline constexpr char kNotCalibrated[] =
    "ウエイト回数がまだありません。「ウエイト時間計算」(または「通信開始」) を先に実行してください。";
inline constexpr char kWaitCountHint[] = "ウエイト時間計算で設定";
inline constexpr char kStatusLine[] = "状態: %1  %2 X %3  Y %4  Z %5";
// For a status without coordinates; a report may lack a position.
inline constexpr char kStatusStateOnly[] = "状態: %1";
inline constexpr char kJobRunningNoSave[] =
    "彫刻中はNCプログラムを書き込めません。彫刻が終わるか停止してから保存してください。";

// GRBL 1.1's meanings of "error:N" and "ALARM:N" in Japanese, for the window's messages (the
// command line keeps the firmware's English ones). Same codes as the English table.
struct CodedText
{
    int code;
    // Points to a string literal, which lives as long as the program, so nobody frees it.
    const char *text;
};
// Look entries up by code, never by index: 18 and 19 have no entry, so code 20 sits at index 17.
inline constexpr CodedText kGrblErrorsJa[] = {
    {1, "G コードの語は文字と値でできています。文字がありません。"},
    {2, "数値の書式が正しくないか、必要な値がありません。"},
    {3, "GRBL の「$」システムコマンドが認識できないか、対応していません。"},
    {4, "正の値が必要なところに負の値が来ました。"},
    {5, "設定で原点復帰が有効になっていません。"},
    {6, "ステップパルス時間は 3 マイクロ秒より長くしてください。"},
    {7, "EEPROM の読み込みに失敗しました。リセットして初期値に戻しました。"},
    {8, "GRBL の「$」コマンドは待機中にしか使えません。"},
    {9, "アラーム中またはジョグ中は G コードを受け付けません。"},
    {10, "原点復帰を有効にしないとソフトリミットは有効にできません。"},
    {11, "1 行の文字数が上限を超えました。この行は実行されていません。"},
    {12, "設定値が対応できる最高ステップ速度を超えています。"},
    {13, "安全ドアが開いたのを検知し、ドア状態に入りました。"},
    {14, "ビルド情報またはスタートアップ行が EEPROM の行の長さを超えました。"},
    {15, "ジョグの目標が機械の移動範囲を超えています。コマンドは無視されました。"},
    {16, "ジョグのコマンドに「=」がないか、使えない G コードが含まれています。"},
    {17, "レーザーモードには PWM 出力が必要です。"},
    {20, "対応していないか正しくない G コードがブロックにあります。"},
    {21, "同じモーダルグループの G コードが 1 ブロックに複数あります。"},
    {22, "送り速度がまだ設定されていません。"},
    {23, "このブロックの G コードには整数の値が必要です。"},
    {24, "XYZ 軸の語を使う G コードが 1 ブロックに 2 つあります。"},
    {25, "ブロックの中で同じ G コードの語が繰り返されています。"},
    {26, "G コードが XYZ 軸の語を必要としていますが、ブロックにありません。"},
    {27, "N 行番号が 1～9,999,999 の範囲にありません。"},
    {28, "G コードに必要な P または L の値がありません。"},
    {29, "ワーク座標系は G54～G59 の 6 つです。G59.1、G59.2、G59.3 には対応していません。"},
    {30, "G53 には G0 または G1 の移動モードが必要です。"},
    {31, "G80 (移動モード解除) 中なのに、使われない軸の語がブロックにあります。"},
    {32, "G2/G3 の円弧に、選んだ平面の XYZ 軸の語がありません。"},
    {33, "移動コマンドの目標が正しくありません。"},
    {34, "半径指定の G2/G3 円弧の形を計算できませんでした。"},
    {35, "中心指定の G2/G3 円弧に、選んだ平面の IJK の語がありません。"},
    {36, "どのコマンドにも使われない G コードの語がブロックに残っています。"},
    {37, "G43.1 の工具長補正は設定された軸にしか使えません。"},
    {38, "工具番号が上限を超えています。"},
};
inline constexpr char kGrblErrorUnknownJa[] = "不明なエラーです。";
// These codes are a separate numbering from the errors: 9 here is a limit switch not found while
// homing, but error 9 is G code refused during an alarm or jog.
inline constexpr CodedText kGrblAlarmsJa[] = {
    {1, "リミットスイッチが働きました。急停止したため機械位置は失われたおそれがあります。原点復帰をしてください。"},
    {2, "G コードの移動先が機械の移動範囲を超えています。機械位置は保たれています。ロック解除できます。"},
    {3, "移動中にリセットされました。機械位置は保証できません (脱調のおそれ)。原点復帰をしてください。"},
    {4, "プローブ失敗: 測定を始める前のプローブの状態が正しくありません。"},
    {5, "プローブ失敗: 指定した距離の中でプローブが接触しませんでした。"},
    {6, "原点復帰失敗: 原点復帰中にリセットされました。"},
    {7, "原点復帰失敗: 原点復帰中に安全ドアが開きました。"},
    {8, "原点復帰失敗: リミットスイッチから離れられませんでした。引き離し距離の設定か配線を確かめてください。"},
    {9, "原点復帰失敗: 探す距離の中でリミットスイッチが見つかりませんでした。"},
};
inline constexpr char kGrblAlarmUnknownJa[] = "不明なアラームです。";

} // namespace koruvan::machine_texts
