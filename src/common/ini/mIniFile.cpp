#include "common/ini/mIniFile.h"

#include "common/failure/NamedFailure.h"
#include "common/failure/Trap.h"
#include "common/failure/VbError.h"
#include "common/files/AtomicFile.h"
#include "common/files/FolderHandle.h"
#include "common/files/ProgramFolder.h"
#include "common/files/StoredFile.h"
#include "common/files/StoredPath.h"
#include "common/files/mFileOperation.h"
#include "common/ini/IniCache.h"
#include "common/ini/IniDocument.h"
#include "common/ini/TextDamage.h"
#include "common/text/cp932.h"
#include "common/text/mFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

using namespace Qt::StringLiterals;

namespace mIniFile
{

namespace
{

// Values come through a buffer of 1024 bytes with its terminator.
constexpr qsizetype kValueBytes = 1023;
// The integer reader reads the value through a buffer of 30 characters.
constexpr qsizetype kIntegerChars = 29;

const QString kGetError = u"INIファイル取得エラー"_s;
const QString kSetError = u"INIファイル設定エラー"_s;
const QString kDelSectionError = u"INIファイルセクション削除エラー"_s;
const QString kDelKeyError = u"INIファイルキー削除エラー"_s;

bool isAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            return false;
        }
    }
    return true;
}

bool isAscii(const QByteArray& bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

// Keys and section names are mostly ASCII: those skip the converter.
QByteArray toBytes(const QString& text)
{
    return isAscii(text) ? text.toLatin1() : cp932::encode(text);
}

QString fromBytes(const QByteArray& bytes)
{
    return isAscii(bytes) ? QString::fromLatin1(bytes) : cp932::decode(bytes);
}

QByteArrayView withoutBlanks(QByteArrayView bytes)
{
    qsizetype s = 0;
    qsizetype e = bytes.size();
    while (s < e && (bytes[s] == ' ' || bytes[s] == '\t')) {
        ++s;
    }
    while (e > s && (bytes[e - 1] == ' ' || bytes[e - 1] == '\t')) {
        --e;
    }
    return bytes.sliced(s, e - s);
}

/// A section or key name as the file holds it, held in `buffer` for a plain
/// ASCII name (most are), so that a read key by key allocates nothing for it.
QByteArrayView nameView(const QString& name, QVarLengthArray<char, 64>& buffer, QByteArray& encoded)
{
    buffer.resize(name.size());
    char* out = buffer.data();
    const QChar* in = name.constData();
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = in[i].unicode();
        if (c >= 0x80 || c == u'\r' || c == u'\n') {
            encoded = toBytes(JoinLines(name));
            return withoutBlanks(encoded);
        }
        *out++ = static_cast<char>(c);
    }
    return withoutBlanks(QByteArrayView(buffer.constData(), buffer.size()));
}

// Section and key names as the file holds them.
QByteArray nameBytes(const QString& name)
{
    QVarLengthArray<char, 64> buffer;
    QByteArray encoded;
    return nameView(name, buffer, encoded).toByteArray();
}

QString boolText(bool value)
{
    return value ? u"True"_s : u"False"_s;
}

void requireFileName(const QString& file)
{
    // Called once per key read: only a name with a blank at an end can be all blanks.
    const bool blankAtAnEnd = file.isEmpty() || file.front().isSpace() || file.back().isSpace();
    if (blankAtAnEnd && file.trimmed().isEmpty()) {
        Raise(vberr::BadFileName);
    }
}

