/*
 * Keeps the list of advertisements, refreshes it and its logo pictures by download, and picks the
 * logo to show at a given time. Init sets the folder and loads the saved list, so it comes before
 * StartUpdate, which fetches the configuration. Each finished or failed transfer returns as a
 * window message through OnMessage to OnHttpDownloadNotify, which starts the next picture until
 * none is left. The transfers run one at a time: m_currentId tells which one a message belongs to,
 * m_failed holds the targets given up in this round, and m_changed makes Release write the list.
 */
#include "actions/admanager.h"

#include <tinyxml.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <cstring>

#include "actions/adconfigparser.h"
#include "base/guidtext.h"
#include "base/timetext.h"
#include "base/xmlhelpers.h"
#include "conference/iconfdatacontainer.h"
#include "config/iconfconfig.h"
#include "platform/comguid.h"
#include "sdk/tracelog.h"

namespace {

// FILETIME counts steps of 100 ns from this moment.
const QDateTime& Epoch1601() {
    static const QDateTime epoch(QDate(1601, 1, 1), QTime(0, 0), Qt::UTC);
    return epoch;
}

// The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined. High 1
// and low 5 give 4294967301.
uint64_t Ticks(const FILETIME& t) { return static_cast<uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime; }

bool IsZero(const GUID& g) {
    static const GUID zero{};
    return std::memcmp(&g, &zero, sizeof g) == 0;
}

std::u16string Wide(const char16_t* text) { return std::u16string(text); }

}  // namespace

// Does not save: changes that Release has not written are lost.
CADManager::~CADManager() {
    m_downloader.Stop();
    DestroyNotifyWnd();
}

// The local wall clock is relabelled as UTC, so the ticks count local time: 14:00 in a UTC+2 zone
// gives the ticks of 14:00, not 12:00. One millisecond is 10000 ticks.
FILETIME CADManager::CurrentLocalTime() {
    const QDateTime local = QDateTime::currentDateTime();
    const QDateTime wall(local.date(), local.time(), Qt::UTC);
    const uint64_t ticks = static_cast<uint64_t>(Epoch1601().msecsTo(wall)) * 10000u;
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
}

// Zero means no time set and is written as "0". Otherwise the ticks are printed without any zone
// shift and fractions of a second are dropped: 864000000000 ticks are one day, "1601-01-02
// 00:00:00".
std::string CADManager::TimeText(const FILETIME& time) {
    const uint64_t ticks = Ticks(time);
    if (ticks == 0) return "0";
    const QDateTime t = Epoch1601().addMSecs(static_cast<qint64>(ticks / 10000u));
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.date().year(), t.date().month(), t.date().day(),
                  t.time().hour(), t.time().minute(), t.time().second());
    return text;
}

// Returns 1 even when there is no saved list yet. Both paths must be set before the list is
// loaded.
int CADManager::Init() {
    // Per-user: the program's own folder is read-only at run time.
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty()) base = QDir::homePath();
    const QString folder = QDir(base).filePath(QStringLiteral("AD"));
    QDir().mkpath(folder);
    m_folder = folder.toStdString();
    m_listPath = QDir(folder).filePath(QStringLiteral("LocalADList.xml")).toStdString();
    LoadLocalAdList();
    return 1;
}

void CADManager::StopUpdate() {
    FRAMEWORKSDK::TraceLog("CADManager begin to stopupdate.\n");
    m_downloader.Stop();
    DestroyNotifyWnd();
    FRAMEWORKSDK::TraceLog("CADManager end to stopupdate.\n");
}

// Differs from StopUpdate just in asking the downloader to stop without waiting for it.
void CADManager::StopUpdateForNoWait() {
    FRAMEWORKSDK::TraceLog("CADManager begin to stopupdate.\n");
    m_downloader.StopNoWait();
    DestroyNotifyWnd();
    FRAMEWORKSDK::TraceLog("CADManager end to stopupdate.\n");
}

// The download is stopped first so that no later message alters the list, and the list is saved
// before it is emptied.
void CADManager::Release() {
    StopUpdate();
    if (m_changed) SaveLocalAdList();
    m_list.clear();
}

void CADManager::ReleaseForNoWait() {
    StopUpdateForNoWait();
    if (m_changed) SaveLocalAdList();
    m_list.clear();
}

void CADManager::StartUpdate() {
    if (!m_pContainer || m_folder.empty()) return;
    IConfConfig* config = m_pContainer->GetConfig();
    if (!config) return;
    OldClientConfig client;
    config->ReadClientConfig(client);
    if (client.AdConfig.empty()) return;
    // An existing window means an update was already started; it is ended before a new one begins.
    if (GetNotifyWnd()) StopUpdate();
    if (!CreateNotifyWnd(nullptr, u"VideoDeviceNotifyWnd")) return;
    // Into the per-user AD folder rather than the shared temporary folder,
    // where another user could plant the name first.
    const std::u16string target =
        QDir(QString::fromStdString(m_folder)).filePath(QStringLiteral("ADConfig.xml")).toStdU16String();
    // A zero Id marks the running transfer as the configuration file rather than a picture.
    // Clearing m_failed gives earlier failures a new chance.
    m_currentId = GUID{};
    m_failed.clear();
    m_downloader.Start(client.AdConfig.c_str(), target.c_str(), GetNotifyWnd(), kDownloadMessage);
}

