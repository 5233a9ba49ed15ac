/*
 * Checks that IniSettingsStore's Flush reports whether the file was written, that the file ends up
 * with mode 0600, and that values typed by hand are read back as their literal text. Each test
 * writes into a fresh QTemporaryDir and talks to the store only through Set, Get, Flush and
 * Location, so what is checked is what lands on disk and what comes back.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "platform/IniSettingsStore.h"

namespace {

// The ASSERT ends only this helper, not the calling test. The QFile destructor closes the file, so
// the bytes are on disk before the store reads them.
void WriteFile(const QString& name, const QByteArray& content) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TEST(IniSettingsStore, FlushTellsWhetherTheSettingsWereWritten) {
    QTemporaryDir dir;
    IniSettingsStore good(dir.filePath("Korvane.ini"));
    good.Set("BIVANE Direct", "SpecimenCount", "5");
    EXPECT_TRUE(good.Flush());
    EXPECT_TRUE(QFile::exists(dir.filePath("Korvane.ini")));

    // A folder that cannot be made: its parent is a file (unwritable for
    // every user, the superuser too).
    WriteFile(dir.filePath("plain"), "not a folder");
    // Flush has to make the missing config folder, and it cannot, because "plain" is a regular
    // file.
    const QString unwritable = dir.filePath("plain/config/Korvane.ini");
    IniSettingsStore bad(unwritable);
    bad.Set("BIVANE Direct", "SpecimenCount", "5");
    EXPECT_FALSE(bad.Flush());
    // After a failed flush, Location still gives the path that was asked for, so a caller can name
    // that path in an error message.
    EXPECT_EQ(bad.Location(), unwritable);
}

// The file holds the enciphered e-mail password: a new one and one an
// earlier version left readable by all end up readable by their owner only.
TEST(IniSettingsStore, TheFileIsReadableByItsOwnerOnly) {
    QTemporaryDir dir;
    const QString fresh = dir.filePath("config/Korvane.ini");
    const QString older = dir.filePath("Older.ini");
    // The older file starts as mode 0644, readable by group and others, and already holds the key
    // that the loop writes again.
    WriteFile(older, "[AllApps]\nEmailPassword=x\n");
    ASSERT_TRUE(QFile::setPermissions(older, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // The fresh path lives in a config folder that does not exist yet, so Flush must create it and
    // also set the mode. The older path tests tightening the mode of an existing file.
    for (const QString& name : {fresh, older}) {
        IniSettingsStore store(name);
        store.Set("AllApps", "EmailPassword", "enciphered");
        EXPECT_TRUE(store.Flush());
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &info), 0);
        // Masking st_mode with 0777 keeps only the permission bits and drops the file-type bits.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name.toStdString();
        // Reading the value back shows that narrowing the mode did not lose the contents.
        EXPECT_EQ(store.Get("AllApps", "EmailPassword", ""), "enciphered");
    }
}

TEST(IniSettingsStore, HandEditedValuesWithCommasReadAsTheirText) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Korvane.ini");
    // The section and key names are percent-encoded on disk: "%20" reads back as a space and "%25"
    // as "%". The file also has spaces around "=", a quoted value, and the same key in two
    // sections.
    WriteFile(file,
              "[BIVANE%20Direct]\n"
              "GridColWidths=500,500,300,600\n"
              "DataFileName = /home/lab/bend, series 2.dat\n"
              "RateCalculation%25=80,5\n"
              "Quoted=\"a, b\"\n"
              "Plain=72\n"
              "[AllApps]\n"
              "GridColWidths=1,2\n");
    IniSettingsStore store(file);
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"BIVANE Direct", "GridColWidths", "500,500,300,600"},
        {"BIVANE Direct", "DataFileName", "/home/lab/bend, series 2.dat"},
        {"BIVANE Direct", "RateCalculation%", "80,5"},
        {"BIVANE Direct", "Quoted", "a, b"},
        {"BIVANE Direct", "Plain", "72"},
        {"BIVANE Direct", "Missing", "default"},
        {"AllApps", "GridColWidths", "1,2"},
    };
    // None of these values may be split at a comma into a list. For example, "80,5" must come back
    // as that exact text. A missing key gives the default.
    for (const auto& c : cases)
        EXPECT_EQ(store.Get(c.section, c.key, "default"), c.expected) << c.key;
}

}  // namespace
