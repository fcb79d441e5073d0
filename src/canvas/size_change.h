#pragma once
// Changing the seal as a whole: moving the design to another seal size, and switching
// between a framed seal (red lettering, "朱文" printed) and an unframed one ("白文").

#include "seal_planes.h"

#include <QString>

namespace koruvan {

// Size change to a size list item. When the canvas side changes, the
// picture inside the old 30-pixel border is rescaled into the new one; in every case face and
// frame of the new size are laid out, the strokes re-read and both undo snapshots taken.
// Returns the report of a changed canvas side in pixels ("画像サイズを250から280に変更しました。"),
// empty when the side stayed; the caller shows it.
QString changeSealSize(SealCanvas &canvas, int sizeIndex, SelectionDisplay display = {});

// White/red switch (the editor's Button38): removes the frame; with the caption "白文" the
// seal stays unframed, with any other caption the frame of the current size is laid out
// again. Returns the switch's new caption. Strokes and undo snapshots are not touched.
QString switchWhiteRed(SealCanvas &canvas, const QString &caption, SelectionDisplay display = {});

} // namespace koruvan