int CADManager::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kDownloadMessage) return 0;
    OnHttpDownloadNotify(wParam, lParam);
    return 1;
}

// Other notifications, such as progress, are ignored. The path is read before Stop, while the
// transfer it names is still the current one.
void CADManager::OnHttpDownloadNotify(WPARAM type, LPARAM) {
    if (type != CHttpDownloader::kFinished && type != CHttpDownloader::kFailed) return;
    const std::u16string file = m_downloader.GetDstFilePath();
    m_downloader.Stop();
    const std::string fileText = QString::fromStdU16String(file).toStdString();
    if (IsZero(m_currentId)) {
        if (type == CHttpDownloader::kFinished) {
            FRAMEWORKSDK::TraceLog("Download ADConfig File Succeed.\n");
            if (ParseADConfig(file)) {
                // Saved at once, because ParseADConfig has already deleted the pictures of dropped
                // entries and the stored list should agree with the folder. If parsing fails, the
                // old list stays and no picture is fetched.
                SaveLocalAdList();
                DownloadNextAd();
            }
        } else {
            FRAMEWORKSDK::TraceLog("Download ADConfig File Failed.\n");
        }
        return;
    }
    for (ADEntry& entry : m_list)
        if (std::memcmp(&entry.Id, &m_currentId, sizeof(GUID)) == 0 && type == CHttpDownloader::kFinished) {
            entry.Downloaded = 1;
            m_changed = true;
        }
    if (type == CHttpDownloader::kFinished) {
        FRAMEWORKSDK::TraceLog("Download Ad File %s Succeed.\n", fileText.c_str());
    } else {
        FRAMEWORKSDK::TraceLog("Download Ad File %s Failed.\n", fileText.c_str());
        // DownloadNextAd looks targets up by this same path text.
        m_failed.insert(file);
    }
    // A failed picture does not end the round; the next one is tried either way.
    DownloadNextAd();
}

// Does not check the name. Callers test IsPlainFileName first, since QDir::filePath returns an
// absolute name unchanged and would lead out of the folder.
std::u16string CADManager::PicturePath(const ADEntry& entry) const {
    return QDir(QString::fromStdString(m_folder)).filePath(QString::fromUtf16(entry.SaveName)).toStdU16String();
}

// Returns 1 once the list is replaced; on 0 both the list and the pictures are as before.
int CADManager::ParseADConfig(const std::u16string& path) {
    QFile file(QString::fromStdU16String(path));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    // One byte more than allowed is requested to tell a file of exactly 1048576 bytes, which is
    // accepted, from a longer one.
    const QByteArray text = file.read(AdConfigParser::kMaxConfigBytes + 1);
    if (text.size() > static_cast<int>(AdConfigParser::kMaxConfigBytes)) return 0;
    std::u16string productId;
    if (m_pContainer && m_pContainer->GetConfig()) {
        OldClientConfig client;
        m_pContainer->GetConfig()->ReadClientConfig(client);
        productId = client.ProductID;
    }
    std::list<ADEntry> entries;
    if (!AdConfigParser::Parse(std::string_view(text.constData(), static_cast<size_t>(text.size())), productId,
                               entries))
        return 0;

    // Must run before the swap, while m_list still holds the old entries: it deletes the pictures
    // of ads whose Id is no longer listed.
    for (const ADEntry& old : m_list) {
        const bool kept = std::any_of(entries.begin(), entries.end(),
                                      [&](const ADEntry& e) { return std::memcmp(&e.Id, &old.Id, sizeof(GUID)) == 0; });
        if (kept || old.SaveName[0] == 0 || !AdConfigParser::IsPlainFileName(old.SaveName)) continue;
        const QString picture = QString::fromStdU16String(PicturePath(old));
        if (QFileInfo::exists(picture)) QFile::remove(picture);
    }
    // Entries from the configuration start with ShowCount and Downloaded at 0, so a picture
    // fetched earlier is recognised by its file, not by the flag.
    m_list.swap(entries);
    m_changed = true;
    return 1;
}

// Starts at most one picture and returns; its completion message calls this again. Each call scans
// from the top, and the checks pass over what is done. With logos A, B and C and A on disk, B
// starts first, then C, then nothing.
void CADManager::DownloadNextAd() {
    const GUID just = m_currentId;
    for (const ADEntry& entry : m_list) {
        if (std::memcmp(&entry.Id, &just, sizeof(GUID)) == 0) continue;
        if (entry.Type != kLogoType || entry.Downloaded || entry.Value[0] == 0 || entry.SaveName[0] == 0) continue;
        if (!AdConfigParser::IsPlainFileName(entry.SaveName)) continue;
        const std::u16string target = PicturePath(entry);
        // A picture that failed in this round is not tried again until the next update.
        if (QFileInfo::exists(QString::fromStdU16String(target)) || m_failed.count(target)) continue;
        m_changed = true;
        // A transfer that cannot start sends no message to continue the chain, so the loop itself
        // moves on to the next entry.
        if (!m_downloader.Start(entry.Value, target.c_str(), GetNotifyWnd(), kDownloadMessage)) {
            m_failed.insert(target);
            continue;
        }
        FRAMEWORKSDK::TraceLog("Start download AD File %s.\n", QString::fromUtf16(entry.Value).toUtf8().constData());
        m_currentId = entry.Id;
        return;
    }
}

