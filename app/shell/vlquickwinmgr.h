// VlQuickWinMgr: base of the managers of the program's QML windows. The rest
// of the program opens, activates, minimises and closes a window only through
// its manager; the manager loads the window document on the first show and
// drives it with signals, and the document reports back with setShowState.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QUrl>

class QQmlApplicationEngine;

class VlQuickWinMgr : public QObject {
    Q_OBJECT
public:
    explicit VlQuickWinMgr(QObject* parent = nullptr);
    ~VlQuickWinMgr() override;

    Q_INVOKABLE bool showState() const { return m_showState; }
    Q_INVOKABLE void setShowState(bool bol);

    // Forward a request to the document.
    virtual void close();
    virtual void immediateClose();
    virtual void minimize();
    virtual void normal();
    virtual void disVisible();
    virtual void visible();
    virtual void destroyWin();
    virtual void onHidden();
    virtual void onShown();
    // Opens the window, or asks a shown one to activate itself.
    virtual void show();
    // Loads the window document into the application's QML engine.
    virtual void createWindow() = 0;

    bool isCreated() const { return m_created; }
    // The loaded document is a window without content (its root's
    // "placeholder" property): show() leaves it closed.
    bool isPlaceholder() const { return m_placeholder; }

    // The engine the window documents load into: the program's QML engine
    // sets itself here while it lives. Null when there is none.
    static QQmlApplicationEngine* engine();
    static void setEngine(QQmlApplicationEngine* engine);

signals:
    void signalClose();
    void signalShow();
    void signalActive();
    void signalImmediateClose();
    void signalDestroy();
    void signalMinimize();
    void signalNormal();
    void signalDisVisible();
    void signalVisible();

protected:
    // Loads url into the application's QML engine; false without an engine
    // or when the document did not load.
    bool loadDocument(const QUrl& url);

private:
    bool m_showState = false;
    bool m_created = false;
    bool m_placeholder = false;
};
