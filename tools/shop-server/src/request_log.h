#pragma once
// The server's log: one line per answered request on stdout (time, client, method, path and
// query, status, bytes of the answer's body).

#include <QByteArrayView>
#include <QHostAddress>

namespace shop_server {

void logRequestLine(const QHostAddress &client, QByteArrayView method, QByteArrayView target, int status,
                    qsizetype bytes);

} // namespace shop_server
