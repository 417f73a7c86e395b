#pragma once

#include "RecordingUi.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace testsupport
{

/// Writes text as CP932 with CR LF line ends (LF in the text becomes CR LF).
void writeCp932(const QString& path, const QString& text);
/// Reads a CP932 file as text (CR LF kept).
QString readCp932(const QString& path);
QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);
/// Things that stand in a file's place and are no readable file (use with
/// ASSERT_NO_FATAL_FAILURE): a FIFO; a link leading round through `other`
/// back to itself; a regular file whose every read fails, for root too.
void makeFifo(const QString& file);
void makeLinkLoop(const QString& file, const QString& other);
void makeUnreadable(const QString& file);
/// Files of the folder named as the atomic save names its temporary files.
QStringList leftoverTemps(const QString& folder);
/// Waits until a later change of each file must show in its time stamps
/// (FileSignature::settledAt), as a read-ahead needs to keep what it read;
/// false when a file is missing or never settles within kPatience.
[[nodiscard]] bool waitUntilSettled(const QStringList& files);

/// A fresh, writable program folder per test, with the message recorder
/// installed and the clock fixed at 2009/03/15 8:05:09.
class ProgramFolderTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// Absolute path of a file in the program folder.
    QString path(const QString& relative) const;
    QString folder() const { return m_dir->path(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RecordingUi> ui;
};

/// A device that accepts `limit` bytes and then fails every write.
class FailDevice final : public QIODevice
{
public:
    explicit FailDevice(qint64 limit) : m_limit(limit) { open(QIODevice::WriteOnly); }
    QByteArray written;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        if (written.size() + len > m_limit) {
            return -1;
        }
        written.append(data, len);
        return len;
    }

private:
    qint64 m_limit;
};

} // namespace testsupport
