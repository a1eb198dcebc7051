// What the application road tests do on the welcome window as a user does:
// clicks and keys go through the window, which hands them on as a real one
// does (a click moves the focus, keys go to the focus widget).
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "login/welcomecontainer.h"

namespace roadtest {

// A left click at the widget's centre.
inline void ClickWidget(QWidget* widget) {
    QWidget* top = widget->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, widget->rect().center()));
}

inline void Type(QWindow* window, const QString& text) {
    for (const QChar c : text) QTest::keyClick(window, c.toLatin1());
}

inline void OpenLoginPage(WelcomeContainer* welcome) {
    if (welcome->page() == WelcomeContainer::LoginPage) return;
    auto* login = welcome->findChild<QPushButton*>(QStringLiteral("loginBtn"));
    ASSERT_NE(nullptr, login);
    ClickWidget(login);
    ASSERT_EQ(WelcomeContainer::LoginPage, welcome->page());
}

// Clicks the e-mail field, replaces its text, tabs to the password field and
// types the password.
inline void FillSignInFields(WelcomeContainer* welcome, const QString& email, const QString& password) {
    QWindow* window = welcome->windowHandle();
    auto* emailField = welcome->findChild<QLineEdit*>(QStringLiteral("login_username"));
    auto* passwordField = welcome->findChild<QLineEdit*>(QStringLiteral("login_password"));
    ASSERT_NE(nullptr, emailField);
    ASSERT_NE(nullptr, passwordField);
    ClickWidget(emailField);
    ASSERT_EQ(emailField, welcome->focusWidget());
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    Type(window, email);
    QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_EQ(passwordField, welcome->focusWidget());
    Type(window, password);
    // The keys reached the fields.
    ASSERT_EQ(email, emailField->text());
    ASSERT_EQ(password, passwordField->text());
}

}  // namespace roadtest
