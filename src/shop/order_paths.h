#pragma once
// Paths and query keys of the shop's material, order and cart pages, byte for byte; one place
// for the program and the local shop server.

namespace koruvan::shop_paths {

inline constexpr char kPriceList[] = "/upload/inzai2.php";    // price list, ?size= fragment, ?sozai= page
inline constexpr char kOrderPost[] = "/upload/strtoimg2.php"; // the order form's target
inline constexpr char kLocalRead[] = "/upload/localread.php"; // leads the browser to the saved page
inline constexpr char kCart[] = "/acart/setcook.cgi";
inline constexpr char kFragmentSizeKey[] = "size";
inline constexpr char kMaterialKey[] = "sozai";
inline constexpr char kAddressKey[] = "url";

} // namespace koruvan::shop_paths
