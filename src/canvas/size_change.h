#pragma once
// Changing the seal as a whole: moving the design to another seal size, and switching
// between a framed seal (red lettering, "朱文" printed) and an unframed one ("白文").

#include "canvas/seal_planes.h"

#include <QString>

namespace koruvan {

// Size change to a size list item. When the canvas side changes, the
// picture inside the old 30-pixel border is rescaled into the new one; in every case face and
// frame of the new size are laid out and the strokes re-read. An
// unframed seal stays unframed: its new frame is removed again, as the white/red switch does.
// Returns the report of a changed canvas side in pixels ("画像サイズを250から280に変更しました。"),
// empty when the side stayed; the caller shows it.
QString changeSealSize(SealCanvas &canvas, int sizeIndex, SelectionDisplay display = SelectionDisplay::None);

// Whether the seal has its frame: framed (red lettering, "朱文" printed) or not ("白文").
enum class FaceStyle { Framed, Unframed };

// The white/red switch's caption (the editor's Button38) names what it does: "白文" while the
// seal is framed, "朱文" while it is not.
QString faceStyleCaption(FaceStyle style);
// The style of a design as its planes show it.
FaceStyle faceStyleOf(const SealCanvas &canvas);

// White/red switch: removes the frame; a seal that was framed (as its planes show) stays
// unframed, an unframed one gets the frame of the current size laid out again. Returns the
// new style. Strokes are not touched.
FaceStyle switchWhiteRed(SealCanvas &canvas, SelectionDisplay display = SelectionDisplay::None);

} // namespace koruvan
