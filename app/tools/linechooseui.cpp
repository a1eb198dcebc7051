#include "tools/linechooseui.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "conference/iconfdatacontainer.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "sketchpad/iwsketchpad.h"

LineChooseUI::LineChooseUI(QWidget* parent) : QWidget(parent) {
    if (objectName().isEmpty()) setObjectName(QStringLiteral("LineChooseUI"));
    resize(206, 141);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QWidget(this);
    inner->setObjectName(QStringLiteral("widget"));
    layout->addWidget(inner);
    for (int i = 0; i < kWidths; ++i) {
        const int y = 10 + 20 * i;
        m_widthLabels[i] = new QLabel(inner);
        m_widthLabels[i]->setObjectName(QStringLiteral("widthLabel_%1").arg(i + 1));
        m_widthLabels[i]->setGeometry(19, y, 16, 16);
        m_widthBtns[i] = new QPushButton(inner);
        m_widthBtns[i]->setObjectName(QStringLiteral("widthBtn_%1").arg(i + 1));
        m_widthBtns[i]->setGeometry(42, y, 55, 16);
        if (i >= kStyles) continue;
        m_styleLabels[i] = new QLabel(inner);
        m_styleLabels[i]->setObjectName(QStringLiteral("styleLabel_%1").arg(i + 1));
        m_styleLabels[i]->setGeometry(111, y, 16, 16);
        m_styleBtns[i] = new QPushButton(inner);
        m_styleBtns[i]->setObjectName(QStringLiteral("styleBtn_%1").arg(i + 1));
        m_styleBtns[i]->setGeometry(134, y, 55, 16);
    }
    m_styleLabels[0]->setScaledContents(true);
    QMetaObject::connectSlotsByName(this);

    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Popup);
    setWindowOpacity(0.7);
    showWidthMark(1);
    showStyleMark(0);
    CVLLanguageManager::getInstance()->addListener(this);
}

LineChooseUI::~LineChooseUI() { CVLLanguageManager::getInstance()->removeListener(this); }

IConfDataContainer* LineChooseUI::container() const {
    return m_container ? m_container : CoreServices::dataContainer();
}

QPushButton* LineChooseUI::widthButton(int width) const {
    return width >= 1 && width <= kWidths ? m_widthBtns[width - 1] : nullptr;
}
QPushButton* LineChooseUI::styleButton(int style) const {
    return style >= 0 && style < kStyles ? m_styleBtns[style] : nullptr;
}
QLabel* LineChooseUI::widthMark(int width) const {
    return width >= 1 && width <= kWidths ? m_widthLabels[width - 1] : nullptr;
}
QLabel* LineChooseUI::styleMark(int style) const {
    return style >= 0 && style < kStyles ? m_styleLabels[style] : nullptr;
}

void LineChooseUI::showWidthMark(int width) {
    for (QLabel* label : m_widthLabels) label->hide();
    if (QLabel* mark = widthMark(width)) mark->show();
}

void LineChooseUI::showStyleMark(int style) {
    for (QLabel* label : m_styleLabels) label->hide();
    if (QLabel* mark = styleMark(style)) mark->show();
}

void LineChooseUI::applyWidth(int width) {
    IConfDataContainer* c = container();
    if (m_target == 0) {
        if (IWSketchpad* board = c ? c->GetWhiteBoard() : nullptr) board->SetLineWidth(board->GetCurBoard(), width);
    } else if (m_target == 1) {
        if (IScreenPaint* paint = c ? c->GetScreenPaint() : nullptr) paint->SetLineWidth(width);
    }
    showWidthMark(width);
}

void LineChooseUI::applyStyle(int style) {
    IConfDataContainer* c = container();
    if (m_target == 0) {
        if (IWSketchpad* board = c ? c->GetWhiteBoard() : nullptr) board->SetLineStyle(board->GetCurBoard(), style);
    } else if (m_target == 1) {
        if (IScreenPaint* paint = c ? c->GetScreenPaint() : nullptr) paint->SetLineStyle(style);
    }
    showStyleMark(style);
}
