// Translation files, the language manager's switching and listeners, and the
// QML language object.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <thread>

#include "shell/cvllanguage.h"
#include "shell/ilanguagechangelistener.h"
#include "shell/vllanguage.h"
#include "shelltestenv.h"
#include "velmora_test_paths.h"

namespace {

using shelltest::U;

TEST(StringsFile, LineGrammar) {
    const struct {
        const char* line;
        const char* key;  // null: the line is ignored
        const char* text;
    } cases[] = {
        {"\"VL10001\" = \"Join\";", "VL10001", "Join"},
        {" \t\"VL10002\"\t=\t \"Leave\";  \t\r", "VL10002", "Leave"},
        {"\"VL10003\"=\"a = b\";", "VL10003", "a = b"},
        {"\"VL10004\" = \"say \"hi\" \\n \\\"\";", "VL10004", "say \"hi\" \\n \\\""},
        {"\"VL10005\" = \"\";", "VL10005", ""},
        {"\"VL10006\" = \"中文\";", "VL10006", "中文"},
        {"\"VL10007\" = \"Late\" ;", nullptr, nullptr},      // blank before the semicolon
        {"\"VL10008\" = \"x\"; // note", nullptr, nullptr},  // anything after the semicolon
        {"\"VL10009\" = \"x\"", nullptr, nullptr},           // no semicolon
        {"\"VL10010\" = x\";", nullptr, nullptr},
        {"VL10011 = \"x\";", nullptr, nullptr},
        {"\"VL10012 = \"x\";", nullptr, nullptr},  // key ends at the first "="
        {"# \"VL10013\" = \"x\";", nullptr, nullptr},
        {"// \"VL10014\" = \"x\";", nullptr, nullptr},
        {"/\"VL10015\" = \"x\";", nullptr, nullptr},
        {"   # indented comment", nullptr, nullptr},
        {"\"VL10016\" \"x\";", nullptr, nullptr},  // no "="
        {"", nullptr, nullptr},
        {" \t\r", nullptr, nullptr},
        {"\"\" = \"x\";", nullptr, nullptr},      // the empty key is never translated
        {"\"VL10017\" = \";", nullptr, nullptr},  // quote and semicolon only
        {"\" = \"x\";", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        QString key;
        QString text;
        const bool parsed = CVLLanguage::parseLine(QByteArray(c.line), &key, &text);
        ASSERT_EQ(parsed, c.key != nullptr) << c.line;
        if (!parsed) continue;
        EXPECT_EQ(key, U(c.key)) << c.line;
        EXPECT_EQ(text, U(c.text)) << c.line;
    }
}

// Found by fuzzing: a key of NUL bytes read as text ending at the first NUL
// became the empty key, which stands for "never translated".
TEST(StringsFile, KeyWithNulBytesIsReadWholeNeverMadeEmpty) {
    QString key;
    QString text;
    ASSERT_TRUE(CVLLanguage::parseLine(QByteArray("\"\0\0\" = \"x\";", 11), &key, &text));
    EXPECT_EQ(2, key.size());
    ASSERT_TRUE(CVLLanguage::parseLine(QByteArray("\"a\0b\" = \"x\0y\";", 14), &key, &text));
    EXPECT_EQ(3, key.size());
    EXPECT_EQ(3, text.size());
}

TEST(StringsFile, FileReadsOnAfterBadAndLongLines) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.strings"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\"VL1\" = \"first\";\r\n");
    file.write("garbage line\n");
    file.write("\"VL2\" = \"" + QByteArray(5000, 'x') + "\";\n");  // longer than the old 1023-byte buffer
    file.write("\"VL1\" = \"second\";\n");
    file.write("\"VL3\" = \"\";\n");
    file.write("\"VL4\" = \"no newline at end\";");
    file.close();

