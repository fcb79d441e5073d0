/*
 * Parses one line of text into a word and its values, checks them, and replays the user action it
 * names on the document. run() handles the words that need the pointer by choosing a tool and
 * sending events through PointerTools; runTransform() takes the words of the transform panel, and
 * the remaining words call one document command each. Values are checked before the document is
 * touched, so a refused operation leaves it as it was. The document and tools_ live on between
 * calls, so a selection lifted by one operation is there for the next. Messages gather in
 * messages_ until the caller takes them.
 */
#include "editing/edit_operations.h"

#include "canvas/seal_sizes.h"
#include "canvas/size_change.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace koruvan {

namespace {

// The numbers after the word, or nullopt if one is not a whole number.
std::optional<std::vector<int>> numbers(const QStringList &words, int from, int count)
{
    // The caller checks the word count first, because words.at() needs from + count to stay within
    // the list. A value too large for an int fails like any other non-number.
    std::vector<int> values;
    for (int i = from; i < from + count; ++i) {
        bool ok = false;
        const int v = words.at(i).toInt(&ok, 10);
        if (!ok)
            return std::nullopt;
        values.push_back(v);
    }
    return values;
}

std::vector<QPoint> points(const std::vector<int> &values, size_t from = 0)
{
    // `from` skips leading values that are no coordinates: 3, 10, 20, 30, 40 with `from` 1 gives
    // (10, 20) and (30, 40).
    std::vector<QPoint> result;
    for (size_t i = from; i + 1 < values.size(); i += 2)
        result.emplace_back(values[i], values[i + 1]);
    return result;
}

// A pointer can leave the canvas while a button is held, so points a little outside it are
// taken as the editor would take them; points further out than any screen could reach are
// refused before they enter the tools' arithmetic.
constexpr int kFarthestPoint = 4 * kPlaneSide;

bool farOutside(const std::vector<int> &values, size_t from = 0)
{
    for (size_t i = from; i < values.size(); ++i)
        if (values[i] < -kFarthestPoint || values[i] > kFarthestPoint)
            return true;
    return false;
}

const std::pair<const char *, Arrow> kArrows[] = {
    {"up", Arrow::Up}, {"down", Arrow::Down}, {"left", Arrow::Left}, {"right", Arrow::Right}};
const std::pair<const char *, TransformTool> kBendAnchors[] = {{"top", TransformTool::BendTop},
                                                               {"left", TransformTool::BendLeft},
                                                               {"center", TransformTool::BendCenter},
                                                               {"right", TransformTool::BendRight},
                                                               {"bottom", TransformTool::BendBottom}};

template <typename T, size_t N>
std::optional<T> lookUp(const std::pair<const char *, T> (&table)[N], const QString &word)
{
    for (const auto &[name, value] : table)
        if (word == QLatin1String(name))
            return value;
    return std::nullopt;
}

} // namespace

