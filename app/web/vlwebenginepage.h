// VLWebEnginePage: the web view's page; asks the view's owner before each
// main-frame navigation, redirects included.
//
// Thread: the UI thread.
#pragma once

#include <QWebEnginePage>
#include <functional>

class VLWebEnginePage : public QWebEnginePage {
    Q_OBJECT
public:
    VLWebEnginePage(QWebEngineProfile* profile, QObject* parent);
    void setNavigationFilter(std::function<bool(const QUrl&)> filter) { m_filter = std::move(filter); }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    std::function<bool(const QUrl&)> m_filter;
};
