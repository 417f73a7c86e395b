// A replace that must not overwrite another writer's file unseen: a writer
// that takes no lock renames its file in place between the saver's last
// look and its rename.

#include "support/RowName.h"
#include "support/TestEnv.h"

#include "common/files/AtomicFile.h"
#include "common/files/FolderHandle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace
{

std::optional<ino_t> inodeOf(const QString& path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        return std::nullopt;
    }
    return st.st_ino;
}

/// What the other writer does, and when: at the saver's last look before
/// its rename.
enum class Other {
    Nothing,
    ReplacedBeforeTheLook, ///< the look sees it
    ReplacedAtTheLook,     ///< just after the look: only the swap shows it
    CreatedAtTheLook,      ///< a file where there was none
};

struct Row {
    const char* name;
    bool existed;
    Other other;
    bool replaced; ///< the saver's content stands afterwards
    friend void PrintTo(const Row& row, std::ostream* os) { testsupport::PrintRowName(row, os); }
};

class ReplaceWhileAnotherWrites : public testing::TestWithParam<Row>
{
protected:
    QTemporaryDir dir;
    QString file() const { return dir.path() + u"/Purchase.log"_s; }
    void otherWrites() const
    {
        const QString temp = dir.path() + u"/other.tmp"_s;
        testsupport::writeBytes(temp, "theirs");
        ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(file()).constData());
    }
};

TEST_P(ReplaceWhileAnotherWrites, KeepsTheOtherWritersFileAndReplacesOnlyTheOneItRead)
{
    const Row& row = GetParam();
    if (row.existed) {
        testsupport::writeBytes(file(), "read");
    }
    const std::optional<ino_t> read = inodeOf(file());
    if (row.other == Other::ReplacedBeforeTheLook) {
        otherWrites();
    }
    FolderHandle folder(dir.path());
    int looks = 0;
    const bool ok = folder.replace(u"Purchase.log"_s, "mine", [&](const QString& entry, bool moved) {
        ++looks;
        const bool same = inodeOf(dir.path() + u'/' + entry) == read;
        if (!moved && (row.other == Other::ReplacedAtTheLook || row.other == Other::CreatedAtTheLook)) {
            otherWrites();
        }
        return same;
    });
    const int error = errno;
    EXPECT_EQ(ok, row.replaced);
    if (!ok) {
        EXPECT_EQ(error, ESTALE);
    }
    EXPECT_EQ(testsupport::readBytes(file()),
              row.replaced ? QByteArray("mine") : (row.other == Other::Nothing ? "read" : "theirs"));
    EXPECT_GE(looks, 1);
    EXPECT_TRUE(testsupport::leftoverTemps(dir.path()).isEmpty());
}

const Row kRows[] = {
    {"Unchanged", true, Other::Nothing, true},
    {"New", false, Other::Nothing, true},
    {"ReplacedBeforeTheLook", true, Other::ReplacedBeforeTheLook, false},
    {"ReplacedJustAfterTheLook", true, Other::ReplacedAtTheLook, false},
    {"CreatedJustAfterTheLook", false, Other::CreatedAtTheLook, false},
};

INSTANTIATE_TEST_SUITE_P(Rows, ReplaceWhileAnotherWrites, testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
