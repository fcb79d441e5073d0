#pragma once
// Query-value coding of user text (ENCODEURL).

#include <QByteArray>
#include <QString>

namespace koruvan {

// Copies "A"-"Z", "a"-"z", "0"-"9" and "*-.@_" unchanged, writes a space as "+" and every
// other byte as "%" with two upper-case hexadecimal digits; a character of several UTF-8
// bytes becomes one group per byte. The argument is one query value, not a whole URL.
QByteArray ENCODEURL(const QByteArray &URL);
QString ENCODEURL(const QString &URL); // the text as UTF-8

} // namespace koruvan
