/*
 * Carries out the commands of the menu panel. Each one closes the menu and then either changes the
 * document and repaints, switches the tool or preview mode, opens the engraving panel, or emits a
 * signal for work done outside the editor. The editing itself lies in document_; the handlers
 * decide the order of calls and what is refreshed afterwards.
 */
#include "windows/editor/editor_window.h"

#include "canvas/canvas_texts.h"
#include "windows/editor/canvas_view.h"
#include "canvas/design_files.h"
#include "windows/editor/editor_menu.h"
#include "windows/editor/editor_texts.h"
#include "windows/engraving/nc_panel.h"
#include "canvas/numbers.h"
#include "platform/platform.h"
#include "canvas/preview.h"
#include "canvas/seal_layout.h"
#include "canvas/seal_sizes.h"
#include "canvas/size_change.h"
#include "windows/editor/transform_panel.h"
#include "windows/common/widget_helpers.h"
#include "canvas/utf8.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

namespace koruvan {

// The menu's commands.

void TForm1::Button8Click()
{
    hideMenu();
    document_.selectAll();
    repaintSurface();
}

void TForm1::Button18Click()
{
    hideMenu();
    document_.reselect();
    repaintSurface();
}

void TForm1::Button17Click()
{
    hideMenu();
    document_.invertSelection();
    repaintSurface();
}

void TForm1::Button19Click()
{
    hideMenu();
    document_.deleteSelection();
    repaintSurface();
}

void TForm1::hideMenu() { PanelAllMenu->hide(); }
// isHidden asks whether Panel4 itself was hidden, whatever the state of the window around it, so
// the menu learns if the transform panel is in use.
void TForm1::SpeedButton1Click() { PanelAllMenu->toggle(!Panel4->isHidden()); }

void TForm1::Button16Click()
{
    hideMenu();
    // The flag chooses the kind of copy: false here for a plain duplicate, true in Button25Click
    // for the mirror image.
    document_.duplicateSelection(false);
    repaintSurface();
}

void TForm1::Button25Click()
{
    hideMenu();
    document_.duplicateSelection(true);
    repaintSurface();
}

void TForm1::Button10Click()
{
    hideMenu();
    // The design is untouched here, so there is no repaint; the listener does the work, as with
    // the open and save requests.
    emit nameEntryRequested();
}

void TForm1::Button13Click()
{
    hideMenu();
    emit openRequested();
}

void TForm1::Button14Click()
{
    hideMenu();
    emit saveRequested();
}

void TForm1::Button31Click()
{
    hideMenu();
    // This is the handler of NcPanel with the same name, not a call back into this one.
    Panel5->Button31Click();
}

// The hidden tools are chosen through the scroll tool, so no visible button stays checked.
void TForm1::chooseHiddenTool(Tool tool)
{
    hideMenu();
    document_.setTool(Tool::Scroll);
    document_.setTool(tool);
    showDocument();
}

void TForm1::Button34Click() { chooseHiddenTool(Tool::RectSelect); }

void TForm1::Button23Click()
{
    // Dropped before the tool changes, so a point set with the previous tool is not carried into
    // this one.
    document_.dropPendingPoint();
    chooseHiddenTool(Tool::RightAngle);
}

void TForm1::Button24Click()
{
    document_.dropPendingPoint();
    chooseHiddenTool(Tool::RoundCorner);
}

void TForm1::Button38Click()
{
    hideMenu();
    document_.toggleFrame(); // shown through the document's changed()
}

void TForm1::Button2Click()
{
    hideMenu();
    // Called only on the way into the preview, and before the mode changes; leaving the preview
    // skips it.
    if (!PaintBox1->view().PREVIEWMODE)
        document_.impression();
    PaintBox1->setPreviewMode(!PaintBox1->view().PREVIEWMODE);
    repaintSurface();
}

void TForm1::Button35Click()
{
    hideMenu();
    if (!PaintBox1->view().PREVIEWMODE) {
        document_.impression();
        PaintBox1->setPreviewMode(true);
        // The preview mode is already on when the message appears, and the order button follows
        // once showMessage has returned.
        platform().showMessage(utf8(editor_texts::kThinLineWarning));
        Button15->show();
    } else {
        PaintBox1->setPreviewMode(false);
    }
    repaintSurface();
}

void TForm1::Button15Click()
{
    // The order button and the preview are gone and the surface is repainted before the signal
    // goes out, so a directly connected listener finds the editor back in its normal mode.
    Button15->hide();
    PaintBox1->setPreviewMode(false);
    repaintSurface();
    emit orderRequested();
}

} // namespace koruvan
