#include "SaveJournal.h"

#include "common/AtomicFile.h"
#include "common/IniCache.h"
#include "common/StoredFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <utility>

using namespace Qt::StringLiterals;

namespace SaveJournal
{

namespace
{

constexpr int kVersion = 1;
// A journal holds one record's change and a purchase list's Used values; a
// file far beyond that is no journal of ours.
constexpr qint64 kMaxJournalBytes = 16 * 1024 * 1024;

QString journalPath(const QString& folder)
{
    return folder + u'/' + kFileName;
}

/// A name inside `folder` as the journal keeps it; nothing for a name that
/// leaves the folder (a journal edited by hand).
std::optional<QString> insideFolder(const QString& folder, const QString& name)
{
    if (name.isEmpty() || QDir::isAbsolutePath(name)) {
        return std::nullopt;
    }
    const QString clean = QDir::cleanPath(name);
    if (clean == u".."_s || clean.startsWith(u"../"_s) || clean == u"."_s) {
        return std::nullopt;
    }
    return folder + u'/' + clean;
}

} // namespace

/// The journal's text and the way back, shared by Commit and Finish.
struct Access {
    using Change = Transaction::Change;

    static QByteArray Serialise(const QString& folder, const QList<Change>& changes)
    {
        QJsonArray files;
        const QDir dir(folder);
        for (const Change& c : changes) {
            QJsonObject file{{u"file"_s, dir.relativeFilePath(c.file)}};
            if (c.content) {
                file.insert(u"content"_s, QString::fromLatin1(c.content->toBase64()));
            } else {
                QJsonArray edits;
                for (const mIniFile::IniEdit& e : c.edits) {
                    edits.append(QJsonArray{e.section, e.key, e.value ? QJsonValue(*e.value) : QJsonValue()});
                }
                file.insert(u"ini"_s, edits);
            }
            files.append(file);
        }
        return QJsonDocument(QJsonObject{{u"journal"_s, kVersion}, {u"files"_s, files}})
            .toJson(QJsonDocument::Compact);
    }

    static std::optional<QList<Change>> Parse(const QString& folder, const QByteArray& bytes)
    {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject() ||
            doc.object().value(u"journal"_s).toInt() != kVersion ||
            !doc.object().value(u"files"_s).isArray()) {
            return std::nullopt;
        }
        QList<Change> changes;
        for (const QJsonValue& v : doc.object().value(u"files"_s).toArray()) {
            const QJsonObject o = v.toObject();
            const std::optional<QString> file = insideFolder(folder, o.value(u"file"_s).toString());
            if (!file) {
                return std::nullopt;
            }
            Change c{*file, {}, std::nullopt};
            if (o.value(u"content"_s).isString()) {
                const auto decoded = QByteArray::fromBase64Encoding(
                    o.value(u"content"_s).toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                if (!decoded) {
                    return std::nullopt;
                }
                c.content = *decoded;
            } else if (o.value(u"ini"_s).isArray()) {
                for (const QJsonValue& e : o.value(u"ini"_s).toArray()) {
                    const QJsonArray a = e.toArray();
                    if (a.size() != 3 || !a.at(0).isString() || !a.at(1).isString() ||
                        !(a.at(2).isString() || a.at(2).isNull())) {
                        return std::nullopt;
                    }
                    c.edits.append({a.at(0).toString(), a.at(1).toString(),
                                    a.at(2).isNull() ? std::nullopt : std::optional(a.at(2).toString())});
                }
            } else {
                return std::nullopt;
            }
            changes.append(std::move(c));
        }
        return changes;
    }

    static bool Apply(const Change& c)
    {
        if (c.content) {
            const bool ok = AtomicFile::writeFile(c.file, *c.content);
            IniCache::forget(c.file);
            return ok;
        }
        return mIniFile::Ini_SetKeys(c.edits, c.file);
    }

    /// The file as it was before the save: nothing when it did not exist.
    static bool Read(const QString& file, std::optional<QByteArray>& content)
    {
        const StoredFile::Contents c = StoredFile::read(file);
        if (c.status == StoredFile::Contents::Status::Missing) {
            content.reset();
            return true;
        }
        if (!c.ok()) {
            return false;
        }
        content = c.bytes;
        return true;
    }

    static bool PutBack(const QString& file, const std::optional<QByteArray>& content)
    {
        const bool ok = content ? AtomicFile::writeFile(file, *content)
                                : StoredFile::remove(AtomicFile::saveTarget(file));
        IniCache::forget(file);
        return ok;
    }

