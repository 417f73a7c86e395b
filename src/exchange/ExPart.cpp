/*
 * Ties a part's definition, log and ticker slot together. Loading collects its failures as
 * messages instead of stopping, so one bad part does not keep the others from loading. The due
 * check takes its cycles and entries from the log and leaves the ticker work to the slot.
 */
#include "exchange/ExPart.h"

#include "common/files/ProgramFolder.h"
#include "common/startup/ReadAhead.h"
#include "common/xml/XmlTree.h"
#include "shell/ShellServices.h"

#include <QDir>

namespace exchange
{

QString NamingLogFile(const QString& message, const PartLog& log)
{
    const QString relative = QDir(ProgramFolder()).relativeFilePath(log.path());
    const bool inside = !relative.startsWith(QStringLiteral("..")) && !QDir::isAbsolutePath(relative);
    return message + QStringLiteral("\n") + (inside ? relative : log.path());
}

ExPart::ExPart(const DefinitionResult& definition, const QString& vehicleFolder)
{
    if (!definition.ok()) {
        // Only the file name is known here. The log stays empty, which makes usable() false and
        // has cycleCheck return before it reaches the ticker.
        m_def.fileName = definition.fileName;
        // The file is named in the message, and what the loader found stands
        // beneath it (and goes to Error.log).
        const QString message = loadMessage(definition.fileName);
        m_messages << (definition.error.isEmpty() ? message
                                                  : message + QStringLiteral("\n") + definition.error);
        m_reasons << (definition.error.isEmpty() ? message : definition.error);
        return;
    }
    m_def = *definition.definition;
    m_log = PartLog::open(m_def, vehicleFolder);
    for (const QString& text : {m_log->error(), m_log->warning()}) {
        if (!text.isEmpty()) {
            m_messages << NamingLogFile(text, *m_log);
            // The same text goes into both lists, so that an index into one fits the other.
            m_reasons << m_messages.last();
        }
    }
}

QString ExPart::refusal() const
{
    // The title is empty after a failed definition, so the file name identifies the part instead.
    return QStringLiteral("交換パーツ　") + (m_def.title.isEmpty() ? m_def.fileName : m_def.title) +
           QStringLiteral("は読み込めなかったため、入力・編集・削除はできません。");
}

CheckOutcome ExPart::cycleCheck(shell::ITicker& ticker, const VehicleReading& vehicle)
{
    if (!m_log)
        return CheckOutcome::Checked;
    return m_slot.check(ticker, m_def.title, m_log->cycleKm(), m_log->cycleMonth(), m_log->entries(),
                        vehicle);
}

QString ExPart::cycleCheckError() const
{
    return QStringLiteral("交換パーツ　") + m_def.title + QStringLiteral("交換サイクルチェックエラー");
}

std::vector<ExPart> loadParts(const QString& definitionFolder, const QString& vehicleFolder)
{
    std::vector<ExPart> parts;
    // Failed definitions are passed on too; the constructor turns them into parts that carry their
    // messages.
    for (const auto& d : readPartDefinitions(definitionFolder))
        parts.emplace_back(d, vehicleFolder);
    return parts;
}

void readAheadParts(const QString& definitionFolder, const QString& vehicleFolder)
{
    for (const DefinitionResult& d : readPartDefinitions(definitionFolder)) {
        if (d.ok()) {
            // The path is worked out here and captured by value, because the worker may still run
            // after the definitions of this loop are gone.
            ReadAhead::run(
                [path = PartLog::PathIn(*d.definition, vehicleFolder)] { XmlTree::readAhead(path); });
        }
    }
}

} // namespace exchange
