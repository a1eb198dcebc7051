// Where the client's data files ("config.data", "thirdconfig.data",
// "omsurl.data", "p2psw.data") come from, and which key opens them: two
// start-up settings from the environment, applied to the core configuration
// before it loads. Unset, each keeps the built-in behaviour (the program's
// folder, the built-in key). Used once on the UI thread at start-up.
#pragma once

#include <QProcessEnvironment>
#include <QString>

class CConfConfig;

class DataFileSettings {
public:
    // The folder holding the data files; it must exist and be a folder.
    static const char* const kFolderVariable;  // VELMORA_DATA_FOLDER
    // A key file with the public half (modulus, public-exponent, optional
    // masks) the data files are deciphered with.
    static const char* const kKeyVariable;  // VELMORA_DATA_FILE_KEY

    struct Result {
        bool folderApplied = false;
        bool keyApplied = false;
    };

    // Applies each setting `environment` holds. A bad one is logged with its
    // reason and leaves that default in force: the client still starts.
    static Result apply(CConfConfig& config, const QProcessEnvironment& environment);
};