    CVLLanguage table(path.toUtf8());
    table.load();
    EXPECT_EQ(table.size(), 4);
    EXPECT_EQ(table.text(QStringLiteral("VL1"), QStringLiteral("d")), QStringLiteral("second"));
    EXPECT_EQ(table.text(QStringLiteral("VL2"), QString()), QString(5000, QLatin1Char('x')));
    EXPECT_EQ(table.text(QStringLiteral("VL3"), QStringLiteral("default")), QStringLiteral("default"));
    EXPECT_EQ(table.text(QStringLiteral("VL3"), QString()), QString());
    EXPECT_EQ(table.text(QStringLiteral("VL4"), QString()), QStringLiteral("no newline at end"));
    EXPECT_EQ(table.text(QStringLiteral("VL9"), QStringLiteral("default")), QStringLiteral("default"));

    CVLLanguage missing(dir.filePath(QStringLiteral("absent.strings")).toUtf8());
    missing.load();
    EXPECT_EQ(missing.size(), 0);
}

// Every key that the client's code and QML look up (every source under app/,
// found by a scan) is in every shipped language file with a text, and the
// files hold the same keys.
TEST(StringsFile, ShippedFilesCoverTheCodeKeys) {
    QSet<QString> used;
    const QRegularExpression keyPattern(QStringLiteral("[\"'](VL\\d{5})[\"']"));
    QDirIterator sources(
        QString::fromStdString(testpaths::ShellSourceDir()),
        {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml"), QStringLiteral("*.js")}, QDir::Files,
        QDirIterator::Subdirectories);
    // A key put together at run time ("VL00" + n, "VL0%1") escapes the scan
    // above: every key is written whole, so that the scan sees it.
    const QRegularExpression builtKey(QStringLiteral("[\"']VL\\d{0,4}[\"']\\s*\\+|[\"']VL\\d{0,4}%\\d"));
    QStringList built;
    int files = 0;
    while (sources.hasNext()) {
        QFile file(sources.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        ++files;
        const QString text = QString::fromUtf8(file.readAll());
        auto it = keyPattern.globalMatch(text);
        while (it.hasNext()) used.insert(it.next().captured(1));
        auto b = builtKey.globalMatch(text);
        while (b.hasNext()) built << QFileInfo(file.fileName()).fileName() + QLatin1String(": ") + b.next().captured(0);
    }
    EXPECT_TRUE(built.isEmpty()) << "keys built at run time: " << built.join(QLatin1String(", ")).toStdString();
    // The scan found the sources (the home window alone uses dozens of keys).
    ASSERT_GT(files, 100);
    ASSERT_GT(used.size(), 300);
    const QStringList shipped = QDir(QString::fromStdString(testpaths::LanguagesDir()))
                                    .entryList({QStringLiteral("win_mac_*.strings")}, QDir::Files);
    ASSERT_EQ(shipped.size(), 2);
    QSet<QString> keysOf[2];
    int i = 0;
    for (const QString& name : shipped) {
        QFile file(QString::fromStdString(testpaths::LanguagesDir("/")) + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        QHash<QString, QString> table;
        CVLLanguage::parse(file.readAll(), &table);
        QStringList missing;
        for (const QString& key : used)
            if (table.value(key).isEmpty()) missing << key;
        missing.sort();
        EXPECT_TRUE(missing.isEmpty()) << name.toStdString() << " lacks "
                                       << missing.join(QLatin1Char(' ')).toStdString();
        keysOf[i++] = QSet<QString>(table.keyBegin(), table.keyEnd());
    }
    EXPECT_EQ(keysOf[0], keysOf[1]);
}

// The shipped English table; empty when it cannot be read.
QHash<QString, QString> englishTable() {
    QHash<QString, QString> table;
    QFile file(QString::fromStdString(testpaths::LanguagesDir("/win_mac_en.strings")));
    if (file.open(QIODevice::ReadOnly)) CVLLanguage::parse(file.readAll(), &table);
    return table;
}

// The English table speaks English: none of its texts holds a CJK ideograph
// (a text copied over untranslated would show Chinese under an English
// locale).
TEST(StringsFile, EnglishTableHoldsNoChinese) {
    const QHash<QString, QString> table = englishTable();
    ASSERT_FALSE(table.isEmpty());
    const QRegularExpression cjk(QStringLiteral("[\\x{4E00}-\\x{9FFF}\\x{3000}-\\x{303F}\\x{FF00}-\\x{FFEF}]"));
    for (auto it = table.constBegin(); it != table.constEnd(); ++it)
        EXPECT_FALSE(cjk.match(it.value()).hasMatch()) << it.key().toStdString() << ": " << it.value().toStdString();
}

// The Chinese table is Simplified Chinese: none of its texts holds the
// Traditional form of a character the client writes in Chinese (a text
// copied from a Traditional source reads as foreign to its users).
TEST(StringsFile, ChineseTableIsSimplified) {
    static const QString traditional = QString::fromUtf16(
        u"並來個備傳僅內冊別刪創劃動務區參員問啓單嗎圖場壞夾寫將對導幀幫強後徑從復悶態應戶"
        u"採揚換撥擇據擴攝敗數斷於時暈暫暱會條棄業標機檔檢權歷氣沒測準滿無熒爲狀獲現環異當"
        u"發確碼稱筆節簡約級結絕絡統維網線編總繼續聯聲與舉處號裝見視訊記訪設許試話該詳認語"
        u"誤說調請講證識議護讀豬貝賬載輯輸連進過達遠適選還郵釋銷鋪錄錯鍾鎖鏈長閉開間關離難"
        u"電靜響頁項須預頭頻題顏類顯風飯驗髏體麥麼");
    QHash<QString, QString> table;
    QFile file(QString::fromStdString(testpaths::LanguagesDir("/win_mac_zht.strings")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    CVLLanguage::parse(file.readAll(), &table);
    ASSERT_FALSE(table.isEmpty());
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        QString found;
        for (const QChar c : it.value())
            if (traditional.contains(c)) found += c;
        EXPECT_TRUE(found.isEmpty()) << it.key().toStdString() << ": " << it.value().toStdString() << " ("
                                     << found.toStdString() << ")";
    }
}

// A count in an English text can be 1: no text puts a plural noun right
// after its number ("1 participants"); the number goes after a colon.
TEST(StringsFile, EnglishCountsReadForOne) {
    const QHash<QString, QString> table = englishTable();
    ASSERT_FALSE(table.isEmpty());
    const QRegularExpression countedPlural(QStringLiteral("%\\d+ (?!is\\b|asks\\b|has\\b|was\\b)[A-Za-z]+s\\b"));
    for (auto it = table.constBegin(); it != table.constEnd(); ++it)
        EXPECT_FALSE(countedPlural.match(it.value()).hasMatch())
            << it.key().toStdString() << ": " << it.value().toStdString();
}

// A listener that runs an action when told of a switch.
class Listener : public ILanguageChangeListener {
public:
    explicit Listener(std::function<void(Listener*)> action = nullptr) : m_action(std::move(action)) {}
    void onLanguageChanged() override {
        ++calls;
        if (m_action) m_action(this);
    }
    int calls = 0;

private:
    std::function<void(Listener*)> m_action;
};

class LanguageManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        CVLLanguageManager* manager = CVLLanguageManager::getInstance();
        s_dir = new QTemporaryDir;
        QFile en(s_dir->filePath(QStringLiteral("win_mac_en.strings")));
        en.open(QIODevice::WriteOnly);
        en.write("\"VL10170\" = \"Join a meeting\";\n");
        en.close();
        QFile zh(s_dir->filePath(QStringLiteral("win_mac_zht.strings")));
        zh.open(QIODevice::WriteOnly);
        zh.write("\"VL10170\" = \"加入会议\";\n");
        zh.close();
        manager->addLanguageFile(QStringLiteral("en"), en.fileName(), true);
        manager->addLanguageFile(QStringLiteral("zht"), zh.fileName(), true);
        // Registers both types; the tables above stay the loaded ones.
        manager->loadLanguage(1);
        manager->loadLanguage(2);
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    static QTemporaryDir* s_dir;
    CVLLanguageManager* manager = CVLLanguageManager::getInstance();
};
QTemporaryDir* LanguageManagerTest::s_dir = nullptr;

TEST_F(LanguageManagerTest, SwitchTranslatesAndIsRemembered) {
    {
        shelltest::CoreConfigScope core;
        EXPECT_TRUE(manager->setLanguage(2));
        EXPECT_EQ(manager->text(QStringLiteral("VL10170"), QStringLiteral("d")), U("加入会议"));
        EXPECT_EQ(manager->currentLanguage(), 2);
        EXPECT_EQ(manager->languageType(), 2);
        EXPECT_EQ(manager->locale().language(), QLocale::Chinese);
        EXPECT_TRUE(manager->setLanguage(1));
        EXPECT_EQ(manager->text(QStringLiteral("VL10170"), QStringLiteral("d")), QStringLiteral("Join a meeting"));
        EXPECT_TRUE(manager->setLanguage(2));
        core.config().SaveConfig();
    }
    // A fresh configuration, as after a restart, reads the choice back.
    shelltest::CoreConfigScope restarted;
    EXPECT_EQ(manager->currentLanguage(), 2);
    EXPECT_TRUE(manager->setLanguage(1));
}

TEST_F(LanguageManagerTest, UnknownCodeChangesNothing) {
    shelltest::CoreConfigScope core;
    ASSERT_TRUE(manager->setLanguage(1));
    Listener listener;
    manager->addListener(&listener);
    EXPECT_FALSE(manager->switchLanguage(QStringLiteral("fr"), 3));
    EXPECT_EQ(listener.calls, 0);
    EXPECT_EQ(manager->currentLanguage(), 1);
    EXPECT_EQ(manager->text(QStringLiteral("VL10170"), QStringLiteral("d")), QStringLiteral("Join a meeting"));
    manager->removeListener(&listener);
}

TEST_F(LanguageManagerTest, CodesNamesAndRegisteredTypes) {
    EXPECT_EQ(CVLLanguageManager::languageCode(1), QStringLiteral("en"));
    EXPECT_EQ(CVLLanguageManager::languageCode(2), QStringLiteral("zht"));
    EXPECT_EQ(CVLLanguageManager::languageCode(7), QStringLiteral("en"));
    EXPECT_EQ(CVLLanguageManager::languageName(2), U("简体中文"));
    EXPECT_EQ(CVLLanguageManager::languageName(0), QStringLiteral("English"));
    EXPECT_TRUE(CVLLanguageManager::languageFilePath(QStringLiteral("zht"))
                    .endsWith(QStringLiteral("/languages/win_mac_zht.strings")));
    // loadLanguage registers once; the files recorded above stay loaded.
    manager->loadLanguage(1);
    manager->loadLanguage(2);
    manager->loadLanguage(1);
    EXPECT_EQ(manager->registeredLanguages(), (std::vector<int>{1, 2}));
}

TEST_F(LanguageManagerTest, ListenersMayRemoveThemselvesAndOthers) {
    shelltest::CoreConfigScope core;
    Listener plain;
    Listener victim;
    Listener added;
    Listener selfRemoving([this](Listener* self) { manager->removeListener(self); });
    Listener remover([&](Listener*) {
        manager->removeListener(&victim);
        manager->addListener(&added);
    });
    manager->addListener(&selfRemoving);
    manager->addListener(&remover);
    manager->addListener(&victim);
    manager->addListener(&plain);
    manager->addListener(&plain);  // listed twice: called twice

    ASSERT_TRUE(manager->setLanguage(2));
    EXPECT_EQ(selfRemoving.calls, 1);
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(victim.calls, 0);  // removed before its turn
    EXPECT_EQ(plain.calls, 2);
    EXPECT_EQ(added.calls, 0);  // joined during the round

    ASSERT_TRUE(manager->setLanguage(1));
    EXPECT_EQ(selfRemoving.calls, 1);
    EXPECT_EQ(remover.calls, 2);
    EXPECT_EQ(added.calls, 1);
    for (Listener* l : {&remover, &plain, &added}) manager->removeListener(l);
    ASSERT_TRUE(manager->setLanguage(2));
    EXPECT_EQ(plain.calls, 4);
}

TEST_F(LanguageManagerTest, TextFromManyThreadsDuringSwitches) {
    shelltest::CoreConfigScope core;
    ASSERT_TRUE(manager->setLanguage(1));
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                const QString text = manager->text(QStringLiteral("VL10170"), QStringLiteral("d"));
                if (text != QStringLiteral("Join a meeting") && text != U("加入会议")) ++bad;
            }
        });
    }
    for (int i = 0; i < 50; ++i) manager->setLanguage(1 + i % 2);
    stop = true;
    for (auto& r : readers) r.join();
    EXPECT_EQ(bad, 0);
}

