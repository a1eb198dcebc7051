// EntryMessageBox: the information and question boxes of the meeting entry
// flow. Boxes are non-modal; a question's reply (0 first button, 1 second
// button or closed) comes later. A test or a queueing box manager installs a
// presenter; without one a plain non-modal QMessageBox is shown.
//
// Thread: the UI thread.
#pragma once

#include <QString>
#include <functional>

class EntryMessageBox {
public:
    using Reply = std::function<void(int)>;
    using Presenter = std::function<void(int id, const QString& title, const QString& text, bool question, Reply)>;

    static void showInformation(int id, const QString& text, Reply reply = Reply());
    static void showQuestion(int id, const QString& text, Reply reply);
    // Replaces the presenter; an empty one restores the default.
    static void setPresenter(Presenter presenter);
    static QString title();
};
