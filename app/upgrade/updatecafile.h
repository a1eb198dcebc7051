// The update CA-file setting: a PEM file of further authorities that the
// installer download trusts beside the system's (empty: the system's only).
// It sits in the client profile's "Login" section beside the REST, IM and
// web-service CA files, as "UpdateCaFile"; velmora-profile --update-ca-file
// writes it.
//
// Thread: any (reads the settings store).
#pragma once

#include <QString>

class IConfConfig;

namespace updatecafile {

inline constexpr char16_t kValueName[] = u"UpdateCaFile";

// The setting of the profile that `config` (the application's when null)
// names; empty when unset or unreadable.
QString read(IConfConfig* config = nullptr);

}  // namespace updatecafile
