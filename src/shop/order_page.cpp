/*
 * Writes a seal design as text with one letter per pixel, builds the page that posts it to the
 * shop, and reads such text back. BMPTOSTR makes the letters from three planes, orderPage puts
 * them in a hidden field beside the shop's form fragment, designFromText turns them into planes
 * again and designPicture paints those. orderPage inserts the fragment as it is given, so
 * fragmentFault has to be asked beforehand. The letters are defined twice, in letterFor and in the
 * switch of designFromText, and the two must change together.
 */
#include "shop/order_page.h"

#include "canvas/seal_sizes.h"

#include <QRegularExpression>
#include <QStringList>

namespace koruvan {

namespace {

// Off the face the frame bit has no letter of its own: face 0, frame 1, stroke 0 gives 'b', which
// designFromText reads back with the frame off.
char letterFor(bool face, bool frame, bool stroke)
{
    if (!face)
        return stroke ? 'l' : 'b';
    if (frame)
        return stroke ? 'y' : 'r';
    return stroke ? 'g' : 'k';
}

// ASCII only, as tag names begin that way in HTML; QChar::isLetter would also accept kana and
// kanji.
bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isHtmlSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\f');
}

} // namespace

// Walks from one "<" to the next and returns the first fault it meets, or an empty string when it
// meets none. Elements and attributes are compared with lists of what is allowed, so an unknown
// one is refused without having to be foreseen. Text between the tags is searched only for "<".
QString fragmentFault(const QString &fragment)
{
    static const QStringList kElements = {QStringLiteral("p"),     QStringLiteral("br"),     QStringLiteral("span"),
                                          QStringLiteral("label"), QStringLiteral("select"), QStringLiteral("option")};
    static const QStringList kAttributes = {QStringLiteral("name"), QStringLiteral("value"),
                                            QStringLiteral("selected")};
    // The hidden fields orderPage writes itself; a second field of the same name in the fragment
    // would be posted along with it.
    static const QStringList kPageFields = {QStringLiteral("machine"), QStringLiteral("width"),
                                            QStringLiteral("height"), QStringLiteral("txt")};
    const qsizetype end = fragment.size();
    // The search resumes where the last tag ended, so a "<" inside a quoted value is not mistaken
    // for a new tag.
    for (qsizetype at = fragment.indexOf(QLatin1Char('<')); at >= 0; at = fragment.indexOf(QLatin1Char('<'), at)) {
        ++at;
        const bool closing = at < end && fragment[at] == QLatin1Char('/');
        if (closing)
            ++at;
        if (at >= end || !isAsciiLetter(fragment[at])) {
            if (at < end && fragment[at] == QLatin1Char('!'))
                return QStringLiteral("a comment or declaration \"<!\"");
            return QStringLiteral("a \"<\" that does not begin a tag");
        }
        qsizetype nameEnd = at;
        // Only a space, ">" or "/" ends the name, so "p<b" is taken as one name and fails the
        // list.
        while (nameEnd < end && !isHtmlSpace(fragment[nameEnd]) && fragment[nameEnd] != QLatin1Char('>') &&
               fragment[nameEnd] != QLatin1Char('/'))
            ++nameEnd;
        const QString element = fragment.mid(at, nameEnd - at).toLower();
        if (!kElements.contains(element))
            return QStringLiteral("the element <%1>").arg(element.left(40));
        at = nameEnd;
        // Attributes up to the tag's end.
        while (true) {
            // A slash between attributes is skipped like a space, which lets "<br/>" and "<br />"
            // through.
            while (at < end && (isHtmlSpace(fragment[at]) || fragment[at] == QLatin1Char('/')))
                ++at;
            if (at >= end)
                return QStringLiteral("the tag <%1> left open").arg(element);
            if (fragment[at] == QLatin1Char('>')) {
                ++at;
                break;
            }
            qsizetype attributeEnd = at;
            while (attributeEnd < end && !isHtmlSpace(fragment[attributeEnd]) &&
                   fragment[attributeEnd] != QLatin1Char('>') && fragment[attributeEnd] != QLatin1Char('/') &&
                   fragment[attributeEnd] != QLatin1Char('='))
                ++attributeEnd;
            if (attributeEnd == at) // "=" where a name belongs
                return QStringLiteral("a malformed attribute in <%1>").arg(element);
            const QString attribute = fragment.mid(at, attributeEnd - at).toLower();
            // The allowed list would refuse these as well; testing them first gives the clearer
            // message.
            if (attribute.startsWith(QLatin1String("on")))
                return QStringLiteral("the event attribute %1 in <%2>").arg(attribute.left(40), element);
            // A closing tag may carry no attribute at all, not even an allowed one.
            if (closing || !kAttributes.contains(attribute))
                return QStringLiteral("the attribute %1 in <%2%3>")
                    .arg(attribute.left(40), closing ? QStringLiteral("/") : QString(), element);
            at = attributeEnd;
            while (at < end && isHtmlSpace(fragment[at]))
                ++at;
            QString value;
            if (at < end && fragment[at] == QLatin1Char('=')) {
                ++at;
                while (at < end && isHtmlSpace(fragment[at]))
                    ++at;
                if (at < end && (fragment[at] == QLatin1Char('"') || fragment[at] == QLatin1Char('\''))) {
                    // The value runs to the next quote of the same kind, so it may contain ">" or
                    // the other quote. If none follows, the rest of the fragment would belong to
                    // the tag, and it is reported as left open.
                    const qsizetype close = fragment.indexOf(fragment[at], at + 1);
                    if (close < 0)
                        return QStringLiteral("the tag <%1> left open").arg(element);
                    value = fragment.mid(at + 1, close - at - 1);
                    at = close + 1;
                } else {
                    // Without quotes a "/" belongs to the value, unlike in names, so only a space
                    // or ">" ends it.
                    const qsizetype start = at;
                    while (at < end && !isHtmlSpace(fragment[at]) && fragment[at] != QLatin1Char('>'))
                        ++at;
                    value = fragment.mid(start, at - start);
                }
            }
            // Control characters and spaces are dropped for the comparison only: "java", a tab and
            // "script:" becomes "javascript:" and is caught.
            QString bare = value;
            bare.remove(QRegularExpression(QStringLiteral("[\\x00-\\x20]")));
            if (bare.toLower().startsWith(QLatin1String("javascript:")))
                return QStringLiteral("a javascript: address in <%1>").arg(element);
            // Compared trimmed and in lower case, so " Width " is refused as well.
            if (attribute == QLatin1String("name") && kPageFields.contains(value.trimmed().toLower()))
                return QStringLiteral("a field named %1, which the page sends itself").arg(value.trimmed().left(40));
        }
    }
    return {};
}

