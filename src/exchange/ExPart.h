#pragma once

#include "exchange/DueCheck.h"
#include "exchange/PartDefinition.h"
#include "exchange/PartLog.h"

#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace exchange
{

/// One exchangeable part of the open vehicle: its definition, its log and
/// its place in the ticker. A part whose definition or log failed to load
/// is kept (it still lists under its file) but takes no entries.
class ExPart
{
public:
    ExPart(const DefinitionResult& definition, const QString& vehicleFolder);

    /// Definition and log both loaded: entries may be added, changed, removed.
    bool usable() const { return m_log && m_log->usable(); }
    const QString& title() const { return m_def.title; }
    const PartDefinition& definition() const { return m_def; }
    /// Null when the definition failed.
    PartLog* log() { return m_log ? &*m_log : nullptr; }
    const PartLog* log() const { return m_log ? &*m_log : nullptr; }
    /// Gives up the log (the part has none after): a release that has
    /// written what it had to frees the log's tree elsewhere.
    std::optional<PartLog> takeLog() { return std::exchange(m_log, std::nullopt); }
    /// What the loading has to tell the user, once (errors and warnings);
    /// those about the log name its file.
    const QStringList& loadMessages() const { return m_messages; }
    /// Why, for Error.log, parallel to loadMessages(): for a definition that
    /// could not be read, the reason its loader found.
    const QStringList& loadReasons() const { return m_reasons; }
    /// Why a change is refused for a part that did not load.
    QString refusal() const;

    int32_t cycleMonth() const { return m_log ? m_log->cycleMonth() : 0; }
    int32_t cycleKm() const { return m_log ? m_log->cycleKm() : 0; }
    int32_t tickerIndex() const { return m_slot.tickerIndex(); }

    /// The due check (Checked for a part without a log).
    CheckOutcome cycleCheck(shell::ITicker& ticker, const VehicleReading& vehicle);
    /// The message of a check that could not run (a date of the log that is no date).
    QString cycleCheckError() const;
    void cycleCheckRemove(shell::ITicker& ticker) { m_slot.remove(ticker); }

private:
    PartDefinition m_def;
    std::optional<PartLog> m_log;
    DueSlot m_slot;
    QStringList m_messages;
    QStringList m_reasons;
};

/// A message about a part's log with the log's file on a line of its own,
/// relative to the program folder when it lies inside ("Data/Car/EngineOil_Log.xml").
QString NamingLogFile(const QString& message, const PartLog& log);

/// Every part of the vehicle, in the definitions' name order.
std::vector<ExPart> loadParts(const QString& definitionFolder, const QString& vehicleFolder);

/// Reads the part logs loadParts will read, each on a worker thread of its
/// own (the work of a read ahead, ReadAhead). Reads only.
void readAheadParts(const QString& definitionFolder, const QString& vehicleFolder);

} // namespace exchange
