/*
 * Runs a window of whiteboard tabs in which each tab stands for one sketchpad board. m_tabs maps
 * board id to tab; adding, selecting and closing a tab go to the sketchpad and then update the
 * map, m_currentBoardId and the tab styles. Boards closed by the sketchpad come back through a
 * plain callback, g_live and a queued signal, which drops the tab on the UI thread. Closing the
 * window or its last tab stops the sharing through the floating window. The board's drawing widget
 * is borrowed and handed back in the destructor.
 */
#include "panels/tabwhiteboardform.h"

#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "conference/iconfdatacontainer.h"
#include "panels/floatingwindow.h"
#include "panels/tabcellform.h"
#include "shell/appservices.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/imeetingwindow.h"
#include "shell/logcategories.h"
#include "shell/meetingcontroller.h"
#include "shell/meetingscreens.h"
#include "shell/meetingside.h"
#include "sketchpad/iwsketchpad.h"
#include "tools/marktoolbar.h"
#include "tools/whiteboardsave.h"
#include "vlclock/vldelaytimer.h"
#include "widgets/vlmovable.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltitlebar.h"
#include "widgets/whiteboardtitlebar.h"

// The window's fixed parts, built in code.
class Ui_TabWhiteBoardForm {
public:
    // Non-owning pointers: setupUi puts each widget and layout under the form, which deletes them
    // with itself.
    QVBoxLayout* verticalLayout = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QWidget* container = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    VlMovable* titleWidget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    WhiteBoardTitlebar* macTitleWidget = nullptr;
    QPushButton* addBtn = nullptr;
    QPushButton* saveBtn = nullptr;
    QWidget* spacer = nullptr;
    VlTitleBar* winTitleWidget = nullptr;
    QWidget* widgetContainer = nullptr;

    void setupUi(QWidget* form) {
        form->setObjectName(QStringLiteral("TabWhiteBoardForm"));
        form->resize(940, 640);
        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        verticalLayout_2 = new QVBoxLayout;
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->setSpacing(0);
        // The margin of 1 keeps the children off the form's outermost pixels, where paintEvent
        // draws the border.
        verticalLayout_2->setContentsMargins(1, 1, 1, 1);
        verticalLayout->addLayout(verticalLayout_2);

        container = new QWidget(form);
        container->setObjectName(QStringLiteral("container"));
        container->setFixedHeight(30);
        horizontalLayout_2 = new QHBoxLayout(container);
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->setSpacing(0);
        horizontalLayout_2->setContentsMargins(0, 0, 0, 0);

        titleWidget = new VlMovable(container);
        titleWidget->setObjectName(QStringLiteral("titleWidget"));
        titleWidget->setFixedHeight(30);
        horizontalLayout = new QHBoxLayout(titleWidget);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);

        macTitleWidget = new WhiteBoardTitlebar(titleWidget);
        macTitleWidget->setObjectName(QStringLiteral("macTitleWidget"));
        macTitleWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        macTitleWidget->setMinimumHeight(30);
        macTitleWidget->setAutoFillBackground(false);
        horizontalLayout->addWidget(macTitleWidget);

        addBtn = new QPushButton(titleWidget);
        addBtn->setObjectName(QStringLiteral("addBtn"));
        addBtn->setFixedSize(30, 30);
        horizontalLayout->addWidget(addBtn);
        // Takes up the free width, so the add button stays next to the tabs while the save and
        // window buttons sit at the right edge.
        horizontalLayout->addItem(new QSpacerItem(823, 15, QSizePolicy::Expanding, QSizePolicy::Minimum));
        saveBtn = new QPushButton(titleWidget);
        saveBtn->setObjectName(QStringLiteral("saveBtn"));
        saveBtn->setFixedSize(30, 30);
        horizontalLayout->addWidget(saveBtn);
        spacer = new QWidget(titleWidget);
        spacer->setObjectName(QStringLiteral("spacer"));
        spacer->setFixedSize(7, 2);
        horizontalLayout->addWidget(spacer);
        winTitleWidget = new VlTitleBar(titleWidget, true);
        winTitleWidget->setObjectName(QStringLiteral("winTitleWidget"));
        winTitleWidget->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        winTitleWidget->setMaximumWidth(100);
        horizontalLayout->addWidget(winTitleWidget);

