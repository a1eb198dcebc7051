// Saving boards: every page of a document rendered off screen at its page size
// and written as one multi-page RGB TIFF; one offscreen image as PNG.
//
// Thread: the GUI thread (the export blocks its caller until the file is
// closed).
#pragma once

#include "wbmodel/iwhiteboard.h"

namespace wbexport {

// The transfer-function entry for i (0-255): (i / 255)^(1 / 2.2) * 65535,
// rounded; entry 0 is 0.
uint16_t TransferEntry(int i);

// False for an empty document, a file that cannot be opened, or a failed
// write; a file left half written is removed. The path is used as given.
bool SaveDocAsTiff(const velmora::WBString& path, velmora::IDoc* doc, velmora::IWhiteBoardPlatformDelegate* delegate);

// False without a pixmap or when the save fails.
bool SaveAsPng(const velmora::WBString& path, velmora::IImage* image);

}  // namespace wbexport
