#pragma once
// The program's texts are UTF-8 string literals; this turns one into a QString.

#include <QString>

namespace koruvan {

inline QString utf8(const char *text) { return QString::fromUtf8(text); }

} // namespace koruvan
