#pragma once

// Activation of the Glidecap control by a host, header-only so the host
// needs no link to the library: find the class by its name in the registry
// file, register the library beside the host first when the class is not
// registered (or its library file is gone), load the registered library and
// create one control through its class factory.
//
//   marqueel::host::Activation a = marqueel::host::createGlidecap(
//       QCoreApplication::applicationDirPath() + u"/libMarqueel.so"_s);
//   if (!a.control) { /* a.error says why */ }
//   auto inPlace = marqueel::Ref<marqueel::IInPlaceControl>::query(a.control.get(),
//   marqueel::ids::IInPlaceControl); QWidget* strip = inPlace->Activate(band);

#include "glidecap/MarqueelApi.h"
#include "glidecap/MarqueelRegistry.h"

#include <QFileInfo>
#include <QLibrary>
#include <QString>

#include <memory>

namespace marqueel::host
{

/// The loaded library and the control it made. The control goes first
/// (members are destroyed in reverse order), so the library outlives it.
struct Activation {
    std::unique_ptr<QLibrary> library;
    Ref<IDispatcher> control;
    /// Empty on success; otherwise what went wrong, for the error log.
    QString error;
    /// Where a damaged registry file was kept aside before a new one was
    /// made; empty when none was. The host tells the user.
    QString keptAside;
};

/// Resolves `entry` in the loaded library; null with `error` set on failure.
template <typename Fn> inline Fn resolveEntry(QLibrary& library, const char* entry, QString& error)
{
    auto fn = reinterpret_cast<Fn>(library.resolve(entry));
    if (!fn) {
        error = QStringLiteral("%1: %2").arg(QString::fromLatin1(entry), library.errorString());
    }
    return fn;
}

/// `fallbackLibrary` is the copy of the library beside the host's
/// executable. The registry file is registry::filePath(), the one the
/// library itself writes.
inline Activation createGlidecap(const QString& fallbackLibrary)
{
    Activation a;
    const QString registryFile = registry::filePath();
    const QString className = QString::fromUtf16(kGlidecapClassName);
    auto entry = registry::findClass(className, registryFile);
    if (!entry || !QFileInfo::exists(entry->library)) {
        // A damaged file is never replaced silently: it is kept aside, and
        // registration makes a new one.
        a.keptAside = registry::keepAsideIfDamaged(registryFile);
        QLibrary own(fallbackLibrary);
        if (!own.load()) {
            a.error = own.errorString();
            return a;
        }
        auto registerServer = resolveEntry<DllRegisterServerFn>(own, kEntryRegisterServer, a.error);
        if (!registerServer) {
            return a;
        }
        if (!result::succeeded(registerServer())) {
            a.error = QStringLiteral("コントロールの登録（DllRegisterServer）に失敗しました。");
            return a;
        }
        entry = registry::findClass(className, registryFile);
        if (!entry) {
            a.error = QStringLiteral("%1 は登録されていません。").arg(className);
            return a;
        }
    }
    a.library = std::make_unique<QLibrary>(entry->library);
    if (!a.library->load()) {
        a.error = a.library->errorString();
        return a;
    }
    auto getClassObject = resolveEntry<DllGetClassObjectFn>(*a.library, kEntryGetClassObject, a.error);
    if (!getClassObject) {
        return a;
    }
    Ref<IFactory> factory;
    const Result got = getClassObject(&entry->classId, &ids::IFactory, factory.put());
    if (!result::succeeded(got) || !factory) {
        a.error = QStringLiteral("コントロールのクラスを取得できませんでした（DllGetClassObject: 0x%1）。")
                      .arg(static_cast<std::uint32_t>(got), 8, 16);
        return a;
    }
    const Result made = factory->CreateInstance(nullptr, ids::IGlidecap, a.control.put());
    if (!result::succeeded(made) || !a.control) {
        a.error = QStringLiteral("コントロールを作成できませんでした（CreateInstance: 0x%1）。")
                      .arg(static_cast<std::uint32_t>(made), 8, 16);
    }
    return a;
}

} // namespace marqueel::host
