#pragma once
// Texts of the name composition and the order, byte for byte, and the sample name of the first
// start.

namespace koruvan::shop_texts {

// The name entry window ("文字入れ").
inline constexpr char kSurnameOrGivenName[] = "姓または名";
inline constexpr char kSurname[] = "姓";
inline constexpr char kGivenName[] = "名";
inline constexpr char kCompanyName[] = "会社名";
inline constexpr char kTypeface[] = "書体";
inline constexpr char kDirection[] = "字の向き";
inline constexpr char kSealSize[] = "印鑑のサイズ";
inline constexpr char kOk[] = "OK";
inline constexpr char kCancel[] = "キャンセル";

// Closing message of the name entry window's "OK".
inline constexpr char kCompositionDone[] = "同じ印鑑ができないように、線の位置や線を曲げるなど加工してください。";
// Shown while the shop draws the lettering, and when the user stopped waiting for it.
inline constexpr char kFetchingLettering[] = "文字を取り寄せています…";
inline constexpr char kFetchCancelledBuiltIn[] = "取り寄せをやめ、内蔵の書体で文字を入れました。";
// Added when the composed name replaced a design with strokes.
inline constexpr char kCompositionUndoable[] = "前のデザインは「取消」で戻せます。";

// Added to it when the shop's lettering could not be used.
inline constexpr char kUnreachableBuiltIn[] =
    "ショップのサーバーに接続できなかったため、内蔵の書体で文字を入れました。";
// The same, naming what went wrong when it was not the connection.
inline constexpr char kStatusBuiltIn[] =
    "ショップのサーバーの応答が HTTP %1 だったため、内蔵の書体で文字を入れました。";
inline constexpr char kTooLargeBuiltIn[] =
    "ショップのサーバーからの応答が大きすぎたため、内蔵の書体で文字を入れました。";
inline constexpr char kTimedOutBuiltIn[] =
    "ショップのサーバーが時間内に応答しなかったため、内蔵の書体で文字を入れました。";
inline constexpr char kWriteFailedBuiltIn[] = "%1 を書き込めなかったため（%2）、内蔵の書体で文字を入れました。";
inline constexpr char kUsablePictureMissing[] =
    "ショップのサーバーから使える画像が届かなかったため、内蔵の書体で文字を入れました。";
inline constexpr char kNoLettering[] =
    "ショップのサーバーに接続できず、内蔵の書体も使えなかったため、枠だけを作りました。";

// The name composed at the first start.
// A name the lettering cannot be made of; nothing is composed.
inline constexpr char kNameEmpty[] = "名前が入力されていません";
inline constexpr char kNameTooLong[] = "名前が長すぎます（%1 文字、%2 文字まで）";
inline constexpr char kNameNotDrawable[] = "「%1」の文字を描けるフォントがありません";
// A character whose strokes merge at the chosen size (%1 the character, %2 "12mm"), and the
// smallest size that keeps it (%3), or that no size of this shape does in this typeface.
inline constexpr char kStrokesMerge[] = "%1 は %2 では線がつぶれます（%3 以上で読めます）";
inline constexpr char kStrokesMergeAtEverySize[] = "%1 は %2 では線がつぶれます（この書体では大きくしても読めません）";

inline constexpr char kSampleSurname[] = "山田";
inline constexpr char kSampleGivenName[] = "花子";

// A design of a size the shop sells no blank of (%1 "丸10mm"), and the blank offered instead.
inline constexpr char kSizeNotSold[] = "%1 の印材はありません。";
inline constexpr char kOrderAtSize[] = "%1 で注文しますか？";
// The order page's message when the shop's material choice holds more than harmless markup
// (%1 what was found).
inline constexpr char kFragmentRefused[] =
    "ショップから届いた印材の選択肢に使えない記述（%1）があるため、注文ページを作りませんでした。";

// Settings key prefix of a user's own font per typeface code ("lettering/font/t").
inline constexpr char kFontSettingPrefix[] = "lettering/font/";

} // namespace koruvan::shop_texts