// Any failure returns 0 and leaves m_changed set, so Release tries again.
int CADManager::SaveLocalAdList() {
    if (m_listPath.empty()) return 0;
    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    // LinkEndChild passes ownership to the document, which frees the elements with itself.
    auto* root = new TiXmlElement("AdList");
    doc.LinkEndChild(root);
    for (const ADEntry& e : m_list) {
        auto* ad = new TiXmlElement("Ad");
        root->LinkEndChild(ad);
        XmlAddTextGuid(ad, "Id", &e.Id);
        XmlAddTextA(ad, "Name", e.Name);
        XmlAddTextInt(ad, "Type", static_cast<int>(e.Type));
        XmlAddTextA(ad, "Begin", TimeText(e.Begin).c_str());
        XmlAddTextA(ad, "End", TimeText(e.End).c_str());
        XmlAddTextW(ad, "Value", e.Value);
        XmlAddTextW(ad, "Hyperlink", e.Hyperlink);
        XmlAddTextInt(ad, "ShowCount", static_cast<int>(e.ShowCount));
        XmlAddTextInt(ad, "Downloaded", static_cast<int>(e.Downloaded));
        XmlAddTextW(ad, "SaveName", e.SaveName);
    }
    TiXmlPrinter printer;
    doc.Accept(&printer);
    // Written aside and renamed: an interrupted save keeps the previous list.
    QSaveFile file(QString::fromStdString(m_listPath));
    if (!file.open(QIODevice::WriteOnly)) return 0;
    const std::string& text = printer.Str();
    // A short write, as on a full disk, is discarded and the previous file remains.
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        file.cancelWriting();
        return 0;
    }
    if (!file.commit()) return 0;
    m_changed = false;
    return 1;
}

// A missing, unreadable or oversized file just adds nothing. Entries are appended, so m_list
// should be empty here, as it is at the start and after Release.
int CADManager::LoadLocalAdList() {
    QFile file(QString::fromStdString(m_listPath));
    if (!file.open(QIODevice::ReadOnly)) return 1;
    const QByteArray text = file.read(AdConfigParser::kMaxConfigBytes + 1);
    if (text.size() > static_cast<int>(AdConfigParser::kMaxConfigBytes)) return 1;
    AdConfigParser::ParseLocalList(std::string_view(text.constData(), static_cast<size_t>(text.size())), m_list);
    return 1;
}

int CADManager::GetLogoFileInfo(char16_t* filePath, DWORD filePathSize, char16_t* hyperlink, DWORD hyperlinkSize) {
    return GetLogoFileInfoAt(CurrentLocalTime(), filePath, filePathSize, hyperlink, hyperlinkSize);
}

// Returns 1 with both buffers filled, or 0 with both untouched. The sizes count char16_t units
// including the terminator.
int CADManager::GetLogoFileInfoAt(const FILETIME& now, char16_t* filePath, DWORD filePathSize, char16_t* hyperlink,
                                  DWORD hyperlinkSize) {
    if (!filePath || !hyperlink) return 0;
    const ADEntry* taken = nullptr;
    std::u16string takenPath;
    const uint64_t t = Ticks(now);
    for (const ADEntry& e : m_list) {
        if (e.Type != kLogoType || e.SaveName[0] == 0 || !AdConfigParser::IsPlainFileName(e.SaveName)) continue;
        // A zero bound is open and both ends are inclusive: an entry whose Begin or End equals now
        // still counts.
        if (Ticks(e.Begin) != 0 && Ticks(e.Begin) > t) continue;
        if (Ticks(e.End) != 0 && Ticks(e.End) < t) continue;
        const std::u16string path = PicturePath(e);
        // The file itself decides, not the Downloaded flag, so a picture deleted from the folder
        // is not offered.
        if (!QFileInfo::exists(QString::fromStdU16String(path))) continue;
        // An entry that does not fit is passed over, not cut: a size of 260 takes up to 259
        // characters.
        if (path.size() >= filePathSize || Wide(e.Hyperlink).size() >= hyperlinkSize) continue;
        // The first usable entry is taken, and each later one with a Begin time replaces it. For
        // undated A, dated B, undated C and dated D, the choice goes A, B, then D. List order
        // decides among dated entries, not the later Begin.
        if (!taken || Ticks(e.Begin) != 0) {
            taken = &e;
            takenPath = path;
        }
    }
    if (!taken) return 0;
    std::copy(takenPath.begin(), takenPath.end(), filePath);
    filePath[takenPath.size()] = 0;
    const std::u16string link = Wide(taken->Hyperlink);
    std::copy(link.begin(), link.end(), hyperlink);
    hyperlink[link.size()] = 0;
    return 1;
}
