#include "common/files/SaveJournal.h"

#include "common/failure/NamedFailure.h"
#include "common/files/AtomicFile.h"
#include "common/files/Descriptor.h"
#include "common/files/FileSignature.h"
#include "common/files/FolderHandle.h"
#include "common/files/StoredFile.h"
#include "common/files/StoredPath.h"
#include "common/ini/IniCache.h"
#include "common/ini/IniDocument.h"
#include "common/text/Clock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace SaveJournal
{

namespace
{

// 3: the keys a save sets and a digest of each file's new content; 2: each
// file's whole new content (still read, from saves of earlier versions).
constexpr int kVersion = 3;
constexpr int kWholeContentVersion = 2;
// How often a save reads its files again when a writer that takes no lock
// replaces one between the read and the rename.
constexpr int kAttempts = 8;
// How long a save or an opening waits for another save of the folder.
constexpr std::chrono::milliseconds kLockWait{3000};

using Kind = FolderHandle::Kind;

QString asidePrefix()
{
    return kFileName + u".not-applied-"_s;
}

QString digest(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool isDigest(const QString& text)
{
    static const QRegularExpression hex(u"^[0-9a-f]{64}$"_s);
    return hex.match(text).hasMatch();
}

/// One file of a journal as read back.
struct JournalFile {
    QString name;
    std::optional<QString> before; // digest; nothing: there was no file
    QString after;                 // digest
    /// The whole new content (a file replaced whole, or a journal of version
    /// 2); otherwise `edits` make it from the before state.
    std::optional<QByteArray> content;
    QList<mIniFile::IniEdit> edits;

    /// The new content, made from the file in its before state; nothing when
    /// the journal does not make the content its digest names.
    std::optional<QByteArray> afterFrom(const QByteArray& current) const
    {
        QByteArray made = content ? *content : mIniFile::Ini_Edited(current, edits).value_or(current);
        return digest(made) == after ? std::optional<QByteArray>(std::move(made)) : std::nullopt;
    }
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
    QString name;   // plain name in the folder
    QString path;   // full path as the disk names it, for a link's target
    QString given;  // the path the save was given, as the INI cache knows it
    QString linked; // the regular file a link names, for a save through it
    std::optional<QByteArray> before;
    std::optional<QByteArray> after;
    /// The keys set, in order, from `before`; `whole` when the file was
    /// replaced whole and the journal carries its content.
    QList<mIniFile::IniEdit> edits;
    bool whole = false;
    /// The file as read (none: there was none), and whether a later change
    /// must show in its signature.
    std::optional<FileSignature> signature;
    bool settled = false;

    /// A save of the driver's own through a link to a regular file.
    bool throughLink() const { return !linked.isEmpty(); }
};

QString nameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString quoted(const QString& name)
{
    return u"「"_s + name + u"」"_s;
}

/// A file of a refused save as its reason names it: the whole path, so the
/// driver can find it among the vehicles' folders.
QString quotedFile(const QString& path)
{
    return quoted(NamedFailure::FileShown(path));
}

/// True for content larger than every reader takes: a file written so could
/// never be opened again.
bool pastReadersBound(const QByteArray& content)
{
    return content.size() > StoredFile::kDefaultMaxBytes;
}

/// The files of `folder` by these names, as quotedFile names them, one
/// after the other.
QString quotedFiles(const QString& folder, const QStringList& names)
{
    QString list;
    for (const QString& name : names) {
        list += quotedFile(folder + u'/' + name);
    }
    return list;
}

QJsonArray editsJson(const QList<mIniFile::IniEdit>& edits)
{
    QJsonArray list;
    for (const mIniFile::IniEdit& e : edits) {
        list.append(QJsonArray{e.section, e.key, e.value ? QJsonValue(*e.value) : QJsonValue()});
    }
    return list;
}

std::optional<QList<mIniFile::IniEdit>> editsOf(const QJsonValue& value)
{
    if (!value.isArray()) {
        return std::nullopt;
    }
    QList<mIniFile::IniEdit> edits;
    for (const QJsonValue& v : value.toArray()) {
        const QJsonArray e = v.toArray();
        if (!v.isArray() || e.size() != 3 || !e[0].isString() || !e[1].isString() ||
            !(e[2].isString() || e[2].isNull())) {
            return std::nullopt;
        }
        edits.append({e[0].toString(), e[1].toString(),
                      e[2].isNull() ? std::nullopt : std::optional<QString>(e[2].toString())});
    }
    return edits;
}

QByteArray serialise(const FolderHandle& folder, const QList<Target>& targets)
{
    QJsonArray files;
    for (const Target& t : targets) {
        QJsonObject o{{u"file"_s, t.name},
                      {u"before"_s, t.before ? QJsonValue(digest(*t.before)) : QJsonValue()},
                      {u"after"_s, digest(*t.after)}};
        // The keys are enough where they make the new content from the old;
        // the content itself only for a file replaced whole.
        const bool byKeys = !t.whole && mIniFile::Ini_Edited(t.before.value_or(QByteArray()), t.edits)
                                                .value_or(t.before.value_or(QByteArray())) == *t.after;
        if (byKeys) {
            o.insert(u"ini"_s, editsJson(t.edits));
        } else {
            o.insert(u"content"_s, QString::fromLatin1(t.after->toBase64()));
        }
        files.append(o);
    }
    return QJsonDocument(QJsonObject{{u"journal"_s, kVersion},
                                     {u"folder"_s, folder.canonicalPath()},
                                     {u"id"_s, folder.identity()},
                                     {u"files"_s, files}})
        .toJson(QJsonDocument::Compact);
}

std::optional<JournalFile> parseFile(const QJsonValue& value, int version)
{
    const QJsonObject o = value.toObject();
    const QJsonValue before = o.value(u"before"_s);
    const QJsonValue after = o.value(u"after"_s);
    const bool byKeys = version == kVersion && o.contains(u"ini"_s) && !o.contains(u"content"_s);
    if (!value.isObject() || !o.value(u"file"_s).isString() ||
        !(before.isNull() || (before.isString() && isDigest(before.toString()))) ||
        (version == kVersion && !(after.isString() && isDigest(after.toString()))) ||
        (!byKeys && !o.value(u"content"_s).isString())) {
        return std::nullopt;
    }
    JournalFile f{o.value(u"file"_s).toString(), std::nullopt, after.toString(), std::nullopt, {}};
    if (byKeys) {
        std::optional<QList<mIniFile::IniEdit>> edits = editsOf(o.value(u"ini"_s));
        if (!edits) {
            return std::nullopt;
        }
        f.edits = std::move(*edits);
    } else {
        const auto decoded = QByteArray::fromBase64Encoding(o.value(u"content"_s).toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            return std::nullopt;
        }
        f.content = *decoded;
        if (version == kWholeContentVersion) {
            f.after = digest(*decoded);
        }
    }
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
    const double version = o.value(u"journal"_s).toDouble();
    if (error.error != QJsonParseError::NoError || !doc.isObject() || !o.value(u"journal"_s).isDouble() ||
        (version != kVersion && version != kWholeContentVersion) || !o.value(u"folder"_s).isString() ||
        !o.value(u"id"_s).isString() || !o.value(u"files"_s).isArray() ||
        o.value(u"files"_s).toArray().isEmpty()) {
        return std::nullopt;
    }
    Journal journal{o.value(u"folder"_s).toString(), o.value(u"id"_s).toString(), {}};
    for (const QJsonValue& v : o.value(u"files"_s).toArray()) {
        std::optional<JournalFile> f = parseFile(v, static_cast<int>(version));
        if (!f) {
            return std::nullopt;
        }
        journal.files.append(std::move(*f));
    }
    return journal;
}

/// The journals set aside in the folder beyond the newest kKeptAside are
/// removed: they are kept for the driver to look at, not for ever.
void pruneAside(const FolderHandle& folder)
{
    const QString prefix = asidePrefix();
    static const QRegularExpression form(u"^(\\d{8}-\\d{6})(?:-(\\d+))?$"_s);
    struct Kept {
        QString name;
        QString at;
        int n = 1;
    };
    QList<Kept> kept;
    const QStringList names = StoredFile::entries(
        folder.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort,
        {prefix + u'*'});
    for (const QString& name : names) {
        const QRegularExpressionMatch m = form.match(name.mid(prefix.size()));
        if (m.hasMatch()) {
            kept.append({name, m.captured(1), m.captured(2).isEmpty() ? 1 : m.captured(2).toInt()});
        }
    }
    std::sort(kept.begin(), kept.end(),
              [](const Kept& a, const Kept& b) { return a.at != b.at ? a.at > b.at : a.n > b.n; });
    for (qsizetype i = kKeptAside; i < kept.size(); ++i) {
        // A folder set aside (a journal that was none) stays: it is not removed unread.
        folder.remove(kept[i].name);
    }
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
            pruneAside(folder);
            break;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return r;
}

enum class FileState { Before, After, Neither, NotPlain, Unreadable };

/// A file of the journal as the folder holds it now.
struct Found {
    FileState state = FileState::Neither;
    bool present = false; // a regular file, in the state its digest proves
    QByteArray bytes;
};

Found stateOf(const FolderHandle& folder, const JournalFile& f)
{
    Found found;
    if (!FolderHandle::isPlainName(f.name)) {
        found.state = FileState::NotPlain;
        return found;
    }
    FolderHandle::Entry e = folder.read(f.name, StoredFile::kDefaultMaxBytes);
    if (e.kind == Kind::Link || e.kind == Kind::Other) {
        found.state = FileState::NotPlain;
        return found;
    }
    if (e.kind == Kind::File && !e.read) {
        found.state = FileState::Unreadable;
        return found;
    }
    found.present = e.kind == Kind::File;
    const std::optional<QString> now = found.present ? std::optional<QString>(digest(e.bytes)) : std::nullopt;
    found.bytes = std::move(e.bytes);
    if (now == f.before) {
        found.state = FileState::Before;
    } else if (now == f.after) {
        found.state = FileState::After;
    }
    return found;
}

/// A file still in its before state, with the content it gets.
struct Pending {
    QString name;
    QByteArray after;
};

/// Why the journal may not be finished here, or Reason::None; `pending`
/// gets the files still in their before state.
///
/// A journal of another folder (by path and by identity) is a copy's: the
/// folder was copied between a crash and this opening, or a journal came in
/// with a restore. It is finished only when every file it names is proven by
/// its digest to be in its before or after state, at least one of them by a
/// file that is there; a copy in any other state is no proof of anything.
Recovery::Reason checkJournal(const FolderHandle& folder, const Journal& journal, QList<Pending>& pending)
{
    const bool own = journal.folder == folder.canonicalPath() || journal.identity == folder.identity();
    QSet<QString> seen;
    bool proven = false;
    for (const JournalFile& f : journal.files) {
        if (seen.contains(f.name)) {
            return Recovery::Reason::Unreadable;
        }
        seen.insert(f.name);
        const Found found = stateOf(folder, f);
        Recovery::Reason why = Recovery::Reason::None;
        switch (found.state) {
        case FileState::Before:
            if (std::optional<QByteArray> after = f.afterFrom(found.bytes)) {
                pending.append({f.name, std::move(*after)});
            } else {
                // Its keys do not make the content its digest names.
                why = Recovery::Reason::Unreadable;
            }
            break;
        case FileState::After:
            break;
        case FileState::Neither:
            why = Recovery::Reason::Changed;
            break;
        case FileState::NotPlain:
            why = Recovery::Reason::NotPlain;
            break;
        case FileState::Unreadable:
            why = Recovery::Reason::NotChecked;
            break;
        }
        if (why != Recovery::Reason::None) {
            return own ? why : Recovery::Reason::OtherFolder;
        }
        proven = proven || found.present;
    }
    if (!own && !proven) {
        return Recovery::Reason::OtherFolder;
    }
    // Written, such a file would be lost to every reader.
    const bool tooLarge = std::any_of(pending.cbegin(), pending.cend(),
                                      [](const Pending& f) { return pastReadersBound(f.after); });
    return tooLarge ? Recovery::Reason::TooLarge : Recovery::Reason::None;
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
        if (stateOf(folder, f).state != FileState::After) {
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
    const StoredFile::Contents bytes = StoredFile::readOpened(::dup(opened.fd), kMaxBytes);
    const std::optional<Journal> journal = bytes.ok() ? parse(bytes.bytes) : std::nullopt;
    if (!journal) {
        return setAside(folder, Recovery::Reason::Unreadable, {});
    }
    QList<Pending> pending;
    if (const Recovery::Reason why = checkJournal(folder, *journal, pending); why != Recovery::Reason::None) {
        return setAside(folder, why, wouldChange(folder, *journal, why));
    }
    bool all = true;
    for (const Pending& f : pending) {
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
        return u"別の車両フォルダで書かれたもので、対象のファイルがこのフォルダでも保存の前か後の内容である"
               u"と確かめられない"_s;
    case Recovery::Reason::NotPlain:
        return u"この車両フォルダの通常のファイル以外（リンク、フォルダなど）を対象にしている"_s;
    case Recovery::Reason::Changed:
        return u"対象のファイルがその後に変更されたか、なくなっている"_s;
    case Recovery::Reason::NotFinished:
        return u"対象のファイルを書き込めなかった"_s;
    case Recovery::Reason::NotChecked:
        return u"対象のファイルを読み込めず、その後に変更されたかを確かめられない"_s;
    case Recovery::Reason::TooLarge:
        return u"保存の後の対象のファイルが読み込める大きさ（"_s +
               NamedFailure::Megabytes(StoredFile::kDefaultMaxBytes) + u"）を超える"_s;
    }
    return {};
}

} // namespace

QString AsideName(const QDateTime& at)
{
    return asidePrefix() + at.toString(u"yyyyMMdd-HHmmss"_s);
}

bool IsAsideName(const QString& name)
{
    return name.startsWith(asidePrefix());
}

const QString kBusy = u"ほかの保存が終わらないため、保存できませんでした。もう一度保存してください。"_s;

/// The end of a sentence saying what could not be written: why, from the
/// errno, or its number for one without words of its own.
QString because(int error)
{
    if (error == 0) {
        return u"。"_s;
    }
    const std::optional<QString> known = NamedFailure::KnownSaveReason(error);
    return known ? u"。"_s + *known : NamedFailure::ErrorNumberText(error) + u"。"_s;
}

/// A file the save could not write, and why, from the errno the write left
/// (a full disk is said as one).
QString notSaved(const QString& path, int error)
{
    return quotedFile(path) + u"を保存できませんでした"_s + because(error);
}

/// The steps of a save, shared by Commit's paths.
struct Access {
    using Change = Transaction::Change;

    /// What writing the targets came to.
    enum class Outcome {
        Written,
        Failed,  ///< error says why; nothing of the save is left changed
        Changed, ///< another writer replaced a file since it was read: nothing written
    };

    /// The file a change names, read as it is now; false with the message
    /// for a file that may not be saved.
    static bool Read(const FolderHandle& folder, const QString& file, const QString& path, Target& t,
                     QString& error)
    {
        t.given = file;
        t.path = path;
        t.name = nameOf(t.path);
        const int64_t readAt = RealTimeNow();
        const FolderHandle::Entry e = folder.read(t.name, StoredFile::kDefaultMaxBytes);
        if (e.kind == Kind::Link) {
            // A save of the driver's own goes through a link to a regular file.
            t.linked = AtomicFile::saveTarget(t.path);
            if (t.linked.isEmpty() && errno == EXDEV) {
                error = quotedFile(t.path) + u"は"_s + NamedFailure::SaveReason(EXDEV);
                return false;
            }
            t.signature =
                t.linked.isEmpty() ? std::nullopt : FileSignature::ofFile(QFile::encodeName(t.linked));
            const StoredFile::Contents c = StoredFile::read(t.linked);
            if (t.linked.isEmpty() || !c.ok()) {
                error = quotedFile(t.path) +
                        u"はリンク先が見つからないか通常のファイルではないため、保存できませんでした。"_s;
                return false;
            }
            t.before = c.bytes;
        } else if (e.kind == Kind::Other || (e.kind == Kind::File && !e.read)) {
            error = quotedFile(t.path) + (e.kind == Kind::Other
                                              ? u"は通常のファイルではないため、保存できませんでした。"_s
                                              : u"を読み込めませんでした。"_s);
            return false;
        } else if (e.kind == Kind::File) {
            t.before = e.bytes;
            t.signature = e.signature;
        }
        t.settled = !t.signature || t.signature->settledAt(readAt);
        if (t.before && StoredFile::isReadOnly(t.path)) {
            error = quotedFile(t.path) + u"は読み取り専用のため、保存できませんでした。"_s;
            return false;
        }
        return true;
    }

    /// Every file of the save with its content before and after, in the
    /// order of the changes, read under the folder's lock; false with the
    /// message when one may not be saved.
    static bool Plan(const Transaction& tx, const FolderHandle& folder, QList<Target>& targets,
                     QString& error)
    {
        // Both as the disk names them: the folder and its files may each be
        // given in another letter case than a copy from Windows has.
        const QString home = QDir::cleanPath(QFileInfo(folder.path()).absoluteFilePath());
        for (const Change& c : tx.m_changes) {
            const QString path = ResolvePathForWrite(c.file);
            if (QDir::cleanPath(QFileInfo(path).absolutePath()) != home) {
                error = quotedFile(c.file) + u"は車両フォルダの外にあるため、保存できませんでした。"_s;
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
            if (c.rewrite) {
                std::optional<QByteArray> rewritten = c.rewrite(it->after, error);
                if (!rewritten) {
                    return false;
                }
                it->after = std::move(rewritten);
                it->whole = true;
                continue;
            }
            QList<mIniFile::IniEdit> edits = c.edits;
            if (c.workOut) {
                // The function reads the file through the INI layer: it sees
                // exactly what this save edits.
                const IniCache::Pin pin(
                    c.file,
                    IniCache::Snapshot{std::make_shared<const IniDocument>(
                                           IniDocument::parse(it->after.value_or(QByteArray()))),
                                       it->after ? IniCache::State::Present : IniCache::State::Missing});
                edits = c.workOut();
            }
            it->edits += edits;
            if (auto edited = mIniFile::Ini_Edited(it->after.value_or(QByteArray()), edits)) {
                it->after = std::move(edited);
            }
        }
        targets.removeIf([](const Target& t) { return t.after == t.before; });
        for (const Target& t : targets) {
            if (t.after && pastReadersBound(*t.after)) {
                error = quotedFile(t.path) + u"は"_s + NamedFailure::SaveReason(EFBIG);
                return false;
            }
        }
        return true;
    }

    /// True while the file is the one the save read: the same signature
    /// and, for a file read too soon after its last change for a later one
    /// to show there, the same bytes. `entry` is the name it stands under;
    /// `moved`: it was renamed since, which sets its change time.
    static bool StillAsRead(const FolderHandle& folder, const Target& t, const QString& entry, bool moved)
    {
        std::optional<FileSignature> now =
            t.throughLink() ? FileSignature::ofFile(QFile::encodeName(t.linked)) : folder.signature(entry);
        std::optional<FileSignature> read = t.signature;
        if (moved && now && read) {
            now->ctime = read->ctime;
        }
        if (now != read) {
            return false;
        }
        if (t.settled) {
            return true;
        }
        if (t.throughLink()) {
            const StoredFile::Contents c = StoredFile::read(t.linked);
            return c.ok() && c.bytes == t.before;
        }
        const FolderHandle::Entry e = folder.read(entry, StoredFile::kDefaultMaxBytes);
        return e.kind == Kind::File && e.read && e.bytes == t.before;
    }

    /// Writes one target's content; with `check`, only while the file is
    /// still as read (else false with errno ESTALE).
    static bool Write(const FolderHandle& folder, const Target& t, const std::optional<QByteArray>& content,
                      bool check)
    {
        bool ok = false;
        if (!content) {
            ok = folder.remove(t.name);
        } else if (t.throughLink()) {
            ok = !check || StillAsRead(folder, t, t.name, false);
            if (!ok) {
                errno = ESTALE;
            }
            ok = ok && AtomicFile::writeFile(t.path, *content);
        } else if (check) {
            ok = folder.replace(t.name, *content, [&](const QString& entry, bool moved) {
                return StillAsRead(folder, t, entry, moved);
            });
        } else {
            ok = folder.replace(t.name, *content);
        }
        const int error = errno;
        IniCache::forget(t.given);
        IniCache::forget(t.path);
        errno = error;
        return ok;
    }

    /// Writes the targets through the journal; `changed` gets the name of a
    /// file another writer replaced meanwhile.
    static Outcome WriteAll(const FolderHandle& folder, const QList<Target>& targets, QString& error,
                            QString& changed)
    {
        if (targets.size() == 1) {
            // The write itself checks the file just before its rename.
            if (Write(folder, targets.first(), targets.first().after, true)) {
                return Outcome::Written;
            }
            if (errno == ESTALE) {
                changed = targets.first().path;
                return Outcome::Changed;
            }
            error = notSaved(targets.first().path, errno);
            return Outcome::Failed;
        }
        for (const Target& t : targets) {
            if (!StillAsRead(folder, t, t.name, false)) {
                changed = t.path;
                return Outcome::Changed;
            }
        }
        const QByteArray text = serialise(folder, targets);
        if (text.size() > kMaxBytes) {
            error = u"保存する内容が大きすぎるため、保存の準備のためのファイル"_s +
                    quotedFile(folder.path() + u'/' + kFileName) + u"を書き込めませんでした。"_s;
            return Outcome::Failed;
        }
        const Descriptor journal(folder.createLocked(kFileName, text));
        if (journal.get() < 0) {
            error = u"保存の準備のためのファイル"_s + quotedFile(folder.path() + u'/' + kFileName) +
                    u"を書き込めませんでした"_s + because(errno);
            return Outcome::Failed;
        }
        for (qsizetype i = 0; i < targets.size(); ++i) {
            if (Write(folder, targets[i], targets[i].after, true)) {
                continue;
            }
            const int failed = errno;
            const bool replaced = failed == ESTALE;
            bool putBack = true;
            for (qsizetype j = i - 1; j >= 0; --j) {
                putBack = Write(folder, targets[j], targets[j].before, false) && putBack;
            }
            // What could not be put back is finished at the next opening instead.
            if (putBack) {
                folder.remove(kFileName);
                if (replaced) {
                    changed = targets[i].path;
                    return Outcome::Changed;
                }
            }
            error = notSaved(targets[i].path, replaced ? 0 : failed);
            return Outcome::Failed;
        }
        folder.remove(kFileName);
        return Outcome::Written;
    }

    /// Commit under the folder's write lock; `notice` gets what the driver
    /// is to be told of a journal set aside.
    static bool Locked(Transaction& tx, QString& notice)
    {
        FolderHandle folder(tx.m_folder);
        if (!folder.isOpen()) {
            tx.m_error = notSaved(tx.m_changes.first().file, errno);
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
            // This save was worked out from the files before that one.
            tx.m_error = u"中断していた前回の保存を完了しました（"_s +
                         quotedFiles(folder.path(), earlier.files) + u"）。もう一度保存してください。"_s;
            return false;
        case Recovery::State::Busy:
        case Recovery::State::Failed:
            tx.m_error = kBusy;
            return false;
        }
        AtomicFile::sweepFolderOf(folder.path() + u'/' + kFileName);
        // A writer that takes no lock (a copy from another machine, a sync
        // client, an editor) may replace a file between the read and the
        // rename: its edit is kept, and this save read and made again.
        QString changed;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            QList<Target> targets;
            if (!Plan(tx, folder, targets, tx.m_error)) {
                return false;
            }
            if (targets.isEmpty()) {
                return true;
            }
            switch (WriteAll(folder, targets, tx.m_error, changed)) {
            case Outcome::Written:
                return true;
            case Outcome::Failed:
                return false;
            case Outcome::Changed:
                break;
            }
        }
        tx.m_error = quotedFile(changed) +
                     u"をほかのプログラムが書き換え続けているため、保存できませんでした。"
                     u"もう一度保存してください。"_s;
        return false;
    }
};

Transaction::Transaction(QString folder) : m_folder(std::move(folder)) {}

void Transaction::EditIni(const QString& file, const QList<mIniFile::IniEdit>& edits)
{
    if (!edits.isEmpty()) {
        m_changes.append({file, edits, {}, {}});
    }
}

void Transaction::EditIniWith(const QString& file, std::function<QList<mIniFile::IniEdit>()> edits)
{
    m_changes.append({file, {}, {}, std::move(edits)});
}

void Transaction::Replace(const QString& file, const QByteArray& content)
{
    Rewrite(file, [content](const std::optional<QByteArray>&, QString&) -> std::optional<QByteArray> {
        return content;
    });
}

void Transaction::Rewrite(const QString& file, Rewriter rewrite)
{
    m_changes.append({file, {}, std::move(rewrite), {}});
}

bool Transaction::Commit()
{
    m_error.clear();
    m_notice.clear();
    if (m_changes.isEmpty()) {
        return true;
    }
    return Access::Locked(*this, m_notice);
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
