// JoinMeetingWidget: the join page: meeting number, name and the join button,
// which asks the meeting driver to join through the signal hub.
//
// Thread: the UI thread.
#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

class JoinMeetingWidget : public QWidget {
    Q_OBJECT
public:
    explicit JoinMeetingWidget(QWidget* parent = nullptr);
    void fillAndJoin(const QString& number, const QString& name);
    QString number() const;
    QString name() const;

private:
    void join();

    QLineEdit* m_pNumber;
    QLineEdit* m_pName;
    QPushButton* m_pJoin;
};