/// The value as the Windows reader hands it over: quotes of one enclosing
/// pair (double or single, as that reader strips both) removed, then cut to
/// the buffer without splitting a character. Nothing for a missing key. The
/// bytes are most often the document's own, which `holder` keeps: a record
/// read key by key copies no value before it is decoded.
std::optional<QByteArray> readValue(const QString& section, const QString& key, const QString& file,
                                    std::shared_ptr<const IniDocument>& holder)
{
    const IniCache::Snapshot snap = IniCache::document(file);
    holder = snap.doc;
    // A record is read key by key: its section is looked up once.
    thread_local struct {
        std::shared_ptr<const IniDocument> doc; // held, so its address is not reused
        QString name;
        int index = -1;
    } lastSection;
    if (lastSection.doc != snap.doc || lastSection.name != section) {
        lastSection.doc = snap.doc;
        lastSection.name = section;
        QVarLengthArray<char, 64> sectionBuffer;
        QByteArray sectionEncoded;
        lastSection.index = snap.doc->sectionIndex(nameView(section, sectionBuffer, sectionEncoded));
    }
    QVarLengthArray<char, 64> keyBuffer;
    QByteArray keyEncoded;
    const std::optional<QByteArrayView> raw =
        snap.doc->rawView(lastSection.index, nameView(key, keyBuffer, keyEncoded));
    if (!raw) {
        return std::nullopt;
    }
    QByteArrayView v = *raw;
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.sliced(1, v.size() - 2);
    }
    // The caller takes the buffer up to its first terminator.
    const auto upToNul = [](auto bytes) {
        const qsizetype nul = bytes.indexOf('\0');
        return nul < 0 ? bytes : bytes.first(nul);
    };
    if (v.size() > kValueBytes) {
        return upToNul(cp932::truncate(v.toByteArray(), kValueBytes));
    }
    v = upToNul(v);
    return QByteArray::fromRawData(v.data(), v.size());
}

// How long a writer waits for another to finish its save of the same folder:
// the writers ahead of it save one after the other in far less, and a lock
// held longer is another program's that keeps it, which is said.
constexpr std::chrono::milliseconds kLockWait{3000};

/// The lock every writer of the INI layer holds from its read of the file to
/// the rename of the new content, so that two writers (two windows, the
/// program and a tool) never save edits made to the same old content. It is
/// taken on the folder of the file a save replaces, since the rename gives
/// the file itself a new inode; other processes of the system take it too.
class WriteLock
{
public:
    explicit WriteLock(const QString& file) : m_folder(folderOfSave(file))
    {
        m_held = m_folder.lock(kLockWait);
    }

    /// False when another writer held the folder too long.
    bool held() const { return m_held; }
    /// What holds the folder, for the message of a save that was refused.
    QString busyReason() const { return m_folder.busyReason(); }

private:
    /// The folder the save writes into, found as the save finds it.
    static QString folderOfSave(const QString& file)
    {
        const QString target = AtomicFile::saveTarget(ResolvePathForWrite(file));
        return QFileInfo(target.isEmpty() ? file : target).absolutePath();
    }

    FolderHandle m_folder;
    bool m_held = true;
};

/// Why the file was refused unread, or nothing when it was read.
std::optional<QString> unreadReason(IniCache::State state)
{
    switch (state) {
    case IniCache::State::Present:
    case IniCache::State::Missing:
        return std::nullopt;
    case IniCache::State::Unreadable:
        return u"ファイルを読み込めないため、上書きしませんでした。"_s;
    case IniCache::State::TooLarge:
        return u"ファイルが大きすぎる（64 MB を超える）ため、上書きしませんでした。"_s;
    }
    return std::nullopt;
}

/// The settings files said to be damaged, with the values the readers were
/// given of each key (a key may be read as text and as a number, or with
/// two defaults when missing): a write of one of them changes nothing.
struct KeptDamaged {
    std::mutex mutex;
    std::atomic<bool> any{false};
    /// By file (as named, cleaned), then by section and key (folded).
    QHash<QString, QHash<QString, QStringList>> files;
};

KeptDamaged& keptDamaged()
{
    static KeptDamaged k;
    return k;
}

QString keptName(const QString& file)
{
    return QDir::cleanPath(file);
}

QString keptKey(const QString& section, const QString& key)
{
    return section.trimmed().toLower() + u'\n' + key.trimmed().toLower();
}

bool isKeptDamaged(const QString& file)
{
    KeptDamaged& k = keptDamaged();
    if (!k.any.load(std::memory_order_relaxed)) {
        return false;
    }
    const std::lock_guard lock(k.mutex);
    return k.files.contains(keptName(file));
}