// The return value only tells whether the word belongs here, so a refused operation returns true
// as well, with the reason in *bad. On success *bad is not written, and run() passes on its empty
// text.
bool EditOperations::runTransform(const QStringList &words, QString *bad)
{
    const QString &word = words.first();
    static const QStringList transformWords = {
        QStringLiteral("move"),    QStringLiteral("enlarge"), QStringLiteral("thicken"),   QStringLiteral("bend"),
        QStringLiteral("connect"), QStringLiteral("confirm"), QStringLiteral("duplicate"), QStringLiteral("mirror")};
    if (!transformWords.contains(word))
        return false;
    const int given = static_cast<int>(words.size()) - 1;
    const auto fail = [bad](const char *why) {
        *bad = QString::fromUtf8(why);
        return true;
    };
    // The "Ctrl" box sits in the top bar and acts on the pointer tools too: always available.
    if (word == QLatin1String("connect")) {
        if (given != 1)
            return fail("wrong number of values");
        if (words.at(1) != QLatin1String("on") && words.at(1) != QLatin1String("off"))
            return fail("expected on or off");
        document_.setCtrlBox(words.at(1) == QLatin1String("on"));
        return true;
    }
    // From here on the words act on a lifted selection. This test comes before the counts, so
    // without a selection that is the reason given even when the values are wrong too.
    if (!document_.selectionLifted())
        return fail("no selection is lifted (the transform panel is hidden)");
    if (word == QLatin1String("confirm") || word == QLatin1String("duplicate") || word == QLatin1String("mirror")) {
        if (given != 0)
            return fail("wrong number of values");
        if (word == QLatin1String("confirm"))
            document_.confirmSelection();
        else
            document_.duplicateSelection(word == QLatin1String("mirror"));
        return true;
    }

    // move, enlarge, thicken, bend: the button of the panel, the step box, one arrow press.
    const bool bend = word == QLatin1String("bend");
    // DIR follows the anchor for bend, and an optional step follows DIR except for thicken. In
    // "bend top up 3" given is 3, first 2 and maxCount 3; "thicken up 3" gives 2 against a
    // maxCount of 1 and is refused.
    const int first = bend ? 2 : 1; // index of DIR
    const int maxCount = word == QLatin1String("thicken") ? first : first + 1;
    if (given < first || given > maxCount)
        return fail("wrong number of values");
    TransformTool tool = word == QLatin1String("move")      ? TransformTool::Move
                         : word == QLatin1String("enlarge") ? TransformTool::Enlarge
                                                            : TransformTool::Thicken;
    if (bend) {
        const auto anchor = lookUp(kBendAnchors, words.at(1));
        if (!anchor)
            return fail("expected an anchor: top, left, center, right or bottom");
        tool = *anchor;
    }
    const auto arrow = lookUp(kArrows, words.at(first));
    if (!arrow)
        return fail("expected a direction: up, down, left or right");
    // An omitted step is set to 1 explicitly, so a step from an earlier operation does not carry
    // over.
    int step = 1;
    if (given == first + 1) {
        bool ok = false;
        step = words.at(first + 1).toInt(&ok, 10);
        if (!ok)
            return fail("not a number");
        if (step < kMinTransformStep || step > kMaxTransformStep)
            return fail("step outside 1 to 10");
    }
    // All values are good by now. The tool and the step go in before the arrow, since the arrow
    // press is what carries them out; thicken takes no step.
    document_.chooseTransformTool(tool);
    if (tool != TransformTool::Thicken)
        document_.setTransformStep(step);
    document_.pressArrow(*arrow);
    return true;
}

EditOperations::EditOperations(SealDocument &document) : document_(document), tools_(document) {}

const char *EditOperations::summary()
{
    return "  fill X Y                        fill tool, release at (X, Y)\n"
           "  line X1 Y1 X2 Y2 [W] [erase]    straight line, pen width W (1-10, default 2)\n"
           "  pen W X1 Y1 X2 Y2 ...           pen stroke through the points\n"
           "  select-rect X1 Y1 X2 Y2         rectangle selection\n"
           "  select-outline X1 Y1 ... Xn Yn  outline selection, closed at the last point\n"
           "  select-click X Y                click selection of the stroke at (X, Y)\n"
           "  select-all | reselect | invert | delete\n"
           "  undo | redo                     one action back or forward again (up to 100)\n"
           "  round-corner X1 Y1 X2 Y2        rounded corner on the box\n"
           "  right-angle X1 Y1 X2 Y2         right angle on the box\n"
           "  size I                          size change to the size list item I\n"
           "  white-red                       white/red switch\n"
           "  connect on|off                  the \"Ctrl\" box: moved parts stay joined, pointer tools\n"
           "                                  act as with Ctrl held\n"
           "while a selection is lifted (the transform panel):\n"
           "  move DIR [S]                    move by S pixels (1-10, default 1); DIR up|down|left|right\n"
           "  enlarge DIR [S]                 enlarge (up, right) or shrink (down, left) by S\n"
           "  thicken DIR                     thicken (up, right) or thin (down, left) by one\n"
           "  bend ANCHOR DIR [S]             bend about ANCHOR top|left|center|right|bottom\n"
           "  confirm | duplicate | mirror    \"OK\", \"複製\", \"複製ー鏡像\"\n";
}

