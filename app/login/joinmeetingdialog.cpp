#include "login/joinmeetingdialog.h"

#include <QVBoxLayout>

#include "login/joinmeetingwidget.h"

JoinMeetingDialog::JoinMeetingDialog(QWidget* parent) : WelcomeBaseDlg(parent), m_pJoin(new JoinMeetingWidget(this)) {
    setWindowTitle("Velmora");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pJoin);
}
