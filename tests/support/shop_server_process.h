#pragma once
// The local shop server (tools/shop-server) as a real process on 127.0.0.1, on a free port,
// with its data in a temporary folder; stopped with SIGTERM when the object goes. A file size
// limit (RLIMIT_FSIZE) makes a full disk for it.

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace koruvan::testing {

class ShopServerProcess
{
public:
    explicit ShopServerProcess(const QStringList &extraArguments = {}, qint64 fileSizeLimit = 0);
    ~ShopServerProcess();

    bool running() const { return !host_.isEmpty() && process_.state() == QProcess::Running; }
    QString host() const { return host_; } // "127.0.0.1:PORT"
    QString dataFolder() const { return data_.path(); }
    qint64 processId() const { return process_.processId(); }

    // SIGTERM, then waits for the end; true when the server ended by itself with status 0.
    bool stop();
    // Lines the server wrote on stdout so far (the first announces the port).
    QStringList output();

private:
    QTemporaryDir data_;
    QProcess process_;
    QString host_;
    QByteArray output_;
};

} // namespace koruvan::testing
