// Received whiteboard changes (element paths and XML) through the network
// thread's appliers into a real model root. Input: one byte choosing the
// operation (insert, modify, delete, whole document, clear), the path up to
// the first newline, then the XML.
#include <cstdint>
#include <string>

#include "clientsocket.h"
#include "sketchpad/fakeboard.h"
#include "vlwhiteboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 200000) return 0;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t nl = input.find('\n');
    const std::string path = nl == std::string::npos ? input : input.substr(0, nl);
    const std::string xml = nl == std::string::npos ? std::string() : input.substr(nl + 1);

    wbtest::FakeDelegate delegate;
    velmora::CVLWhiteBoard root;
    root.Init(&delegate, nullptr, 800, 600);
    root.SetPermission(1);
    // Two open boards, the first with a stroke, for paths to find.
    root.OnOpenBoard(1, 1, "a");
    root.OnOpenBoard(2, 1, "b");
    root.OnAddObject(1, 0, 5, 0, 0, 2, 255, {{1, 1}, {2, 2}});

    ClientSocket socket;
    socket.SetResponse(&root);
    switch (data[0] % 5) {
        case 0:
            socket.OnInsertDocNode(2, 0, path.empty() ? nullptr : path.c_str(), nullptr, xml.c_str());
            break;
        case 1:
            socket.OnModifyDocNode(path.c_str(), xml.c_str());
            break;
        case 2:
            socket.OnDelDocNode(path.c_str());
            break;
        case 3:
            socket.OnGetDocRep(input.c_str(), static_cast<uint32_t>(input.size()));
            break;
        default:
            socket.OnClearDoc();
            socket.OnInsertDocNode(2, 0, nullptr, nullptr, input.c_str());
            break;
    }
    // Whatever arrived, the model stays within its bounds.
    for (int id : {1, 2}) {
        if (velmora::IContainerView* v = root.GetBoard(id)) {
            if (v->GetDoc() && v->GetDoc()->GetPageCount() > velmora::kWBMaxPages) __builtin_trap();
        }
    }
    return 0;
}
