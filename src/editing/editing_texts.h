#pragma once
// Texts of the editing operations, byte for byte.

namespace koruvan::editing_texts {

// Rounded corner on an inner corner: the two inner semi-axes, each followed by its number
inline constexpr char kInnerAxisA[] = "ra2:";
inline constexpr char kInnerAxisB[] = "rb2:";

} // namespace koruvan::editing_texts
