#include "vlbasics/cstringhelper.h"

#include "platform/utf16.h"

namespace Velmora {

std::string CStringHelper::ws2s(const std::u16string& text) { return platform::Utf16ToUtf8Lossy(text); }

}  // namespace Velmora
