/*
 * Keeps a table's column set-up as five "<>"-joined texts and converts them to typed columns when
 * a list is built. Read fills the texts from a settings file, with the table's defaults as
 * fallback, and Shown turns them into columns until an entry fails. Before saving, RefreshWidths
 * puts the live widths into the Width text, so it has to run before ListEdits. The edit methods
 * only describe what to write; the caller applies them.
 */
#include "fuellog/ColumnSettings.h"

#include "common/failure/Trap.h"
#include "common/text/mFormat.h"

using namespace Qt::StringLiterals;

namespace fuellog
{

namespace
{

const QString kSeparator = u"<>"_s;

/// Entry i of the list stored under `key`; the failure names the key, so
/// the driver can find the line in the settings file.
const QString& at(const QStringList& list, int32_t i, const char16_t* key, int32_t count)
{
    // The returned reference points into `list`, so the list must outlive its use.
    if (i < 0 || i >= list.size()) {
        Raise(vberr::SubscriptOutOfRange, u"列の設定 "_s + QString::fromUtf16(key) + u" の項目が "_s +
                                              QString::number(list.size()) + u" 個しかありません（"_s +
                                              QString::number(count) + u" 個必要です）。"_s);
    }
    return list.at(i);
}

/// A number or True/False of entry i that the conversion takes, or the
/// failure naming the key and the entry.
template <typename T, typename Convert>
T converted(const QStringList& list, int32_t i, const char16_t* key, int32_t count, Convert&& convert)
{
    const QString& text = at(list, i, key, count);
    T value{};
    // The failure is raised again under its own number, with a text that names the key and the
    // place. The place counts from 1: i = 2 is reported as entry 3.
    if (const std::optional<ErrObject> err = CatchFailure([&] { value = convert(text); })) {
        Raise(err->Number, u"列の設定 "_s + QString::fromUtf16(key) + u" の "_s + QString::number(i + 1) +
                               u" 番目の値「"_s + text + u"」が読めません。"_s);
    }
    return value;
}

} // namespace

ColumnSettings::ColumnSettings(ColumnDefaults defaults) : m_defaults(std::move(defaults))
{
    // Reset reads m_defaults, since the parameter has been moved from by now.
    Reset();
}

void ColumnSettings::Reset()
{
    Width = m_defaults.Width;
    Text = m_defaults.Text;
    Check = m_defaults.Check;
    Key = m_defaults.Key;
    Align = m_defaults.Align;
    LogType = 0;
}

void ColumnSettings::Read(const QString& section, const QString& file, int32_t logTypeDefault)
{
    // Each key falls back on its own, so a stored Key list can meet a default Width list.
    Width = Ini_GetString(section, u"Width"_s, m_defaults.Width, file);
    Check = Ini_GetString(section, u"Check"_s, m_defaults.Check, file);
    Text = Ini_GetString(section, u"Text"_s, m_defaults.Text, file);
    Key = Ini_GetString(section, u"Key"_s, m_defaults.Key, file);
    Align = Ini_GetString(section, u"Align"_s, m_defaults.Align, file);
    LogType = Ini_GetLng(section, u"LogType"_s, logTypeDefault, file);
}

QList<mIniFile::IniEdit> ColumnSettings::ListEdits(const QString& section) const
{
    return {
        {section, u"Check"_s, Check}, {section, u"Width"_s, Width}, {section, u"Text"_s, Text},
        {section, u"Key"_s, Key},     {section, u"Align"_s, Align},
    };
}

mIniFile::IniEdit ColumnSettings::LogTypeEdit(const QString& section) const
{
    return {section, u"LogType"_s, QString::number(LogType)};
}

ShownColumns ColumnSettings::Shown() const
{
    ShownColumns result;
    const QStringList widths = SplitList(Width);
    const QStringList checks = SplitList(Check);
    const QStringList texts = SplitList(Text);
    const QStringList keys = SplitList(Key);
    const QStringList aligns = SplitList(Align);
    const QStringList defaultKeys = SplitList(m_defaults.Key);
    const QStringList defaultWidths = SplitList(m_defaults.Width);
    // Runs to the table's fixed count, not to a list's length; a short list therefore fails in
    // at() instead of silently losing columns.
    for (int32_t i = 0; i < m_defaults.count; ++i) {
        const int32_t n = m_defaults.count;
        const std::optional<ErrObject> err = CatchFailure([&] {
            // This return leaves only the lambda and moves on to the next entry. A hidden column's
            // other entries are not read, so a bad width there is no failure.
            if (!converted<bool>(checks, i, u"Check", n, mFormat::TextToBoolean)) {
                return;
            }
            ListColumn column;
            column.entry = i;
            column.Key = at(keys, i, u"Key", n);
            column.Text = at(texts, i, u"Text", n);
            column.Width = converted<int32_t>(widths, i, u"Width", n, mFormat::TextToLong);
            column.Align = converted<int32_t>(aligns, i, u"Align", n, mFormat::TextToLong);
            // Looked up by key because the stored order may differ from the default one. With
            // defaults A, B of 100, 200 and a stored order B, A of 200, 100, both columns count as
            // default width.
            const qsizetype d = defaultKeys.indexOf(column.Key);
            column.DefaultWidth =
                d >= 0 && d < defaultWidths.size() && defaultWidths.at(d).trimmed() == widths.at(i).trimmed();
            // Appended last, so an entry that fails halfway leaves no partial column behind.
            result.columns.append(column);
        });
        if (err) {
            result.failure = err;
            break;
        }
    }
    return result;
}

void ColumnSettings::RefreshWidths(const QList<QPair<QString, double>>& liveWidths)
{
    const QStringList keys = SplitList(Key);
    QStringList widths = SplitList(Width);
    for (const auto& live : liveWidths) {
        // Named, not bound: clang 14 lets no lambda capture a structured binding.
        const QString& key = live.first;
        const double width = live.second;
        // A width out of the 32-bit range keeps the stored one.
        CatchFailure([&] {
            // Converted before any entry is touched, so a failure skips just this pair. 1200.5
            // becomes "1200" and 1201.5 becomes "1202".
            const QString text = QString::number(mFormat::RoundHalfEven(width));
            // No stop at the first match: a key listed twice gets the width in both places.
            for (qsizetype j = 0; j < keys.size(); ++j) {
                if (keys.at(j) != key) {
                    continue;
                }
                // The Windows program failed its whole release (and wrote no
                // settings) on a Width list shorter than the Key list.
                while (widths.size() <= j) {
                    widths.append(QString());
                }
                widths[j] = text;
            }
        });
    }
    Width = JoinList(widths);
}

QStringList ColumnSettings::SplitList(const QString& list)
{
    // split would turn an empty text into one empty entry, and at() would then report 1 entry
    // instead of 0. Empty entries inside a text are kept, so "a<><>b" gives three and the
    // positions still match the other lists.
    if (list.isEmpty()) {
        return {};
    }
    return list.split(kSeparator);
}

QString ColumnSettings::JoinList(const QStringList& entries)
{
    // Reverses SplitList except for a list holding one empty entry, which joins to an empty text
    // and splits to no entries.
    return entries.join(kSeparator);
}

} // namespace fuellog
