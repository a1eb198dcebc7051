/*
 * Puts the owner's filter before the base class's own decision; subframe navigations, or a page
 * without a filter, skip it.
 */
#include "web/vlwebenginepage.h"

VLWebEnginePage::VLWebEnginePage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

bool VLWebEnginePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (isMainFrame && m_filter && !m_filter(url)) return false;
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}
