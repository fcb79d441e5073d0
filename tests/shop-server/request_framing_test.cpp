// The request framer that stands before the shop server's HTTP server, fed with bytes.
#include "shop-server/src/request_framing.h"

#include <gtest/gtest.h>

using shop_server::RequestFramer;
using Phase = RequestFramer::Phase;

namespace {

// Sixteen sits between the table's accepted and refused rows. The chunked body of 5 + 11 = 16
// bytes just fits, while chunks of 9 and 8 make 17 and are refused at the second size line, before
// any of its data has come.
constexpr qsizetype kBodyLimit = 16; // small, so the limits are reached with small inputs

// What one table row compares, taken from a framer after its last byte.
struct Outcome
{
    Phase phase;
    int status; // of the refusal; 0 when none
    int completed;
    bool operator==(const Outcome &) const = default;
};

// GoogleTest prints both sides of a failed EXPECT_EQ through this operator. The phase appears as
// its number.
std::ostream &operator<<(std::ostream &out, const Outcome &o)
{
    return out << "phase " << static_cast<int>(o.phase) << ", status " << o.status << ", " << o.completed
               << " complete";
}

// The refusal is read even when nothing was refused; rows that are not refusals expect its status
// to be 0 then.
Outcome outcomeOf(const RequestFramer &framer)
{
    return {framer.phase(), framer.refusal().status, framer.completedRequests()};
}

} // namespace

