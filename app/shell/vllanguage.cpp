/*
 * Offers the language list, the current index and text lookups to QML by forwarding to
 * CVLLanguageManager, keeping no language state of its own. getInstance returns null before
 * createInstance and after destroyInstance, which deletes the object.
 */
#include "shell/vllanguage.h"

#include <memory>

#include "shell/cvllanguagemanager.h"

namespace {
std::unique_ptr<VlLanguage>& instance() {
    static std::unique_ptr<VlLanguage> p;
    return p;
}
}  // namespace

VlLanguage::VlLanguage(QObject* parent) : QObject(parent) {}

VlLanguage* VlLanguage::createInstance() {
    if (!instance()) instance().reset(new VlLanguage);
    return instance().get();
}

VlLanguage* VlLanguage::getInstance() { return instance().get(); }

void VlLanguage::destroyInstance() { instance().reset(); }

QStringList VlLanguage::listLanguage() const {
    QStringList names;
    for (int type : CVLLanguageManager::getInstance()->registeredLanguages()) {
        names << CVLLanguageManager::languageName(type);
    }
    return names;
}

void VlLanguage::setListLanguage(const QStringList& list) { emit listLanguageChanged(list); }

// QML counts from 0 and the manager's numbers are one higher: language 1 is index 0.
int VlLanguage::curLanIndex() const { return CVLLanguageManager::getInstance()->currentLanguage() - 1; }

void VlLanguage::setCurLanIndex(int index) { emit curLanIndexChanged(index); }

bool VlLanguage::load() {
    (void)curLanIndex();
    return true;
}

// Index 2 selects language 3. Choosing the current language again neither sets it nor emits the
// signal, so a handler that calls back with the same index does not loop.
bool VlLanguage::switchLanguage(int nCurIndex) {
    CVLLanguageManager* manager = CVLLanguageManager::getInstance();
    if (nCurIndex + 1 != manager->currentLanguage()) {
        manager->setLanguage(nCurIndex + 1);
        emit curLanIndexChanged(nCurIndex);
    }
    return true;
}

QString VlLanguage::lanValue(int nLanIndex, QString strKey, QString strDefault) {
    Q_UNUSED(nLanIndex);
    return CVLLanguageManager::getInstance()->text(strKey, strDefault);
}
