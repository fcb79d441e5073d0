#pragma once
// Editing a design by a list of operations, each named like the user action it stands for
// ("fill X Y", "line X1 Y1 X2 Y2 [W] [erase]", ...), for the command line. Every operation
// goes through the same document commands and pointer tool events as the editor window, so
// the tool state (pending points, selection, transform fields, the "Ctrl" box) carries from
// one operation to the next, and each operation is recorded in the history as the document
// records the editor's actions.

#include "editing/pointer_tools.h"

#include <QString>
#include <QStringList>

#include <utility>

namespace koruvan {

class EditOperations
{
public:
    explicit EditOperations(SealDocument &document);

    // Runs one operation (words separated by single spaces, numbers in canvas pixels).
    // Returns an empty text, or why the operation is not valid (nothing was changed then).
    // Messages the editor would show are kept for the caller (takeMessages).
    QString run(const QString &operation);
    QStringList takeMessages() { return std::exchange(messages_, {}); }

    // The operations understood, one per line, for the usage text.
    static const char *summary();

private:
    // The operations of the transform panel and the selection edit menu: false if `words` is
    // none of them; otherwise true, with *bad set to why it is not valid (or left empty).
    bool runTransform(const QStringList &words, QString *bad);
    void click(QPoint pixel, Qt::MouseButton button, Qt::KeyboardModifiers keys = Qt::NoModifier);
    void show(const ToolResult &result);

    SealDocument &document_;
    PointerTools tools_;
    QStringList messages_;
};

} // namespace koruvan
