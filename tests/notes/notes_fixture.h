#pragma once

#include "support/RecordText.h"
#include "support/TestEnv.h"
#include "support/VehicleLogTest.h"

#include "common/ini/mIniFile.h"
#include "notes/NoteLog.h"

#include <QDate>
#include <QString>

namespace notestest
{

using testsupport::Keys;
using testsupport::Section;

/// A note with every key but the photos (PhotoNum 0).
inline QString Note(const QString& section, const QString& date, const QString& kind,
                    const QString& content = QStringLiteral("エンジンオイル交換"),
                    const QString& price = QStringLiteral("3000"))
{
    return Section(section, {{QStringLiteral("Date"), date},
                             {QStringLiteral("Assortment"), kind},
                             {QStringLiteral("Content"), content},
                             {QStringLiteral("Place"), QStringLiteral("[ディーラー] 市内店")},
                             {QStringLiteral("Price"), price},
                             {QStringLiteral("OD"), QStringLiteral("12000")},
                             {QStringLiteral("PhotoNum"), QStringLiteral("0")},
                             {QStringLiteral("Memo"), QString()}});
}

/// A vehicle folder in the program folder, its data file, and the note log
/// bound to it (not loaded).
class NoteLogTest : public testsupport::VehicleLogTest<notes::NoteLog>
{
protected:
    NoteLogTest() : VehicleLogTest(QStringLiteral("Note.log")) {}

    void load() { log.LogGetData(today); }

    const QDate today{2009, 3, 15};
};

} // namespace notestest
