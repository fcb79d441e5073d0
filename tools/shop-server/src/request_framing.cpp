#include "shop-server/src/request_framing.h"

#include <QList>

#include <algorithm>

namespace shop_server {

namespace {

// The limit covers the whole chunk size line, including extensions after ";".
constexpr qsizetype kLongestChunkLine = 1024;
// 15 hexadecimal digits cannot overflow a 64-bit count; a longer size is refused anyway.
constexpr qsizetype kMostChunkSizeDigits = 15;

// TAB is let through because header values may contain it. Without the cast, bytes from 0x80 up
// would be negative where char is signed and count as controls.
bool isControl(char c) { return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f; }

bool isToken(QByteArrayView text)
{
    // The searches stop one short of the array's end to leave out the terminating NUL, which
    // isControl already catches.
    static constexpr char kSeparators[] = "\"(),/:;<=>?@[\\]{} \t";
    return !text.isEmpty() && std::none_of(text.begin(), text.end(), [](char c) {
        return isControl(c) || c == '\t' || static_cast<unsigned char>(c) >= 0x80 ||
               std::find(std::begin(kSeparators), std::end(kSeparators) - 1, c) != std::end(kSeparators) - 1;
    });
}

QByteArray withoutCarriageReturn(QByteArray line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// Index just past the blank line ending a header block that starts at 0, looking from
// index from on; -1 when the block is not complete yet.
qsizetype headerBlockEnd(const QByteArray &block, qsizetype from)
{
    // Bare line feeds are accepted as well as CRLF, in any mix. In "GET / HTTP/1.1\r\n\r\n" the
    // first line feed is at index 15, "\r\n" follows it, and the result is 18.
    for (qsizetype i = std::max<qsizetype>(from, 0); (i = block.indexOf('\n', i)) >= 0; ++i) {
        if (i + 1 < block.size() && block[i + 1] == '\n')
            return i + 2;
        if (i + 2 < block.size() && block[i + 1] == '\r' && block[i + 2] == '\n')
            return i + 3;
    }
    return -1;
}

const char *reasonPhrase(int status)
{
    switch (status) {
    case 400:
        return "Bad Request";
    case 408:
        return "Request Timeout";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Error";
    }
}

} // namespace

RequestFramer::RequestFramer(qsizetype largestBody) : largestBody_(largestBody) {}

// Refused is final: feed() drops everything after it. Callers must return right away, since later
// steps would overwrite the phase.
void RequestFramer::refuse(int status, const char *reason)
{
    phase_ = Phase::Refused;
    refusal_ = {status, QByteArray(reason)};
    header_.clear();
}

void RequestFramer::feed(QByteArrayView bytes)
{
    qsizetype at = 0;
    const qint64 start = fed_;
    fed_ += bytes.size();
    while (at < bytes.size()) {
        switch (phase_) {
        case Phase::Closing:
        case Phase::Refused:
            return;
        case Phase::Idle:
            // Blank lines before a request line are tolerated (some clients end a body with one).
            if (bytes[at] == '\r' || bytes[at] == '\n') {
                ++at;
                continue;
            }
            startRequest();
            break;
        case Phase::Header:
            at += takeHeaderBytes(bytes.sliced(at));
            if (phase_ != Phase::Header && phase_ != Phase::Refused) {
                headerEnd_ = start + at;
                ++headersRead_;
            }
            break;
        case Phase::Body:
            at += takeBodyBytes(bytes.sliced(at));
            break;
        }
    }
}

void RequestFramer::startRequest()
{
    phase_ = Phase::Header;
    header_.clear();
    bodyPart_ = BodyPart::None;
    remaining_ = 0;
    bodyBytes_ = 0;
    closeAfter_ = false;
    continueWanted_ = false;
    method_.clear();
    target_.clear();
    fixedBodyLength_ = 0;
    chunkedBody_ = false;
}

qsizetype RequestFramer::takeHeaderBytes(QByteArrayView bytes)
{
    const qsizetype before = header_.size();
    const QByteArrayView taken = bytes.first(std::min(bytes.size(), kLargestHeaderBlock - before));
    header_.append(taken);
    const qsizetype end = headerBlockEnd(header_, before - 3);
    if (end < 0) {
        if (header_.size() >= kLargestHeaderBlock)
            refuse(431, "the request's header block is larger than 32 KB");
        return taken.size();
    }
    header_.truncate(end);

    QList<QByteArray> lines = header_.split('\n');
    header_.clear();
    const QList<QByteArray> requestLine = withoutCarriageReturn(lines.takeFirst()).split(' ');
    if (requestLine.size() != 3 || !isToken(requestLine[0]) || requestLine[1].isEmpty() ||
        std::any_of(requestLine[1].begin(), requestLine[1].end(), [](char c) { return isControl(c) || c == '\t'; })) {
        refuse(400, "malformed request line");
        return end - before;
    }
    method_ = requestLine[0];
    target_ = requestLine[1];
    const QByteArray &version = requestLine[2];
    if (version == "HTTP/1.0") {
        closeAfter_ = true;
    } else if (version != "HTTP/1.1") {
        if (version.startsWith("HTTP/"))
            refuse(505, "only HTTP/1.0 and HTTP/1.1 are spoken here");
        else
            refuse(400, "malformed request line");
        return end - before;
    }

    qint64 length = -1;
    QByteArray transferCoding;
    bool expectsContinue = false;
    for (const QByteArray &rawLine : lines) {
        const QByteArray line = withoutCarriageReturn(rawLine);
        if (line.isEmpty())
            break;
        const qsizetype colon = line.indexOf(':');
        if (line.startsWith(' ') || line.startsWith('\t') || colon <= 0 || !isToken(line.first(colon)) ||
            std::any_of(line.begin() + colon + 1, line.end(), isControl)) {
            refuse(400, "malformed header field");
            return end - before;
        }
        const QByteArray name = line.first(colon).toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            bool ok = value.size() <= 18 && !value.isEmpty() &&
                      std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
            const qint64 announced = ok ? value.toLongLong(&ok) : -1;
            if (!ok || (length >= 0 && announced != length)) {
                refuse(400, "unusable Content-Length");
                return end - before;
            }
            length = announced;
        } else if (name == "transfer-encoding") {
            transferCoding += (transferCoding.isEmpty() ? "" : ",") + value.toLower();
        } else if (name == "connection") {
            for (const QByteArray &option : value.split(','))
                if (option.trimmed().toLower() == "close")
                    closeAfter_ = true;
        } else if (name == "expect") {
            expectsContinue = value.toLower() == "100-continue";
        }
    }

