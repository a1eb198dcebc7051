// The update CA-file setting as velmora-profile writes it and the download
// reads it: one value in the profile, beside the other CA files.
#include "upgrade/updatecafile.h"

#include <gtest/gtest.h>

#include <QProcess>

#include "config/confconfig.h"
#include "velmora_test_paths.h"

namespace {

QString WriteProfileAndRead(const QStringList& extra) {
    QProcess tool;
    tool.start(QString::fromStdString(testpaths::BinDir("/velmora-profile")),
               QStringList{"--front", "127.0.0.1:1089"} + extra);
    EXPECT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(0, tool.exitCode()) << tool.readAllStandardError().toStdString();
    CConfConfig config;
    config.LoadConfig(nullptr);
    return updatecafile::read(&config);
}

}  // namespace

TEST(UpdateCaFile, TheProfileToolWritesWhatTheDownloadReads) {
    EXPECT_EQ(QString(), WriteProfileAndRead({"--update-ca-file", ""}));
    EXPECT_EQ(QStringLiteral("/etc/velmora/update-ca.pem"),
              WriteProfileAndRead({"--update-ca-file", "/etc/velmora/update-ca.pem"}));
    // A later profile without the option leaves the setting as it was.
    EXPECT_EQ(QStringLiteral("/etc/velmora/update-ca.pem"), WriteProfileAndRead({"--ca-file", "/etc/rest.pem"}));
}
