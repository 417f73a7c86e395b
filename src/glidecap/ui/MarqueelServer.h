#pragma once

#include "glidecap/MarqueelApi.h"

namespace glidecap::server
{

/// Live objects (controls and class objects) and server locks: the library
/// may be unloaded only when both are zero.
void objectCreated();
void objectDestroyed();
void lock(bool on);
bool canUnload();

/// The class object of Glidecap, as DllGetClassObject hands it out.
marqueel::Result getClassObject(const marqueel::Guid& classId, const marqueel::Guid& iid, void** out);

} // namespace glidecap::server
