#include "login/welcomecontainer.h"

#include <QCloseEvent>
#include <QDebug>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "login/joinmeetingwidget.h"
#include "login/loginimpl.h"

WelcomeContainer::WelcomeContainer(QWidget* parent)
    : WelcomeBaseDlg(parent), m_pPages(new QStackedWidget(this)), m_pJoin(new JoinMeetingWidget(this)) {
    setObjectName("WelcomeContainer");
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle("Velmora");
    resize(720, 480);
    auto* layout = new QVBoxLayout(this);
    auto* product = new QLabel("Velmora", this);
    product->setObjectName("welcomeProductName");
    product->setAlignment(Qt::AlignCenter);
    QFont font = product->font();
    font.setPointSize(28);
    product->setFont(font);
    layout->addWidget(product);
    m_pPages->addWidget(new QWidget(m_pPages));  // start
    m_pPages->addWidget(new QWidget(m_pPages));  // login
    m_pPages->addWidget(m_pJoin);                // join
    layout->addWidget(m_pPages, 1);
}

void WelcomeContainer::startAutoLogin() {
    ++m_autoLogins;
    setPage(1);
    if (m_pLoginImpl) m_pLoginImpl->loginWithSavedAccount();
}

void WelcomeContainer::setPage(int page) {
    if (page >= 0 && page < m_pPages->count()) m_pPages->setCurrentIndex(page);
}

int WelcomeContainer::page() const { return m_pPages->currentIndex(); }

void WelcomeContainer::closeEvent(QCloseEvent* event) {
    if (m_closeHandler && !m_inCloseHandler) {
        m_inCloseHandler = true;
        // The handler closes the window itself; copy it, it may replace itself.
        std::function<void()> handler = m_closeHandler;
        handler();
        m_inCloseHandler = false;
    }
    event->accept();
}

void WelcomeContainer::paintEvent(QPaintEvent* event) {
    WelcomeBaseDlg::paintEvent(event);
    if (!m_painted) {
        m_painted = true;
        // The start-up benchmark waits for this line.
        qDebug() << "welcome window painted";
    }
}
