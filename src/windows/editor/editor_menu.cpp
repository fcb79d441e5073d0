/*
 * Builds the editor's drop-down menu and switches between its sub-panels. The constructor creates
 * all of them hidden; toggle opens the menu at the main or the selection edit panel, and
 * showSubPanel swaps the main one for another. The menu's height is that of the shown panel, while
 * its width is copied from the work area, whose resizes arrive through eventFilter. No layout
 * places the panels, so each change of panel or width has to set the geometry here.
 */
#include "windows/editor/editor_menu.h"

#include "canvas/canvas_texts.h"
#include "windows/editor/editor_texts.h"
#include "windows/common/widget_helpers.h"

#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace koruvan {

namespace {

// Row height from which the panels' heights are counted: four buttons make 160.
constexpr int kButtonHeight = 40;

} // namespace

EditorMenu::EditorMenu(QWidget *workArea) : QFrame(workArea)
{
    setObjectName(QStringLiteral("PanelAllMenu"));
    fillBackground(this, kPanelGrey);
    using namespace editor_texts;
    PanelMainMenu = subPanel("PanelMainMenu", {{&Button20, "Button20", kFileMenu},
                                               {&Button21, "Button21", kSelectMenu},
                                               {&Button22, "Button22", kEditMenu},
                                               {&Button33, "Button33", kEngraveMenu}});
    PanelFileMenu = subPanel("PanelFileMenu", {{&Button10, "Button10", kNameEntry},
                                               {&Button13, "Button13", kOpen},
                                               {&Button14, "Button14", kSave},
                                               {&Button31, "Button31", kNcSave}});
    PanelSentakuMenu = subPanel(
        "PanelSentakuMenu",
        {{&Button8, "Button8", kSelectAll}, {&Button34, "Button34", kRectSelect}, {&Button18, "Button18", kReselect}});
    PanelHensyuMenu = subPanel("PanelHensyuMenu", {{&Button38, "Button38", canvas_texts::kWhiteText},
                                                   {&Button23, "Button23", kRightAngle},
                                                   {&Button24, "Button24", kRoundCorner}});
    PanelKakoMenu = subPanel("PanelKakoMenu", {{&Button19, "Button19", kDelete},
                                               {&Button16, "Button16", kDuplicate},
                                               {&Button25, "Button25", kDuplicateMirror},
                                               {&Button17, "Button17", kInvertSelection}});
    PanelTyokokuMenu = subPanel("PanelTyokokuMenu", {{&Button2, "Button2", kPreview}, {&Button35, "Button35", kOrder}});
    PanelTyokokuMenu->resize(PanelTyokokuMenu->width(), 3 * kButtonHeight); // room for three
    // Hidden explicitly, since Qt shows child widgets along with their parent unless they were
    // hidden by a call.
    for (QFrame *sub : subPanels())
        sub->hide();
    hide();

    // These connections need the buttons that the subPanel calls above have stored in the members.
    connect(Button20, &QPushButton::clicked, this, [this] { showSubPanel(PanelFileMenu); });
    connect(Button21, &QPushButton::clicked, this, [this] { showSubPanel(PanelSentakuMenu); });
    connect(Button22, &QPushButton::clicked, this, [this] { showSubPanel(PanelHensyuMenu); });
    connect(Button33, &QPushButton::clicked, this, [this] { showSubPanel(PanelTyokokuMenu); });
    // Installed last: a resize of the work area runs layOut, which goes through all six panel
    // pointers.
    workArea->installEventFilter(this);
}

// Builds one column of buttons and stores each button through the pointer in its MenuItem, which
// is how the public members get their values. The panel's height is the number of buttons times
// kButtonHeight, so three make 120.
QFrame *EditorMenu::subPanel(const char *name, std::initializer_list<MenuItem> buttons)
{
    auto *frame = named(new QFrame(this), name);
    fillBackground(frame, kPanelGrey);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const auto &[target, objectName, caption] : buttons) {
        auto *b = named(new QPushButton(QString::fromUtf8(caption), frame), objectName);
        // A click then leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedHeight(kButtonHeight);
        column->addWidget(b);
        *target = b;
    }
    // Takes up spare height so the buttons stay at the top, as in the engrave panel, which has two
    // buttons in the height of three.
    column->addStretch(1);
    frame->resize(frame->width(), static_cast<int>(buttons.size()) * kButtonHeight);
    return frame;
}

// A further panel must be listed here too, or it would not be hidden at the start and on opening,
// nor follow the work area's width.
QList<QFrame *> EditorMenu::subPanels() const
{
    return {PanelMainMenu, PanelFileMenu, PanelSentakuMenu, PanelHensyuMenu, PanelKakoMenu, PanelTyokokuMenu};
}

void EditorMenu::toggle(bool selectionLifted)
{
    if (!isHidden()) {
        hide();
        return;
    }
    QFrame *first = selectionLifted ? PanelKakoMenu : PanelMainMenu;
    for (QFrame *sub : subPanels())
        sub->setVisible(sub == first);
    // The height has to be set before layOut, which keeps the present height and changes only
    // position and widths.
    resize(parentWidget()->width(), first->height());
    layOut();
    show();
    // Brings the menu in front of the other widgets in the work area.
    raise();
}

// Hides just the main menu, so it expects that one to be showing; any other open panel would stay
// visible. The width of the new panel was already set by layOut when the menu opened.
void EditorMenu::showSubPanel(QFrame *sub)
{
    PanelMainMenu->hide();
    sub->show();
    resize(parentWidget()->width(), sub->height());
}

void EditorMenu::layOut()
{
    const int width = parentWidget()->width();
    setGeometry(0, 0, width, height());
    for (QFrame *sub : subPanels())
        sub->setGeometry(0, 0, width, sub->height());
}

bool EditorMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        layOut();
    // The resize is passed on, not swallowed, so the work area still handles it.
    return QFrame::eventFilter(watched, event);
}

} // namespace koruvan
