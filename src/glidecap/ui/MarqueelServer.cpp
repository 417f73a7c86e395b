/*
 * Hands out the class object that creates controls, and keeps the two counts that decide whether
 * the library may be unloaded. getClassObject makes a factory, CreateInstance makes controls from
 * it, and LockServer changes the lock count. Lifetimes follow reference counting, so whoever
 * receives a pointer must release it.
 */
#include "glidecap/ui/MarqueelServer.h"

#include "glidecap/ui/GlidecapControl.h"

#include <atomic>

namespace glidecap::server
{

namespace
{

std::atomic<int> g_objects{0};
std::atomic<int> g_locks{0};

class GlidecapFactory final : public marqueel::IFactory
{
public:
    // A factory counts as a live object from construction to destruction, so canUnload stays false
    // while someone holds one.
    GlidecapFactory() { objectCreated(); }

    marqueel::Result QueryInterface(const marqueel::Guid& iid, void** out) override
    {
        if (!out) {
            return marqueel::result::NullPointer;
        }
        if (iid == marqueel::ids::IBase || iid == marqueel::ids::IFactory) {
            *out = static_cast<marqueel::IFactory*>(this);
            AddRef();
            return marqueel::result::Ok;
        }
        *out = nullptr;
        return marqueel::result::NoInterface;
    }
    std::uint32_t AddRef() override { return ++m_refs; }
    std::uint32_t Release() override
    {
        // The new count is kept in a local because no member may be read after `delete this`.
        const std::uint32_t left = --m_refs;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    marqueel::Result CreateInstance(marqueel::IBase* outer, const marqueel::Guid& iid, void** out) override
    {
        if (!out) {
            return marqueel::result::NullPointer;
        }
        *out = nullptr;
        if (outer) {
            return marqueel::result::NoAggregation;
        }
        GlidecapControl* control = GlidecapControl::create();
        const marqueel::Result r = control->QueryInterface(iid, out);
        control->Release(); // the caller's reference, if any, keeps it
        return r;
    }
    marqueel::Result LockServer(bool on) override
    {
        lock(on);
        return marqueel::result::Ok;
    }

private:
    // Private, so a factory can end only through its own Release.
    ~GlidecapFactory() override { objectDestroyed(); }

    std::atomic<std::uint32_t> m_refs{0};
};

} // namespace

void objectCreated()
{
    ++g_objects;
}

void objectDestroyed()
{
    --g_objects;
}

void lock(bool on)
{
    // An unlock at count 0 is ignored; a negative count would keep canUnload false, as it asks for
    // exactly 0.
    if (on) {
        ++g_locks;
    } else if (g_locks > 0) {
        --g_locks;
    }
}

bool canUnload()
{
    return g_objects == 0 && g_locks == 0;
}

marqueel::Result getClassObject(const marqueel::Guid& classId, const marqueel::Guid& iid, void** out)
{
    if (!out) {
        return marqueel::result::NullPointer;
    }
    *out = nullptr;
    if (!(classId == marqueel::ids::GlidecapClass)) {
        return marqueel::result::ClassNotAvailable;
    }
    auto* factory = new GlidecapFactory;
    // A new factory starts at 0 references, so one is held during the query. On success the count
    // runs 1, 2, 1 and the caller owns the last; for an unknown interface it runs 1, 0 and the
    // factory deletes itself.
    factory->AddRef();
    const marqueel::Result r = factory->QueryInterface(iid, out);
    factory->Release();
    return r;
}

} // namespace glidecap::server