/// Remembers what a reader was given of a kept file, or (`written`) the one
/// value the file holds after a write.
void noteValue(const QString& file, const QString& section, const QString& key, const QString& value,
               bool written = false)
{
    KeptDamaged& k = keptDamaged();
    if (!k.any.load(std::memory_order_relaxed)) {
        return;
    }
    const std::lock_guard lock(k.mutex);
    const auto it = k.files.find(keptName(file));
    if (it == k.files.end()) {
        return;
    }
    QStringList& given = (*it)[keptKey(section, key)];
    if (written) {
        given = {value};
    } else if (!given.contains(value)) {
        given.append(value);
    }
}

/// True when `value` is one the readers of the kept file were given for the
/// key (or the one last written): writing it changes nothing the driver did.
bool unchangedInKept(const QString& file, const QString& section, const QString& key, const QString& value)
{
    KeptDamaged& k = keptDamaged();
    if (!k.any.load(std::memory_order_relaxed)) {
        return false;
    }
    const std::lock_guard lock(k.mutex);
    const auto it = k.files.constFind(keptName(file));
    if (it == k.files.cend()) {
        return false;
    }
    const auto given = it->constFind(keptKey(section, key));
    return given != it->cend() && given->contains(value);
}

/// A kept file in UTF-8 or UTF-16 as code page 932, all it holds decoded
/// in its own encoding; nothing for a file in CP932 already (its other lines
/// stay byte for byte). `refusal` says why when a character cannot go over.
std::optional<IniDocument> inCp932(const IniDocument& doc, std::optional<QString>& refusal)
{
    const QByteArray& bytes = doc.bytes();
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    switch (TextDamage::EncodingOf(bytes)) {
    case TextDamage::Encoding::Cp932:
        return std::nullopt;
    case TextDamage::Encoding::Utf8:
        break;
    case TextDamage::Encoding::Utf16:
        encoding = bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
        break;
    }
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder(bytes);
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    if (decoder.hasError() || !cp932::canEncode(text)) {
        refusal =
            u"ファイルが Shift-JIS で保存できない文字を含むため、変更を保存しませんでした（ファイルはそのままです）。"_s;
        return std::nullopt;
    }
    return IniDocument::parse(cp932::encode(text));
}

using Edit = std::function<std::optional<IniDocument>(const IniDocument&)>;

/// Saves `doc` as the whole of `file`, under the caller's write lock, and
/// makes it the cache's entry; the reason when it is not written (the cache
/// then reads the file again).
std::optional<QString> store(const QString& file, IniDocument doc)
{
    // Written, such a file would be lost to every reader.
    if (doc.bytes().size() > StoredFile::kDefaultMaxBytes) {
        return NamedFailure::SaveReason(EFBIG);
    }
    // A read-only file is refused before anything is written, as Windows refuses it.
    if (!AtomicFile::writeFile(file, doc.bytes())) {
        const int error = errno;
        IniCache::forget(file);
        return NamedFailure::SaveReason(error);
    }
    IniCache::remember(file, std::make_shared<const IniDocument>(std::move(doc)));
    return std::nullopt;
}

/// Applies one edit to the file as it is now and saves it atomically, under
/// the write lock; the reason when the file cannot be read or written
/// (nothing is changed then). The saved document becomes the cache's entry.
/// With `readsItself` the edit reads the file through the readers above
/// while it runs: they are given the very content it edits.
std::optional<QString> rewrite(const QString& file, const Edit& edit, bool readsItself = false)
{
    const WriteLock lock(file);
    if (!lock.held()) {
        return lock.busyReason();
    }
    // Another writer may have saved since this process last read the file:
    // the cache has read it again if so (it is told of every change), and
    // the edit goes into what is on the disk now.
    const IniCache::Snapshot snap = IniCache::document(file);
    if (std::optional<QString> refused = unreadReason(snap.state)) {
        // Never replace a file whose content could not be read.
        return refused;
    }
    // A damaged settings file in another encoding takes a change only in
    // code page 932, whole, so its sections are found and nothing is lost.
    std::shared_ptr<const IniDocument> base = snap.doc;
    if (snap.state == IniCache::State::Present && isKeptDamaged(file)) {
        std::optional<QString> refusal;
        std::optional<IniDocument> converted = inCp932(*snap.doc, refusal);
        if (refusal) {
            return refusal;
        }
        if (converted) {
            base = std::make_shared<const IniDocument>(std::move(*converted));
        }
    }
    std::optional<IniDocument> edited;
    if (readsItself) {
        const IniCache::Pin pin(file, IniCache::Snapshot{base, IniCache::State::Present});
        edited = edit(*base);
    } else {
        edited = edit(*base);
    }
    if (!edited) {
        if (snap.state == IniCache::State::Present ||
            mFileOperation::FolderExists(mFileOperation::GetParentFolder(file))) {
            return std::nullopt;
        }
        return NamedFailure::SaveReason(ENOENT);
    }
    return store(file, std::move(*edited));
}

