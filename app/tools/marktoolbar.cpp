/*
 * Runs a small frameless floating bar that picks the drawing tool, line and colour for the
 * whiteboard or for screen annotation. A tool click goes through selectTool, which writes the tool
 * code into the current target's component, announces it and restyles the buttons. showForTarget
 * works the other way: it stores the target, reads the component's values and pushes them into the
 * buttons and the two choosers. Both directions branch on the stored target. The component is
 * looked up again at each use, and a missing one is skipped.
 */
#include "tools/marktoolbar.h"

#include <QPushButton>

#include "conference/iconfdatacontainer.h"
#include "shell/configmgr.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "sketchpad/iwsketchpad.h"
#include "tools/colorchooseui.h"
#include "tools/linechooseui.h"
#include "tools/markcolors.h"
#include "widgets/vlmovable.h"
#include "widgets/vlpushbutton.h"

namespace {

// The default texts are Chinese literals, so they are decoded as UTF-8; the keys are plain ASCII.
QString text(const char* key, const char* defaultText) {
    return CVLLanguageManager::getInstance()->text(QLatin1String(key), QString::fromUtf8(defaultText));
}

// The image-name stem of each tool button.
QString stem(const QString& button) {
    if (button == QLatin1String("dragBtn")) return QStringLiteral("Drag");
    if (button == QLatin1String("penBtn")) return QStringLiteral("Pen");
    if (button == QLatin1String("highlighterBtn")) return QStringLiteral("Highlighter");
    if (button == QLatin1String("selectBtn")) return QStringLiteral("Select");
    // Any other name ends up here, so a new tool button needs its own line above or it gets the
    // eraser's images.
    return QStringLiteral("Eraser");
}

}  // namespace

// The rules select the button by its object name inside a widget named toolWidget, so both names
// must match those set in the constructor. For a selected penBtn the plain rule loads
// MarkToolBar_PenSel.png; unselected, it loads MarkToolBar_PenNormal.png.
QString MarkToolBar::toolSheet(const QString& button, bool selected) {
    const QString s = stem(button);
    const QString img = QStringLiteral(":/new/prefix1/image/skin/MarkToolBar_");
    const QString sel = QStringLiteral("QWidget#toolWidget QPushButton#%1").arg(button);
    // The rule order matters: a pressed button is usually hovered too, and of two equally specific
    // rules the later one wins.
    QString sheet = QStringLiteral(
                        "%1 { image: url(%2%3%4.png); }\n%1:hover { image: url(%2%3Hot.png); }\n"
                        "%1:pressed { image: url(%2%3Sel.png); }\n")
                        .arg(sel, img, s, selected ? QStringLiteral("Sel") : QStringLiteral("Normal"));
    // The drag button is the one tool that this class can disable, through setDragBtnEnabled, so
    // it alone gets a disabled image.
    if (button == QLatin1String("dragBtn"))
        sheet += QStringLiteral("%1:!enabled { image: url(%2DragHot.png); }\n").arg(sel, img);
    return sheet;
}

MarkToolBar::MarkToolBar(QWidget* parent) : QWidget(parent) {
    // The tool code travels under its own name (queued connections, spies).
    qRegisterMetaType<FS_UINT32>("FS_UINT32");
    setObjectName(QStringLiteral("MarkToolBar"));
    resize(275, 50);
    m_container = new QWidget(this);
    m_container->setObjectName(QStringLiteral("container"));
    m_container->setGeometry(0, 0, 275, 50);
    m_toolWidget = new VlMovable(m_container);
    m_toolWidget->setObjectName(QStringLiteral("toolWidget"));
    m_toolWidget->setGeometry(0, 0, 280, 50);
    const auto button = [this](const char* name, int x) {
        auto* b = new QPushButton(m_toolWidget);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, 10, 30, 30);
        return b;
    };
    m_dragBtn = button("dragBtn", 0);
    m_penBtn = button("penBtn", 35);
    m_highlighterBtn = button("highlighterBtn", 75);
    m_selectBtn = button("selectBtn", 115);
    m_eraserBtn = button("eraserBtn", 155);
    m_lineBtn = button("lineBtn", 195);
    m_colorBtn = new VLPushButton(m_toolWidget);
    m_colorBtn->setObjectName(QStringLiteral("colorBtn"));
    m_colorBtn->setGeometry(235, 10, 30, 30);
    // Connected here rather than by name: the toolbar also has an on_ slot and
    // signal that no child matches (on_penColor_Changed, on_markTool_clicked),
    // which the by-name pass would report as missing signals.
    connect(m_dragBtn, &QPushButton::clicked, this, &MarkToolBar::on_dragBtn_clicked);
    connect(m_penBtn, &QPushButton::clicked, this, &MarkToolBar::on_penBtn_clicked);
    connect(m_highlighterBtn, &QPushButton::clicked, this, &MarkToolBar::on_highlighterBtn_clicked);
    connect(m_selectBtn, &QPushButton::clicked, this, &MarkToolBar::on_selectBtn_clicked);
    connect(m_eraserBtn, &QPushButton::clicked, this, &MarkToolBar::on_eraserBtn_clicked);
    connect(m_lineBtn, &QPushButton::clicked, this, &MarkToolBar::on_lineBtn_clicked);
    connect(m_colorBtn, &QPushButton::clicked, this, &MarkToolBar::on_colorBtn_clicked);

    m_toolWidget->excludeSiblingButtons();
    for (QPushButton* b : {static_cast<QPushButton*>(m_colorBtn), m_dragBtn, m_eraserBtn, m_highlighterBtn, m_lineBtn,
                           m_penBtn, m_selectBtn})
        m_toolWidget->excludeButton(b);
    m_toolWidget->setMoveWidget(this);

    // Without this attribute Qt shows tooltips only in the active window, and the bar is used
    // while another window is active.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // On X11 a window that bypasses the window manager gets no keys: the
    // Windows-only flag is left out.
    Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
