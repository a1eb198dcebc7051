/*
 * Builds a row of two labels, a round avatar holding one letter and a name beside it, and fills
 * both from a single string. The constructor makes the labels once, with an expanding spacer
 * behind them that keeps them at the left. After that, setName changes only text, style and
 * tooltip, so it can be called again for another participant. The constructor's addListener and
 * the destructor's removeListener must stay paired.
 */
#include "devices/screens/r7sscreenbaselistcell.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>

#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"

R7SScreenBaseListcell::R7SScreenBaseListcell(QWidget* parent) : QWidget(parent) {
    if (objectName().isEmpty()) setObjectName(QStringLiteral("R7SScreenBaseListcell"));
    resize(360, 40);
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("horizontalLayoutWidget"));
    box->setGeometry(0, 0, 361, 41);
    auto* layout = new QHBoxLayout(box);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    m_logo = new QLabel(box);
    m_logo->setObjectName(QStringLiteral("r7sscreecell_base_namelogo"));
    m_logo->setFixedSize(35, 35);
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->setTextFormat(Qt::PlainText);
    m_name = new QLabel(box);
    m_name->setObjectName(QStringLiteral("r7sscreecell_base_name"));
    m_name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_name->setFixedHeight(35);
    // Names come from other participants: never read as rich text.
    m_name->setTextFormat(Qt::PlainText);
    layout->addWidget(m_logo);
    layout->addWidget(m_name);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    setAttribute(Qt::WA_AlwaysShowToolTips);
    CVLLanguageManager::getInstance()->addListener(this);
}

R7SScreenBaseListcell::~R7SScreenBaseListcell() { CVLLanguageManager::getInstance()->removeListener(this); }

void R7SScreenBaseListcell::setName(const QString& name) {
    QString first = name.left(1);
    // Only ASCII letters are raised: "anna" gives "A", while "élan" keeps "é". The isEmpty test
    // comes first because first[0] needs a character; an empty name leaves the avatar without a
    // letter.
    if (!first.isEmpty() && first[0] >= QLatin1Char('a') && first[0] <= QLatin1Char('z')) first = first.toUpper();
    m_logo->setText(first);
    // A radius of 17 is about half of the label's fixed 35 pixels, which makes the square a
    // circle.
    m_logo->setStyleSheet(
        QStringLiteral("color:white; border-style:solid;border-width:2px;border-color:white;border-radius:17px;%1")
            .arg(GuiCommon::headColorStyleSheet(name)));
    m_name->setText(QFontMetrics(m_name->font()).elidedText(name, Qt::ElideRight, 100));
    // Tooltips guess rich text: the name goes in escaped, inside markup, so
    // it always shows as written.
    m_name->setToolTip(QStringLiteral("<p style='white-space:pre'>%1</p>").arg(name.toHtmlEscaped()));
}
