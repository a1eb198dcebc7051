// The records of a message-box request: the reply handed to the caller's
// callback and the request itself, passed by value.
#pragma once

#include <QPoint>
#include <QString>
#include <functional>

class QWidget;

// 0 for the left button (Yes), 1 for the right one (No).
enum MessageBoxReply : int {
    MessageBoxReplyYes = 0,
    MessageBoxReplyNo = 1,
};

using MessageBoxCallback = std::function<void(MessageBoxReply)>;

struct MessageBoxInfo {
    int id = 0;  // the lowest id is shown first
    MessageBoxCallback callback;
    QString title;              // window title only: the title bar shows no text
    QString text;               // already translated; shown as plain text
    int focusButton = 1;        // 0 Yes, 1 No, other values: Enter does nothing
    QWidget* parent = nullptr;  // centred over, not owned; may die meanwhile
    int iconType = -1;          // the icon label's qssState
    QPoint position;            // centre when there is no parent; (0, 0) none
};

// A question whose buttons carry the caller's texts.
struct MessageBoxCustomInfo {
    int id = 0;
    MessageBoxCallback callback;
    QString title;
    QString text;
    QString okText;
    QString cancelText;
    int focusButton = 1;
    QWidget* parent = nullptr;
    int iconType = -1;
    QPoint position;
};
