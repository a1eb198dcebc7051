// CChatEmotion: the popup window of the chat panel that shows the emoticon
// grid. A press on a cell emits selected(id, "default") (id -1 for an empty
// cell); the popup hides itself when it loses the keyboard focus.
//
// Thread: the UI thread.
#pragma once

#include <QWidget>

#include "shell/ilanguagechangelistener.h"

class VLEmotionGrid;
class CChatEmotionPrivate;

class CChatEmotion : public QWidget, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit CChatEmotion(QWidget* parent = nullptr);
    ~CChatEmotion() override;

    void loadEmotions();
    VLEmotionGrid* emotionGrid() const;
    void onLanguageChanged() override {}

signals:
    void selected(int id, QString groupname);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    CChatEmotionPrivate* d;
};
