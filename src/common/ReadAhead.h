#pragma once

#include <QHash>
#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

/// Reading done on worker threads before the main thread asks for it: at
/// start while the web engine starts (the main thread only waits for its
/// helper processes then), and at a vehicle switch while the books are
/// made. Work run here reads, parses and keeps; it writes nothing and says
/// nothing. What it keeps is taken once, by the reader it was made for,
/// and only while the file is still as it was read; whatever is not taken
/// is let go by `finish`.
namespace ReadAhead
{

/// Runs `work` on a worker thread. Work that throws is dropped with what it made.
void run(std::function<void()> work);
/// Runs `work` that only frees memory (a released vehicle's trees) on a
/// thread of its own, so that neither the window nor the next read ahead
/// waits for it.
void dispose(std::function<void()> work);

/// Waits until all reading work run so far is done, then lets go of every
/// result not taken.
void finish();
/// Waits until all reading work run so far is done, keeping what it made.
void wait();
/// finish(), and waits for the disposals too: at the program's end.
void settle();

/// Calls finish(), or with `everything` settle(), when it goes out of scope.
struct Finish {
    explicit Finish(bool everything = false) : m_everything(everything) {}
    ~Finish() { m_everything ? settle() : finish(); }
    Finish(const Finish&) = delete;
    Finish& operator=(const Finish&) = delete;

private:
    bool m_everything;
};

/// Work run from now on waits until this process has forked `forks` times
/// more, or until release(). After a fork every page the process holds is
/// shared with the child until the child replaces itself, and each first
/// write to one faults: a program about to fork its helpers keeps its memory
/// small until they are on their way, and reads ahead only then.
void holdUntilForks(int forks);
/// Lets held work go on at once.
void release();

/// Results by key, type-erased (Results below is the typed face).
class Slots
{
public:
    Slots();
    ~Slots();
    Slots(const Slots&) = delete;
    Slots& operator=(const Slots&) = delete;

    bool claim(const QString& key);
    void put(const QString& key, std::shared_ptr<void> value);
    std::shared_ptr<void> take(const QString& key);
    void clear();

private:
    struct Slot {
        bool ready = false;
        std::shared_ptr<void> value;
    };
    std::mutex m_mutex;
    std::condition_variable m_ready;
    QHash<QString, std::shared_ptr<Slot>> m_slots;
};

/// One result of type T per key (a file's path), taken once.
///
/// The thread that makes a result claims its key first and puts the result
/// (or nothing) when done; a claim is made by the running work itself, so a
/// reader that finds its key claimed waits only for work already under way,
/// and one that finds nothing reads for itself.
template <class T> class Results
{
public:
    /// True when nobody made or makes `key` yet: the caller makes it now.
    bool claim(const QString& key) { return m_slots.claim(key); }
    /// The result of a claimed key; none when the work found nothing to keep.
    void put(const QString& key, std::optional<T> value)
    {
        m_slots.put(key, value ? std::make_shared<T>(std::move(*value)) : nullptr);
    }
    /// Makes the result of `key` with `make` (which gives it, or nothing to
    /// keep) unless it is made or being made already. Whoever waits for it
    /// is let go when `make` throws, and the exception goes on.
    template <class Make> void make(const QString& key, Make&& make)
    {
        if (!claim(key)) {
            return;
        }
        std::optional<T> value;
        try {
            value = make();
        } catch (...) {
            put(key, std::nullopt);
            throw;
        }
        put(key, std::move(value));
    }
    /// The result of `key`, waited for while it is being made; none when
    /// there is none (or it was taken).
    std::optional<T> take(const QString& key)
    {
        const std::shared_ptr<void> value = m_slots.take(key);
        if (!value) {
            return std::nullopt;
        }
        return std::move(*static_cast<T*>(value.get()));
    }

private:
    Slots m_slots;
};

} // namespace ReadAhead
