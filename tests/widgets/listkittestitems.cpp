#include "listkittestitems.h"

namespace listkit {

std::function<bool(VLListViewData*, VLListViewData*)> RankItem::comparator;

namespace {
LogCatcher* g_catcher = nullptr;

void Catch(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (g_catcher) g_catcher->lines << text;
}
}  // namespace

LogCatcher::LogCatcher() {
    g_catcher = this;
    m_previous = qInstallMessageHandler(Catch);
}

LogCatcher::~LogCatcher() {
    qInstallMessageHandler(m_previous);
    g_catcher = nullptr;
}

bool LogCatcher::contains(const QString& text) const {
    for (const QString& line : lines) {
        if (line.contains(text)) return true;
    }
    return false;
}

}  // namespace listkit
