// The client's two data-file start-up settings, read through the core
// configuration: a "thirdconfig.data" enciphered with the test key pair opens
// only when both settings point at it.
#include "shell/datafilesettings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QStringList>
#include <QtGlobal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/filekeytext.h"
#include "config/confconfig.h"
#include "platform/registry.h"
#include "support/scratchpath.h"
#include "velmora_test_paths.h"

namespace {

namespace fs = std::filesystem;

// LoadsGoogle compares the ClientID and TokenUrl given here with literals of its own, so a change
// to either value has to be made in both places.
const char kThirdXml[] = R"(<root><ThirdLogin>
<Third><ThirdName>Google</ThirdName><ClientID>velmora-demo-google</ClientID><Scope>email profile</Scope>
<RedirectUrl>http://127.0.0.1:9/done</RedirectUrl><OAuthUrl>http://127.0.0.1:9/google/auth</OAuthUrl>
<TokenUrl>http://127.0.0.1:9/google/token</TokenUrl><ResultUrl>http://127.0.0.1:9/google/userinfo/v2/me</ResultUrl></Third>
</ThirdLogin></root>)";

// A key file that cannot be opened gives an empty string, not an error; SetUp's asserts on the
// parsed pair are left to catch it.
std::string TestKeyText() {
    std::ifstream in(testpaths::DataDir("/datafile_test_only.key"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A Qt message handler is a plain function pointer and cannot carry a fixture, so the captured
// lines live in a static. It outlasts each test, which is why SetUp clears it.
QStringList& Lines() {
    static QStringList lines;
    return lines;
}

// Nothing is passed on to the previous handler, so Qt messages stay out of the console while a
// test runs.
void Capture(QtMsgType, const QMessageLogContext&, const QString& message) { Lines() << message; }

// Each test starts with its own scratch folder holding data/thirdconfig.data, sealed with the test
// pair, and public.key, which has only the public numbers and the masks.
class DataFileSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = testsupport::MakeScratchDir("velmora-datafilesettings");
        ASSERT_FALSE(m_root.empty());
        fs::create_directories(m_root / "data");
        platform::SetRegistryRoot((m_root / "registry").string());
        Lines().clear();
        m_previous = qInstallMessageHandler(&Capture);

        m_keyText = TestKeyText();
        std::string error;
        ASSERT_TRUE(GRAINLIB::ParseFileKeyText(m_keyText, GRAINLIB::DefaultFileCipherKey(), &m_pair, &error)) << error;
        // The last test searches the log for the first 16 digits of this number. An empty string
        // is contained in every text, so that search would mean nothing without this check.
        ASSERT_FALSE(m_pair.privateExponent.empty());
        // The public half as make run writes it.
        m_publicKeyFile =
            Write("public.key", "modulus=" + m_pair.modulus + "\npublic-exponent=" + m_pair.publicExponent +
                                    "\nsize-mask=FC4EFC36\nkey-text-mask=A7\n");
        Seal(kThirdXml, m_root / "data" / "thirdconfig.data");
    }
    void TearDown() override {
        // TearDown also runs when an assert in SetUp fails. If that happens before the handler is
        // swapped, m_previous is still null, and Qt takes null as its default handler.
        qInstallMessageHandler(m_previous);
        platform::SetRegistryRoot("");
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    // Binary mode keeps each newline a single byte. The temporary stream closes at the end of its
    // statement, so the file is complete before its path is returned.
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path path = m_root / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // Returns void because ASSERT_TRUE needs that; a failure leaves only this function, but gtest
    // then skips the test body. Paths are widened byte by byte, which suits ASCII paths. The plain
    // copy is deleted so that only the enciphered file remains.
    void Seal(const std::string& xml, const fs::path& target) {
        const std::string plain = Write("plain.xml", xml);
        const std::string out = target.string();
        const std::u16string source(plain.begin(), plain.end()), wideTarget(out.begin(), out.end());
        GRAINLIB::CFileEncrypt cipher(m_pair);
        ASSERT_TRUE(cipher.Encrypt(source.c_str(), wideTarget.c_str(), nullptr, 0));
        fs::remove(plain);
    }

    // Applies the settings, loads, and tells whether the Google entry came in.
    bool LoadsGoogle(const QString& folder, const QString& keyFile, DataFileSettings::Result* result) {
        // Starts empty, not as a copy of the real environment, so variables set on the machine
        // cannot change a case.
        QProcessEnvironment environment;
        // A null QString leaves the variable unset, while QString("") sets it to an empty value;
        // the table below tests both.
        if (!folder.isNull()) environment.insert(DataFileSettings::kFolderVariable, folder);
        if (!keyFile.isNull()) environment.insert(DataFileSettings::kKeyVariable, keyFile);
        // A new configuration for each call keeps one case's folder or key from reaching the next.
        CConfConfig config;
        *result = DataFileSettings::apply(config, environment);
        // Loading comes after apply so that the folder and key are already in place. The result is
        // filled in even when the entry does not load, so callers can check the flags separately.
        config.LoadConfig(nullptr);
        OldThirdLoginConfig login;
        return config.ReadThirdLgoin(u"Google", login) == 1 && login.ClientID == u"velmora-demo-google" &&
               login.TokenUrl == u"http://127.0.0.1:9/google/token";
    }

    QString Path(const fs::path& p) const { return QString::fromStdString(p.string()); }

    fs::path m_root;
    std::string m_keyText;
    GRAINLIB::FileCipherKey m_pair;
    std::string m_publicKeyFile;
    QtMessageHandler m_previous = nullptr;
};

TEST_F(DataFileSettingsTest, BothSettingsOpenTheFolderWithTheGivenKey) {
    const QString key = QString::fromStdString(m_publicKeyFile);
    const struct {
        const char* what;
        QString folder;
    } cases[] = {
        {"trailing separator", Path(m_root / "data") + "/"},
        {"no trailing separator", Path(m_root / "data")},
        {"dot segments", Path(m_root / "data" / ".." / "data")},
    };
    // All three spellings name the same folder, and public.key alone must be enough to open the
    // file in it.
    for (const auto& c : cases) {
        DataFileSettings::Result result;
        EXPECT_TRUE(LoadsGoogle(c.folder, key, &result)) << c.what;
        EXPECT_TRUE(result.folderApplied) << c.what;
        EXPECT_TRUE(result.keyApplied) << c.what;
    }
}

TEST_F(DataFileSettingsTest, AnUnsetOrBadSettingKeepsItsDefault) {
    const QString folder = Path(m_root / "data");
    const QString key = QString::fromStdString(m_publicKeyFile);
    // The first file parses as a key text but has only a mask; in the second, X, Y and Z are not
    // hexadecimal digits.
    const QString noKey = QString::fromStdString(Write("masks.key", "size-mask=1\n"));
    const QString garbage = QString::fromStdString(Write("garbage.key", "modulus=XYZ\n"));
    const QString plainFile = QString::fromStdString(Write("file.txt", "x"));
    const struct {
        const char* what;
        QString folder;
        QString key;
        bool folderApplied;
        bool keyApplied;
        const char* logged;  // a part of the warning, or null for none
    } cases[] = {
        {"neither set", QString(), QString(), false, false, nullptr},
        {"both empty", QString(""), QString(""), false, false, nullptr},
        // The built-in key does not open a file of the test pair.
        {"key unset", folder, QString(), true, false, nullptr},
        {"folder unset", QString(), key, false, true, nullptr},
        {"missing folder", Path(m_root / "absent"), key, false, true, "VELMORA_DATA_FOLDER"},
        {"folder that is a file", plainFile, key, false, true, "not a folder"},
        {"missing key file", folder, Path(m_root / "absent.key"), true, false, "not found"},
        {"key file that is a folder", folder, folder, true, false, "not a regular file"},
        {"key file without numbers", folder, noKey, true, false, "no modulus"},
        {"key file not hexadecimal", folder, garbage, true, false, "not hexadecimal"},
    };
    // No case may load the entry, yet the two settings are judged apart: with a missing folder and
    // a good key, folderApplied is false and keyApplied is true.
    for (const auto& c : cases) {
        // Without this, a warning from an earlier case could satisfy or break the log check of a
        // later one.
        Lines().clear();
        DataFileSettings::Result result;
        EXPECT_FALSE(LoadsGoogle(c.folder, c.key, &result)) << c.what;
        EXPECT_EQ(result.folderApplied, c.folderApplied) << c.what;
        EXPECT_EQ(result.keyApplied, c.keyApplied) << c.what;
        const QString log = Lines().join('\n');
        if (c.logged != nullptr) {
            EXPECT_TRUE(log.contains(QString::fromLatin1(c.logged))) << c.what << ": " << log.toStdString();
        } else {
            // Other log lines are allowed here; only the wording of a rejected setting counts as a
            // failure.
            EXPECT_FALSE(log.contains("ignored") || log.contains("not a folder"))
                << c.what << ": " << log.toStdString();
        }
    }
}

TEST_F(DataFileSettingsTest, AFullKeyFileServesButItsPrivateHalfIsNeitherKeptNorLogged) {
    const std::string full = Write("full.key", m_keyText);
    DataFileSettings::Result result;
    EXPECT_TRUE(LoadsGoogle(Path(m_root / "data"), QString::fromStdString(full), &result));
    EXPECT_TRUE(result.keyApplied);
    const QString log = Lines().join('\n');
    // A prefix of 16 digits also catches a shortened print of the number, and ignoring case covers
    // hexadecimal in either form.
    EXPECT_FALSE(log.contains(QString::fromStdString(m_pair.privateExponent.substr(0, 16)), Qt::CaseInsensitive));
    EXPECT_FALSE(log.contains(QString::fromStdString(m_pair.modulus.substr(0, 16)), Qt::CaseInsensitive));
}

}  // namespace