/// rewrite, raising the failure to save with its reason.
void rewriteOrRaise(const QString& file, const Edit& edit)
{
    if (const std::optional<QString> reason = rewrite(file, edit)) {
        Raise(vberr::SaveError, *reason);
    }
}

void writeValue(const QString& section, const QString& key, const QString& value, const QString& file)
{
    requireFileName(file);
    const QString line = JoinLines(value);
    if (unchangedInKept(file, section, key, line)) {
        return;
    }
    const std::vector<IniDocument::Edit> edit{{nameBytes(section), nameBytes(key), toBytes(line)}};
    rewriteOrRaise(file, [&](const IniDocument& doc) { return doc.afterEdits(edit); });
    noteValue(file, section, key, line, true);
}

/// The integer at the start of the text, as the Windows integer reader takes
/// it: an optional sign and decimal digits; anything else ends the number,
/// and a number too large for 32 bits wraps around as it does there.
int32_t leadingInteger(const QByteArray& text)
{
    const qsizetype end = std::min(text.size(), kIntegerChars);
    qsizetype i = 0;
    bool negative = false;
    if (i < end && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    uint32_t n = 0;
    for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10U + static_cast<uint32_t>(text[i] - '0');
    }
    return static_cast<int32_t>(negative ? 0U - n : n);
}

/// The settings files of the program folder are written at every close and
/// read at every vehicle switch: each failure of one is said once per run.
/// A record file says every failure, since the driver has just saved it.
bool isSettingsFile(const QString& file)
{
    const QFileInfo info(file);
    return info.suffix().compare(u"ini"_s, Qt::CaseInsensitive) == 0 &&
           QDir::cleanPath(info.absolutePath()) ==
               QDir::cleanPath(QFileInfo(ProgramFolder()).absoluteFilePath());
}

/// The INI layer's message, with the file and the reason beneath.
void reportIniFailure(const QString& place, const QString& message, const QString& file, const ErrObject& err)
{
    const QString shown = file.trimmed().isEmpty() ? QString() : NamedFailure::FileShown(file);
    if (isSettingsFile(file)) {
        NamedFailure::ReportOnce(place, message, shown, err);
    } else {
        NamedFailure::Report(place, message, shown, err);
    }
}

/// Trap for the readers, which run once per key of a record log: the place
/// to log is only put together when something failed.
template <typename Place, typename Body>
bool TrapRead(const QString& file, Place&& place, Body&& body) noexcept
{
    return TrapWith(std::forward<Body>(body), [&](const ErrObject& err) {
        reportIniFailure(std::forward<Place>(place)(), kGetError, file, err);
    });
}

struct QuietPaths {
    std::mutex mutex;
    QSet<QString> files;
    QSet<QString> folders;
};

QuietPaths& quietPaths()
{
    static QuietPaths q;
    return q;
}

QString absolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

/// The files of the SaveFailuresRaised that live on this thread (absolute,
/// cleaned; one entry per guard).
thread_local QStringList t_failuresRaised;

