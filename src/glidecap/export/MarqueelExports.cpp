// The four entry points of the control library, the only symbols it
// exports, and its version block.

#include "common/files/VersionBlock.h"
#include "glidecap/MarqueelApi.h"
#include "glidecap/MarqueelRegistration.h"
#include "glidecap/ui/MarqueelServer.h"

#include <QFile>
#include <QString>

#include <dlfcn.h>

ROVANA_VERSION_BLOCK("FileDescription=Glidecap scrolling label control\n"
                     "FileVersion=2.03.0047\n"
                     "FileVersionNumber=2.3.0.47\n"
                     "ProductName=Marqueel\n"
                     "ProductVersion=2.03.0047\n"
                     "InternalName=Marqueel\n"
                     "OriginalFilename=libMarqueel.so\n"
                     "CompanyName=Rovana\n"
                     "LegalCopyright=Copyright (C) Rovana\n"
                     "OLESelfRegister=\n");

namespace
{

// Only its address is used, never its value: it lies inside this library, so dladdr reports the
// library's own file and not that of the host program.
const int kAnchor = 0;

/// The path this library was loaded from: what the registry file names.
QString ownPath()
{
    Dl_info info{};
    // dladdr returns 0 on failure; the empty string returned here is how DllRegisterServer learns
    // of it.
    if (dladdr(&kAnchor, &info) == 0 || !info.dli_fname) {
        return {};
    }
    return QFile::decodeName(info.dli_fname);
}

} // namespace

extern "C" {

ROVANA_EXPORT marqueel::Result DllGetClassObject(const marqueel::Guid* classId, const marqueel::Guid* iid,
                                                 void** out)
{
    // Both ids are dereferenced for the call below, so null ones stop here; a given `out` is
    // cleared first so the caller is not left holding a stale pointer.
    if (!classId || !iid) {
        if (out) {
            *out = nullptr;
        }
        return marqueel::result::NullPointer;
    }
    return glidecap::server::getClassObject(*classId, *iid, out);
}

ROVANA_EXPORT marqueel::Result DllCanUnloadNow()
{
    return glidecap::server::canUnload() ? marqueel::result::Ok : marqueel::result::No;
}

ROVANA_EXPORT marqueel::Result DllRegisterServer()
{
    const QString path = ownPath();
    // Without a path there is nothing to register, so this gives up before the registry is touched
    // and reports a different code from a failed write.
    if (path.isEmpty()) {
        return marqueel::result::Failed;
    }
    return marqueel::registry::registerGlidecap(path) ? marqueel::result::Ok
                                                      : marqueel::result::RegistryWriteFailed;
}

// Needs no path, so it does not depend on dladdr finding the library.
ROVANA_EXPORT marqueel::Result DllUnregisterServer()
{
    return marqueel::registry::unregisterGlidecap() ? marqueel::result::Ok
                                                    : marqueel::result::RegistryWriteFailed;
}
}
