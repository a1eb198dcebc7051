// Helpers of the message-box and tray tests: the boxes alive, the one shown,
// flushing the boxes' deferred deletion, and switching the language to the
// shipped tables.
#pragma once

#include <QApplication>
#include <QList>
#include <QString>

#include "shell/cvllanguagemanager.h"
#include "support/eventwait.h"
#include "support/shippedlanguages.h"
#include "widgets/meessageboxcell.h"

namespace msgboxtest {

inline QList<MeessageBoxCell*> Boxes() {
    QList<MeessageBoxCell*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<MeessageBoxCell*>(w)) boxes << box;
    }
    return boxes;
}

inline QList<MeessageBoxCell*> VisibleBoxes() {
    QList<MeessageBoxCell*> boxes;
    for (MeessageBoxCell* box : Boxes()) {
        if (box->isVisible()) boxes << box;
    }
    return boxes;
}

// The one box on screen, or null when none or several are.
inline MeessageBoxCell* Shown() {
    const QList<MeessageBoxCell*> boxes = VisibleBoxes();
    return boxes.size() == 1 ? boxes.first() : nullptr;
}

// Runs the deletions that closed boxes asked for (and what follows them).
inline void Flush() { testsupport::FlushDeferredDeletes(); }

// 1 English, 2 Simplified Chinese, from the tables in the source tree.
inline void SwitchLanguage(int type) { SwitchToShippedLanguage(type); }

}  // namespace msgboxtest
