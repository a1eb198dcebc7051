// WelcomeBaseDlg: the small frameless window of the welcome container and
// the join dialog: a title bar (title, minimise, exit, back) over a page
// stack inside a drag area. Enter and Return run defaultAction; the exit
// button runs the close handler only.
//
// Thread: the UI thread.
#pragma once

#include <QDialog>
#include <QVector>
#include <functional>
#include <memory>

#include "shell/ilanguagechangelistener.h"

class QAbstractButton;
class QStackedWidget;
class VlMovable;
class WelcomeTitlebar;
class WelcomeBaseDlgPrivate;

class WelcomeBaseDlg : public QDialog, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit WelcomeBaseDlg(QWidget* parent = nullptr);
    ~WelcomeBaseDlg() override;

    virtual bool isContainer() { return false; }
    virtual void goBack() {}
    // Run by the shell before it shows the window.
    virtual void prepareShow() {}
    // Run by rejectAndClose before the window closes.
    virtual void prepareClose() {}
    virtual void defaultAction() {}

    void rejectAndClose();
    // Brings the window up; whether it was already the active window.
    bool showAndActivate();
    void setCloseHandler(std::function<void()> handler);
    bool hasCloseHandler() const;
    QStackedWidget* stackedWidget() const;
    WelcomeTitlebar* titleBar() const;
    void setTitleText(const QString& text);
    void setBackVisible(bool visible);
    void setMinVisible(bool visible);
    void excludeFromDrag(const QVector<QAbstractButton*>& buttons);

    void onLanguageChanged() override {}

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<WelcomeBaseDlgPrivate> d;
};
