// A push button with a small tip badge at its upper right (the toolbar's
// participants button shows a count in it). Owners name the two children for
// the style sheet and write the tip text. UI thread.
#pragma once

#include <QWidget>
#include <memory>

class PushButtonWithTipsPrivate;
class VLLabel;
class VLPushButton;

class PushButtonWithTips : public QWidget {
    Q_OBJECT

public:
    explicit PushButtonWithTips(QWidget* parent = nullptr);
    ~PushButtonWithTips() override;

    VLPushButton* button() const;
    VLLabel* tipsLabel() const;

private:
    std::unique_ptr<PushButtonWithTipsPrivate> d;
};
