// MessageboxManage: the process-wide queue of non-blocking message boxes.
// Callers hand over a request with a reply callback and return at once; the
// queue shows one box at a time, the one with the lowest id (equal ids in
// order of arrival), modal, and hides the others until it is answered. The
// number of queued boxes goes to the tray, whose menu is off while any waits.
//
// Thread: the UI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QVector>

#include "widgets/messageboxinfo.h"

class MeessageBoxCell;

struct MessageBoxItem {
    int id = 0;
    MeessageBoxCell* box = nullptr;  // deletes itself when closed
    // Only for placement; a parent that dies meanwhile is noticed.
    QPointer<QWidget> parent;
    bool hadParent = false;
    MessageBoxCallback callback;
    QPoint position;
};

class MessageboxManage : public QObject {
    Q_OBJECT
public:
    static MessageboxManage* getInstance();

    void showInformation(MessageBoxInfo info);
    void showQuestion(MessageBoxInfo info);
    void showCustomQuestion(MessageBoxCustomInfo info);
    void showNext();
    // Closes every queued box without an answer.
    void closeAll();

signals:
    // The number of queued boxes, each time the queue moves on; the
    // application hands it to the tray.
    void queuedCountChanged(int count);

public slots:
    void onMessageBoxClosed(QObject* obj);

private:
    MessageboxManage() = default;
    MeessageBoxCell* makeBox(const QString& title, const QString& text, int focusButton, int iconType);
    void enqueue(MeessageBoxCell* box, int id, QWidget* parent, MessageBoxCallback callback, const QPoint& position);
    void place(const MessageBoxItem& item) const;

    QVector<MessageBoxItem> m_queue;
};
