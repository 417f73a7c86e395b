#include "common/startup/ReadAhead.h"

#include "common/startup/WarmHeap.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <pthread.h>
#include <vector>

namespace ReadAhead
{

namespace
{

/// Never destroyed: `settle` leaves no work running, and a pool torn down
/// among the other statics could outlive the results its work fills.
QThreadPool& pool()
{
    static QThreadPool* const workers = [] {
        auto* p = new QThreadPool;
        // More threads buy no time: the reading is mostly the first touch of
        // fresh memory, which the kernel serialises.
        p->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 2, 3));
        return p;
    }();
    return *workers;
}

QThreadPool& disposals()
{
    static QThreadPool* const workers = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return *workers;
}

struct Registry {
    std::mutex mutex;
    std::vector<Store*> stores;
};

Registry& registry()
{
    static Registry r;
    return r;
}

/// Holds work back until the forks it waits for are done.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = true;
    std::atomic<int> forksToWait{0};

    void wait()
    {
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return open; });
    }
    void release()
    {
        forksToWait.store(0);
        {
            const std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
};

Gate& gate()
{
    static Gate g;
    return g;
}

extern "C" void countFork()
{
    // In the parent, once the fork is done.
    Gate& g = gate();
    if (g.forksToWait.load() > 0 && g.forksToWait.fetch_sub(1) == 1) {
        g.release();
    }
}

} // namespace

void holdUntilForks(int forks)
{
    static const bool counting = pthread_atfork(nullptr, countFork, nullptr) == 0;
    if (!counting || forks <= 0) {
        return;
    }
    Gate& g = gate();
    {
        const std::lock_guard lock(g.mutex);
        g.open = false;
    }
    g.forksToWait.store(forks);
}

void release()
{
    gate().release();
}

void run(std::function<void()> work)
{
    pool().start([work = std::move(work)] {
        gate().wait();
        // About what a worker's share of a full vehicle takes.
        WarmHeap::warmThisThread(12u << 20);
        try {
            work();
        } catch (...) {
            // A read ahead only saves time: what failed is read again by its reader.
        }
    });
}

void dispose(std::function<void()> work)
{
    disposals().start([work = std::move(work)] {
        try {
            work();
        } catch (...) {
            // Nothing to free is left behind for anyone.
        }
    });
}

void settle()
{
    finish();
    wait();
    disposals().waitForDone();
}

void wait()
{
    release();
    pool().waitForDone();
}

void finish()
{
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    for (Store* store : r.stores) {
        store->letGo();
    }
}

Store::Store()
{
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    r.stores.push_back(this);
}

Store::~Store()
{
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    std::erase(r.stores, this);
}

} // namespace ReadAhead
