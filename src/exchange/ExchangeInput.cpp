#include "exchange/ExchangeInput.h"

#include "common/failure/VbError.h"
#include "common/files/SaveJournal.h"
#include "exchange/PartLog.h"

#include <QFileInfo>
#include <QStringList>

namespace exchange
{

std::optional<MissingInput> FirstMissing(const InputTexts& input)
{
    if (input.od.trimmed().isEmpty())
        return MissingInput{InputField::Od, QStringLiteral("総走行距離を入力してください。")};
    if (!input.itemChosen)
        return MissingInput{InputField::Item, QStringLiteral("アイテムを入力してください。")};
    if (input.placeCategory.trimmed().isEmpty())
        return MissingInput{InputField::PlaceCategory,
                            QStringLiteral("交換場所カテゴリーを入力してください。")};
    if (input.place.trimmed().isEmpty())
        return MissingInput{InputField::Place, QStringLiteral("交換場所を入力してください。")};
    if (input.price.trimmed().isEmpty())
        return MissingInput{InputField::Price, QStringLiteral("工賃を入力してください。")};
    return std::nullopt;
}

QString ItemCaption(const QString& stored, int minFields)
{
    // Views into the text: a list of thousands of entries shows each.
    const QList<QStringView> f = QStringView(stored).split(u"<>");
    if (f.size() < minFields || f.size() < 4)
        return stored;
    return u'[' + f[0] + u"] " + f[1] + u" [" + f[2] + f[3] + u']';
}

QString StoredMemo(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text)
        if (c.unicode() >= 0x20 || c == u'\n' || c == u'\t')
            kept += c;
    return kept.split(u'\n').join(QStringLiteral("<>"));
}

int32_t WholeNumber(const QString& digits)
{
    // The boxes take at most six digits: the value always fits.
    return digits.trimmed().toInt();
}

void RaiseSaveFailure(const PartLog& log, const QString& more)
{
    QStringList why;
    for (const QString& line : {log.refusal(), more}) {
        if (!line.isEmpty()) {
            why << line;
        }
    }
    if (why.isEmpty()) {
        Raise(vberr::InvalidCall, log.error());
    }
    Raise(vberr::SaveError, why.join(u'\n'));
}

QString SaveEntry(PartLog& log, ExLogData entry, const QString& key, const QList<UsedItems::Ledger*>& ledgers,
                  UsedItemBooking* purchase, QString& notice)
{
    if (!log.usable()) {
        RaiseSaveFailure(log);
    }
    SaveJournal::Transaction save(QFileInfo(log.path()).absolutePath());
    const SaveJournal::NoticeTo told(save, notice);
    UsedItems::SaveBookings bookings = UsedItems::SaveBookings::Plan(ledgers, purchase, save);
    // The log writes its new content into the same transaction.
    struct WriterScope {
        PartLog& log;
        ~WriterScope() { log.setWriter({}); }
    } scope{log};
    // The log's change is worked out from the file as it is under the
    // save's lock, so another writer's entries since the opening stay.
    log.setWriter([&save](const QString& path, const PartLog::Rewrite& rewrite) {
        save.Rewrite(path, rewrite);
        return save.Commit();
    });
    if (!(key.isEmpty() ? log.add(entry) : log.edit(key, entry))) {
        // The save's own reason (a file it may not write, "save again") follows.
        RaiseSaveFailure(log, save.error());
    }
    bookings.Written();
    return key.isEmpty() ? entry.key : key;
}

} // namespace exchange
