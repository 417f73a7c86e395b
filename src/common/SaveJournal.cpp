#include "SaveJournal.h"

#include "common/AtomicFile.h"
#include "common/Clock.h"
#include "common/FolderHandle.h"
#include "common/IniCache.h"
#include "common/Platform.h"
#include "common/StoredFile.h"
#include "common/StoredPath.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace SaveJournal
{

namespace
{

constexpr int kVersion = 2;
// A journal holds one record's file and a purchase list; a file far beyond
// that is no journal of ours.
constexpr qint64 kMaxJournalBytes = 16 * 1024 * 1024;
// How long a save or an opening waits for another save of the folder.
constexpr std::chrono::milliseconds kLockWait{3000};

using Kind = FolderHandle::Kind;

QString digest(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool isDigest(const QString& text)
{
    static const QRegularExpression hex(u"^[0-9a-f]{64}$"_s);
    return hex.match(text).hasMatch();
}

/// A descriptor closed when it goes out of scope (the journal's lock goes with it).
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

/// One file of a journal as read back.
struct JournalFile {
    QString name;
    std::optional<QString> before; // digest; nothing: there was no file
    QByteArray after;
};

struct Journal {
    QString folder;   // canonical path
    QString identity; // device and inode
    QList<JournalFile> files;

    /// The files of the folder it names, for the driver: a name that could
    /// never be one (a path, a NUL) names no file that may disagree.
    QStringList names() const
    {
        QStringList n;
        for (const JournalFile& f : files) {
            if (FolderHandle::isPlainName(f.name)) {
                n << f.name;
            }
        }
        return n;
    }
};

/// One file of a save being written.
struct Target {
    QString name;  // plain name in the folder
    QString path;  // full path as the disk names it, for a link's target
    QString given; // the path the save was given, as the INI cache knows it
    std::optional<QByteArray> before;
    std::optional<QByteArray> after;
    bool throughLink = false; // the driver's own link to a regular file
};

QString nameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString quoted(const QString& name)
{
    return u"「"_s + name + u"」"_s;
}

QByteArray serialise(const FolderHandle& folder, const QList<Target>& targets)
{
    QJsonArray files;
    for (const Target& t : targets) {
        files.append(QJsonObject{{u"file"_s, t.name},
                                 {u"before"_s, t.before ? QJsonValue(digest(*t.before)) : QJsonValue()},
                                 {u"content"_s, QString::fromLatin1(t.after->toBase64())}});
    }
    return QJsonDocument(QJsonObject{{u"journal"_s, kVersion},
                                     {u"folder"_s, folder.canonicalPath()},
                                     {u"id"_s, folder.identity()},
                                     {u"files"_s, files}})
        .toJson(QJsonDocument::Compact);
}

std::optional<JournalFile> parseFile(const QJsonValue& value)
{
    const QJsonObject o = value.toObject();
    const QJsonValue before = o.value(u"before"_s);
    if (!value.isObject() || !o.value(u"file"_s).isString() || !o.value(u"content"_s).isString() ||
        !(before.isNull() || (before.isString() && isDigest(before.toString())))) {
        return std::nullopt;
    }
    const auto decoded = QByteArray::fromBase64Encoding(o.value(u"content"_s).toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    JournalFile f{o.value(u"file"_s).toString(), std::nullopt, *decoded};
    if (before.isString()) {
        f.before = before.toString();
    }
    return f;
}

/// The journal, or nothing for one that is damaged, of another format or
/// made by hand beyond what a save writes. Names are checked later, on the
/// folder's entries.
std::optional<Journal> parse(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    const QJsonObject o = doc.object();
    if (error.error != QJsonParseError::NoError || !doc.isObject() || !o.value(u"journal"_s).isDouble() ||
        o.value(u"journal"_s).toDouble() != kVersion || !o.value(u"folder"_s).isString() ||
        !o.value(u"id"_s).isString() || !o.value(u"files"_s).isArray() ||
        o.value(u"files"_s).toArray().isEmpty()) {
        return std::nullopt;
    }
    Journal journal{o.value(u"folder"_s).toString(), o.value(u"id"_s).toString(), {}};
    for (const QJsonValue& v : o.value(u"files"_s).toArray()) {
        std::optional<JournalFile> f = parseFile(v);
        if (!f) {
            return std::nullopt;
        }
        journal.files.append(std::move(*f));
    }
    return journal;
}

/// The journal renamed aside, kept for the driver.
Recovery setAside(const FolderHandle& folder, Recovery::Reason reason, const QStringList& files)
{
    Recovery r;
    r.state = Recovery::State::SetAside;
    r.reason = reason;
    r.files = files;
    r.journal = QDir::toNativeSeparators(folder.path() + u'/' + kFileName);
    const QString base = AsideName(Clock::now());
    for (int n = 1; n < 100; ++n) {
        const QString name = n == 1 ? base : base + u'-' + QString::number(n);
        if (folder.renameToNew(kFileName, name)) {
            r.kept = QDir::toNativeSeparators(folder.path() + u'/' + name);
            break;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return r;
}

enum class FileState { Before, After, Neither, NotPlain, Unreadable };

FileState stateOf(const FolderHandle& folder, const JournalFile& f)
{
    if (!FolderHandle::isPlainName(f.name)) {
        return FileState::NotPlain;
    }
    const FolderHandle::Entry e = folder.read(f.name, StoredFile::kDefaultMaxBytes);
    if (e.kind == Kind::Link || e.kind == Kind::Other) {
        return FileState::NotPlain;
    }
    if (e.kind == Kind::File && !e.read) {
        return FileState::Unreadable;
    }
    const std::optional<QString> now =
        e.kind == Kind::Missing ? std::nullopt : std::optional<QString>(digest(e.bytes));
    if (now == f.before) {
        return FileState::Before;
    }
    return now == digest(f.after) ? FileState::After : FileState::Neither;
}

/// Why the journal may not be finished here, or Reason::None; `pending`
/// gets the files still in their before state.
Recovery::Reason checkJournal(const FolderHandle& folder, const Journal& journal, QList<JournalFile>& pending)
{
    if (journal.folder != folder.canonicalPath() && journal.identity != folder.identity()) {
        return Recovery::Reason::OtherFolder;
    }
    QSet<QString> seen;
    for (const JournalFile& f : journal.files) {
        if (seen.contains(f.name)) {
            return Recovery::Reason::Unreadable;
        }
        seen.insert(f.name);
        switch (stateOf(folder, f)) {
        case FileState::Before:
            pending.append(f);
            break;
        case FileState::After:
            break;
        case FileState::Neither:
            return Recovery::Reason::Changed;
        case FileState::NotPlain:
            return Recovery::Reason::NotPlain;
        case FileState::Unreadable:
            return Recovery::Reason::NotChecked;
        }
    }
    return Recovery::Reason::None;
}

/// The files of this folder the journal would have changed, had it been
/// finished: none of another folder's journal (its names are that folder's
/// files), and of this folder's own those not in their after state already.
QStringList wouldChange(const FolderHandle& folder, const Journal& journal, Recovery::Reason why)
{
    QStringList names;
    if (why == Recovery::Reason::OtherFolder) {
        return names;
    }
    for (const JournalFile& f : journal.files) {
        if (stateOf(folder, f) != FileState::After) {
            names.append(f.name);
        }
    }
    return names;
}

/// The journal opened and locked, or what stands in its place.
struct OpenedJournal {
    int fd = -1;
    Kind kind = Kind::Missing;
    bool busy = false;
};

OpenedJournal openJournal(const FolderHandle& folder, std::chrono::milliseconds wait)
{
    OpenedJournal j;
    j.fd = folder.openFile(kFileName, j.kind);
    if (j.fd < 0) {
        return j;
    }
    if (!FolderHandle::lockFile(j.fd, wait)) {
        j.busy = true;
    } else if (!folder.names(kFileName, j.fd)) {
        // Removed (or replaced) between the open and the lock: a save just ended.
        j.kind = Kind::Missing;
    }
    if (j.busy || j.kind == Kind::Missing) {
        ::close(j.fd);
        j.fd = -1;
    }
    return j;
}

/// Deals with the journal in `folder`, whose write lock the caller holds.
/// In a save (`inSave`) a journal that cannot be finished is set aside, so
/// that it never blocks the save; at an opening it stays for the next one.
Recovery settle(const FolderHandle& folder, bool inSave)
{
    // A save waits for another program's look at the journal to end; an
    // opening leaves a journal in use for a later opening.
    const OpenedJournal opened = openJournal(folder, inSave ? kLockWait : std::chrono::milliseconds(0));
    const Descriptor lock(opened.fd);
    Recovery r;
    if (opened.busy) {
        r.state = Recovery::State::Busy;
        return r;
    }
    if (opened.fd < 0) {
        return opened.kind == Kind::Missing ? r : setAside(folder, Recovery::Reason::NotAFile, {});
    }
    const StoredFile::Contents bytes = StoredFile::readOpened(::dup(opened.fd), kMaxJournalBytes);
    const std::optional<Journal> journal = bytes.ok() ? parse(bytes.bytes) : std::nullopt;
    if (!journal) {
        return setAside(folder, Recovery::Reason::Unreadable, {});
    }
    QList<JournalFile> pending;
    if (const Recovery::Reason why = checkJournal(folder, *journal, pending); why != Recovery::Reason::None) {
        return setAside(folder, why, wouldChange(folder, *journal, why));
    }
    bool all = true;
    for (const JournalFile& f : pending) {
        all = folder.replace(f.name, f.after) && all;
        IniCache::forget(folder.path() + u'/' + f.name);
    }
    if (!all) {
        if (inSave) {
            return setAside(folder, Recovery::Reason::NotFinished, journal->names());
        }
        r.state = Recovery::State::Failed;
        r.files = journal->names();
        return r;
    }
    folder.remove(kFileName);
    r.state = Recovery::State::Finished;
    r.files = journal->names();
    return r;
}

QString reasonText(Recovery::Reason reason)
{
    switch (reason) {
    case Recovery::Reason::None:
        return {};
    case Recovery::Reason::NotAFile:
        return u"通常のファイルではない（リンク、フォルダなど）"_s;
    case Recovery::Reason::Unreadable:
        return u"壊れているか古い形式で、読み取れない"_s;
    case Recovery::Reason::OtherFolder:
        return u"別の車両フォルダで書かれたものである"_s;
    case Recovery::Reason::NotPlain:
        return u"この車両フォルダの通常のファイル以外（リンク、フォルダなど）を対象にしている"_s;
    case Recovery::Reason::Changed:
        return u"対象のファイルがその後に変更されたか、なくなっている"_s;
    case Recovery::Reason::NotFinished:
        return u"対象のファイルを書き込めなかった"_s;
    case Recovery::Reason::NotChecked:
        return u"対象のファイルを読み込めず、その後に変更されたかを確かめられない"_s;
    }
    return {};
}

} // namespace

QString AsideName(const QDateTime& at)
{
    return kFileName + u".not-applied-"_s + at.toString(u"yyyyMMdd-HHmmss"_s);
}

const QString kBusy = u"ほかの保存が終わらないため、保存できませんでした。もう一度保存してください。"_s;

QString notSaved(const QString& name)
{
    return quoted(name) + u"を保存できませんでした。"_s;
}

/// The steps of a save, shared by Commit's paths.
struct Access {
    using Change = Transaction::Change;

    /// The file a change names, read as it is now; false with the message
    /// for a file that may not be saved.
    static bool Read(const FolderHandle& folder, const QString& file, const QString& path, Target& t,
                     QString& error)
    {
        t.given = file;
        t.path = path;
        t.name = nameOf(t.path);
        const FolderHandle::Entry e = folder.read(t.name, StoredFile::kDefaultMaxBytes);
        if (e.kind == Kind::Link) {
            // A save of the driver's own goes through a link to a regular file.
            const QString linked = AtomicFile::saveTarget(t.path);
            const StoredFile::Contents c = StoredFile::read(linked);
            if (linked.isEmpty() || !c.ok()) {
                error = quoted(t.name) +
                        u"はリンク先が見つからないか通常のファイルではないため、保存できませんでした。"_s;
                return false;
            }
            t.before = c.bytes;
            t.throughLink = true;
        } else if (e.kind == Kind::Other || (e.kind == Kind::File && !e.read)) {
            error = quoted(t.name) + (e.kind == Kind::Other
                                          ? u"は通常のファイルではないため、保存できませんでした。"_s
                                          : u"を読み込めませんでした。"_s);
            return false;
        } else if (e.kind == Kind::File) {
            t.before = e.bytes;
        }
        if (t.before && StoredFile::isReadOnly(t.path)) {
            error = quoted(t.name) + u"は読み取り専用のため、保存できませんでした。"_s;
            return false;
        }
        return true;
    }

    /// Every file of the save with its content before and after, in the
    /// order of the changes; false with the message when one may not be saved.
    static bool Plan(const Transaction& tx, const FolderHandle& folder, QList<Target>& targets,
                     QString& error)
    {
        // Both as the disk names them: the folder and its files may each be
        // given in another letter case than a copy from Windows has.
        const QString home = QDir::cleanPath(QFileInfo(folder.path()).absoluteFilePath());
        for (const Change& c : tx.m_changes) {
            const QString path = ResolvePathForWrite(c.file);
            if (QDir::cleanPath(QFileInfo(path).absolutePath()) != home) {
                error = quoted(nameOf(c.file)) + u"は車両フォルダの外にあるため、保存できませんでした。"_s;
                return false;
            }
            auto it =
                std::find_if(targets.begin(), targets.end(), [&](const Target& t) { return t.path == path; });
            if (it == targets.end()) {
                Target t;
                if (!Read(folder, c.file, path, t, error)) {
                    return false;
                }
                t.after = t.before;
                it = targets.insert(targets.end(), std::move(t));
            }
            if (c.content) {
                it->after = c.content;
            } else if (c.rewrite) {
                std::optional<QByteArray> rewritten = c.rewrite(it->after, error);
                if (!rewritten) {
                    return false;
                }
                it->after = std::move(rewritten);
            } else if (auto edited = mIniFile::Ini_Edited(it->after.value_or(QByteArray()), c.edits)) {
                it->after = std::move(edited);
            }
        }
        targets.removeIf([](const Target& t) { return t.after == t.before; });
        return true;
    }

    static bool Write(const FolderHandle& folder, const Target& t, const std::optional<QByteArray>& content)
    {
        bool ok = false;
        if (!content) {
            ok = folder.remove(t.name);
        } else {
            ok = t.throughLink ? AtomicFile::writeFile(t.path, *content) : folder.replace(t.name, *content);
        }
        IniCache::forget(t.given);
        IniCache::forget(t.path);
        return ok;
    }

    /// Writes the targets through the journal; false with the message.
    static bool WriteAll(const FolderHandle& folder, const QList<Target>& targets, QString& error)
    {
        if (targets.size() == 1) {
            if (!Write(folder, targets.first(), targets.first().after)) {
                error = notSaved(targets.first().name);
                return false;
            }
            return true;
        }
        const Descriptor journal(folder.createLocked(kFileName, serialise(folder, targets)));
        if (journal.get() < 0) {
            error = u"保存の準備のためのファイル"_s + quoted(kFileName) + u"を書き込めませんでした。"_s;
            return false;
        }
        for (qsizetype i = 0; i < targets.size(); ++i) {
            if (Write(folder, targets[i], targets[i].after)) {
                continue;
            }
            error = notSaved(targets[i].name);
            bool putBack = true;
            for (qsizetype j = i - 1; j >= 0; --j) {
                putBack = Write(folder, targets[j], targets[j].before) && putBack;
            }
            // What could not be put back is finished at the next opening instead.
            if (putBack) {
                folder.remove(kFileName);
            }
            return false;
        }
        folder.remove(kFileName);
        return true;
    }

    /// Commit under the folder's write lock; `notice` gets what the driver
    /// is to be told of a journal set aside.
    static bool Locked(Transaction& tx, QString& notice)
    {
        FolderHandle folder(tx.m_folder);
        if (!folder.isOpen()) {
            tx.m_error = notSaved(nameOf(tx.m_changes.first().file));
            return false;
        }
        if (!folder.lock(kLockWait)) {
            tx.m_error = folder.busyReason();
            return false;
        }
        const Recovery earlier = settle(folder, true);
        switch (earlier.state) {
        case Recovery::State::None:
            break;
        case Recovery::State::SetAside:
            notice = earlier.Message();
            break;
        case Recovery::State::Finished:
            tx.m_error = u"中断していた前回の保存を完了しました。もう一度保存してください。"_s;
            return false;
        case Recovery::State::Busy:
        case Recovery::State::Failed:
            tx.m_error = kBusy;
            return false;
        }
        QList<Target> targets;
        if (!Plan(tx, folder, targets, tx.m_error)) {
            return false;
        }
        AtomicFile::sweepFolderOf(folder.path() + u'/' + kFileName);
        return targets.isEmpty() || WriteAll(folder, targets, tx.m_error);
    }
};

Transaction::Transaction(QString folder) : m_folder(std::move(folder)) {}

void Transaction::EditIni(const QString& file, const QList<mIniFile::IniEdit>& edits)
{
    if (!edits.isEmpty()) {
        m_changes.append({file, edits, std::nullopt, {}});
    }
}

void Transaction::Replace(const QString& file, const QByteArray& content)
{
    m_changes.append({file, {}, content, {}});
}

void Transaction::Rewrite(const QString& file, Rewriter rewrite)
{
    m_changes.append({file, {}, std::nullopt, std::move(rewrite)});
}

bool Transaction::Commit()
{
    m_error.clear();
    if (m_changes.isEmpty()) {
        return true;
    }
    QString notice;
    const bool ok = Access::Locked(*this, notice);
    // Said once the folder is free again: a box waits for the driver.
    if (!notice.isEmpty()) {
        MsgBox(notice, platform::MsgIcon::Exclamation);
    }
    return ok;
}

QString Recovery::Message() const
{
    const QString list = files.isEmpty() ? QString() : u"\n\n"_s + files.join(u'\n');
    switch (state) {
    case State::None:
    case State::Busy:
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
    case State::SetAside:
        break;
    }
    QString text = u"前回、記録と購入リストの保存中にプログラムが終了していたことを示すファイル"_s +
                   quoted(kFileName) + u"がありましたが、"_s + reasonText(reason) +
                   u"ため、途中だった保存は行いませんでした。"_s;
    if (reason == Reason::OtherFolder) {
        // Its files are another vehicle's: nothing here was to change.
        text += u"この車両のファイルは何も変更していません。"_s;
    } else if (files.isEmpty()) {
        text += u"この車両の記録と購入リストの使用内容量が食い違っている可能性があります。"_s;
    } else {
        text +=
            u"次のファイルの内容（記録と購入リストの使用内容量）が食い違っている可能性があります。"_s + list;
    }
    if (kept.isEmpty()) {
        return text +
               u"\n\nこのファイルの名前を変えられなかったため、車両フォルダから取り除いてください。\n"_s +
               journal;
    }
    return text +
           u"\n\nこのファイルは次の名前で残してあります。今後、保存の続きとして使われることはありません。\n"_s +
           kept;
}

Recovery Finish(const QString& folder)
{
    FolderHandle handle(folder);
    if (!handle.isOpen()) {
        return {};
    }
    // A first look without waiting: most openings find no journal, and one a
    // save is writing now is no crash's.
    const OpenedJournal first = openJournal(handle, std::chrono::milliseconds(0));
    if (first.busy || (first.fd < 0 && first.kind == Kind::Missing)) {
        Recovery r;
        r.state = first.busy ? Recovery::State::Busy : Recovery::State::None;
        return r;
    }
    if (first.fd >= 0) {
        ::close(first.fd);
    }
    if (!handle.lock(kLockWait)) {
        Recovery r;
        r.state = Recovery::State::Busy;
        return r;
    }
    return settle(handle, false);
}

} // namespace SaveJournal
