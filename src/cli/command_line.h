#pragma once
// The arguments of one koruvan-cli command, read by QCommandLineParser from a table of the
// command's options. Every refusal of a command line is one line on stderr,
// "koruvan-cli COMMAND: what is wrong", and exit status 2; "--help" (or "-h") prints the
// command's use and every option with its value name and meaning on stdout, exit status 0.

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <vector>

namespace koruvan::cli {

// One option: its names as typed ("-o", "--diameter", or both as "-o,--output"), the name
// of its value (nullptr for a switch) and what it does (lines after the first are indented
// under it in the help). The parser takes a one-letter name with one dash or two ("--x" and
// "-x"); a command asks for an option by its name without dashes.
struct CommandOption
{
    const char *names;
    const char *valueName;
    const char *meaning;
};

// What --help says of a command besides its options.
struct CommandHelp
{
    const char *command;         // "nc"
    const char *arguments;       // "DESIGN [options] [-o FILE]", after "usage: koruvan-cli nc "
    const char *about;           // lines before the option list
    const char *notes = nullptr; // lines after it
};

// A refusal stays one line on the terminal whatever was typed: control characters are
// shown as \xNN.
QString oneLine(const QString &text);

class CommandLine
{
public:
    CommandLine(const CommandHelp &help, std::initializer_list<CommandOption> options);

    // Reads the arguments after the command's name. False when the command ends here with
    // exitStatus(): 0 after the help, 2 after the refusal (and after any refuse() below).
    bool parse(const QStringList &args);
    int exitStatus() const { return exitStatus_; }

    bool isSet(const char *name) const;
    // The value of an option (the last one when it is given more than once).
    QString value(const char *name) const;
    // The value when the option is given, even an empty one.
    std::optional<QString> optionalValue(const char *name) const;
    QStringList positionals() const;
    // The positional arguments when there are `least` to `most` of them; otherwise nothing,
    // after the refusal ("missing DESIGN", "unexpected argument X").
    std::optional<QStringList> positionals(qsizetype least, qsizetype most, const char *missing) const;
    // The value of an option that must be given; otherwise nothing, after the refusal
    // ("missing --port DEVICE"). An empty value counts as missing.
    std::optional<QString> required(const char *name) const;

    // "koruvan-cli COMMAND: what" on stderr.
    void say(const QString &what) const;
    // The same; 2, the exit status of a refused command line.
    int refuse(const QString &what) const;

    QString helpText() const;
    QString command() const;

private:
    QString parseFailure(const QStringList &args) const;

    CommandHelp help_;
    std::vector<CommandOption> options_;
    QCommandLineParser parser_;
    mutable int exitStatus_ = 0;
};

} // namespace koruvan::cli
