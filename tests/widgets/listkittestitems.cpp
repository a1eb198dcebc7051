/*
 * Defines the order override shared by the rank items and a scoped hook on Qt's message handler:
 * while a catcher exists, message texts go through one file-level pointer into its lines, and its
 * destructor puts the earlier handler back.
 */
#include "listkittestitems.h"

#include <QLoggingCategory>

namespace listkit {

std::function<bool(VLListViewData*, VLListViewData*)> RankItem::comparator;

namespace {
LogCatcher* g_catcher = nullptr;

void Catch(QtMsgType, const QMessageLogContext&, const QString& text) {
    // With no catcher set, the text is dropped.
    if (g_catcher) g_catcher->lines << text;
}
}  // namespace

LogCatcher::LogCatcher() {
    g_catcher = this;
    // The list kit's misuse lines are debug lines of its library.
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.widgets.debug=true"));
    m_previous = qInstallMessageHandler(Catch);
}

LogCatcher::~LogCatcher() {
    qInstallMessageHandler(m_previous);
    QLoggingCategory::setFilterRules(QString());
    g_catcher = nullptr;
}

bool LogCatcher::contains(const QString& text) const {
    for (const QString& line : lines) {
        if (line.contains(text)) return true;
    }
    return false;
}

}  // namespace listkit