        horizontalLayout_2->addWidget(titleWidget, 1);
        verticalLayout_2->addWidget(container);

        widgetContainer = new QWidget(form);
        widgetContainer->setObjectName(QStringLiteral("widgetContainer"));
        // Stretch 1 gives the board all the height left over by the 30 pixel title row.
        verticalLayout_2->addWidget(widgetContainer, 1);
        retranslateUi(form);
    }

    // Clears texts only, and needs the buttons to exist, so setupUi calls it last. The tab titles
    // are renewed in TabWhiteBoardForm::onLanguageChanged.
    void retranslateUi(QWidget* form) {
        form->setWindowTitle(QString());
        addBtn->setText(QString());
        saveBtn->setText(QString());
        widgetContainer->setToolTip(QString());
    }
};

namespace {

// The sketchpad's callback carries an event and a board id but no window, so it finds its receiver
// here. The window built last wins.
TabWhiteBoardForm* g_live = nullptr;

QString text(const char* key, const char* defaultText) {
    return CVLLanguageManager::getInstance()->text(QLatin1String(key), QString::fromUtf8(defaultText));
}

// A translation must keep the %1, which takes the number: 3 gives 白板3 with the default text.
QString tabTitle(int number) { return text("VL10371", "白板%1").arg(number); }

}  // namespace