TEST_F(LanguageManagerTest, QmlObject) {
    shelltest::CoreConfigScope core;
    ASSERT_TRUE(manager->setLanguage(1));
    VlLanguage* lan = VlLanguage::createInstance();
    EXPECT_EQ(VlLanguage::getInstance(), lan);
    EXPECT_EQ(lan->listLanguage(), (QStringList{QStringLiteral("English"), U("简体中文")}));
    EXPECT_EQ(lan->curLanIndex(), 0);
    EXPECT_TRUE(lan->load());

    QSignalSpy indexSpy(lan, &VlLanguage::curLanIndexChanged);
    Listener listener;
    manager->addListener(&listener);
    EXPECT_TRUE(lan->switchLanguage(0));  // already English: nothing happens
    EXPECT_EQ(indexSpy.count(), 0);
    EXPECT_EQ(listener.calls, 0);
    EXPECT_TRUE(lan->switchLanguage(1));
    ASSERT_EQ(indexSpy.count(), 1);
    EXPECT_EQ(indexSpy.at(0).at(0).toInt(), 1);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(lan->curLanIndex(), 1);
    manager->removeListener(&listener);

    for (int index : {-5, 0, 1, 99}) {
        EXPECT_EQ(lan->lanValue(index, QStringLiteral("VL10170"), QStringLiteral("d")), U("加入会议"));
    }
    // The writable properties only announce.
    QSignalSpy listSpy(lan, &VlLanguage::listLanguageChanged);
    lan->setListLanguage({QStringLiteral("x")});
    ASSERT_EQ(listSpy.count(), 1);
    EXPECT_EQ(lan->listLanguage().size(), 2);
    lan->setCurLanIndex(0);
    EXPECT_EQ(indexSpy.count(), 2);
    EXPECT_EQ(lan->curLanIndex(), 1);
    VlLanguage::destroyInstance();
    EXPECT_EQ(VlLanguage::getInstance(), nullptr);
    manager->setLanguage(1);
}

TEST(LanguageManagerNoFiles, MissingFilesGiveDefaultsAndSwitchingWorks) {
    shelltest::CoreConfigScope core;
    CVLLanguageManager* manager = CVLLanguageManager::getInstance();
    manager->addLanguageFile(QStringLiteral("xx"), QStringLiteral("/nonexistent/win_mac_xx.strings"), true);
    EXPECT_TRUE(manager->switchLanguage(QStringLiteral("xx"), 2));  // loaded (empty): the choice is written
    EXPECT_EQ(manager->text(QStringLiteral("VL10170"), QStringLiteral("default")), QStringLiteral("default"));
    EXPECT_EQ(manager->currentLanguage(), 2);
    manager->setLanguage(1);
}

}  // namespace
