// PollsTipsWinMgr: manager of the poll tip (PollTipsWin.qml, context property
// "O_PollsTipsWinMgr"), which tells that a participant launched a poll. The
// in-meeting controller sets the poll and the launcher's name before showing it.
//
// Thread: the UI thread.
#pragma once

#include <QString>

#include "shell/vlquickwinmgr.h"

class PollsTipsWinMgr : public VlQuickWinMgr {
    Q_OBJECT
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(int pollId READ pollId WRITE setPollId NOTIFY pollIdChanged)
public:
    static PollsTipsWinMgr* createInstance();
    static PollsTipsWinMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    explicit PollsTipsWinMgr(QObject* parent = nullptr);
    ~PollsTipsWinMgr() override;

    void onHidden() override {}
    void createWindow() override;

    // The launcher's display name.
    QString content() const { return m_content; }
    void setContent(const QString& content);
    int pollId() const { return m_pollId; }
    void setPollId(int id);

signals:
    void contentChanged(QString content);
    void pollIdChanged(int pollsId);

private:
    QString m_content;
    int m_pollId = 0;
};
