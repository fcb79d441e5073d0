/*
 * Turns a subcommand's option table into a configured Qt parser, and what the parser finds into
 * values, messages and an exit status. The constructor registers the table plus a help option;
 * parse() must then return true before the values are read. A false return means that the command
 * is over, with the status already stored. The checking accessors return an empty optional after a
 * refusal, which prints one line on stderr and stores status 2. The kept table also supplies the
 * spellings for messages and for the help text, so these follow what the parser accepts.
 */
#include "cli/command_line.h"
#include "cli/cli_design.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdio>

namespace koruvan::cli {

namespace {

constexpr CommandOption kHelpOption{"-h,--help", nullptr, "print this help and exit"};

// The names as typed: "-o", "--diameter".
QStringList spellingsOf(const CommandOption &option)
{
    return QString::fromLatin1(option.names).split(QLatin1Char(','));
}

// The names as the parser knows them: "o", "diameter".
QStringList namesOf(const CommandOption &option)
{
    QStringList names = spellingsOf(option);
    for (QString &name : names) {
        while (name.startsWith(QLatin1Char('-')))
            name.remove(0, 1);
    }
    return names;
}

// Puts back what namesOf strips: one dash before a single letter, two before a longer name.
QString dashed(const QString &name) { return (name.size() == 1 ? QLatin1String("-") : QLatin1String("--")) + name; }

// "-o FILE", "-h, --help".
QString label(const CommandOption &option)
{
    QString text = spellingsOf(option).join(QLatin1String(", "));
    if (option.valueName)
        text += QLatin1Char(' ') + QString::fromUtf8(option.valueName);
    return text;
}

} // namespace

// Control characters become visible escapes, a line feed for instance "\x0a", so that a file name
// or argument containing one cannot split a message or steer the terminal.
QString oneLine(const QString &text)
{
    QString line;
    for (const QChar ch : text) {
        if (ch.category() == QChar::Other_Control)
            line += QStringLiteral("\\x%1").arg(ch.unicode(), 2, 16, QLatin1Char('0'));
        else
            line += ch;
    }
    return line;
}

CommandLine::CommandLine(const CommandHelp &help, std::initializer_list<CommandOption> options)
    : help_(help), options_(options)
{
    // Added last, so it closes the option list in the help, and no command has to declare it.
    options_.push_back(kHelpOption);
    // Options anywhere among the positional arguments; "-ofile" is "-o file".
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    parser_.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    for (const CommandOption &option : options_) {
        parser_.addOption(QCommandLineOption(namesOf(option), QString::fromUtf8(option.meaning),
                                             option.valueName ? QString::fromUtf8(option.valueName) : QString()));
    }
}

QString CommandLine::command() const { return QString::fromLatin1(help_.command); }

// False also follows a successful --help, with status 0: callers must stop on false and return
// exitStatus(), not assume an error.
bool CommandLine::parse(const QStringList &args)
{
    // The parser takes the argument after an option with a value as its value whatever it
    // looks like, so "--x -1.5" moves by -1.5 mm.
    if (!parser_.parse(QStringList{QStringLiteral("koruvan-cli ") + command()} + args)) {
        exitStatus_ = refuse(parseFailure(args));
        return false;
    }
    // Reached only when the whole line parsed, so --help beside an unknown option is refused. The
    // help goes to standard output, unlike the messages, and status 1 reports that it could not be
    // written.
    if (parser_.isSet(QStringLiteral("help"))) {
        exitStatus_ = writeStandardOutput(helpText().toUtf8()) ? 0 : 1;
        return false;
    }
    return true;
}

QString CommandLine::parseFailure(const QStringList &args) const
{
    if (const QStringList unknown = parser_.unknownOptionNames(); !unknown.isEmpty()) {
        // Named as it was typed: "--nope" rather than the parser's "nope", the whole "-nope"
        // rather than its first letter.
        const QString &name = unknown.first();
        // The fallback when no argument below matches.
        QString typed = dashed(name);
        for (const QString &arg : args) {
            // What follows a bare "--" is positional and cannot be the unknown option.
            if (arg == QLatin1String("--"))
                break;
            // The value is cut off before comparing: "--nope=3" matches the name "nope" and is
            // reported as "--nope".
            if (arg.startsWith(QLatin1String("--")) && arg.mid(2).section(QLatin1Char('='), 0, 0) == name) {
                typed = arg.section(QLatin1Char('='), 0, 0);
                break;
            }
            // Short options may be run together, so the parser reports "-nope" as the unknown
            // letter "n"; the argument containing that letter is shown whole.
            if (name.size() == 1 && !arg.startsWith(QLatin1String("--")) && arg.startsWith(QLatin1Char('-')) &&
                arg.mid(1).contains(name)) {
                typed = arg;
                break;
            }
        }
        return QStringLiteral("unknown option %1").arg(typed);
    }
    // The parser tells these two failures apart only in its English text. Should the wording
    // differ, neither pattern matches and the text is passed on unchanged at the end.
    static const QRegularExpression missing(QStringLiteral("^Missing value after '(.*)'\\.$"));
    static const QRegularExpression unexpected(QStringLiteral("^Unexpected value after '(.*)'\\.$"));
    const QString error = parser_.errorText();
    if (const auto match = missing.match(error); match.hasMatch()) {
        // The captured name still has its dashes, which are cut off for the lookup: "--silence" is
        // found as "silence" and gives "--silence needs a value (S)".
        const QString option = match.captured(1);
        for (const CommandOption &known : options_) {
            if (known.valueName && namesOf(known).contains(option.mid(option.startsWith(QLatin1String("--")) ? 2 : 1)))
                return QStringLiteral("%1 needs a value (%2)").arg(option, QString::fromUtf8(known.valueName));
        }
        return QStringLiteral("%1 needs a value").arg(option);
    }
    if (const auto match = unexpected.match(error); match.hasMatch())
        return QStringLiteral("%1 takes no value").arg(match.captured(1));
    return error;
}

bool CommandLine::isSet(const char *name) const { return parser_.isSet(QString::fromLatin1(name)); }

// The last value counts when an option is repeated; an absent option gives an empty string, which
// optionalValue tells apart.
QString CommandLine::value(const char *name) const { return parser_.value(QString::fromLatin1(name)); }

std::optional<QString> CommandLine::optionalValue(const char *name) const
{
    if (!isSet(name))
        return std::nullopt;
    return value(name);
}

QStringList CommandLine::positionals() const { return parser_.positionalArguments(); }

std::optional<QStringList> CommandLine::positionals(qsizetype least, qsizetype most, const char *missing) const
{
    const QStringList given = positionals();
    if (given.size() < least) {
        refuse(QStringLiteral("missing %1").arg(QString::fromLatin1(missing)));
        return std::nullopt;
    }
    if (given.size() > most) {
        // Index most is the first surplus argument: with a limit of 1 and two files, the second is
        // named.
        refuse(QStringLiteral("unexpected argument %1").arg(given.at(most)));
        return std::nullopt;
    }
    return given;
}

std::optional<QString> CommandLine::required(const char *name) const
{
    // An empty value counts as missing, so --port "" is refused too.
    if (const QString given = value(name); !given.isEmpty())
        return given;
    // The name must be in the table, since the message is built from its entry there.
    for (const CommandOption &option : options_) {
        if (namesOf(option).contains(QLatin1String(name)))
            refuse(QStringLiteral("missing %1").arg(label(option)));
    }
    return std::nullopt;
}

void CommandLine::say(const QString &what) const
{
    std::fprintf(stderr, "koruvan-cli %s: %s\n", help_.command, oneLine(what).toLocal8Bit().constData());
}

// Returns the status so that a caller can refuse and pass it on in one expression.
int CommandLine::refuse(const QString &what) const
{
    say(what);
    exitStatus_ = 2;
    return exitStatus_;
}

QString CommandLine::helpText() const
{
    // Caps the label column, so that one long label does not push every meaning to the right.
    constexpr qsizetype kWidestLabel = 24;
    qsizetype widest = 0;
    for (const CommandOption &option : options_)
        widest = std::max(widest, std::min(label(option).size(), kWidestLabel));
    // Two spaces before the label and two after it: a column of 24 puts the meanings at 28.
    const QString indent(widest + 4, QLatin1Char(' '));

    QString text = QStringLiteral("usage: koruvan-cli %1 %2\n").arg(command(), QString::fromUtf8(help_.arguments));
    text += QString::fromUtf8(help_.about);
    text += QLatin1String("Options:\n");
    for (const CommandOption &option : options_) {
        const QString name = label(option);
        const QStringList lines = QString::fromUtf8(option.meaning).split(QLatin1Char('\n'));
        text += QLatin1String("  ") + name;
        // A label beyond the cap gets a line to itself, with its meaning below at the common
        // indent.
        if (name.size() > widest)
            text += QLatin1Char('\n') + indent;
        else
            text += QString(widest - name.size() + 2, QLatin1Char(' '));
        // Line breaks inside a meaning continue at the same indent, so the tables can wrap their
        // text by hand.
        text += lines.join(QLatin1Char('\n') + indent) + QLatin1Char('\n');
    }
    if (help_.notes)
        text += QString::fromUtf8(help_.notes);
    return text;
}

} // namespace koruvan::cli