    static QStringList Names(const QString& folder, const QList<Change>& changes)
    {
        QStringList names;
        const QDir dir(folder);
        for (const Change& c : changes) {
            names << QDir::toNativeSeparators(dir.relativeFilePath(c.file));
        }
        return names;
    }
};

Transaction::Transaction(QString folder) : m_folder(std::move(folder)) {}

void Transaction::EditIni(const QString& file, const QList<mIniFile::IniEdit>& edits)
{
    if (!edits.isEmpty()) {
        m_changes.append({file, edits, std::nullopt});
    }
}

void Transaction::Replace(const QString& file, const QByteArray& content)
{
    m_changes.append({file, {}, content});
}

bool Transaction::Commit()
{
    m_error.clear();
    // A journal an earlier save of this run could not take back is finished
    // first, and this save refused: it was worked out from the files before
    // that, and writing over the journal would lose their way to agreeing.
    if (StoredFile::kind(journalPath(m_folder)) != StoredFile::Kind::Missing) {
        const Recovery::State state = Finish(m_folder).state;
        m_error = state == Recovery::State::Finished
                      ? u"中断していた前回の保存を完了しました。もう一度保存してください。"_s
                      : u"中断していた前回の保存を完了できないため、保存できません。"_s;
        return false;
    }
    if (m_changes.size() == 1) {
        if (!Access::Apply(m_changes.first())) {
            m_error =
                u"「"_s + QFileInfo(m_changes.first().file).fileName() + u"」を保存できませんでした。"_s;
            return false;
        }
        return true;
    }
    if (m_changes.isEmpty()) {
        return true;
    }

    QList<std::optional<QByteArray>> before(m_changes.size());
    for (qsizetype i = 0; i < m_changes.size(); ++i) {
        if (!Access::Read(m_changes[i].file, before[i])) {
            m_error = u"「"_s + QFileInfo(m_changes[i].file).fileName() + u"」を読み込めませんでした。"_s;
            return false;
        }
    }
    const QString journal = journalPath(m_folder);
    if (!AtomicFile::writeFile(journal, Access::Serialise(m_folder, m_changes))) {
        m_error = u"保存の準備のためのファイル「"_s + kFileName + u"」を書き込めませんでした。"_s;
        return false;
    }
    for (qsizetype i = 0; i < m_changes.size(); ++i) {
        if (Access::Apply(m_changes[i])) {
            continue;
        }
        m_error = u"「"_s + QFileInfo(m_changes[i].file).fileName() + u"」を保存できませんでした。"_s;
        bool putBack = true;
        for (qsizetype j = i - 1; j >= 0; --j) {
            putBack = Access::PutBack(m_changes[j].file, before[j]) && putBack;
        }
        // What could not be put back is finished at the next opening instead.
        if (putBack) {
            StoredFile::remove(journal);
        }
        return false;
    }
    StoredFile::remove(journal);
    return true;
}

QString Recovery::Message() const
{
    const QString list = files.isEmpty() ? QString() : u"\n\n"_s + files.join(u'\n');
    switch (state) {
    case State::None:
        return {};
    case State::Finished:
        return u"前回、記録と購入リストの保存中にプログラムが終了していました。"
               u"途中だった保存を最後まで行い、記録と購入リストの使用内容量をそろえました。"_s +
               list;
    case State::Failed:
        return u"前回、記録と購入リストの保存中にプログラムが終了していました。"
               u"途中だった保存を最後まで行えなかったため、記録と購入リストの使用内容量が"
               u"食い違っている可能性があります。次にこの車両を開くときにもう一度行います。"_s +
               list;
    case State::Damaged:
        return u"前回、記録と購入リストの保存中にプログラムが終了していましたが、"
               u"途中経過を記録したファイル「"_s +
               kFileName +
               u"」が壊れているため、保存を最後まで行えません。"
               u"記録と購入リストの使用内容量が食い違っている可能性があります。"_s;
    }
    return {};
}

Recovery Finish(const QString& folder)
{
    Recovery result;
    const StoredFile::Contents journal = StoredFile::read(journalPath(folder), kMaxJournalBytes);
    if (journal.status == StoredFile::Contents::Status::Missing) {
        return result;
    }
    const std::optional<QList<Access::Change>> changes =
        journal.ok() ? Access::Parse(folder, journal.bytes) : std::nullopt;
    if (!changes) {
        result.state = Recovery::State::Damaged;
        return result;
    }
    result.files = Access::Names(folder, *changes);
    bool all = true;
    for (const Access::Change& c : *changes) {
        all = Access::Apply(c) && all;
    }
    if (!all) {
        result.state = Recovery::State::Failed;
        return result;
    }
    StoredFile::remove(journalPath(folder));
    result.state = Recovery::State::Finished;
    return result;
}

} // namespace SaveJournal
