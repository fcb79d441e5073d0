#pragma once
// The order page: the design as text (BMPTOSTR), the page "koruvan.html" that carries it in a
// form to the shop, and the way back from the text to the planes that the shop uses.

#include "canvas/seal_planes.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace koruvan {

inline constexpr char kOrderPageName[] = "koruvan.html";

// One line per pixel row, one letter per pixel: on the face "g" stroke / "k" none, on the
// frame "y" stroke / "r" none, off the face "l" stroke / "b" none. Rows are joined by "\n",
// with none after the last.
QByteArray BMPTOSTR(const SealPlanes &planes, int width, int height);

// The nineteen lines of the order page, each ended by "\n". formAction is the address the
// form posts to; fragment is the shop's material choice (UTF-8), inserted unchanged.
QByteArray orderPage(const QString &formAction, const QByteArray &fragment, int width, int height,
                     const QByteArray &designText);

// What a shop's material choice holds beyond harmless markup, named for a message; empty when
// it is only text, character references and the elements p, br, span, label, select and
// option with no attributes but name, value and selected. Scripts, styles, forms, inputs,
// links, frames, comments, event attributes, javascript: addresses and fields named like the
// page's own (machine, width, height, txt) are all named here; so is a tag left open.
QString fragmentFault(const QString &fragment);

// The address of the saved page as the program hands it on: "file:///" and the full path.
QString orderFileAddress(const QString &path);

// The planes a design text stands for. The text must hold exactly height rows of width
// letters of "gkyrlb", separated by "\n" or "\r\n" (one optional line break after the last);
// otherwise nullopt and the reason in error.
struct DesignPlanes
{
    int width = 0;
    int height = 0;
    SealPlane strokes;
    SealPlane frame;
    SealPlane face;
};
std::optional<DesignPlanes> designFromText(const QByteArray &text, int width, int height, QString *error);

// The design file of decoded planes: a canvas bitmap in the canvas colour code.
QImage designPicture(const DesignPlanes &design);

} // namespace koruvan