// Only the messages are kept: feedback, scrolling and repaint requests have no window to go to.
void EditOperations::show(const ToolResult &result)
{
    for (const QString &message : result.messages)
        messages_ << message;
}

void EditOperations::click(QPoint pixel, Qt::MouseButton button, Qt::KeyboardModifiers keys)
{
    // A press and a release at one pixel. The line, selection and corner tools do their work on
    // the release, which is why it carries the button and keys as well.
    show(tools_.press(PointerEvent{pixel, button, keys}));
    show(tools_.release(PointerEvent{pixel, button, keys}));
}

// The text is split at each single space, so a doubled space yields an empty word that counts as a
// value. An empty operation has one empty word and ends as unknown.
QString EditOperations::run(const QString &operation)
{
    const QStringList words = operation.split(QLatin1Char(' '));
    const QString word = words.first();
    const int given = static_cast<int>(words.size()) - 1;
    const QString wrongCount = QStringLiteral("wrong number of values");
    const QString notNumber = QStringLiteral("not a number");
    const QString outside = QStringLiteral("pixel outside the canvas");
    const QString farOut = QStringLiteral("pixel far outside the canvas");

    // A fixed count of numbers: the reason it is bad, or empty.
    auto check = [&](int count, std::optional<std::vector<int>> &values) -> QString {
        if (given != count)
            return wrongCount;
        values = numbers(words, 1, count);
        return values ? QString() : notNumber;
    };

    std::optional<std::vector<int>> v;
    if (word == QLatin1String("fill") || word == QLatin1String("select-click")) {
        if (QString bad = check(2, v); !bad.isEmpty())
            return bad;
        const QPoint p((*v)[0], (*v)[1]);
        if (!document_.contains(p.x(), p.y()))
            return outside;
        if (word == QLatin1String("fill")) {
            document_.setTool(Tool::Fill);
            click(p, Qt::LeftButton);
        } else {
            // Ctrl sends the release to the click selection; without it, and with the "Ctrl" box
            // off, the Select tool would take the pixel as an outline vertex.
            document_.setTool(Tool::Select);
            click(p, Qt::LeftButton, Qt::ControlModifier);
        }
        return {};
    }
    if (word == QLatin1String("line")) {
        bool erase = false;
        int count = given;
        if (count > 0 && words.last() == QLatin1String("erase")) {
            erase = true;
            --count;
        }
        if (count != 4 && count != 5)
            return wrongCount;
        v = numbers(words, 1, count);
        if (!v)
            return notNumber;
        if (farOutside(std::vector<int>(v->begin(), v->begin() + 4)))
            return farOut;
        const int width = count == 5 ? (*v)[4] : 2;
        if (width < 1 || width > 10)
            return QStringLiteral("pen width outside 1 to 10");
        document_.setTool(Tool::Line);
        document_.penWidth = width;
        click(QPoint((*v)[0], (*v)[1]), Qt::LeftButton);
        click(QPoint((*v)[2], (*v)[3]), erase ? Qt::RightButton : Qt::LeftButton);
        return {};
    }
    if (word == QLatin1String("pen")) {
        // A width and n points make 2n + 1 values, and two points are the least, hence 5 and an
        // odd count.
        if (given < 5 || given % 2 == 0)
            return wrongCount;
        v = numbers(words, 1, given);
        if (!v)
            return notNumber;
        if ((*v)[0] < 1 || (*v)[0] > 10)
            return QStringLiteral("pen width outside 1 to 10");
        if (farOutside(*v, 1))
            return farOut;
        document_.setTool(Tool::Pen);
        document_.penWidth = (*v)[0];
        const std::vector<QPoint> path = points(*v, 1);
        // PenTool draws each segment from the point the move before it left, and the press leaves
        // none for it. The move without a button therefore sets the start, or the stroke would
        // join on to an older position.
        show(tools_.move(PointerEvent{path.front()}));
        show(tools_.press(PointerEvent{path.front(), Qt::LeftButton}));
        for (size_t i = 1; i < path.size(); ++i)
            show(tools_.move(PointerEvent{path[i], Qt::LeftButton}));
        show(tools_.release(PointerEvent{path.back(), Qt::LeftButton}));
        return {};
    }
    if (word == QLatin1String("select-outline")) {
        if (given < 4 || given % 2 != 0)
            return wrongCount;
        v = numbers(words, 1, given);
        if (!v)
            return notNumber;
        if (farOutside(*v))
            return farOut;
        document_.setTool(Tool::Select);
        const std::vector<QPoint> vertices = points(*v);
        // Every vertex but the last is a left click. The right click on the last one adds its
        // edge, then closes the outline to the first vertex and lifts the outlined strokes.
        for (size_t i = 0; i + 1 < vertices.size(); ++i)
            click(vertices[i], Qt::LeftButton);
        click(vertices.back(), Qt::RightButton);
        return {};
    }
    const bool rect = word == QLatin1String("select-rect");
    const bool round = word == QLatin1String("round-corner");
    if (rect || round || word == QLatin1String("right-angle")) {
        if (QString bad = check(4, v); !bad.isEmpty())
            return bad;
        if (farOutside(*v))
            return farOut;
        // A corner box must begin with its own first click: a point still pending would be taken
        // as the first corner.
        if (!rect)
            document_.dropPendingPoint();
        // Chosen from a menu: through the scroll tool, as the menu buttons do.
        document_.setTool(Tool::Scroll);
        document_.setTool(rect ? Tool::RectSelect : round ? Tool::RoundCorner : Tool::RightAngle);
        click(QPoint((*v)[0], (*v)[1]), Qt::LeftButton);
        click(QPoint((*v)[2], (*v)[3]), Qt::LeftButton);
        return {};
    }
    if (word == QLatin1String("size")) {
        if (QString bad = check(1, v); !bad.isEmpty())
            return bad;
        if ((*v)[0] < 0 || (*v)[0] >= kSizeCount)
            return QStringLiteral("no such size list item");
        const int sizeIndex = (*v)[0];
        // A report is a message for the user, not a refusal, so the operation still counts as
        // done.
        if (const QString report = document_.changeSize(sizeIndex); !report.isEmpty())
            messages_ << report;
        return {};
    }
    // `bad` is empty when the operation was carried out, so both outcomes leave through this
    // return.
    if (QString bad; runTransform(words, &bad))
        return bad;
    static const QStringList plain = {
        QStringLiteral("select-all"), QStringLiteral("reselect"), QStringLiteral("invert"),   QStringLiteral("delete"),
        QStringLiteral("undo"),       QStringLiteral("redo"),     QStringLiteral("white-red")};
    // Unknown words are sorted out before the count, so a misspelt word with values is reported as
    // unknown.
    if (!plain.contains(word))
        return QStringLiteral("unknown operation");
    if (given != 0)
        return wrongCount;
    if (word == QLatin1String("select-all"))
        document_.selectAll();
    else if (word == QLatin1String("reselect"))
        document_.reselect();
    else if (word == QLatin1String("invert"))
        document_.invertSelection();
    else if (word == QLatin1String("delete"))
        document_.deleteSelection();
    else if (word == QLatin1String("undo"))
        document_.undo();
    else if (word == QLatin1String("redo"))
        document_.redo();
    else if (word == QLatin1String("white-red"))
        document_.toggleFrame();
    else
        return QStringLiteral("unknown operation");
    return {};
}

} // namespace koruvan
