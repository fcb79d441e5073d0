#pragma once
// Small helpers the windows share to build their controls.

#include <QAbstractButton>
#include <QButtonGroup>
#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>

namespace koruvan {

// Gives a control its name, the one tests and handlers find it by.
template <typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The grey of the editor's bars and panels.
inline const QColor kPanelGrey(192, 192, 192);

// Paints the widget's own background in one colour instead of its parent's.
inline void fillBackground(QWidget *widget, const QColor &colour)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

// A button of a radio group, named and captioned (UTF-8), that never takes the keyboard focus:
// the window's keys stay the window's.
template <typename Button>
Button *groupButton(QButtonGroup *group, QWidget *parent, const char *name, const char *caption)
{
    auto *button = named(new Button(QString::fromUtf8(caption), parent), name);
    button->setFocusPolicy(Qt::NoFocus);
    group->addButton(button);
    return button;
}

} // namespace koruvan
