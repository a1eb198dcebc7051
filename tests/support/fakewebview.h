// Stands in for the web module's view in offscreen tests: a plain widget that
// records the user agent, the file-access switch, the addresses it is asked
// to load and the scripts it is asked to run, and finishes a load only when
// the test says so.
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <vector>

#include "web/ivlwebview.h"

class FakeWebView : public QWidget, public IVLWebView {
public:
    explicit FakeWebView(QWidget* parent) : QWidget(parent) {}

    QWidget* widget() override { return this; }
    void setHandlers(Handlers h) override { handlers = std::move(h); }
    void load(const QUrl& u) override { loaded.push_back(u); }
    QUrl url() const override { return loaded.empty() ? QUrl() : loaded.back(); }
    void stop() override {}
    void deleteAllCookies() override {}
    void setUserAgent(const QString& agent) override { userAgent = agent; }
    void setLocalContentCanAccessFileUrls(bool allowed) override { fileUrlsAllowed = allowed ? 1 : 0; }
    void toPlainText(std::function<void(const QString&)>) override {}
    void runJavaScript(const QString& script, std::function<void(const QVariant&)>) override { scripts << script; }

    // Reports the end of a load as the engine would.
    void finishLoad(bool ok) {
        if (handlers.loadFinished) handlers.loadFinished(ok);
    }

    // The argument lists of the "Intercom(...)" calls run so far, as JSON
    // arrays; a script of another form gives an empty array.
    std::vector<QJsonArray> calls() const {
        std::vector<QJsonArray> out;
        for (const QString& s : scripts) {
            QJsonArray args;
            if (s.startsWith(QLatin1String("Intercom(")) && s.endsWith(QLatin1Char(')'))) {
                const QString inner = s.mid(9, s.size() - 10);
                args = QJsonDocument::fromJson((QLatin1Char('[') + inner + QLatin1Char(']')).toUtf8()).array();
            }
            out.push_back(args);
        }
        return out;
    }
    // The first argument of each call ("boot", "show", ...).
    QStringList verbs() const {
        QStringList out;
        for (const QJsonArray& a : calls()) out << a.at(0).toString();
        return out;
    }

    Handlers handlers;
    std::vector<QUrl> loaded;
    QStringList scripts;
    QString userAgent;
    int fileUrlsAllowed = -1;  // -1 never set
};
