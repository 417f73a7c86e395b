// Activation as the main program will do it: by class name through the
// registry file, registering the library beside the program when needed.

#include "LibraryFixture.h"
#include "glidecap/MarqueelHost.h"
#include "support/TestEnv.h"

using namespace Qt::StringLiterals;
using namespace marqueel;
using glidecaptest::LibraryTest;

namespace
{

using HostTest = LibraryTest;

TEST_F(HostTest, RegistersTheLibraryBesideTheProgramWhenNoneIsRegistered)
{
    // The temporary folder holds no registry file yet, so the class cannot be found by name and
    // the given library has to be registered before the control can be made.
    host::Activation a = host::createGlidecap(libraryPath());
    ASSERT_TRUE(a.control) << a.error.toStdString();
    EXPECT_TRUE(a.error.isEmpty());
    EXPECT_TRUE(registry::findClass(QString::fromUtf16(kGlidecapClassName)).has_value());
    QVariantList args;
    QVariant run;
    ASSERT_EQ(a.control->Invoke(dispid::RunState, InvokeKind::PropertyGet, args, &run, nullptr), result::Ok);
    EXPECT_EQ(run, 1) << "a new control is stopped";
}

TEST_F(HostTest, ARegisteredLibraryThatIsGoneIsRegisteredAgain)
{
    testsupport::writeBytes(registryFile(),
                            "[ProgID:Marqueel.Glidecap]\nCLSID={aae062fb-e24d-46cc-b40f-eb53aebcf6eb}\n"
                            "[CLSID:{aae062fb-e24d-46cc-b40f-eb53aebcf6eb}]\nLibrary=/gone/libMarqueel.so\n");
    // The entry is well formed and only its library is missing, so the class is found but cannot
    // be loaded. Registering again must replace that path.
    host::Activation a = host::createGlidecap(libraryPath());
    ASSERT_TRUE(a.control) << a.error.toStdString();
    const auto entry = registry::findClass(QString::fromUtf16(kGlidecapClassName));
    ASSERT_TRUE(entry.has_value());
    EXPECT_NE(entry->library, u"/gone/libMarqueel.so"_s);
}

TEST_F(HostTest, ADamagedRegistryFileIsKeptAsideAndMadeAnew)
{
    // A line before the first section makes the file damaged. The library's own registration
    // refuses to write over such a file, so its bytes are first kept under another name and a new
    // file is made.
    const QByteArray damaged("stray line\n[ProgID:Other.Thing]\nCLSID={x}\n");
    testsupport::writeBytes(registryFile(), damaged);
    host::Activation a = host::createGlidecap(libraryPath());
    ASSERT_TRUE(a.control) << a.error.toStdString();
    EXPECT_EQ(a.keptAside, registryFile() + u".damaged"_s);
    EXPECT_EQ(testsupport::readBytes(a.keptAside), damaged);
    EXPECT_TRUE(registry::findClass(QString::fromUtf16(kGlidecapClassName)).has_value());

    // A sound file is used as it is, and nothing is kept aside.
    host::Activation again = host::createGlidecap(libraryPath());
    ASSERT_TRUE(again.control);
    EXPECT_TRUE(again.keptAside.isEmpty());
}

TEST_F(HostTest, NoLibraryAnywhereIsAnErrorNotACrash)
{
    // The temporary folder holds no library and nothing is registered, so both ways to a control
    // fail. The caller gets an empty control and an error text.
    host::Activation a = host::createGlidecap(m_dir.path() + u"/libMarqueel.so"_s);
    EXPECT_FALSE(a.control);
    EXPECT_FALSE(a.error.isEmpty());
}

} // namespace