TabWhiteBoardForm::TabWhiteBoardForm(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui_TabWhiteBoardForm>()) {
    g_live = this;
    ui->setupUi(this);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

    ui->macTitleWidget->setShowBorder(false);
    ui->macTitleWidget->hide();
    VlTitleBar* bar = ui->winTitleWidget;
    bar->excludeSiblingButtons();
    bar->clearHandlers();
    bar->setVisibleItems(VlTitleBar::Minimize | VlTitleBar::Maximize | VlTitleBar::Exit);
    bar->setMinHandler([this] { minBtnClicked(); });
    bar->setMaxHandler([this] { maxBtnClicked(); });
    bar->setRestoreHandler([this] { restoreBtnClicked(); });
    // Exit goes through closeBtnClicked, so it ends the sharing instead of merely hiding the
    // window.
    bar->setExitHandler([this] {
        closeBtnClicked();
        return true;
    });
    bar->setMoveWidget(this);

    ui->titleWidget->excludeButton(ui->addBtn);
    ui->titleWidget->excludeButton(ui->saveBtn);
    connect(ui->addBtn, &QPushButton::clicked, this, &TabWhiteBoardForm::addBtnClicked);
    connect(ui->saveBtn, &QPushButton::clicked, this, &TabWhiteBoardForm::saveBtnClicked);

    // The tip is in no layout; it floats over the board and is placed by hand with move().
    m_tipLabel = new QLabel(this);
    m_tipLabel->setObjectName(QStringLiteral("wbSavedTip"));
    m_tipLabel->setWordWrap(true);
    m_tipLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_tipLabel->setFixedWidth(280);
    m_tipLabel->setMinimumHeight(60);
    m_tipLabel->setMaximumHeight(80);
    m_tipLabel->setStyleSheet(QStringLiteral("background-color:black; color:#CCC; font:14px; padding:10px 16px; "));
    m_tipLabel->move(width() / 2 - m_tipLabel->width() / 2, height() / 5 - m_tipLabel->height() / 2);
    m_tipLabel->hide();
    m_tipTimer = new VLDelayTimer(this);
    m_tipTimer->setSingleShot(true);
    m_tipTimer->setInterval(kTipMs);
    // close() just hides the label, as it is not set to delete on close, so the next save can show
    // it again.
    connect(m_tipTimer, &VLDelayTimer::timeout, m_tipLabel, &QLabel::close);

    // Queued, so the tab is dropped from the event loop of this window's thread and not inside the
    // sketchpad's callback. Qt discards a pending call if the window is destroyed first.
    connect(this, &TabWhiteBoardForm::sign_CloseWbSink, this, &TabWhiteBoardForm::SlotCloseTabId, Qt::QueuedConnection);
    // The address inside the link is not opened: QLabel emits linkActivated, and the handler shows
    // the file saved last.
    connect(m_tipLabel, &QLabel::linkActivated, this, [this](const QString&) {
        if (!m_savedPath.isEmpty()) GuiCommon::showInExplorer(m_savedPath);
    });
    ui->addBtn->installEventFilter(this);

    m_boardLayout = new QVBoxLayout;
    m_boardLayout->setSpacing(0);
    m_boardLayout->setContentsMargins(0, 0, 0, 0);
    ui->widgetContainer->setLayout(m_boardLayout);
    ui->spacer->hide();

    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

// Everything that could still call into the window is cut first: the language manager, g_live and
// the sketchpad's callback. g_live is cleared only if it is this window, since a newer one may
// have replaced it.
TabWhiteBoardForm::~TabWhiteBoardForm() {
    CVLLanguageManager::getInstance()->removeListener(this);
    if (g_live == this) g_live = nullptr;
    if (IWSketchpad* board = whiteBoard()) board->SetEventCallback(nullptr);
    // The whiteboard host belongs to the meeting: it does not go with us.
    if (m_boardWidget && isAncestorOf(m_boardWidget)) {
        // Reparenting here keeps the QWidget destructor, which deletes the remaining children,
        // from taking the board widget along. If it already sits in another window, it is not
        // touched.
        m_boardLayout->removeWidget(m_boardWidget);
        m_boardWidget->setParent(nullptr);
    }
}

TabWhiteBoardForm* TabWhiteBoardForm::instance() { return g_live; }

void TabWhiteBoardForm::setDataContainer(IConfDataContainer* container) { m_container = container; }
void TabWhiteBoardForm::setMeetingManager(MeetingController* manager) { m_manager = manager; }
void TabWhiteBoardForm::setFloatingWindow(FloatingWindow* floating) { m_floating = floating; }

// Null is allowed and stops following. The old bar is disconnected first; otherwise its clicks
// would still change the tool, and passing the same bar twice would deliver each click twice.
void TabWhiteBoardForm::followMarkTools(MarkToolBar* bar) {
    if (m_markTools) disconnect(m_markTools, &MarkToolBar::on_markTool_clicked, this, nullptr);
    m_markTools = bar;
    if (bar) connect(bar, &MarkToolBar::on_markTool_clicked, this, &TabWhiteBoardForm::markTool_changed);
}
void TabWhiteBoardForm::setDataFolder(const QString& folder) { m_dataFolder = folder; }
// An empty function means the system time, which saveBtnClicked then reads at each save.
void TabWhiteBoardForm::setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

QPushButton* TabWhiteBoardForm::addBtn() const { return ui->addBtn; }
QPushButton* TabWhiteBoardForm::saveBtn() const { return ui->saveBtn; }
VlTitleBar* TabWhiteBoardForm::winTitleWidget() const { return ui->winTitleWidget; }
VlMovable* TabWhiteBoardForm::titleWidget() const { return ui->titleWidget; }
QWidget* TabWhiteBoardForm::widgetContainer() const { return ui->widgetContainer; }

// Looked up afresh on each call and null when there is no container, so callers must test the
// result.
IWSketchpad* TabWhiteBoardForm::whiteBoard() const {
    IConfDataContainer* c = m_container ? m_container : CoreServices::dataContainer();
    return c ? c->GetWhiteBoard() : nullptr;
}

MeetingController* TabWhiteBoardForm::manager() const {
    return m_manager ? m_manager.data() : MeetingSide::meetingManager();
}

// addWidget reparents the widget into this window, taking it from its former parent. Null just
// forgets it.
void TabWhiteBoardForm::setWhiteBoardWidget(QWidget* widget) {
    m_boardWidget = widget;
    if (widget) {
        m_boardLayout->addWidget(widget);
        widget->show();
    }
}

// Takes its size from the meeting window's state; without a meeting window the geometry stays as
// it was. The callback is set before show(), because showEvent may create the first board.
// SetCurBoard is skipped while m_currentBoardId is 0, as no board has been chosen yet.
void TabWhiteBoardForm::showWhiteBoard() {
    MeetingController* m = manager();
    if (IMeetingWindow* meetingUi = m ? m->meetingWindow() : nullptr) {
        if (meetingUi->isFullScreen() || meetingUi->isMaximized())
            maxBtnClicked();
        else
            restoreBtnClicked();
    }
    IWSketchpad* board = whiteBoard();
    if (board) board->SetEventCallback(&TabWhiteBoardForm::onWhiteBoardEvent);
    if (m_currentBoardId != 0 && board) board->SetCurBoard(static_cast<int>(m_currentBoardId));
    show();
}

void TabWhiteBoardForm::onWhiteBoardEvent(int event, uint32_t id) {
    // An event that comes when no window exists is dropped. The rest is left to the queued signal,
    // so no tab or map is touched here.
    if (event != WB_EVENT_BOARD_CLOSED || g_live == nullptr) return;
    emit g_live->sign_CloseWbSink(id);
}

void TabWhiteBoardForm::showEvent(QShowEvent* event) {
    // Arms the close handling again, since closeBtnClicked switched it off when the window was
    // last closed.
    m_stopOnClose = true;
    ui->titleWidget->setMoveWidget(this);
    // The window always tries to open with a board, also when it is shown again after its tabs
    // were all closed.
    if (m_tabs.isEmpty()) addBtnClicked();
    QWidget::showEvent(event);
}

void TabWhiteBoardForm::closeEvent(QCloseEvent* event) {
    // A close from outside, such as a system shortcut, must also end the sharing. closeBtnClicked
    // clears the flag first, so if stopping the share closes this window again, that second close
    // takes the plain path and does not stop twice.
    if (m_stopOnClose) {
        closeBtnClicked();
        event->accept();
        return;
    }
    QWidget::closeEvent(event);
}

void TabWhiteBoardForm::closeBtnClicked() {
    m_stopOnClose = false;
    stopSharing();
}

void TabWhiteBoardForm::stopSharing() {
    // A floating window set by setFloatingWindow comes before the controller's. With neither,
    // nothing is stopped.
    FloatingWindow* floating = m_floating;
    if (!floating) {
        MeetingController* m = manager();
        floating = m ? m->getFloatingWindow() : nullptr;
    }
    if (floating) floating->stopBtnClicked();
}

void TabWhiteBoardForm::minBtnClicked() { showMinimized(); }

// Enlarges by geometry, not by window state, so isMaximized() of this window does not tell the
// mode; the visible title bar button does. A full-screen meeting gives the primary geometry,
// anything else the available one.
void TabWhiteBoardForm::maxBtnClicked() {
    MeetingController* m = manager();
    IMeetingWindow* meetingUi = m ? m->meetingWindow() : nullptr;
    setGeometry(meetingUi && meetingUi->isFullScreen() ? MeetingScreens::primaryGeometry()
                                                       : MeetingScreens::availableGeometry());
    VlTitleBar* bar = ui->winTitleWidget;
    bar->restoreButton()->show();
    bar->maxButton()->hide();
    bar->restoreButton()->repaint();
    ui->titleWidget->setMovable(false);
    // The two buttons have just changed places under the pointer. Clearing the attribute keeps a
    // hover look from sticking to either of them.
    bar->restoreButton()->setAttribute(Qt::WA_UnderMouse, false);
    bar->maxButton()->setAttribute(Qt::WA_UnderMouse, false);
}

void TabWhiteBoardForm::restoreBtnClicked() {
    ui->titleWidget->setMovable(true);
    const QRect screen = MeetingScreens::primaryGeometry();
    // Centres a 960 x 640 window: on a 1920 x 1080 screen x = 960 - 480 = 480 and y = 540 - 320 =
    // 220.
    const int x = static_cast<int>(screen.width() * 0.5 - 960 * 0.5);
    const int y = static_cast<int>(screen.height() * 0.5 - 640 * 0.5);
    setGeometry(x, y, 960, 640);
    VlTitleBar* bar = ui->winTitleWidget;
    bar->restoreButton()->hide();
    bar->maxButton()->show();
    bar->maxButton()->repaint();
}

void TabWhiteBoardForm::addBtnClicked() {
    IWSketchpad* board = whiteBoard();
    const int made = board ? board->NewBoard(0) : 0;
    // 0 means no board was made; no tab is added and the counter does not advance.
    if (made == 0) return;
    const DWORD id = static_cast<DWORD>(made);
    // Closing a tab does not lower the counter, so titles are not reused: with 1, 2 and 3 open and
    // 2 closed, the next tab is 4.
    ++m_tabCounter;
    const QString title = tabTitle(m_tabCounter);
    auto* tab = new TabCellForm(title, this);
    // Must come before m_tabs.insert: the size is then the number of tabs already in the row. The
    // first tab goes to index 0, the second to 1, so the tabs stay in order ahead of the add
    // button.
    ui->horizontalLayout->insertWidget(m_tabs.size(), tab);
    m_tabs.insert(id, tab);
    tab->setTitleText(title);
    // The number is kept so that onLanguageChanged can rebuild the title in another language.
    tab->setIndex(m_tabCounter);
    connect(tab, &TabCellForm::S_CloseTab, this, &TabWhiteBoardForm::SlotCloseTab);
    connect(tab, &TabCellForm::S_SelectedTab, this, &TabWhiteBoardForm::SlotSelectedTab);
    m_currentBoardId = id;
    updateAddButton();
    markSelectedTab(tab);
}

void TabWhiteBoardForm::updateAddButton() { ui->addBtn->setVisible(m_tabs.size() < kMaxTabs); }

// Goes over all tabs, so at most one is left selected; a tab not in the map leaves them all
// unselected.
void TabWhiteBoardForm::markSelectedTab(TabCellForm* tab) {
    for (auto it = m_tabs.cbegin(); it != m_tabs.cend(); ++it) {
        if (it.value() == tab)
            it.value()->setSelectedStyle();
        else
            it.value()->setUnselectedStyle();
    }
}

void TabWhiteBoardForm::SlotSelectedTab(TabCellForm* form) {
    for (auto it = m_tabs.cbegin(); it != m_tabs.cend(); ++it) {
        // The map is keyed by board id, so the tab is searched by value; a form no longer in it is
        // ignored.
        if (it.value() != form) continue;
        if (IWSketchpad* board = whiteBoard()) board->SetCurBoard(static_cast<int>(it.key()));
        m_currentBoardId = it.key();
        markSelectedTab(form);
        return;
    }
}

void TabWhiteBoardForm::dropTab(DWORD id) {
    // take() removes the entry at once, so a second call for the same board finds null and does
    // nothing.
    TabCellForm* tab = m_tabs.take(id);
    if (!tab) return;
    ui->horizontalLayout->removeWidget(tab);
    // Layouts do not own widgets, so the tab would stay visible in the title row until its
    // deletion; losing its parent also hides it.
    tab->setParent(nullptr);
    // Later: the tab may be inside its own click handler.
    tab->deleteLater();
}

void TabWhiteBoardForm::SlotCloseTab(TabCellForm* form) {
    // 0 is the answer for a form not in the map, such as one whose tab was dropped already.
    const DWORD id = m_tabs.key(form, 0);
    if (id == 0 || !m_tabs.contains(id)) return;
    // The tab goes before CloseBoard is called, so a closed event for this board later finds no
    // entry in SlotCloseTabId.
    dropTab(id);
    IWSketchpad* board = whiteBoard();
    if (board) board->CloseBoard(static_cast<int>(id));
    if (m_tabs.isEmpty()) {
        // The last board closed here ends the sharing.
        stopSharing();
        return;
    }
    // The open board with the highest id becomes current, whichever was current before: with 1, 2
    // and 3 open and 2 current, closing 1 selects 3.
    const DWORD highest = m_tabs.lastKey();
    if (board) board->SetCurBoard(static_cast<int>(highest));
    m_currentBoardId = highest;
    markSelectedTab(m_tabs.value(highest));
    if (m_tabs.size() >= 2) updateAddButton();
}

// Serves boards that the sketchpad reports closed. For a tab closed in SlotCloseTab the id is
// already gone and nothing happens.
void TabWhiteBoardForm::SlotCloseTabId(DWORD dwWBID) { dropTab(dwWBID); }

void TabWhiteBoardForm::markTool_changed(FS_UINT32 toolType) {
    if (toolType == m_currentTool) return;
    IWSketchpad* board = whiteBoard();
    // SetTool works per board, so the choice is passed to each open one, not just the current.
    for (auto it = m_tabs.cbegin(); it != m_tabs.cend(); ++it) {
        qCDebug(lcMeeting) << "TabWhiteBoardForm::markTool_changed board" << it.key();
        if (board) board->SetTool(static_cast<int>(it.key()), toolType);
    }
    m_currentTool = toolType;
}

void TabWhiteBoardForm::saveBtnClicked() {
    IWSketchpad* board = whiteBoard();
    if (!board) return;
    const int current = board->GetCurBoard();
    // The sketchpad's own current board decides what is saved, not m_currentBoardId. Without a tab
    // for it there is no title to name the file, and nothing is saved.
    TabCellForm* tab = current > 0 ? m_tabs.value(static_cast<DWORD>(current), nullptr) : nullptr;
    if (!tab) return;
    const QString folder = m_dataFolder.isEmpty() ? AppServices::dataDirectory() : m_dataFolder;
    const QDateTime now = m_now ? m_now() : QDateTime::currentDateTime();
    // Uses title(), fixed when the tab was made, not the shown text, so a board's file prefix
    // stays the same after a language change.
    const QString prefix = WhiteboardSave::fileNamePart(tab->title()) + QStringLiteral("_");
    const WhiteboardSave::Result result = WhiteboardSave::save(
        folder, prefix, now,
        [board, current](const std::u16string& path) -> long { return board->SaveBoard(current, 3, path.c_str()); });
    if (result.saved) {
        m_savedPath = result.path;
        m_tipLabel->setTextFormat(Qt::RichText);
        // The tip is rich text because of its link, so the file name is escaped; an & or < in it
        // would otherwise be read as markup.
        m_tipLabel->setText(text("VL10362", "电子白板_") + result.name.toHtmlEscaped() +
                            text("VL10010", ".tiff已保存。打开") + QStringLiteral(" ") +
                            QStringLiteral("<a style='color:#00AEFF;' href='https://www.velmora.example/wb'> ") +
                            text("VL10265", "文件夹") + QStringLiteral("</a>"));
    } else {
        m_tipLabel->setTextFormat(Qt::PlainText);
        m_tipLabel->setText(text("VL90047", "白板保存失败。"));
    }
    // Worked out at each save, as the window may have been resized: at 960 wide the 280 wide label
    // starts at 480 - 140 = 340.
    m_tipLabel->move(width() / 2 - m_tipLabel->width() / 2, height() / 2 - m_tipLabel->height() / 2);
    m_tipLabel->show();
    // Brings the label above its sibling widgetContainer, whose board would otherwise cover it.
    m_tipLabel->raise();
    m_tipTimer->start();
}

void TabWhiteBoardForm::onLanguageChanged() {
    // Changes the shown text alone; the tab's title() keeps its first wording. The constructor's
    // call finds no tabs and does nothing.
    for (auto it = m_tabs.cbegin(); it != m_tabs.cend(); ++it) it.value()->setTitleText(tabTitle(it.value()->index()));
}

bool TabWhiteBoardForm::eventFilter(QObject* watched, QEvent* event) {
    // Qt sends Move after the position has changed, so the layout still places the button; what is
    // skipped is the button's own handling of the event.
    if (watched == ui->addBtn && event->type() == QEvent::Move) {
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TabWhiteBoardForm::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setPen(QColor(77, 77, 77));
    const QRect r = event->rect();
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    painter.drawLine(r.bottomLeft(), r.bottomRight());
}
