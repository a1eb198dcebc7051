// Writes a client profile (the user's stored settings) that points the client
// at given servers, for `make run` and the start-up tests:
//   velmora-profile --front HOST:PORT [--web URL] [--api-root URL --local-root URL] [--ca-file PEM]
//                   [--im HOST:PORT [--im-tls | --im-plain] [--im-ca-file PEM]] [--r7 HOST:PORT]
//                   [--update-ca-file PEM]
// The IM service is reached over TLS unless --im-plain names a server without it.
// HOME / XDG_CONFIG_HOME choose whose profile is written.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/confconfig.h"
#include "config/regpersist.h"

namespace {

bool ValidHostPort(const std::string& text) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    char* end = nullptr;
    const long port = std::strtol(text.c_str() + colon + 1, &end, 10);
    return end != text.c_str() + colon + 1 && *end == 0 && port > 0 && port <= 65535;
}

}  // namespace

int main(int argc, char** argv) {
    std::string front;
    std::string web;
    std::string apiRoot;
    std::string localRoot;
    std::string caFile;
    std::string im;
    std::string r7;
    bool imTls = false;
    bool imPlain = false;
    std::string imCaFile;
    std::string updateCaFile;
    bool updateCaFileGiven = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--front") && i + 1 < argc) {
            front = argv[++i];
        } else if (!std::strcmp(argv[i], "--web") && i + 1 < argc) {
            web = argv[++i];
        } else if (!std::strcmp(argv[i], "--api-root") && i + 1 < argc) {
            apiRoot = argv[++i];
        } else if (!std::strcmp(argv[i], "--local-root") && i + 1 < argc) {
            localRoot = argv[++i];
        } else if (!std::strcmp(argv[i], "--ca-file") && i + 1 < argc) {
            caFile = argv[++i];
        } else if (!std::strcmp(argv[i], "--im") && i + 1 < argc) {
            im = argv[++i];
        } else if (!std::strcmp(argv[i], "--r7") && i + 1 < argc) {
            r7 = argv[++i];
        } else if (!std::strcmp(argv[i], "--im-tls")) {
            imTls = true;
        } else if (!std::strcmp(argv[i], "--im-plain")) {
            imPlain = true;
        } else if (!std::strcmp(argv[i], "--im-ca-file") && i + 1 < argc) {
            imCaFile = argv[++i];
        } else if (!std::strcmp(argv[i], "--update-ca-file") && i + 1 < argc) {
            updateCaFile = argv[++i];
            updateCaFileGiven = true;
        } else {
            std::fprintf(stderr,
                         "usage: %s --front HOST:PORT [--web URL] [--api-root URL --local-root URL] [--ca-file PEM]"
                         " [--im HOST:PORT [--im-tls | --im-plain] [--im-ca-file PEM]] [--r7 HOST:PORT]"
                         " [--update-ca-file PEM]\n",
                         argv[0]);
            return 2;
        }
    }
    if (!im.empty() && !ValidHostPort(im)) {
        std::fprintf(stderr, "--im takes HOST:PORT with a port of 1 to 65535\n");
        return 2;
    }
    if (!r7.empty() && !ValidHostPort(r7)) {
        std::fprintf(stderr, "--r7 takes HOST:PORT with a port of 1 to 65535\n");
        return 2;
    }
    if (im.empty() && (imTls || imPlain || !imCaFile.empty())) {
        std::fprintf(stderr, "--im-tls, --im-plain and --im-ca-file go with --im\n");
        return 2;
    }
    if (imTls && imPlain) {
        std::fprintf(stderr, "--im-tls and --im-plain exclude each other\n");
        return 2;
    }
    const size_t colon = front.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        std::fprintf(stderr, "--front takes HOST:PORT\n");
        return 2;
    }
    const std::string host = front.substr(0, colon);
    char* end = nullptr;
    const long port = std::strtol(front.c_str() + colon + 1, &end, 10);
    if (*end != 0 || port <= 0 || port > 65535) {
        std::fprintf(stderr, "port must be 1 to 65535\n");
        return 2;
    }
    if (web.empty()) web = "http://" + host + "/";

    CConfConfig config;
    config.LoadConfig(nullptr);
    LoginParam login;
    config.ReadLoginParam(login);
    login.SetServerAddr = 1;
    login.LastServerAddr = std::u16string(host.begin(), host.end());
    login.ServerAddrLink.clear();
    login.WebServiceAddr = std::u16string(web.begin(), web.end());
    // The REST roots and the CA the client trusts for them (the local test CA).
    if (!apiRoot.empty()) login.HttpApiRootUrl = apiRoot;
    if (!localRoot.empty()) login.LocalRootUrl = localRoot;
    if (!caFile.empty()) login.RestCaFile = caFile;
    // The IM service, and whether it is reached over TLS with the given CA.
    if (!im.empty()) {
        login.ImServiceAddr = std::u16string(im.begin(), im.end());
        login.ImUseTls = imPlain ? 0 : 1;
        login.ImCaFile = imCaFile;
    }
    // The Bramble device service.
    if (!r7.empty()) login.R7ServiceAddr = std::u16string(r7.begin(), r7.end());
    config.WriteLoginParam(login);
    NetworkParam net;
    config.ReadNetParam(net);
    net.SetServerPort = 1;
    net.ServerPort = static_cast<uint32_t>(port);
    config.WriteNetParam(net);
    if (!config.SaveConfig()) {
        std::fprintf(stderr, "the profile could not be saved\n");
        return 1;
    }
    // The authorities the installer download trusts beside the system's, in
    // the same section as the other CA files.
    if (updateCaFileGiven) {
        OldClientConfig client;
        config.ReadClientConfig(client);
        CRegPersist store;
        store.Init(client.GroupName.c_str(), client.ProductName.c_str());
        if (!store.CreateKey(u"Login")) {
            std::fprintf(stderr, "the profile could not be saved\n");
            return 1;
        }
        store.WriteStringValueA(u"UpdateCaFile", updateCaFile.c_str());
        store.CloseKey();
        store.Release();
    }
    return 0;
}
