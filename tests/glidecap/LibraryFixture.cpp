/*
 * Loads the built library with its registry file redirected to a temporary folder, resolves its
 * four entry points by name and gives tests short calls for making and driving a control. The
 * redirection comes before the load, so the temporary path is in force from the library's first
 * call on. A control is made through the class factory and then reached by member id through
 * Invoke. After each test the library itself is asked whether it could unload, which shows up a
 * leaked object or lock.
 */
#include "LibraryFixture.h"

#include <QFileInfo>

using namespace marqueel;

namespace glidecaptest
{

void LibraryTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    // Never the user's own registry file.
    qputenv(registry::kPathVariable, QFile::encodeName(registryFile()));
    m_library = std::make_unique<QLibrary>(libraryPath());
    ASSERT_TRUE(m_library->load()) << m_library->errorString().toStdString();
    getClassObject = reinterpret_cast<DllGetClassObjectFn>(m_library->resolve(kEntryGetClassObject));
    canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(m_library->resolve(kEntryCanUnloadNow));
    registerServer = reinterpret_cast<DllRegisterServerFn>(m_library->resolve(kEntryRegisterServer));
    unregisterServer = reinterpret_cast<DllUnregisterServerFn>(m_library->resolve(kEntryUnregisterServer));
    ASSERT_TRUE(getClassObject && canUnloadNow && registerServer && unregisterServer);
}

void LibraryTest::TearDown()
{
    // Every test gives back what it took: the library could go now.
    if (canUnloadNow) {
        // The test body's local references are released by now. The pointer is still null when
        // SetUp failed before resolving it, since TearDown runs even then.
        EXPECT_EQ(canUnloadNow(), result::Ok);
    }
    qunsetenv(registry::kPathVariable);
}

QString LibraryTest::libraryPath() const
{
    return QStringLiteral(ROVANA_PROGRAM_FOLDER) + QStringLiteral("/libMarqueel.so");
}

Ref<IDispatcher> LibraryTest::createControl()
{
    Ref<IFactory> factory;
    EXPECT_EQ(getClassObject(&ids::GlidecapClass, &ids::IFactory, factory.put()), result::Ok);
    Ref<IDispatcher> control;
    if (factory) {
        EXPECT_EQ(factory->CreateInstance(nullptr, ids::IGlidecap, control.put()), result::Ok);
    }
    return control;
}

Result LibraryTest::put(IDispatcher* d, DispId id, const QVariant& v, ErrorInfo* error)
{
    QVariantList args{v};
    return d->Invoke(id, InvokeKind::PropertyPut, args, nullptr, error);
}

QVariant LibraryTest::get(IDispatcher* d, DispId id)
{
    QVariantList args;
    QVariant out;
    EXPECT_EQ(d->Invoke(id, InvokeKind::PropertyGet, args, &out, nullptr), result::Ok);
    return out;
}

bool LibraryTest::setCaptions(IDispatcher* d, const QVariant& list, const QVariant& start)
{
    QVariantList args{list};
    // An invalid start, the default, is left out, so the method receives one argument instead of
    // two.
    if (start.isValid()) {
        args.append(start);
    }
    QVariant out;
    if (d->Invoke(dispid::SetCaptions, InvokeKind::Method, args, &out, nullptr) != result::Ok) {
        return false;
    }
    return out.toBool();
}

Result RecordingSink::QueryInterface(const Guid& iid, void** out)
{
    if (iid == ids::IBase || iid == ids::IGlidecapEvents || iid == ids::IDispatcher) {
        *out = static_cast<IDispatcher*>(this);
    } else if (iid == ids::IPropertyNotify) {
        *out = static_cast<IPropertyNotify*>(this);
    } else {
        *out = nullptr;
        return result::NoInterface;
    }
    // The caller gets a reference of its own, which it must give back with Release.
    AddRef();
    return result::Ok;
}

Result MapBag::QueryInterface(const Guid& iid, void** out)
{
    if (iid == ids::IBase || iid == ids::IPropertyBag) {
        *out = static_cast<IPropertyBag*>(this);
        // No reference is taken, as this bag's counts are fixed numbers and its owner decides how
        // long it lives.
        return result::Ok;
    }
    *out = nullptr;
    return result::NoInterface;
}

} // namespace glidecaptest
