// CChatDisplayer: the read-only rich-text view of the meeting chat. Each
// message becomes one block: a header (who wrote to whom, and when) and the
// body in the sender's font and colour. Names and bodies are escaped; only
// the emoticon handler turns known tokens into pictures. Every message is
// kept as a record, so a language switch renders the history again from the
// records instead of rewriting users' text. With the message settings asking
// for it, each message is appended as one UTF-8 entry to the day's chat log;
// while this client controls a Bramble device the chat and the message at
// the top of the view are mirrored to it.
//
// Thread: the UI thread.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QTextBrowser>
#include <functional>
#include <vector>

#include "shell/ilanguagechangelistener.h"

class IConfDataContainer;
class CChatDisplayerPrivate;

// One rendered message: where it stands in the document and what it was.
struct ChatRecord {
    int startPos = 0;
    int endPos = 0;
    int messageIndex = 0;
    qint64 receivedAt = 0;  // UTC milliseconds since 1970
    QDateTime localTime;    // the time shown in the header
    int srcUserId = 0;
    int dstUserId = 0;
    QColor color;
    QString msg;
    long srcLiveUserId = 0;
    QString srcLiveUserName;
    long dstLiveUserId = 0;
    QString dstLiveUserName;
    QFont font;
    QString html;  // as last rendered
};

class CChatDisplayer : public QTextBrowser, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit CChatDisplayer(QWidget* parent = nullptr);
    ~CChatDisplayer() override;

    void setEmotionHandler(std::function<QString(QString)> handler);
    void enableSelectAll();
    void onLanguageChanged() override;

    // Where participants, configuration and room are read; unset, the
    // application's container.
    void setDataContainer(IConfDataContainer* container);
    // The wall clock of the headers and records (tests set a fixed one).
    void setClock(std::function<QDateTime()> clock);

    quint32 messageCount() const;
    const std::vector<ChatRecord>& records() const;
    // The chat log being written, empty when none.
    QString chatFileName() const;
    QAction* copyAction() const;
    QAction* selectAllAction() const;
    QMenu* contextMenu() const;
    // Tests: run the context menu without its modal loop.
    void setContextMenuRunner(std::function<void(QMenu*, QPoint)> runner);

signals:
    void clickUserName(QString target);

public slots:
    void recvMessage(int srcUserId, int dstUserId, QColor color, QString msg, long nSrcLiveUserID,
                     QString strSrcLiveUserName, long nDstLiveUserID, QString strDstLiveUserName, QFont font);
    void onScroll(int value);
    void msgSettingChange();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    friend class CChatDisplayerPrivate;
    CChatDisplayerPrivate* d;
};
