#include "login/joinmeetingwidget.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/vlsignaler.h"

JoinMeetingWidget::JoinMeetingWidget(QWidget* parent)
    : QWidget(parent), m_pNumber(new QLineEdit(this)), m_pName(new QLineEdit(this)), m_pJoin(new QPushButton(this)) {
    m_pNumber->setObjectName("joinMeetingNumber");
    m_pName->setObjectName("joinMeetingName");
    m_pJoin->setObjectName("joinMeetingButton");
    m_pJoin->setText("Join");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pNumber);
    layout->addWidget(m_pName);
    layout->addWidget(m_pJoin);
    connect(m_pJoin, &QPushButton::clicked, this, &JoinMeetingWidget::join);
}

void JoinMeetingWidget::fillAndJoin(const QString& number, const QString& name) {
    m_pNumber->setText(number);
    m_pName->setText(name);
    m_pJoin->click();
}

QString JoinMeetingWidget::number() const { return m_pNumber->text(); }
QString JoinMeetingWidget::name() const { return m_pName->text(); }

void JoinMeetingWidget::join() {
    bool ok = false;
    const int number = m_pNumber->text().trimmed().toInt(&ok);
    MeetingRequest request(ok ? number : 0, m_pName->text(), QString());
    emit VLSignaler::getInstance()->sig_meeting_joinRequest(request);
}
