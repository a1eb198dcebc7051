// Shared pieces of the shell tests: a private language table and the core
// configuration handed to the shell.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "config/confconfig.h"
#include "shell/cvllanguagemanager.h"
#include "shell/shellservices.h"

namespace shelltest {

// A text written in the source as UTF-8 (the tables' Chinese texts).
inline QString U(const char* text) { return QString::fromUtf8(text); }

// Writes `content` as a ".strings" file, registers it under `code` and makes
// it the current table (a first switch to a code writes no configuration).
inline void useTable(const QString& code, const QByteArray& content) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("win_mac_%1.strings").arg(code));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
    file.close();
    CVLLanguageManager::getInstance()->addLanguageFile(code, path, false);
    CVLLanguageManager::getInstance()->switchLanguage(code, 1);
}

// A loaded core configuration handed to the shell for one test.
class CoreConfigScope {
public:
    CoreConfigScope() : m_config(std::make_unique<CConfConfig>()) {
        m_config->LoadConfig(nullptr);
        CConfConfig* config = m_config.get();
        ShellServices::setCoreConfigProvider([config] { return config; });
    }
    explicit CoreConfigScope(std::unique_ptr<CConfConfig> config) : m_config(std::move(config)) {
        CConfConfig* raw = m_config.get();
        ShellServices::setCoreConfigProvider([raw] { return raw; });
    }
    ~CoreConfigScope() { ShellServices::reset(); }
    CConfConfig& config() { return *m_config; }

private:
    std::unique_ptr<CConfConfig> m_config;
};

}  // namespace shelltest