    if (!transferCoding.isEmpty()) {
        // A body framed twice could be read one way here and another way by the server.
        if (length >= 0 || version == "HTTP/1.0") {
            refuse(400, "a body must be framed either by Content-Length or as chunks");
            return end - before;
        }
        if (transferCoding != "chunked") {
            refuse(501, "only the chunked transfer coding is understood");
            return end - before;
        }
        phase_ = Phase::Body;
        bodyPart_ = BodyPart::ChunkSize;
        continueWanted_ = expectsContinue;
        chunkedBody_ = true;
    } else if (length > largestBody_) {
        refuse(413, "the request body is larger than 4 MB");
    } else if (length > 0) {
        fixedBodyLength_ = length;
        phase_ = Phase::Body;
        bodyPart_ = BodyPart::Fixed;
        remaining_ = length;
        continueWanted_ = expectsContinue;
    } else {
        finishRequest();
    }
    return end - before;
}

void RequestFramer::finishRequest()
{
    ++completed_;
    header_.clear();
    bodyPart_ = BodyPart::None;
    continueWanted_ = false;
    phase_ = closeAfter_ ? Phase::Closing : Phase::Idle;
}

bool RequestFramer::takeLine(QByteArrayView bytes, qsizetype &used, qsizetype limit)
{
    const qsizetype newline = bytes.indexOf('\n');
    const QByteArrayView part = newline < 0 ? bytes : bytes.first(newline);
    used = newline < 0 ? bytes.size() : newline + 1;
    if (header_.size() + part.size() > limit) {
        refuse(400, "malformed chunked body");
        return false;
    }
    header_.append(part);
    if (newline < 0)
        return false;
    // Lines of a chunked body end with CR LF. A bare LF is read one way here and another by
    // the HTTP server's parser, which would let a request hide inside a body.
    if (!header_.endsWith('\r')) {
        refuse(400, "malformed chunked body: a line must end with CR LF");
        return false;
    }
    header_.chop(1);
    return true;
}

void RequestFramer::chunkSizeLine()
{
    QByteArray size = header_;
    header_.clear();
    const qsizetype extension = size.indexOf(';');
    if (extension >= 0)
        size.truncate(extension);
    size = size.trimmed();
    const bool hex = !size.isEmpty() && std::all_of(size.begin(), size.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
    if (!hex) {
        refuse(400, "malformed chunked body");
        return;
    }
    // Leading zeros go first so that padding does not count against the digit limit; one digit
    // stays, so "000" still reads as 0.
    while (size.size() > 1 && size.startsWith('0'))
        size.remove(0, 1);
    if (size.size() > kMostChunkSizeDigits) {
        refuse(413, "the request body is larger than 4 MB");
        return;
    }
    const qint64 chunk = size.toLongLong(nullptr, 16);
    // The announced size is tested before any of its data arrives. The sum cannot overflow: 15
    // hexadecimal digits stay below 2^60, and bodyBytes_ never exceeds largestBody_. "1A;x=1"
    // announces 26 bytes.
    if (bodyBytes_ + chunk > largestBody_) {
        refuse(413, "the request body is larger than 4 MB");
        return;
    }
    if (chunk == 0) {
        bodyPart_ = BodyPart::Trailer;
        // From here on remaining_ is the allowance for all trailer lines together, no longer a
        // count of body bytes.
        remaining_ = kLargestHeaderBlock;
    } else {
        bodyPart_ = BodyPart::ChunkData;
        remaining_ = chunk;
    }
}

qsizetype RequestFramer::takeBodyBytes(QByteArrayView bytes)
{
    qsizetype used = 0;
    switch (bodyPart_) {
    case BodyPart::None:
        return bytes.size();
    case BodyPart::Fixed:
    case BodyPart::ChunkData:
        used = static_cast<qsizetype>(std::min<qint64>(remaining_, bytes.size()));
        remaining_ -= used;
        bodyBytes_ += used;
        if (remaining_ == 0) {
            if (bodyPart_ == BodyPart::Fixed)
                finishRequest();
            else
                bodyPart_ = BodyPart::ChunkDataEnd;
        }
        return used;
    case BodyPart::ChunkSize:
        if (takeLine(bytes, used, kLongestChunkLine))
            chunkSizeLine();
        return used;
    case BodyPart::ChunkDataEnd:
        // Only a line ending may follow chunk data. The limit of 1 leaves room for the carriage
        // return; a single other character passes it but leaves header_ non-empty and is refused
        // next.
        if (takeLine(bytes, used, 1)) {
            if (!header_.isEmpty())
                refuse(400, "malformed chunked body");
            else
                bodyPart_ = BodyPart::ChunkSize;
            header_.clear();
        }
        return used;
    case BodyPart::Trailer:
        if (takeLine(bytes, used, kLargestHeaderBlock)) {
            // The 2 stands for the line ending takeLine removed. A blank line ends the request
            // even when it uses up the allowance.
            remaining_ -= header_.size() + 2;
            if (header_.isEmpty())
                finishRequest();
            else if (remaining_ < 0)
                refuse(431, "the request's trailer fields are larger than 32 KB");
            header_.clear();
        }
        return used;
    }
    return bytes.size();
}

QByteArray closingAnswer(int status, const QByteArray &text)
{
    // The line feed is added before the length is taken, so Content-Length includes it: "abc" is
    // announced as 4 bytes.
    const QByteArray body = text + '\n';
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) +
           "\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace shop_server
