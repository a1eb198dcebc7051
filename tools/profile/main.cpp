// Writes a client profile (the user's stored settings) that points the client
// at given servers, for `make run` and the start-up tests:
//   velmora-profile --front HOST:PORT [--web URL] [--api-root URL --local-root URL] [--ca-file PEM]
// HOME / XDG_CONFIG_HOME choose whose profile is written.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/confconfig.h"

int main(int argc, char** argv) {
    std::string front;
    std::string web;
    std::string apiRoot;
    std::string localRoot;
    std::string caFile;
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
        } else {
            std::fprintf(stderr,
                         "usage: %s --front HOST:PORT [--web URL] [--api-root URL --local-root URL] [--ca-file PEM]\n",
                         argv[0]);
            return 2;
        }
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
    return 0;
}