// Width and height must fit the planes, because the rows are indexed here without a check. A size
// of zero or less gives an empty text.
QByteArray BMPTOSTR(const SealPlanes &planes, int width, int height)
{
    QByteArray text;
    if (width <= 0 || height <= 0)
        return text;
    // Each row takes its letters and a line feed, except the last, which has no line feed: 3 x 2
    // needs 2 * 4 - 1 = 7 bytes. The loops below write exactly that many through the raw pointer,
    // so a change to the row format must change this sum too.
    text.resize(static_cast<qsizetype>(height) * (width + 1) - 1);
    char *out = text.data();
    for (int y = 0; y < height; ++y) {
        const uint8_t *strokes = planes.BMPARY1.row(y);
        const uint8_t *frame = planes.BMPARYWAKU.row(y);
        const uint8_t *face = planes.BMPARYINZAI.row(y);
        for (int x = 0; x < width; ++x)
            *out++ = letterFor(face[x], frame[x], strokes[x]);
        if (y + 1 < height)
            *out++ = '\n';
    }
    return text;
}

QByteArray orderPage(const QString &formAction, const QByteArray &fragment, int width, int height,
                     const QByteArray &designText)
{
    QByteArray page;
    // Room for the two large parts and the fixed markup; only a hint, as the array grows if
    // needed.
    page.reserve(designText.size() + fragment.size() + 1024);
    const auto line = [&page](const QByteArray &text) { page += text + '\n'; };
    line("<HTML lang=\"ja\">"); // Japanese text drawn with a Japanese text face, not whatever font comes first
    line("<head>");
    line("<meta charset=\"UTF-8\">");
    line("<title>版下データの転送</title>");
    line("</head>");
    line("<BODY>");
    line("<H2>版下データの転送</H2>");
    line("<P>作成したオリジナルの印影の印鑑を注文するためにデータを転送します。<BR>");
    line("印材を選び、料金を確認して「データ送信」を押してください。</P>");
    line("<form method=\"post\" action=\"" + formAction.toUtf8() + "\">");
    // Stands inside the form, so the choices made in its fields are posted together with the
    // design. Its bytes must be UTF-8, as the page's charset says.
    line(fragment);
    line("<input name=\"machine\" type=\"hidden\" value=\"android\">");
    line("<input type=\"hidden\" name=\"width\" value=\"" + QByteArray::number(width) + "\">");
    line("<input type=\"hidden\" name=\"height\" value=\"" + QByteArray::number(height) + "\">");
    // Goes into the attribute unescaped, which suits the letters and line feeds of BMPTOSTR; a
    // text with a double quote would end the value early.
    line("<input type=\"hidden\" name=\"txt\" value=\"" + designText + "\">");
    line("<input type=\"submit\" value=\"データ送信\">");
    line("</form>");
    line("</BODY>");
    line("</HTML>");
    return page;
}

