// The file-manager component of Kvdocstore as the conference core drives it
// (operations in slot order). It reports through the core's IFileListNotify.
#pragma once

#include "platform/wintypes.h"

class IFileListNotify;

// {B54ADC65-1B1A-4E08-9A17-18689E6F15AD}
constexpr CLSID CLSID_FileManager = {0xB54ADC65, 0x1B1A, 0x4E08, {0x9A, 0x17, 0x18, 0x68, 0x9E, 0x6F, 0x15, 0xAD}};
// {4057514F-9AB9-4ED8-B593-DFC870987697}
constexpr IID IID_IFileManager = {0x4057514F, 0x9AB9, 0x4ED8, {0xB5, 0x93, 0xDF, 0xC8, 0x70, 0x98, 0x76, 0x97}};

struct IFileManager : public IUnknown {
    // E_POINTER for null; the session manager's query failure otherwise.
    virtual HRESULT Init(IUnknown* sessions) = 0;
    // E_UNEXPECTED before Init; E_POINTER for a null address, text, domain or
    // user name; E_FAIL when no session could be created.
    virtual HRESULT Login(WORD appId, const char* addr, const char* text, DWORD value, int loginType,
                          const char* domain, const char16_t* userName, const char* password, const char* roomPassword,
                          IFileListNotify* reader) = 0;
    virtual HRESULT Logout() = 0;

protected:
    ~IFileManager() = default;
};
