// Module entry of Kvdocstore: the shared-file list component.
#include "cfilemanager.h"
#include "sdk/kvplugin.h"

namespace {

const KvClassEntry kClasses[] = {
    {u"FileManager2", &CLSID_FileManager, nullptr, &CFileManager::Create},
};

const FRAMEWORKSDK::KvModuleInfo kModule = {
    kClasses,     1, "Kvdocstore", "filemanager/filemanager", "Create FileManager Component,Version = %s.\n",
    "01.00.00.01"};

}  // namespace

KV_PLUGIN_MODULE(kModule)
