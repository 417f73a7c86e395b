#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace exchange
{

/// One extra item a part logs beside its main item (the additive used with
/// the oil, say).
struct ExtendHeader {
    QString key;
    QString tag;
    QString category;
    QString subCategory;
    QString text;
    int32_t width = 0;
};

/// What a definition file of the folder "xml/ExchangeParts" says of a part.
struct PartDefinition {
    QString fileName; ///< the definition file's path
    QString title;
    QString category;
    QString subCategory;
    QString rootTag;
    QString logFile; ///< a plain file name inside the vehicle folder
    int32_t cycleMonth = 0;
    int32_t cycleKm = 0;
    int32_t headerCount = 0;
    bool isDefault = false;
    bool isExtend = false;
    /// At most three; a definition with more keeps its first three.
    std::vector<ExtendHeader> extend;

    /// The extend items read and written in the log: none unless the part
    /// says it has them.
    const std::vector<ExtendHeader>& loggedExtends() const;
};

struct DefinitionResult {
    QString fileName;
    std::optional<PartDefinition> definition;
    /// Why it was refused (for the error log); the user sees loadMessage().
    QString error;
    bool ok() const { return definition.has_value(); }
};

/// "交換パーツ　" + the definition's file name + "読込エラー".
QString loadMessage(const QString& definitionPath);

/// Reads one definition; nothing about other definitions is checked.
DefinitionResult readPartDefinition(const QString& path);

/// Every "*.xml" of the folder in name order. A definition naming the log of
/// an earlier one (ignoring case) is refused, since two parts writing one
/// file would overwrite each other's entries.
std::vector<DefinitionResult> readPartDefinitions(const QString& folder);

/// True for a name an XML element may bear (no prefix).
bool isXmlName(const QString& name);

} // namespace exchange