/// The trap of the writers and deleters: silent for a file the user already
/// knows is not saved. Within a SaveFailuresRaised the failure goes on to
/// the caller, the file named with the reason.
template <typename F>
bool TrapWrite(const QString& file, const QString& place, const QString& message, F&& body)
{
    if (!t_failuresRaised.isEmpty() && t_failuresRaised.contains(absolute(file))) {
        std::optional<ErrObject> err = CatchFailure(std::forward<F>(body));
        if (!err) {
            return true;
        }
        WriteErrorLog(place, *err);
        if (err->Number == vberr::SaveError) {
            err->Description = NamedFailure::SaveFailure(file, err->Description);
        }
        throw VbError(std::move(*err));
    }
    if (Ini_WriteFailuresQuiet(file)) {
        return TrapLogOnly(place, std::forward<F>(body));
    }
    return TrapWith(std::forward<F>(body),
                    [&](const ErrObject& err) { reportIniFailure(place, message, file, err); });
}

std::vector<IniDocument::Edit> toBatch(const QList<IniEdit>& edits)
{
    std::vector<IniDocument::Edit> batch;
    batch.reserve(static_cast<size_t>(edits.size()));
    for (const IniEdit& e : edits) {
        IniDocument::Edit b{nameBytes(e.section), nameBytes(e.key), std::nullopt};
        if (e.value) {
            b.value = toBytes(JoinLines(*e.value));
        }
        batch.push_back(std::move(b));
    }
    return batch;
}

/// The keys of `section` in `doc` (see IniSectionKeys).
std::optional<IniSectionKeys> sectionKeys(const IniDocument& doc, const QByteArray& section)
{
    const int index = doc.sectionIndex(section);
    if (index < 0) {
        return std::nullopt;
    }
    IniSectionKeys out;
    QSet<QByteArray> seen;
    for (const IniDocument::Entry& entry : doc.entries(section)) {
        const QByteArray name = IniDocument::foldedName(entry.name);
        if (seen.contains(name)) {
            continue;
        }
        seen.insert(name);
        // The first line of a name is the one read: without "=" it reads as missing.
        if (std::optional<QByteArray> value = doc.rawValue(index, entry.name)) {
            out.keys.append({name, std::move(*value)});
        }
    }
    std::sort(out.keys.begin(), out.keys.end());
    return out;
}

/// A rewrite of `file` under its lock that runs the caller's own code first
/// (`callers`: a check, or the choice of what to write; it reads the very
/// content edited with `readsItself`), then `edit`. A failure of the
/// caller's code reaches the caller as it was raised, once the lock is let
/// go, and is not this layer's to say; any other is trapped as every write
/// is. True when written.
bool rewriteAfter(const QString& file, const QString& place, const QString& message,
                  const std::function<void()>& callers, const Edit& edit, bool readsItself)
{
    std::exception_ptr callersFailed;
    const bool ok = TrapWrite(file, place, message, [&] {
        requireFileName(file);
        const std::optional<QString> reason = rewrite(
            file,
            [&](const IniDocument& doc) -> std::optional<IniDocument> {
                if (callers) {
                    try {
                        callers();
                    } catch (...) {
                        callersFailed = std::current_exception();
                        return std::nullopt;
                    }
                }
                return edit(doc);
            },
            readsItself);
        if (reason && !callersFailed) {
            Raise(vberr::SaveError, *reason);
        }
    });
    if (callersFailed) {
        std::rethrow_exception(callersFailed);
    }
    return ok;
}

/// Ini_DelSection, with `check` run under the lock first when given.
int32_t delSection(const QString& section, const QString& file, const std::function<void()>& check)
{
    const QString place = u"Ini_DelSection("_s + section + u", "_s + file + u")"_s;
    const bool ok = rewriteAfter(
        file, place, kDelSectionError, check,
        [&](const IniDocument& doc) -> std::optional<IniDocument> {
            if (const std::optional<QByteArray> bytes = doc.withoutSection(nameBytes(section))) {
                return IniDocument::parse(*bytes);
            }
            return std::nullopt;
        },
        static_cast<bool>(check));
    return ok ? 1 : 0;
}

} // namespace

