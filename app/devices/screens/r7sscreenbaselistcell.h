// R7SScreenBaseListcell: the avatar letter and the name of one participant
// in the video chooser's lists.
//
// Thread: the UI thread.
#pragma once

#include <QWidget>

#include "shell/ilanguagechangelistener.h"

class QLabel;

class R7SScreenBaseListcell : public QWidget, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit R7SScreenBaseListcell(QWidget* parent = nullptr);
    ~R7SScreenBaseListcell() override;

    // The avatar shows the first character (a to z upper-cased); the name is
    // elided to 100 pixels, whole in the tooltip; both as plain text.
    void setName(const QString& name);

    QLabel* logoLabel() const { return m_logo; }
    QLabel* nameLabel() const { return m_name; }

    void onLanguageChanged() override {}

private:
    QLabel* m_logo = nullptr;
    QLabel* m_name = nullptr;
};
