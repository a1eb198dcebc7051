// VLWebEngineView: the embedded web view of the web module. Each view has a
// private, memory-only profile: nothing a page stores outlives the view.
//
// Thread: the UI thread.
#pragma once

#include <QWebEngineView>

#include "web/ivlwebview.h"

class QWebEngineProfile;
class VLWebEnginePage;

class VLWebEngineView : public QWebEngineView, public IVLWebView {
    Q_OBJECT
public:
    explicit VLWebEngineView(QWidget* parent);
    ~VLWebEngineView() override;

    QWidget* widget() override { return this; }
    void setHandlers(Handlers handlers) override;
    void load(const QUrl& url) override;
    QUrl url() const override;
    void stop() override;
    void deleteAllCookies() override;
    void setUserAgent(const QString& userAgent) override;
    void setLocalContentCanAccessFileUrls(bool allowed) override;
    void toPlainText(std::function<void(const QString&)> callback) override;
    void runJavaScript(const QString& script, std::function<void(const QVariant&)> callback) override;

private:
    QWebEngineProfile* m_pProfile;
    VLWebEnginePage* m_pPage;
    Handlers m_handlers;
};
