// Module entry of Sketchpad: the whiteboard and the screen-paint components.
// Loading the module makes no Qt object, thread or buffer: everything is made
// when a component is created and attached.
#include "csketchpad.h"
#include "screenpaintimp.h"
#include "sdk/kvplugin.h"

namespace {

const KvClassEntry kClasses[] = {
    {u"Sketchpad", &CLSID_WSketchpad, nullptr, &CSketchpad::Create},
    {u"ScreenPaint", &CLSID_ScreenPaint, nullptr, &ScreenPaintImp::Create},
};

const FRAMEWORKSDK::KvModuleInfo kModule = {
    kClasses, 2, "Sketchpad", "sketchpad/sketchpad", "Create Sketchpad Component,Version = %s.\n", "01.00.00.01"};

}  // namespace

KV_PLUGIN_MODULE(kModule)
