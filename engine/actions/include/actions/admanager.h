// CADManager: keeps the local list of advertisement and logo pictures. It
// downloads "ADConfig.xml" from the client configuration's address, keeps the
// entries of the product's group, downloads their pictures one after another
// into the folder "AD" under the per-user data folder, remembers everything in
// "LocalADList.xml" there and answers which logo is valid now.
//
// Thread: the UI thread; the downloads run on the downloader's thread and
// report through this object's window (message 1124).
#pragma once

#include <list>
#include <set>
#include <string>

#include "actions/httpdownloader.h"
#include "actions/iadmanager.h"
#include "conference/confobject.h"
#include "conference/notifywnd.h"

struct ADEntry {
    GUID Id;
    char Name[260];
    DWORD Type;  // 5: logo picture
    DWORD ShowCount;
    FILETIME Begin;  // local time; 0 = open
    FILETIME End;
    char16_t Value[260];  // picture address
    char16_t Hyperlink[260];
    DWORD Downloaded;
    char16_t SaveName[260];  // file name in the AD folder
};

class CADManager : public CConfObject, public IADManager, public CNotifyWnd {
public:
    static constexpr UINT kDownloadMessage = 1124;
    static constexpr DWORD kLogoType = 5;

    CADManager() = default;
    ~CADManager() override;

    // Makes the AD folder and loads the local list. Returns 1.
    int Init();
    // Stops updates, saves the list when it changed and empties it.
    void Release();
    void ReleaseForNoWait();
    void StopUpdateForNoWait();

    // IADManager
    void StopUpdate() override;
    void StartUpdate() override;
    int GetLogoFileInfo(char16_t* filePath, DWORD filePathSize, char16_t* hyperlink, DWORD hyperlinkSize) override;
    void SetEventCallback(IConfEventCallback* callback) override { m_pCallback = callback; }

    int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnHttpDownloadNotify(WPARAM type, LPARAM value);

    int ParseADConfig(const std::u16string& path);
    int SaveLocalAdList();
    int LoadLocalAdList();
    void DownloadNextAd();

    // The picture of the logo valid at `now` (local time as FILETIME).
    int GetLogoFileInfoAt(const FILETIME& now, char16_t* filePath, DWORD filePathSize, char16_t* hyperlink,
                          DWORD hyperlinkSize);

    const std::string& GetFolder() const { return m_folder; }
    std::string GetLocalListPath() const { return m_listPath; }
    const std::list<ADEntry>& Entries() const { return m_list; }
    bool IsChanged() const { return m_changed; }

    // Time text "%04d-%02d-%02d %02d:%02d:%02d", or "0" for an open time.
    static std::string TimeText(const FILETIME& time);
    static FILETIME CurrentLocalTime();

private:
    std::u16string PicturePath(const ADEntry& entry) const;

    std::list<ADEntry> m_list;
    CHttpDownloader m_downloader;
    GUID m_currentId{};
    std::set<std::u16string> m_failed;  // pictures that failed in this update
    std::string m_folder;
    std::string m_listPath;
    bool m_changed = false;
    IConfEventCallback* m_pCallback = nullptr;
};
