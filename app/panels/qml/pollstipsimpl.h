// PollsTipsImpl: the actions of the poll tip's two buttons (QML type
// PollsTipsImpl; each tip content makes its own): later lists the poll and
// closes the tip, voteNow opens the poll in the polls window.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <memory>

class PollsTipsImplPrivate;

class PollsTipsImpl : public QObject {
    Q_OBJECT
public:
    explicit PollsTipsImpl(QObject* parent = nullptr);
    ~PollsTipsImpl() override;

    Q_INVOKABLE bool later(int pollId);
    Q_INVOKABLE bool voteNow(int pollId);

private:
    std::unique_ptr<PollsTipsImplPrivate> d;
};
