// PollsImpl: process-wide object behind the meeting polls (context property);
// no members until the in-meeting panels issue fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class PollsImpl : public QObject {
    Q_OBJECT
public:
    static PollsImpl* createInstance();
    static PollsImpl* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~PollsImpl() override;

signals:
    // The number of polls the local participant has not answered.
    void noPollCountChanged(int count);

private:
    explicit PollsImpl(QObject* parent = nullptr);
};