#ifdef Q_OS_WIN
    flags |= Qt::BypassWindowManagerHint;
#endif
    flags |= ConfigMgr::isWindows() ? Qt::Tool : Qt::Window;
    // setWindowFlags replaces the whole set, so the flags are gathered first.
    setWindowFlags(flags);
    setWindowOpacity(0.8);

    // No parent is passed, so the unique pointers own the choosers. They must exist before the
    // connection below and before setDataContainer or showForTarget is called.
    m_lineChooser = std::make_unique<LineChooseUI>();
    m_colorChooser = std::make_unique<ColorChooseUI>();
    connect(m_colorChooser.get(), &ColorChooseUI::colorChange_signal, this, &MarkToolBar::on_penColor_Changed);

    highlightTool(WB_TOOL_PEN);
    m_colorBtn->setQssState(0, false);
    onLanguageChanged();
    // Done last, so that a language change finds all the buttons already built.
    CVLLanguageManager::getInstance()->addListener(this);
}

// The manager was given a pointer to this object, so it has to be taken out before the object
// goes.
MarkToolBar::~MarkToolBar() { CVLLanguageManager::getInstance()->removeListener(this); }

// Both choosers get the same container, so that line, colour and tool choices act on the same
// components. The pointer is not owned and must stay valid while it is set.
void MarkToolBar::setDataContainer(IConfDataContainer* container) {
    m_dataContainer = container;
    m_lineChooser->setDataContainer(container);
    m_colorChooser->setDataContainer(container);
}

// The result can still be null when the application has no container, so the callers check it.
IConfDataContainer* MarkToolBar::container() const {
    return m_dataContainer ? m_dataContainer : CoreServices::dataContainer();
}

void MarkToolBar::onLanguageChanged() {
    m_colorBtn->setToolTip(text("VL10514", "颜色"));
    m_dragBtn->setToolTip(text("VL10253", "拖动"));
    m_eraserBtn->setToolTip(text("VL10321", "橡皮擦"));
    m_highlighterBtn->setToolTip(text("VL10415", "荧光笔"));
    m_lineBtn->setToolTip(text("VL10386", "线条"));
    m_penBtn->setToolTip(text("VL10248", "手写笔"));
    m_selectBtn->setToolTip(text("VL10477", "选择"));
}

// An unknown code gives null, and highlightTool then leaves all five tool buttons in their normal
// look.
QPushButton* MarkToolBar::toolButton(unsigned tool) const {
    switch (tool) {
        case WB_TOOL_SELECT:
            return m_selectBtn;
        case WB_TOOL_ERASER:
            return m_eraserBtn;
        case WB_TOOL_PEN:
            return m_penBtn;
        case WB_TOOL_HIGHLIGHTER:
            return m_highlighterBtn;
        case WB_TOOL_DRAG:
            return m_dragBtn;
        default:
            return nullptr;
    }
}