QString orderFileAddress(const QString &path) { return QStringLiteral("file:///") + path; }

std::optional<DesignPlanes> designFromText(const QByteArray &text, int width, int height, QString *error)
{
    // The reason is optional: a caller that passes a null error gets only the empty result.
    const auto fail = [error](const QString &reason) -> std::optional<DesignPlanes> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    if (width <= 0 || height <= 0 || width > kPlaneSide || height > kPlaneSide)
        return fail(QStringLiteral("the size %1 x %2 is not a seal size").arg(width).arg(height));
    DesignPlanes design;
    design.width = width;
    design.height = height;
    qsizetype at = 0;
    const qsizetype end = text.size();
    for (int y = 0; y < height; ++y) {
        // The break is read before every row but the first, as CR LF or LF alone. If it is
        // missing, the row at fault is the one just read, which is number y when counted from one,
        // so this message uses y where the later ones use y + 1.
        if (y > 0) {
            if (at < end && text[at] == '\r')
                ++at;
            if (at >= end || text[at] != '\n')
                return fail(QStringLiteral("row %1 does not hold %2 letters").arg(y).arg(width));
            ++at;
        }
        // Checked once for the whole row, so the letter loop can index the text without testing
        // for its end.
        if (end - at < width)
            return fail(QStringLiteral("row %1 does not hold %2 letters").arg(y + 1).arg(width));
        for (int x = 0; x < width; ++x, ++at) {
            // These start values are those of 'k', plain face, so each case sets only what
            // differs.
            bool face = true, frame = false, stroke = false;
            switch (text[at]) {
            case 'g':
                stroke = true;
                break;
            case 'k':
                break;
            case 'y':
                frame = stroke = true;
                break;
            case 'r':
                frame = true;
                break;
            case 'l':
                face = false;
                stroke = true;
                break;
            case 'b':
                face = false;
                break;
            default:
                return fail(QStringLiteral("row %1 holds a letter other than g, k, y, r, l, b").arg(y + 1));
            }
            design.strokes.at(x, y) = stroke;
            design.frame.at(x, y) = frame;
            design.face.at(x, y) = face;
        }
    }
    // One line break may end the text.
    if (at < end && text[at] == '\r')
        ++at;
    if (at < end && text[at] == '\n')
        ++at;
    // Whatever remains after that one break is refused, even a further blank line.
    if (at != end)
        return fail(QStringLiteral("the text holds more than %1 rows of %2 letters").arg(height).arg(width));
    return design;
}

QImage designPicture(const DesignPlanes &design)
{
    // A canvas of its own, so painting disturbs neither the given design nor a canvas in use
    // elsewhere. The planes have to be filled before ARYTOIMG, which paints them into BMP1.
    SealCanvas canvas;
    canvas.resizeCanvas(design.width);
    canvas.planes.BMPARY1 = design.strokes;
    canvas.planes.BMPARYWAKU = design.frame;
    canvas.planes.BMPARYINZAI = design.face;
    canvas.ARYTOIMG(canvas.BMP1);
    return canvas.BMP1;
}

} // namespace koruvan
