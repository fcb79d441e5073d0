#pragma once
// The shop's texts are CP932 (Shift-JIS with the Windows extensions); the program's are UTF-8.

#include <QByteArray>
#include <QString>

namespace koruvan {

QString fromCp932(const QByteArray &bytes);
QByteArray toCp932(const QString &text);

} // namespace koruvan
