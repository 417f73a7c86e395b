#pragma once

#include "glidecap/MarqueelApi.h"
#include "glidecap/MarqueelRegistry.h"

#include <QLibrary>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace glidecaptest
{

/// The built library as a host sees it: loaded from the program folder, its
/// entry points resolved by name, the registry file in a temporary folder.
class LibraryTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString registryFile() const { return m_dir.path() + QStringLiteral("/registry.ini"); }
    QString libraryPath() const;

    /// A new control through the class factory, as its dispatch interface.
    marqueel::Ref<marqueel::IDispatcher> createControl();

    marqueel::Result put(marqueel::IDispatcher* d, marqueel::DispId id, const QVariant& v,
                         marqueel::ErrorInfo* error = nullptr);
    QVariant get(marqueel::IDispatcher* d, marqueel::DispId id);
    /// The caption method's answer (false also when the call itself fails).
    bool setCaptions(marqueel::IDispatcher* d, const QVariant& list, const QVariant& start = {});

    QTemporaryDir m_dir;
    std::unique_ptr<QLibrary> m_library;
    marqueel::DllGetClassObjectFn getClassObject = nullptr;
    marqueel::DllCanUnloadNowFn canUnloadNow = nullptr;
    marqueel::DllRegisterServerFn registerServer = nullptr;
    marqueel::DllUnregisterServerFn unregisterServer = nullptr;
};

/// A sink of the control's events and property notifications, counting
/// references so a test sees that the control gives its own back.
class RecordingSink final : public marqueel::IDispatcher, public marqueel::IPropertyNotify
{
public:
    marqueel::Result QueryInterface(const marqueel::Guid& iid, void** out) override;
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; }
    marqueel::Result GetIDsOfNames(const QStringList&, QList<marqueel::DispId>&) override
    {
        return marqueel::result::NotImplemented;
    }
    marqueel::Result Invoke(marqueel::DispId id, marqueel::InvokeKind, QVariantList& args, QVariant*,
                            marqueel::ErrorInfo*) override
    {
        events.append(id);
        lastArgs = args;
        return marqueel::result::Ok;
    }
    void OnChanged(marqueel::DispId id) override { changed.append(id); }
    /// The sink as the one object it is (both interfaces derive from IBase).
    marqueel::IBase* base() { return static_cast<marqueel::IDispatcher*>(this); }

    std::atomic<std::uint32_t> refs{1};
    QList<marqueel::DispId> events;
    QVariantList lastArgs;
    QList<marqueel::DispId> changed;
};

/// A container's property bag over a map.
class MapBag final : public marqueel::IPropertyBag
{
public:
    marqueel::Result QueryInterface(const marqueel::Guid& iid, void** out) override;
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }
    marqueel::Result Read(const QString& name, QVariant& value) override
    {
        if (!entries.contains(name)) {
            return marqueel::result::InvalidArgument;
        }
        value = entries.value(name);
        return marqueel::result::Ok;
    }
    marqueel::Result Write(const QString& name, const QVariant& value) override
    {
        entries.insert(name, value);
        return marqueel::result::Ok;
    }

    QMap<QString, QVariant> entries;
};

} // namespace glidecaptest
