// VLToast: the process-wide service that shows short notices ("toasts") in a
// small borderless window centred over an anchor widget, or over the primary
// screen without one, for a time the caller gives. One toast per anchor is on
// screen; later ones for that anchor wait in order. A keyed toast replaces
// the one on screen with the same key.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "widgets/toastrequest.h"

class QLabel;
class VLToastPrivate;

class VLToast : public QObject {
    Q_OBJECT
public:
    static constexpr int kWidth = 280;
    static constexpr int kMinHeight = 60;
    static constexpr int kMaxHeight = 100;
    // Texts at least this wide are left-aligned.
    static constexpr int kLeftAlignWidth = 228;
    static constexpr int kElideWidth = 4 * kWidth;

    static VLToast* getInstance();

    void showToast(const QString& text, int ms);
    // A null anchor is a toast without anchor.
    void showToastOnWidget(QWidget* anchor, const QString& text, int ms);
    void enqueueToast(QWidget* anchor, const QString& text, QString key, int ms);

    // The toasts of `anchor` on screen / waiting.
    int visibleCount(QWidget* anchor) const;
    int waitingCount(QWidget* anchor) const;
    // The windows of the toasts on screen for `anchor`, oldest first.
    QList<QLabel*> visibleLabels(QWidget* anchor) const;

    ~VLToast() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    VLToast();
    friend class VLToastPrivate;
    std::unique_ptr<VLToastPrivate> d;
};
