// TabCellForm: one tab of the whiteboard tabs window: a title button that
// selects the board and a close button. The title it was made with names the
// board's saved files and never changes; the shown text follows the language.
//
// Thread: the UI thread.
#pragma once

#include <QWidget>
#include <memory>

#include "shell/ilanguagechangelistener.h"

class QPushButton;

class TabCellForm : public QWidget, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit TabCellForm(const QString& title, QWidget* parent = nullptr);
    ~TabCellForm() override;

    QString title() const { return m_title; }
    void setTitleText(const QString& text);
    QString titleText() const;
    void setIndex(int index) { m_index = index; }
    int index() const { return m_index; }
    void setSelectedStyle();
    void setUnselectedStyle();
    bool isSelectedStyle() const { return m_selected; }

    QPushButton* titleBtn() const { return m_titleBtn; }
    QPushButton* closeBtn() const { return m_closeBtn; }

    void onLanguageChanged() override {}

signals:
    void S_CloseTab(TabCellForm* form);
    void S_SelectedTab(TabCellForm* form);

public slots:
    void SlotClickCloseBtn();
    void SlotClickThis();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* m_titleBtn = nullptr;
    QPushButton* m_closeBtn = nullptr;
    int m_index = -1;
    const QString m_title;
    bool m_selected = false;
};
