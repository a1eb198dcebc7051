/*
 * Keeps one table per language code and answers text lookups from the one that is current. Loading
 * goes from a numeric type to a code, then to a file path, then to a parsed table held in
 * m_languages. A switch publishes the table's pointer, writes the type to the core configuration
 * and then calls the listeners, in that order. Lookups read the atomic pointer alone, while
 * currentLanguage() and locale() go back to the configuration each time.
 */
#include "shell/cvllanguagemanager.h"

#include <QCoreApplication>
#include <QDebug>
#include <algorithm>

#include "config/iconfconfig.h"
#include "shell/cvllanguage.h"
#include "shell/ilanguagechangelistener.h"
#include "shell/shellservices.h"

CVLLanguageManager* CVLLanguageManager::getInstance() {
    static CVLLanguageManager instance;
    return &instance;
}

CVLLanguageManager::CVLLanguageManager() {}

CVLLanguageManager::~CVLLanguageManager() {
    m_languageFiles.clear();
    // Cleared before the tables are deleted, so the pointer does not refer to a freed one.
    m_current.store(nullptr);
    qDeleteAll(m_languages);
    m_languages.clear();
}

QString CVLLanguageManager::text(const QString& key, const QString& defaultText) const {
    // The acquire pairs with the release store in switchLanguage: a thread that sees a new pointer
    // also sees the entries load() put in that table.
    const CVLLanguage* current = m_current.load(std::memory_order_acquire);
    if (!current) return defaultText;
    return current->text(key, defaultText);
}

QString CVLLanguageManager::languageFilePath(const QString& code) {
    return QStringLiteral("%1win_mac_%2.strings")
        .arg(QCoreApplication::applicationDirPath() + QStringLiteral("/languages/"), code);
}

void CVLLanguageManager::loadLanguage(int type) {
    // The type is recorded whether or not its file can be read, so a repeated call ends here.
    // Types 1 and 3 both map to "en": each is registered, but the second finds the table already
    // present.
    if (std::find(m_registeredTypes.begin(), m_registeredTypes.end(), type) != m_registeredTypes.end()) return;
    m_registeredTypes.push_back(type);
    const QString code = languageCode(type);
    addLanguageFile(code, languageFilePath(code), true);
}

void CVLLanguageManager::addLanguageFile(const QString& code, const QString& path, bool loadNow) {
    m_languageFiles.insert(code, path);
    if (loadNow) createLanguage(code);
}

bool CVLLanguageManager::createLanguage(const QString& code) {
    // A loaded table is not replaced, since m_current may point to it. Adding another path for a
    // loaded code therefore changes m_languageFiles but not the texts.
    if (m_languages.contains(code)) return false;
    const auto file = m_languageFiles.constFind(code);
    if (file == m_languageFiles.constEnd()) return false;
    auto* language = new CVLLanguage(file->toUtf8());  // owned by m_languages
    language->load();
    m_languages.insert(code, language);
    return true;
}

bool CVLLanguageManager::switchLanguage(const QString& code, int type) {
    CVLLanguage* language = m_languages.value(code);
    if (language == nullptr) {
        // Creates the table on demand. A code with no registered path fails here, before the
        // pointer, configuration or listeners are touched.
        if (!createLanguage(code)) return false;
        language = m_languages.value(code);
    }
    {
        std::lock_guard<std::mutex> lock(m_textMutex);
        m_current.store(language, std::memory_order_release);
    }
    // Stored also when the language is loaded for the first time: the
    // current language is read back from the configuration.
    if (IConfConfig* config = ShellServices::coreConfig()) {
        SysParam sys;
        // Read first so that the write below keeps the other stored parameters.
        config->ReadSysParam(sys);
        sys.Language = static_cast<uint16_t>(type);
        config->WriteSysParam(sys);
    }
    notifyListeners();
    return true;
}

bool CVLLanguageManager::setLanguage(int type) {
    if (!switchLanguage(languageCode(type), type)) return false;
    // Set after the listeners have run, so inside onLanguageChanged() languageType() still gives
    // the previous value.
    m_languageType = currentLanguage();
    return true;
}

int CVLLanguageManager::currentLanguage() const {
    IConfConfig* config = ShellServices::coreConfig();
    if (!config) return 1;
    SysParam sys;
    config->ReadSysParam(sys);
    return sys.Language;
}

int CVLLanguageManager::languageType() const { return m_languageType; }

QString CVLLanguageManager::languageCode(int type) { return type == 2 ? QStringLiteral("zht") : QStringLiteral("en"); }

QString CVLLanguageManager::languageName(int type) {
    return type == 2 ? QStringLiteral("简体中文") : QStringLiteral("English");
}

QLocale CVLLanguageManager::locale() const {
    return currentLanguage() == 2 ? QLocale(QLocale::Chinese, QLocale::AnyCountry)
                                  : QLocale(QLocale::English, QLocale::AnyCountry);
}

std::vector<int> CVLLanguageManager::registeredLanguages() const { return m_registeredTypes; }

void CVLLanguageManager::addListener(ILanguageChangeListener* listener) {
    std::lock_guard<std::mutex> lock(m_listenerMutex);
    m_listeners.push_back(listener);
}

void CVLLanguageManager::removeListener(ILanguageChangeListener* listener) {
    std::lock_guard<std::mutex> lock(m_listenerMutex);
    // Drops every entry for this listener, so one call undoes repeated adds.
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

bool CVLLanguageManager::listenerRegistered(ILanguageChangeListener* listener) const {
    std::lock_guard<std::mutex> lock(m_listenerMutex);
    return std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end();
}

void CVLLanguageManager::notifyListeners() {
    // Listeners run without the lock, on a copy of the list, so that one may
    // add or remove listeners (itself included); one removed meanwhile is
    // skipped.
    std::vector<ILanguageChangeListener*> listeners;
    {
        std::lock_guard<std::mutex> lock(m_listenerMutex);
        // A listener added during the calls below is first told at the next switch.
        listeners = m_listeners;
    }
    for (ILanguageChangeListener* listener : listeners) {
        if (listenerRegistered(listener)) listener->onLanguageChanged();
    }
}
