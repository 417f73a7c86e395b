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

/// Lets go of every result not taken, without waiting for work under way
/// (what it makes is dropped on its worker); what was kept is freed off the
/// calling thread. Every key may be made again afterwards.
void finish();
/// Waits until all reading work run so far is done, keeping what it made.
void wait();
/// finish(), and waits for the reading work and the disposals too: at the
/// program's end, when no worker may be left running.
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

/// What finish() lets go of: every result store registers itself here.
class Store
{
public:
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

protected:
    Store();
    virtual ~Store();

private:
    friend void finish();
    /// Wakes whoever waits, forgets every key and frees what was kept off
    /// the calling thread.
    virtual void letGo() = 0;
};

/// One result of type T per key (a file's path), made once and taken once
/// between two finish() calls.
///
/// The thread that makes a result claims its key first and puts the result
/// (or nothing) when done; a claim is made by the running work itself, so a
/// reader that finds its key claimed waits only for work already under way,
/// and one that finds nothing reads for itself. A key made or taken once is
/// not made again until finish(), unless what was made no longer holds.
///
/// A T that has `bool stillAsRead(const QString& key) const` is given out
/// only while that holds (its file is as it was read); a T without it always
/// holds. Whether the result fits the reader's request (its limits, its day)
/// is the reader's to check.
template <class T> class Results final : public Store
{
public:
    Results() = default;
    ~Results() override = default;

    /// True when nobody made or makes `key` yet: the caller makes it now.
    bool claim(const QString& key) { return claimSlot(key) != nullptr; }
    /// The result of a claimed key; none when the work found nothing to keep.
    void put(const QString& key, std::optional<T> value)
    {
        std::shared_ptr<Slot> slot;
        {
            const std::lock_guard lock(m_mutex);
            slot = m_slots.value(key);
        }
        fill(slot, std::move(value));
    }
    /// Makes the result of `key` with `make` (which gives it, or nothing to
    /// keep) unless it is made or being made already. Whoever waits for it
    /// is let go when `make` throws, and the exception goes on.
    template <class Make> void make(const QString& key, Make&& make)
    {
        const std::shared_ptr<Slot> slot = claimSlot(key);
        if (!slot) {
            return;
        }
        std::optional<T> value;
        try {
            value = make();
        } catch (...) {
            fill(slot, std::nullopt);
            throw;
        }
        fill(slot, std::move(value));
    }
    /// The result of `key`, waited for while it is being made; none when
    /// there is none, it was taken, or it no longer holds.
    std::optional<T> take(const QString& key)
    {
        std::shared_ptr<T> value;
        {
            std::unique_lock lock(m_mutex);
            const std::shared_ptr<Slot> slot = m_slots.value(key);
            if (!slot) {
                return std::nullopt;
            }
            m_ready.wait(lock, [&slot] { return slot->ready; });
            // A slot replaced meanwhile gives nothing; a taken one holds no value.
            if (m_slots.value(key) != slot) {
                return std::nullopt;
            }
            value = std::move(slot->value);
        }
        if (!value) {
            return std::nullopt;
        }
        if (!holds(*value, key)) {
            dispose([value] {});
            return std::nullopt;
        }
        return std::move(*value);
    }

private:
    struct Slot {
        bool ready = false;
        std::shared_ptr<T> value; // none once taken, or when nothing was kept
    };

    static bool holds(const T& value, const QString& key)
    {
        if constexpr (requires { value.stillAsRead(key); }) {
            return value.stillAsRead(key);
        } else {
            return true;
        }
    }

    /// The new slot of `key`, or none when one is made, being made or taken.
    /// A kept result that no longer holds gives way to a new one.
    std::shared_ptr<Slot> claimSlot(const QString& key)
    {
        std::shared_ptr<Slot> old;
        std::shared_ptr<T> kept;
        {
            const std::lock_guard lock(m_mutex);
            old = m_slots.value(key);
            if (!old) {
                return m_slots.insert(key, std::make_shared<Slot>()).value();
            }
            if (!old->ready || !old->value) {
                return nullptr;
            }
            kept = old->value;
        }
        // Checked outside the lock: the check may read the file's state.
        if (holds(*kept, key)) {
            return nullptr;
        }
        std::shared_ptr<Slot> slot;
        {
            const std::lock_guard lock(m_mutex);
            if (m_slots.value(key) != old || !old->value) {
                return nullptr;
            }
            old->value.reset();
            slot = m_slots.insert(key, std::make_shared<Slot>()).value();
        }
        dispose([kept] {});
        return slot;
    }

    void fill(const std::shared_ptr<Slot>& slot, std::optional<T> value)
    {
        std::shared_ptr<T> made = value ? std::make_shared<T>(std::move(*value)) : nullptr;
        {
            const std::lock_guard lock(m_mutex);
            // A slot let go of meanwhile (finish), or filled twice: nobody waits
            // for it, and what was made is freed here, on the worker.
            if (!slot || slot->ready) {
                made.reset();
            } else {
                slot->value = std::move(made);
                slot->ready = true;
            }
        }
        m_ready.notify_all();
    }

    void letGo() override
    {
        QHash<QString, std::shared_ptr<Slot>> slots;
        {
            const std::lock_guard lock(m_mutex);
            slots.swap(m_slots);
            for (const std::shared_ptr<Slot>& slot : std::as_const(slots)) {
                // Anyone still waiting wakes to nothing and reads for itself.
                slot->ready = true;
            }
        }
        m_ready.notify_all();
        if (!slots.isEmpty()) {
            dispose([slots = std::move(slots)] {});
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_ready;
    QHash<QString, std::shared_ptr<Slot>> m_slots;
};

} // namespace ReadAhead
