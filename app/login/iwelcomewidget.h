// IWelcomeWidget: a page of the welcome windows. The host prepares it
// (init), makes it current (activate), forwards Enter (defaultAction) and
// keeps window drags off its buttons; the page reports when it is busy.
//
// Thread: the UI thread.
#pragma once

#include <QVector>
#include <QWidget>

class QAbstractButton;

class IWelcomeWidget : public QWidget {
    Q_OBJECT
public:
    explicit IWelcomeWidget(QWidget* parent = nullptr) : QWidget(parent) {}

    // The hosting window; not owned.
    void setHostWindow(QWidget* host) { m_pHostWindow = host; }
    QWidget* hostWindow() const { return m_pHostWindow; }

    // Safe to repeat: run each time the host is about to show itself.
    virtual bool init() = 0;
    virtual void activate() = 0;
    virtual void defaultAction() = 0;
    virtual QVector<QAbstractButton*> buttons() = 0;

signals:
    void startLoading();
    void endLoading();
    void onBack();

private:
    QWidget* m_pHostWindow = nullptr;
};
