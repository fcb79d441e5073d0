#include "shop-server/src/request_log.h"

#include <QDateTime>

#include <cstdio>

namespace shop_server {

void logRequestLine(const QHostAddress &client, QByteArrayView method, QByteArrayView target, int status,
                    qsizetype bytes)
{
    // An empty field would shift the columns after it, so "-" holds its place.
    const auto orDash = [](QByteArrayView text) { return text.isEmpty() ? QByteArray("-") : text.toByteArray(); };
    const QByteArray line = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8() + ' ' +
                            client.toString().toUtf8() + ' ' + orDash(method) + ' ' + orDash(target) + ' ' +
                            QByteArray::number(status) + ' ' + QByteArray::number(bytes) + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}

} // namespace shop_server
