#include "tools/colorchooseui.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "conference/iconfdatacontainer.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "sketchpad/iwsketchpad.h"
#include "tools/markcolors.h"

namespace {
// Button index by place: the first row 1-6, the second 11, 10, 7, 8, 12, 9.
constexpr int kRows[2][6] = {{1, 2, 3, 4, 5, 6}, {11, 10, 7, 8, 12, 9}};
}  // namespace

ColorChooseUI::ColorChooseUI(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ColorChooseUI"));
    resize(200, 80);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QWidget(this);
    inner->setObjectName(QStringLiteral("widget"));
    layout->addWidget(inner);
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 6; ++col) {
            const int index = kRows[row][col];
            auto* button = new QPushButton(inner);
            button->setObjectName(QStringLiteral("colorBtn_%1").arg(index));
            button->setGeometry(14 + 30 * col, 14 + 30 * row, 20, 20);
            m_buttons[index - 1] = button;
            connect(button, &QPushButton::clicked, this, [this, index] { applyColor(index); });
        }
    }
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Popup);
    setWindowOpacity(0.7);
    CVLLanguageManager::getInstance()->addListener(this);
}

ColorChooseUI::~ColorChooseUI() { CVLLanguageManager::getInstance()->removeListener(this); }

IConfDataContainer* ColorChooseUI::container() const {
    return m_container ? m_container : CoreServices::dataContainer();
}

QPushButton* ColorChooseUI::colorButton(int index) const {
    return index >= 1 && index <= markcolors::kCount ? m_buttons[index - 1] : nullptr;
}

void ColorChooseUI::applyColor(int index) {
    if (index < 1 || index > markcolors::kCount) return;
    const uint32_t colour = markcolors::kMarkColors[index];
    IConfDataContainer* c = container();
    if (m_target == 0) {
        if (IWSketchpad* board = c ? c->GetWhiteBoard() : nullptr) board->SetColor(board->GetCurBoard(), colour);
    } else if (m_target == 1) {
        if (IScreenPaint* paint = c ? c->GetScreenPaint() : nullptr) paint->SetColor(colour);
    }
    emit colorChange_signal(index);
}
