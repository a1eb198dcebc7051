// Where tests and benchmarks find this tree's files and tools. The answers
// are compiled into one small generated library (velmora_testpaths) rather
// than written into every object that reads them: a clone of the tree in
// another folder then differs from this one in that library alone, and
// ccache serves every other object. Each returns its path followed by `tail`.
#pragma once

#include <string>

namespace testpaths {

std::string SourceDir(const std::string& tail = {});       // the tree's root
std::string DataDir(const std::string& tail = {});         // tests/data
std::string BinDir(const std::string& tail = {});          // the build's programs and plug-ins
std::string DemoConfig(const std::string& tail = {});      // the local servers' demo configuration
std::string LanguagesDir(const std::string& tail = {});    // app/languages
std::string ShellSourceDir(const std::string& tail = {});  // app
std::string ShippedSql(const std::string& tail = {});      // the shipped database's SQL
std::string QtLsanSupp(const std::string& tail = {});      // Qt's leak suppressions
std::string FakeHostsDir(const std::string& tail = {});    // the stand-in framework hosts
std::string TlsDir(const std::string& tail = {});          // the test certificate authority
std::string SqldbTool(const std::string& tail = {});       // velmora-sqldb
std::string PeerRest(const std::string& tail = {});        // the local REST server
std::string CrashProbe(const std::string& tail = {});      // the crash-report probe

}  // namespace testpaths
