// The process-wide translation manager: the English and Simplified Chinese
// tables, the current one, and the listeners told of a switch.
//
// text() may be called from any thread. Loading, switching and listener
// changes run on the UI thread; listeners are called on it.
#pragma once

#include <QHash>
#include <QLocale>
#include <QMap>
#include <QString>
#include <atomic>
#include <mutex>
#include <vector>

class CVLLanguage;
class ILanguageChangeListener;

class CVLLanguageManager {
public:
    static CVLLanguageManager* getInstance();

    // Translated text of `key`; `defaultText` when there is no current
    // language, the key is missing, or its text is empty.
    QString text(const QString& key, const QString& defaultText) const;

    // Registers the type (once) and loads "<program>/languages/win_mac_<code>.strings".
    void loadLanguage(int type);
    void addLanguageFile(const QString& code, const QString& path, bool loadNow);
    bool createLanguage(const QString& code);
    bool setLanguage(int type);
    bool switchLanguage(const QString& code, int type);

    // The configured type (1 English, 2 Simplified Chinese), read from the
    // core configuration at each call; 1 without one.
    int currentLanguage() const;
    // The configured type as read back after the last successful setLanguage;
    // 0 before.
    int languageType() const;
    static QString languageCode(int type);
    static QString languageName(int type);
    QLocale locale() const;
    std::vector<int> registeredLanguages() const;

    void addListener(ILanguageChangeListener* listener);
    void removeListener(ILanguageChangeListener* listener);
    void notifyListeners();

    // "%1win_mac_%2.strings" with the program's languages folder.
    static QString languageFilePath(const QString& code);

    CVLLanguageManager(const CVLLanguageManager&) = delete;
    CVLLanguageManager& operator=(const CVLLanguageManager&) = delete;

private:
    CVLLanguageManager();
    ~CVLLanguageManager();

    bool listenerRegistered(ILanguageChangeListener* listener) const;

    std::vector<ILanguageChangeListener*> m_listeners;
    QMap<QString, CVLLanguage*> m_languages;  // owned
    QMap<QString, QString> m_languageFiles;
    // Loaded tables are never changed or freed while the program runs, so
    // readers take the pointer without the text mutex.
    std::atomic<CVLLanguage*> m_current{nullptr};
    int m_languageType = 0;
    std::vector<int> m_registeredTypes;
    mutable std::mutex m_textMutex;  // serialises switches of m_current
    mutable std::mutex m_listenerMutex;
};
