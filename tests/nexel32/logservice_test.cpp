// The host's log: module levels, named trace loggers and their formats, and
// the log file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "nexel32/ilogservice.h"
#include "nexel32/itracelogger.h"
#include "nexel32/testhost.h"
#include "support/scratchpath.h"

namespace {

// These tests follow log text from a module's name and level through a record to the place where
// it is kept. Write, their helper, asks the logger for a record, stops quietly if it gets none,
// and otherwise formats the text and finishes the record. Two tests read the lines back from a
// TestHost's memory; the third gives a host of its own a log file and reads that once the host is
// released. A module needs registering to get its id, while its level is kept under its name.
void Write(ILogger* logger, DWORD id, int level, const char* source, int line, const char* format, ...) {
    ILogRecord* r = logger->CreateRecord(id, level, source, line);
    if (r == nullptr) return;
    va_list args;
    va_start(args, format);
    r->FormatV(format, args);
    va_end(args);
    r->Finish();
}

TEST(LogServiceTest, LevelsArePerModuleName) {
    TestHost host;
    ILogService* log = host.Query<ILogService>(IID_ILogService);
    ASSERT_NE(nullptr, log);
    ILogger* logger = log->GetLogger();
    EXPECT_EQ(0u, logger->RegisterModule(nullptr));
    EXPECT_EQ(0u, logger->RegisterModule(""));

    // A level set before the module registers applies to it.
    ASSERT_EQ(S_OK, log->SetModuleLevel("Quiet", LOG_LEVEL_ERROR));
    DWORD loud = logger->RegisterModule("Loud");
    DWORD quiet = logger->RegisterModule("Quiet");
    ASSERT_NE(0u, loud);
    ASSERT_NE(loud, quiet);
    // A module nobody set a level for starts at LOG_LEVEL_INFO, and an id that was never given out
    // counts as switched off.
    EXPECT_EQ(LOG_LEVEL_INFO, logger->GetLevel(loud));
    EXPECT_EQ(LOG_LEVEL_ERROR, logger->GetLevel(quiet));
    EXPECT_EQ(LOG_LEVEL_OFF, logger->GetLevel(9999));
    EXPECT_EQ(E_INVALIDARG, log->SetModuleLevel("Loud", 9));
    EXPECT_EQ(E_INVALIDARG, log->SetModuleLevel(nullptr, 2));

    host.Clear();
    // Levels rise with severity, and a record passes when its level is at least the module's.
    // Loud, at 2, lets 2, 3 and 4 through; Quiet, at 4, lets only 4 through, and its line comes
    // last because Loud writes first in each round.
    for (int level = LOG_LEVEL_DEBUG; level <= LOG_LEVEL_ERROR; ++level) {
        Write(logger, loud, level, "a/b", level, "loud %d\n", level);
        Write(logger, quiet, level, "a/c", level, "quiet %d\n", level);
    }
    std::vector<std::string> texts;
    for (const auto& l : host.Lines()) texts.push_back(l.module + ":" + l.text);
    EXPECT_EQ((std::vector<std::string>{"Loud:loud 2", "Loud:loud 3", "Loud:loud 4", "Quiet:quiet 4"}), texts);

    // Text from outside cannot start a record of its own.
    host.Clear();
    // The line break inside the user's text turns into one space and the "\r\n" at the end is
    // dropped, so the call yields a single line.
    Write(logger, loud, LOG_LEVEL_ERROR, "a/b", 1, "user=%s\r\n", "eve\n2024 L4 forged");
    ASSERT_EQ(1u, host.Lines().size());
    EXPECT_EQ("user=eve 2024 L4 forged", host.Lines()[0].text);

    logger->UnregisterModule(loud);
    // Once unregistered, the id yields no record even at the highest level.
    EXPECT_EQ(nullptr, logger->CreateRecord(loud, LOG_LEVEL_ERROR, "a/b", 1));
    logger->UnregisterModule(quiet);
    log->Release();
}

TEST(LogServiceTest, TraceLoggerFormats) {
    TestHost host;
    ITraceLoggerManager* manager = host.Query<ITraceLoggerManager>(IID_ITraceLoggerManager);
    ASSERT_NE(nullptr, manager);
    ITraceLogger* logger = nullptr;
    EXPECT_EQ(E_POINTER, manager->CreateLogger(u"VelmoraDesktop", 3, 2, nullptr));
    EXPECT_EQ(E_INVALIDARG, manager->CreateLogger(u"", 3, 2, &logger));
    ASSERT_EQ(S_OK, manager->CreateLogger(u"VelmoraDesktop", 3, 2, &logger));

    logger->Write("%s init framework frame env success.\n", "VelmoraAppPrivate::initFrameWork");
    // UTF-16 formats follow the Windows conventions: %s is UTF-16 text, %hs
    // and %S are 8-bit text.
    struct Case {
        std::string expected;
        // Each case carries its own call, because arguments of differing number and type cannot be
        // passed to a variadic method from a table. The expected text is UTF-8: the character
        // given to %c comes out as two bytes, and the surrogate pair given to %s as one character
        // of four bytes. "[%5d|%-5s]" pads 42 on the left and Bob on the right.
        std::function<void(ITraceLogger*)> write;
    } cases[] = {
        {"id=-7 name=Ann", [](ITraceLogger* l) { l->Write(u"id=%d name=%s", -7, u"Ann"); }},
        {"[   42|Bob  ]", [](ITraceLogger* l) { l->Write(u"[%5d|%-5s]", 42, u"Bob"); }},
        {"hex=ff narrow=abc 1.50", [](ITraceLogger* l) { l->Write(u"hex=%x narrow=%hs %.2f", 255, "abc", 1.5); }},
        {"S=abc ls=Z 100%", [](ITraceLogger* l) { l->Write(u"S=%S ls=%ls %d%%", "abc", u"Z", 100); }},
        {"cut=Ab null=(null)", [](ITraceLogger* l) { l->Write(u"cut=%.2s null=%hs", u"Abc", nullptr); }},
        {"big=1099511627776 unit=\xC3\xA9 pair=\xF0\x9F\x98\x80",
         [](ITraceLogger* l) { l->Write(u"big=%I64d unit=%c pair=%s", 1LL << 40, u'\u00e9', u"\U0001F600"); }},
        {"narrow 5 x", [](ITraceLogger* l) { l->Write("narrow %d %s", 5, "x"); }},
    };
    for (const Case& c : cases) {
        host.Clear();
        c.write(logger);
        // Stops the test before the element accesses below if the call gave no line or several.
        ASSERT_EQ(1u, host.Lines().size()) << c.expected;
        EXPECT_EQ(c.expected, host.Lines()[0].text);
        EXPECT_EQ(3, host.Lines()[0].level);
        EXPECT_EQ("VelmoraDesktop", host.Lines()[0].module);
    }

    // The module's level decides, the logger's record level is compared with it.
    ILogService* log = host.Query<ILogService>(IID_ILogService);
    // The logger writes its records at level 3, as checked above, so a module level of 4 hides
    // them.
    log->SetModuleLevel("VelmoraDesktop", LOG_LEVEL_ERROR);
    host.Clear();
    logger->Write("hidden\n");
    EXPECT_TRUE(host.Lines().empty());
    // A level set before keeps its value when a logger of that name is made.
    ITraceLogger* second = nullptr;
    ASSERT_EQ(S_OK, manager->CreateLoggerEx(u"VelmoraDesktop", 3, 1, 0, &second));
    EXPECT_EQ(LOG_LEVEL_ERROR, log->GetModuleLevel("VelmoraDesktop"));

    second->Release();
    logger->Release();
    log->Release();
    manager->Release();
}

TEST(LogServiceTest, RecordsGoToTheLogFile) {
    const std::string dir = testsupport::MakeScratchDir("nexel32log");
    ASSERT_FALSE(dir.empty());
    std::string path = dir + "/host.log";
    {
        nexel32::HostOptions options;
        options.logFile = path;
        IComponentFactory* factory = nullptr;
        ASSERT_EQ(S_OK, nexel32::CreateComponentFactory(options, &factory));
        ILogService* log = nullptr;
        ASSERT_EQ(S_OK, factory->QueryInterface(IID_ILogService, reinterpret_cast<void**>(&log)));
        DWORD id = log->GetLogger()->RegisterModule("Kvlink32");
        Write(log->GetLogger(), id, 2, "sessionmanager/wsessionmanager", 321, "Session %d is closed.\n", 9);
        log->GetLogger()->UnregisterModule(id);
        log->Release();
        // The host's references are all dropped before the file is opened, so the check does not
        // depend on when a running host writes its lines out.
        factory->Release();
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // The search starts at the level, so whatever stands before it on the line is left open. The
    // call's values appear in the order level 2, module, source:321, text with 9 filled in.
    EXPECT_NE(std::string::npos,
              text.str().find(" L2 Kvlink32 sessionmanager/wsessionmanager:321 Session 9 is closed.\n"))
        << text.str();
    // The file has to go first, since rmdir takes only an empty folder.
    std::remove(path.c_str());
    rmdir(dir.c_str());
}

}  // namespace