TEST(RequestFraming, FindsRequestEndsAndRefusesWhatBreaksALimit)
{
    // The 33 * 1024 letters pass 32 KB on their own. The block is properly ended, so its size is
    // the only ground for the 431.
    const QByteArray longHeader = "GET / HTTP/1.1\r\nX: " + QByteArray(33 * 1024, 'a') + "\r\n\r\n";
    const struct
    {
        const char *what;
        // A QByteArray, because the NUL row must carry its length: 16 bytes of request line, 4 of
        // "X: a", the NUL, "b" and 4 of line ends make 26. Built from the bare literal, it would
        // stop after 20.
        QByteArray bytes;
        // The state once all the row's bytes are in. Bytes past a request's end count too: the
        // CRLF after "hello" leaves the framer Idle instead of opening a header, and the second
        // HTTP/1.0 request is not counted, because the first already led to Closing.
        Outcome expected;
    } cases[] = {
        {"two requests on one connection",
         "GET /a HTTP/1.1\r\nHost: x\r\n\r\nGET /b HTTP/1.1\n\n",
         {Phase::Idle, 0, 2}},
        {"HTTP/1.0 ends the connection", "GET / HTTP/1.0\r\n\r\nGET / HTTP/1.0\r\n\r\n", {Phase::Closing, 0, 1}},
        {"Connection: close ends it",
         "GET / HTTP/1.1\r\nConnection: keep-alive, Close\r\n\r\n",
         {Phase::Closing, 0, 1}},
        {"a body by its length", "POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello\r\n", {Phase::Idle, 0, 1}},
        {"half a body", "POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nhel", {Phase::Body, 0, 0}},
        {"a chunked body",
         "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5;x=1\r\nhello\r\nB\r\n0123456789a\r\n0\r\nT: 1\r\n\r\n",
         {Phase::Idle, 0, 1}},
        {"half a header", "GET / HTTP/1.1\r\nHost:", {Phase::Header, 0, 0}},
        {"a length over the limit", "POST / HTTP/1.1\r\nContent-Length: 100000000\r\n\r\n", {Phase::Refused, 413, 0}},
        {"chunks over the limit",
         "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n9\r\n123456789\r\n8\r\n",
         {Phase::Refused, 413, 0}},
        {"a chunk size beyond 64 bits",
         "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n10000000000000000000\r\n",
         {Phase::Refused, 413, 0}},
        {"a chunk not ended by CRLF",
         "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n",
         {Phase::Refused, 400, 0}},
        // The HTTP server's parser reads bare line feeds in chunk framing otherwise than this
        // framer would, so a request could be smuggled behind them.
        {"a bare LF after the last chunk size",
         "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\n\r\nGET /hidden HTTP/1.1\r\n\r\n",
         {Phase::Refused, 400, 0}},
        {"a bare LF after a chunk size",
         "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\nab\r\n0\r\n\r\n",
         {Phase::Refused, 400, 0}},
        {"a bare LF after chunk data",
         "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\n0\r\n\r\n",
         {Phase::Refused, 400, 0}},
        {"a bare LF ending the trailer",
         "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nT: 1\n\r\n",
         {Phase::Refused, 400, 0}},
        {"a chunk size that is not hex",
         "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
         {Phase::Refused, 400, 0}},
        {"length and chunks at once",
         "POST / HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n",
         {Phase::Refused, 400, 0}},
        {"two different lengths",
         "POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\n",
         {Phase::Refused, 400, 0}},
        {"a signed length", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", {Phase::Refused, 400, 0}},
        {"an unknown coding", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", {Phase::Refused, 501, 0}},
        {"a folded header line", "GET / HTTP/1.1\r\nX: a\r\n b\r\n\r\n", {Phase::Refused, 400, 0}},
        {"a NUL in a header value", QByteArray("GET / HTTP/1.1\r\nX: a\0b\r\n\r\n", 26), {Phase::Refused, 400, 0}},
        {"a space before the colon", "GET / HTTP/1.1\r\nHost : x\r\n\r\n", {Phase::Refused, 400, 0}},
        {"another HTTP version", "GET / HTTP/2.0\r\n\r\n", {Phase::Refused, 505, 0}},
        {"no version", "GET /\r\n\r\n", {Phase::Refused, 400, 0}},
        {"a header block over 32 KB", longHeader, {Phase::Refused, 431, 0}},
    };
    // The checks are EXPECT, so one failing row does not hide those after it, and the row's name
    // is added to the message.
    for (const auto &c : cases) {
        RequestFramer whole(kBodyLimit);
        whole.feed(c.bytes);
        EXPECT_EQ(outcomeOf(whole), c.expected) << c.what;
        // Any split of the bytes gives the same: here the hardest, one byte at a time.
        RequestFramer bytewise(kBodyLimit);
        // The view points at the loop variable and is valid only during that call of feed, so the
        // framer must keep what it needs from the bytes itself.
        for (const char byte : c.bytes)
            bytewise.feed(QByteArrayView(&byte, 1));
        EXPECT_EQ(outcomeOf(bytewise), c.expected) << c.what << " (byte by byte)";
    }
}

TEST(RequestFraming, AsksForTheInterimAnswerOnlyForABodyItWillRead)
{
    RequestFramer accepted(kBodyLimit);
    // Only the header is fed. The question matters at this point, when the client may be holding
    // its 4 body bytes back until it gets the interim answer.
    accepted.feed("POST /upload HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\n");
    EXPECT_TRUE(accepted.continueWanted());
    EXPECT_EQ(accepted.method(), "POST");
    EXPECT_EQ(accepted.target(), "/upload");

    RequestFramer tooLarge(kBodyLimit);
    // One byte over the limit of 16. The announced length alone brings the refusal, so the client
    // can learn of it without sending the body.
    tooLarge.feed("POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 17\r\n\r\n");
    EXPECT_FALSE(tooLarge.continueWanted());
    EXPECT_EQ(tooLarge.refusal().status, 413);
}

TEST(RequestFraming, TellsWhereAHeaderEndsAndHowItsBodyComes)
{
    const QByteArray first = "POST /upload HTTP/1.1\r\nContent-Length: 4\r\n\r\n";
    const QByteArray second = "POST /b HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
    RequestFramer framer(kBodyLimit);
    // The blank line before the request line is skipped, yet its 2 bytes count in the offsets
    // below. The cut after 10 bytes falls inside the target, "/uplo|ad".
    framer.feed("\r\n" + first.left(10));
    EXPECT_EQ(framer.headersRead(), 0);
    framer.feed(first.mid(10) + "ab");
    EXPECT_EQ(framer.headersRead(), 1);
    // Offsets run from the first byte of the connection, not of the request: 2 + 44 = 46 here.
    EXPECT_EQ(framer.headerEnd(), 2 + first.size());
    EXPECT_EQ(framer.fixedBodyLength(), 4);
    EXPECT_FALSE(framer.chunkedBody());
    EXPECT_EQ(framer.bodyBytes(), 2);
    // "cd" completes the first body, so the second header begins within the same feed. The chunk
    // of 1 byte is opened but its data is held back, which keeps the second request current for
    // the checks below.
    framer.feed("cd" + second + "1\r\n");
    EXPECT_EQ(framer.headersRead(), 2);
    // The first body lies between the two headers and counts as well: 2 + 44 + 4 + 48 = 98.
    EXPECT_EQ(framer.headerEnd(), 2 + first.size() + 4 + second.size());
    // The 4 of the first request must not carry over to a chunked one.
    EXPECT_EQ(framer.fixedBodyLength(), 0);
    EXPECT_TRUE(framer.chunkedBody());
    EXPECT_EQ(framer.target(), "/b");
}

TEST(RequestFraming, TheClosingAnswerIsWholeAndSaysSo)
{
    // The length covers the line feed added to the text: 9 + 1 = 10.
    EXPECT_EQ(shop_server::closingAnswer(413, "too large"),
              "HTTP/1.1 413 Payload Too Large\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Length: 10\r\n"
              "Connection: close\r\n\r\ntoo large\n");
}
