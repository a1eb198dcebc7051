/*
 * Draws one tab from two hand-placed buttons and reports clicks to its owner through signals. It
 * neither removes itself nor decides whether it is selected: the owner answers S_CloseTab and
 * S_SelectedTab, and calls setSelectedStyle or setUnselectedStyle, which swap the whole style
 * sheet.
 */
#include "panels/tabcellform.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

#include "shell/cvllanguagemanager.h"

namespace {

// The selectors match the object names set in the constructor, so renaming a widget there loses
// its style. %3 is the image folder, giving for example
// :/new/prefix1/image/skin/CloseBtnNormal.png.
QString tabStyle(const char* background, const char* titleColour) {
    const QString img = QStringLiteral(":/new/prefix1/image/skin/");
    return QStringLiteral(
               "#TabCellForm, #TabCellForm QWidget { border-style: solid; border-width: 0px; border-radius: 0px; "
               "background: %1; }\n"
               "#TabCellForm #titleBtn { color: %2; }\n"
               "#TabCellForm #closeBtn { border-image: url(%3CloseBtnNormal.png); }\n"
               "#TabCellForm #closeBtn:hover { border-image: url(%3CloseBtnHover.png); }\n"
               "#TabCellForm #closeBtn:pressed { border-image: url(%3CloseBtnActive.png); }\n")
        .arg(QLatin1String(background), QLatin1String(titleColour), img);
}

}  // namespace

TabCellForm::TabCellForm(const QString& title, QWidget* parent) : QWidget(parent), m_title(title) {
    setObjectName(QStringLiteral("TabCellForm"));
    setFixedSize(150, 30);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QWidget(this);
    inner->setObjectName(QStringLiteral("widget"));
    layout->addWidget(inner);
    m_titleBtn = new QPushButton(inner);
    m_titleBtn->setObjectName(QStringLiteral("titleBtn"));
    // No layout manages the inner widget: 120 for the title plus 30 for the close button must add
    // up to the tab's fixed width of 150.
    m_titleBtn->setGeometry(0, 0, 120, 30);
    m_titleBtn->setMaximumHeight(30);
    m_closeBtn = new QPushButton(inner);
    m_closeBtn->setObjectName(QStringLiteral("closeBtn"));
    m_closeBtn->setGeometry(120, 0, 30, 30);
    m_closeBtn->setMaximumSize(30, 30);
    setWindowTitle(QString());
    m_closeBtn->setText(QString());

    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    connect(m_closeBtn, &QPushButton::clicked, this, &TabCellForm::SlotClickCloseBtn);
    connect(m_titleBtn, &QPushButton::clicked, this, &TabCellForm::SlotClickThis);
    setUnselectedStyle();
    // The tab filters its own events, so eventFilter sees them before QWidget's handlers do.
    // Clicks that the two buttons accept do not pass through it.
    installEventFilter(this);
    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

TabCellForm::~TabCellForm() { CVLLanguageManager::getInstance()->removeListener(this); }

void TabCellForm::setTitleText(const QString& text) { m_titleBtn->setText(text); }

QString TabCellForm::titleText() const { return m_titleBtn->text(); }

void TabCellForm::setSelectedStyle() {
    m_selected = true;
    setStyleSheet(tabStyle("white", "black"));
}

void TabCellForm::setUnselectedStyle() {
    m_selected = false;
    setStyleSheet(tabStyle("#3F434D", "#9a9a9a"));
}

// The tab stays alive here; the owner takes it out of its row and deletes it later, as this call
// is still running inside the close button's click.
void TabCellForm::SlotClickCloseBtn() { emit S_CloseTab(this); }

void TabCellForm::SlotClickThis() {
    // The window may delete this tab while handling the signal: nothing of
    // the tab is touched after it unless it is still there.
    QPointer<TabCellForm> self(this);
    emit S_SelectedTab(this);
    // Sets the look alone. m_selected changes in setSelectedStyle, which the owner calls while
    // handling the signal.
    if (self) setStyleSheet(tabStyle("white", "black"));
}

bool TabCellForm::eventFilter(QObject* watched, QEvent* event) {
    // Presses and moves on the tab itself never reach the title row behind
    // it, which would drag the window.
    if (watched == this) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseMove:
                // Both steps count: returning true skips QWidget's own handler, which would ignore
                // the event, and accepting it stops Qt from offering it to the parent widget.
                event->accept();
                return true;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