// A line break in a value would start a new key line.
QString JoinLines(const QString& text)
{
    if (!text.contains(u'\r') && !text.contains(u'\n')) {
        return text;
    }
    QString t = text;
    t.replace(u"\r\n"_s, u"<>"_s);
    t.replace(u'\r', u"<>"_s);
    t.replace(u'\n', u"<>"_s);
    return t;
}

QString Ini_GetString(const QString& section, const QString& key, const QString& defaultValue,
                      const QString& file)
{
    QString result;
    const auto place = [&]() -> QString {
        return u"Ini_GetString("_s + section + u", "_s + key + u", "_s + defaultValue + u", "_s + file +
               u")"_s;
    };
    const bool ok = TrapRead(file, place, [&] {
        requireFileName(file);
        std::shared_ptr<const IniDocument> holder;
        if (const std::optional<QByteArray> value = readValue(section, key, file, holder)) {
            result = value->isEmpty() ? defaultValue : fromBytes(*value);
            return;
        }
        // A missing key gives the default as the reader copies it: without
        // trailing blanks and cut to the buffer; an empty copy gives it unchanged.
        QString copied = defaultValue;
        while (copied.endsWith(u' ')) {
            copied.chop(1);
        }
        if (copied.size() * 2 > kValueBytes) {
            copied = cp932::truncateText(copied, kValueBytes);
        }
        result = copied.isEmpty() ? defaultValue : copied;
    });
    if (!ok) {
        return QString();
    }
    noteValue(file, section, key, result);
    return result;
}

int32_t Ini_GetLng(const QString& section, const QString& key, int32_t defaultValue, const QString& file)
{
    int32_t result = 0;
    const bool ok = TrapRead(
        file,
        [&]() -> QString {
            return u"Ini_GetLng("_s + section + u", "_s + key + u", "_s + QString::number(defaultValue) +
                   u", "_s + file + u")"_s;
        },
        [&] {
            requireFileName(file);
            std::shared_ptr<const IniDocument> holder;
            const std::optional<QByteArray> value = readValue(section, key, file, holder);
            result = (!value || value->isEmpty()) ? defaultValue : leadingInteger(*value);
        });
    if (!ok) {
        return 0;
    }
    noteValue(file, section, key, QString::number(result));
    return result;
}

bool Ini_GetBool(const QString& section, const QString& key, bool defaultValue, const QString& file)
{
    bool result = false;
    const bool ok = TrapRead(
        file,
        [&]() -> QString {
            return u"Ini_GetBool("_s + section + u", "_s + key + u", "_s + boolText(defaultValue) + u", "_s +
                   file + u")"_s;
        },
        [&] {
            requireFileName(file);
            std::shared_ptr<const IniDocument> holder;
            const std::optional<QByteArray> value = readValue(section, key, file, holder);
            if (!value || value->isEmpty()) {
                result = defaultValue;
                return;
            }
            const QString text = fromBytes(*value);
            if (!CatchFailure([&] { result = mFormat::TextToBoolean(text); })) {
                return;
            }
            Raise(vberr::TypeMismatch, u"["_s + section + u"] の "_s + key + u" の値「"_s + text +
                                           u"」は True か False として読めません。"_s);
        });
    if (ok) {
        noteValue(file, section, key, boolText(result));
    }
    return ok && result;
}

void Ini_SetString(const QString& section, const QString& key, const QString& value, const QString& file)
{
    const QString place =
        u"Ini_SetString("_s + section + u", "_s + key + u", "_s + value + u", "_s + file + u")"_s;
    TrapWrite(file, place, kSetError, [&] { writeValue(section, key, value, file); });
}

void Ini_SetLng(const QString& section, const QString& key, int32_t value, const QString& file)
{
    const QString text = QString::number(value);
    const QString place =
        u"Ini_SetLng("_s + section + u", "_s + key + u", "_s + text + u", "_s + file + u")"_s;
    TrapWrite(file, place, kSetError, [&] { writeValue(section, key, text, file); });
}