void MarkToolBar::showForTarget(int target) {
    m_target = target;
    m_lineChooser->setTarget(target);
    m_colorChooser->setTarget(target);
    // These defaults stay in force for target 2 and when the component is missing: pen, colour 0,
    // width 1, style 0.
    DWORD tool = WB_TOOL_PEN;
    DWORD colour = 0;
    int width = 1;
    int style = 0;
    IConfDataContainer* c = container();
    if (target == 0) {
        if (IWSketchpad* board = c ? c->GetWhiteBoard() : nullptr) {
            // The whiteboard keeps its settings per board, so they are read for the current one;
            // screen annotation has a single set.
            const int id = board->GetCurBoard();
            tool = board->GetTool(id);
            colour = board->GetColor(id);
            width = board->GetLineWidth(id);
            style = board->GetLineStyle(id);
        }
    } else if (target == 1) {
        if (IScreenPaint* paint = c ? c->GetScreenPaint() : nullptr) {
            tool = paint->GetTool();
            colour = paint->GetColor();
            width = paint->GetLineWidth();
            style = paint->GetLineStyle();
        }
    }
    highlightTool(tool);
    // The slot is called directly with the colour's index. It also hides the colour chooser, so
    // one left open for the previous target goes away; nothing is written back to the component.
    on_penColor_Changed(markcolors::indexOfColor(colour));
    m_lineChooser->showWidthMark(width);
    m_lineChooser->showStyleMark(style);
    show();
}

// The choosers are not children of the bar, so hiding it alone would leave them on the screen.
void MarkToolBar::hideAll() {
    m_lineChooser->hide();
    m_colorChooser->hide();
    hide();
}

void MarkToolBar::setDragBtnEnabled(bool enabled) { m_dragBtn->setEnabled(enabled); }
bool MarkToolBar::dragBtnEnabled() const { return m_dragBtn->isEnabled(); }

// With target 2 or no component nothing is written, yet the signal and the highlight still happen.
// The write comes before the signal, so a directly connected slot already finds the new tool in
// the component.
void MarkToolBar::selectTool(unsigned tool) {
    IConfDataContainer* c = container();
    if (m_target == 0) {
        if (IWSketchpad* board = c ? c->GetWhiteBoard() : nullptr) board->SetTool(board->GetCurBoard(), tool);
    } else if (m_target == 1) {
        if (IScreenPaint* paint = c ? c->GetScreenPaint() : nullptr) paint->SetTool(tool);
    }
    emit on_markTool_clicked(tool);
    highlightTool(tool);
}

// Resets all five first, so at most one looks selected. The line and colour buttons are left out
// because they open choosers and are not tools.
void MarkToolBar::highlightTool(unsigned tool) {
    for (QPushButton* b : {m_dragBtn, m_penBtn, m_highlighterBtn, m_selectBtn, m_eraserBtn})
        b->setStyleSheet(toolSheet(b->objectName(), false));
    if (QPushButton* b = toolButton(tool)) b->setStyleSheet(toolSheet(b->objectName(), true));
}

void MarkToolBar::on_dragBtn_clicked() { selectTool(WB_TOOL_DRAG); }
void MarkToolBar::on_penBtn_clicked() { selectTool(WB_TOOL_PEN); }
void MarkToolBar::on_highlighterBtn_clicked() { selectTool(WB_TOOL_HIGHLIGHTER); }
void MarkToolBar::on_selectBtn_clicked() { selectTool(WB_TOOL_SELECT); }
void MarkToolBar::on_eraserBtn_clicked() { selectTool(WB_TOOL_ERASER); }

// Aligns the popup's right edge with the bar's, one pixel below it. A 275 by 50 bar at (100, 200)
// puts a 120 wide popup at (100 + 275 - 120, 200 + 50 + 1) = (255, 251).
void MarkToolBar::placePopup(QWidget* popup) const { popup->move(x() + width() - popup->width(), y() + height() + 1); }

void MarkToolBar::on_lineBtn_clicked() {
    // Shown before it is placed, because a widget may get its final size only when first shown and
    // placePopup needs its width.
    m_lineChooser->show();
    placePopup(m_lineChooser.get());
}

void MarkToolBar::on_colorBtn_clicked() {
    if (m_colorChooser->isVisible()) {
        m_colorChooser->hide();
        return;
    }
    m_colorChooser->show();
    placePopup(m_colorChooser.get());
}

// Takes an index, not a colour value. It serves the chooser's signal as well as showForTarget.
void MarkToolBar::on_penColor_Changed(int color) {
    m_colorChooser->hide();
    m_colorBtn->setQssState(color, true);
}
