#pragma once
// Tells from a design file's bytes, before any pixel is decoded, whether it is a whole PNG or
// BMP picture and how large it says it is. Decoders fill a picture that ends early with blank
// rows without complaint, so the file's own declared lengths are checked against what is there.

#include <QByteArray>
#include <QSize>

namespace koruvan {

struct DesignFileCheck
{
    enum class Verdict {
        Whole,       // every declared byte is there; format and size are known
        OtherFormat, // not a PNG or BMP file (a JPEG, GIF, SVG, text ...)
        CutShort,    // a PNG or BMP whose declared data runs past the end of the file
        Damaged,     // a PNG or BMP whose structure does not hold together
    };
    Verdict verdict = Verdict::OtherFormat;
    const char *format = nullptr; // "png" or "bmp" when the file is one of them
    QSize size;                   // the size the header declares, when it could be read
};

DesignFileCheck checkDesignFileBytes(const QByteArray &bytes);

} // namespace koruvan