void Ini_SetBool(const QString& section, const QString& key, bool value, const QString& file)
{
    const QString text = boolText(value);
    const QString place = u"Ini_SetBool("_s + section + u","_s + key + u","_s + text + u","_s + file + u")"_s;
    TrapWrite(file, place, kSetError, [&] { writeValue(section, key, text, file); });
}

bool Ini_SetKeys(const QList<IniEdit>& edits, const QString& file)
{
    const QString place = u"Ini_SetKeys("_s + QString::number(edits.size()) + u" keys, "_s + file + u")"_s;
    return TrapWrite(file, place, kSetError, [&] {
        requireFileName(file);
        QList<IniEdit> changed;
        for (const IniEdit& e : edits) {
            if (!e.value || !unchangedInKept(file, e.section, e.key, JoinLines(*e.value))) {
                changed.append(e);
            }
        }
        if (changed.isEmpty()) {
            return;
        }
        const std::vector<IniDocument::Edit> batch = toBatch(changed);
        rewriteOrRaise(file, [&](const IniDocument& doc) { return doc.afterEdits(batch); });
        for (const IniEdit& e : changed) {
            if (e.value) {
                noteValue(file, e.section, e.key, JoinLines(*e.value), true);
            }
        }
    });
}

bool Ini_EditLocked(const QString& file, const std::function<QList<IniEdit>()>& decide)
{
    QList<IniEdit> edits;
    // Reads see the very content edited here, not what a writer that takes
    // no lock may have put there since.
    return rewriteAfter(
        file, u"Ini_EditLocked("_s + file + u")"_s, kSetError, [&] { edits = decide(); },
        [&](const IniDocument& doc) { return doc.afterEdits(toBatch(edits)); }, true);
}

std::optional<IniSectionKeys> Ini_SectionKeys(const QString& section, const QString& file)
{
    return sectionKeys(*IniCache::document(file).doc, nameBytes(section));
}

std::optional<IniSectionKeys> Ini_SectionKeysAfter(const QString& section, const QList<IniEdit>& edits,
                                                   const QString& file)
{
    const std::shared_ptr<const IniDocument> doc = IniCache::document(file).doc;
    if (const std::optional<IniDocument> after = doc->afterEdits(toBatch(edits))) {
        return sectionKeys(*after, nameBytes(section));
    }
    return sectionKeys(*doc, nameBytes(section));
}

std::optional<QByteArray> Ini_Edited(const QByteArray& content, const QList<IniEdit>& edits)
{
    return IniDocument::parse(content).withEdits(toBatch(edits));
}

bool Ini_WriteNew(const QList<IniEdit>& edits, const QString& file)
{
    const QString place = u"Ini_WriteNew("_s + QString::number(edits.size()) + u" keys, "_s + file + u")"_s;
    return TrapWrite(file, place, kSetError, [&] {
        requireFileName(file);
        const std::vector<IniDocument::Edit> batch = toBatch(edits);
        IniDocument doc = IniDocument().afterEdits(batch).value_or(IniDocument());
        const WriteLock lock(file);
        if (!lock.held()) {
            Raise(vberr::SaveError, lock.busyReason());
        }
        if (const std::optional<QString> reason = store(file, std::move(doc))) {
            Raise(vberr::SaveError, *reason);
        }
    });
}

int32_t Ini_DelSection(const QString& section, const QString& file)
{
    return delSection(section, file, {});
}

int32_t Ini_DelSectionChecked(const QString& section, const QString& file, const std::function<void()>& check)
{
    return delSection(section, file, check);
}

int32_t Ini_DelKey(const QString& section, const QString& key, const QString& file)
{
    const QString place = u"Ini_DelKey("_s + section + u", "_s + key + u", "_s + file + u")"_s;
    const bool ok = TrapWrite(file, place, kDelKeyError, [&] {
        requireFileName(file);
        const std::vector<IniDocument::Edit> edit{{nameBytes(section), nameBytes(key), std::nullopt}};
        rewriteOrRaise(file, [&](const IniDocument& doc) { return doc.afterEdits(edit); });
    });
    return ok ? 1 : 0;
}

SaveFailuresRaised::SaveFailuresRaised(const QString& file) : m_file(absolute(file))
{
    t_failuresRaised.append(m_file);
}

