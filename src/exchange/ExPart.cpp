#include "exchange/ExPart.h"

#include "shell/ShellServices.h"

namespace exchange
{

ExPart::ExPart(const DefinitionResult& definition, const QString& vehicleFolder)
{
    if (!definition.ok()) {
        m_def.fileName = definition.fileName;
        m_messages << loadMessage(definition.fileName);
        return;
    }
    m_def = *definition.definition;
    m_log = PartLog::open(m_def, vehicleFolder);
    if (!m_log->error().isEmpty())
        m_messages << m_log->error();
    if (!m_log->warning().isEmpty())
        m_messages << m_log->warning();
}

QString ExPart::refusal() const
{
    return QStringLiteral("交換パーツ　") + (m_def.title.isEmpty() ? m_def.fileName : m_def.title) +
           QStringLiteral("は読み込めなかったため、入力・編集・削除はできません。");
}

QString ExPart::cycleCheck(shell::ITicker& ticker, const VehicleReading& vehicle)
{
    if (!m_log)
        return {};
    if (m_slot.check(ticker, m_def.title, m_log->cycleKm(), m_log->cycleMonth(), m_log->entries(), vehicle))
        return {};
    return QStringLiteral("交換パーツ　") + m_def.title + QStringLiteral("交換サイクルチェックエラー");
}

std::vector<ExPart> loadParts(const QString& definitionFolder, const QString& vehicleFolder)
{
    std::vector<ExPart> parts;
    for (const auto& d : readPartDefinitions(definitionFolder))
        parts.emplace_back(d, vehicleFolder);
    return parts;
}

} // namespace exchange
