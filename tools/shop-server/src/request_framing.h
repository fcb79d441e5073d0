#pragma once
// The framing of the HTTP/1.x requests on one connection, followed byte by byte before the
// HTTP server reads them: where a request's header block and body end, whether the
// connection ends after the answer, and the limits a request must keep (header block size,
// body size announced or sent in chunks). Knows nothing of sockets or time.

#include <QByteArray>
#include <QByteArrayView>

namespace shop_server {

inline constexpr qsizetype kLargestHeaderBlock = 32 * 1024;

class RequestFramer
{
public:
    enum class Phase {
        Idle,    // between requests: nothing of the next one seen yet
        Header,  // inside a request line or header block
        Body,    // inside a body (fixed length or chunked)
        Closing, // a request that ends the connection is complete; later bytes are ignored
        Refused, // the request broke a rule; see refusal()
    };

    struct Refusal
    {
        int status = 0;    // 400, 413, 431, 501 or 505
        QByteArray reason; // one line of plain text, never a piece of the request
    };

    explicit RequestFramer(qsizetype largestBody);

    // Follows the bytes received on the connection, in order.
    void feed(QByteArrayView bytes);

    Phase phase() const { return phase_; }
    const Refusal &refusal() const { return refusal_; }
    // Requests completed so far (header and whole body).
    int completedRequests() const { return completed_; }
    // True once for a request that announced "Expect: 100-continue" and a body within the
    // limit; the caller sends the interim answer and clears it.
    bool continueWanted() const { return continueWanted_; }
    void clearContinueWanted() { continueWanted_ = false; }
    // The current (or last) request's method and target, for the log.
    const QByteArray &method() const { return method_; }
    const QByteArray &target() const { return target_; }
    // Header blocks read whole so far, and where in the bytes fed the last one ended.
    int headersRead() const { return headersRead_; }
    qint64 headerEnd() const { return headerEnd_; }
    // The current (or last) request's body: its announced length (0 for none or chunks),
    // whether it comes in chunks, and its bytes so far.
    qint64 fixedBodyLength() const { return fixedBodyLength_; }
    bool chunkedBody() const { return chunkedBody_; }
    qint64 bodyBytes() const { return bodyBytes_; }

private:
    enum class BodyPart { None, Fixed, ChunkSize, ChunkData, ChunkDataEnd, Trailer };

    void refuse(int status, const char *reason);
    qsizetype takeHeaderBytes(QByteArrayView bytes);
    void startRequest();
    void finishRequest();
    qsizetype takeBodyBytes(QByteArrayView bytes);
    bool takeLine(QByteArrayView bytes, qsizetype &used, qsizetype limit);
    void chunkSizeLine();

    const qsizetype largestBody_;
    Phase phase_ = Phase::Idle;
    Refusal refusal_;
    int completed_ = 0;
    bool continueWanted_ = false;
    bool closeAfter_ = false;
    QByteArray header_; // the header block so far, or the current chunk line
    BodyPart bodyPart_ = BodyPart::None;
    qint64 remaining_ = 0; // bytes left of a fixed body or of the current chunk
    qint64 bodyBytes_ = 0; // body bytes of this request so far
    QByteArray method_;
    QByteArray target_;
    qint64 fed_ = 0; // bytes fed so far
    int headersRead_ = 0;
    qint64 headerEnd_ = -1;
    qint64 fixedBodyLength_ = 0;
    bool chunkedBody_ = false;
};

// A complete answer the connection sends by itself (a refusal or a time-out): plain text,
// closed after it.
QByteArray closingAnswer(int status, const QByteArray &text);

} // namespace shop_server