SaveFailuresRaised::~SaveFailuresRaised()
{
    t_failuresRaised.removeOne(m_file);
}

void Ini_QuietWriteFailures(const QString& file)
{
    QuietPaths& q = quietPaths();
    const std::lock_guard lock(q.mutex);
    q.files.insert(absolute(file));
}

void Ini_QuietWriteFailuresIn(const QString& folder)
{
    QuietPaths& q = quietPaths();
    const std::lock_guard lock(q.mutex);
    q.folders.insert(absolute(folder));
}

bool Ini_WriteFailuresQuiet(const QString& file)
{
    QuietPaths& q = quietPaths();
    const std::lock_guard lock(q.mutex);
    if (q.files.isEmpty() && q.folders.isEmpty()) {
        return false;
    }
    const QString path = absolute(file);
    if (q.files.contains(path)) {
        return true;
    }
    return path.endsWith(u".ini"_s, Qt::CaseInsensitive) && q.folders.contains(QFileInfo(path).path());
}

void Ini_ClearQuietWriteFailures()
{
    QuietPaths& q = quietPaths();
    const std::lock_guard lock(q.mutex);
    q.files.clear();
    q.folders.clear();
}

void Ini_KeepDamaged(const QString& file)
{
    KeptDamaged& k = keptDamaged();
    const std::lock_guard lock(k.mutex);
    k.files.insert(keptName(file), {});
    k.any.store(true, std::memory_order_relaxed);
}

bool Ini_IsKeptDamaged(const QString& file)
{
    return isKeptDamaged(file);
}

void Ini_ClearKeptDamaged()
{
    KeptDamaged& k = keptDamaged();
    const std::lock_guard lock(k.mutex);
    k.files.clear();
    k.any.store(false, std::memory_order_relaxed);
}

IniFileState Ini_FileState(const QString& file)
{
    switch (IniCache::document(file).state) {
    case IniCache::State::Missing:
        return IniFileState::Missing;
    case IniCache::State::Unreadable:
        return IniFileState::Unreadable;
    case IniCache::State::TooLarge:
        return IniFileState::TooLarge;
    case IniCache::State::Present:
        break;
    }
    return IniFileState::Present;
}

bool Ini_IsReadOnly(const QString& file)
{
    return StoredFile::isReadOnly(file);
}

int32_t Ini_EnumKey(const QString& section, QStringList& strSecKey, const QString& file)
{
    int32_t result = -1;
    const QString place = u"Ini_EnumKey("_s + section + u", strSecKey(), "_s + file + u")"_s;
    TrapLogOnly(place, [&] {
        requireFileName(file);
        const IniCache::Snapshot snap = IniCache::document(file);
        const std::vector<IniDocument::Entry> entries = snap.doc->entries(nameBytes(section));
        if (entries.empty()) {
            result = 0;
            return;
        }
        QStringList names;
        names.reserve(static_cast<qsizetype>(entries.size()));
        for (const IniDocument::Entry& entry : entries) {
            if (!entry.hasValue) {
                // The list was already grown for this entry when its missing
                // "=" made the name's cut fail.
                names.append(QString());
                strSecKey = names;
                Raise(vberr::InvalidCall);
            }
            names.append(fromBytes(entry.name));
        }
        strSecKey = names;
        result = static_cast<int32_t>(names.size());
    });
    return result;
}

int32_t Ini_EnumSection(QStringList& strSecName, const QString& file)
{
    int32_t result = -1;
    const QString place = u"Ini_EnumSection(strSecName(), "_s + file + u")"_s;
    TrapLogOnly(place, [&] {
        requireFileName(file);
        strSecName.clear();
        const IniCache::Snapshot snap = IniCache::document(file);
        const QList<QByteArray> names = snap.doc->sectionNames();
        strSecName.reserve(names.size());
        for (const QByteArray& name : names) {
            strSecName.append(fromBytes(name));
        }
        result = static_cast<int32_t>(strSecName.size());
    });
    return result;
}

} // namespace mIniFile
