#pragma once
// Paths and query keys of the shop server, byte for byte; one place for the program and the
// local shop server.

namespace koruvan::shop_paths {

inline constexpr char kHttp[] = "http";
inline constexpr char kHttps[] = "https";

// Lettering pictures (GIF), round and square seals.
inline constexpr char kRoundLettering[] = "/syotaiimage2.php";
inline constexpr char kSquareLettering[] = "/syotaiimagekaku2.php";
inline constexpr char kSurnameKey[] = "sei";
inline constexpr char kGivenNameKey[] = "mei";
inline constexpr char kDirectionKey[] = "muki";
inline constexpr char kTypefaceKey[] = "syotai";
inline constexpr char kSizeKey[] = "size";

} // namespace koruvan::shop_paths
