// The waiting cover of a window: a white spinner on a dark translucent cover,
// with an optional line of text and an optional button (such as Cancel) below
// the ring. UI thread.
#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <memory>

#include "widgets/waitingspinnerwidget.h"

class VLLoadingWidgetPrivate;

class VLLoadingWidget : public WaitingSpinnerWidget {
public:
    explicit VLLoadingWidget(QWidget* parent = nullptr, bool centerOnParent = true, bool disableParent = true);
    ~VLLoadingWidget() override;

    // Sets the text; showText or showTextAndButton shows it.
    void setText(const QString& text);
    void showText();
    void setButtonText(const QString& text);
    void setButtonVisible(bool visible);
    void hideButton();
    // Appends a text colour to the button's style sheet.
    void setButtonTextColor(const QColor& color);
    // Runs after a click, once the button has hidden itself.
    void setButtonHandler(std::function<void()> handler);
    void showTextAndButton();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void placeTextAndButton(bool onlyShown);

    std::unique_ptr<VLLoadingWidgetPrivate> m_d;
};
