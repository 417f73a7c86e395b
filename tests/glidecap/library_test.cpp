// The built library through its exported entry points, as a host uses it:
// registration, the class factory and unloading, dispatch by member id and
// name, events, persistence and the in-place window.

#include "LibraryFixture.h"
#include "glidecap/MarqueelRegistry.h"
#include "support/RowName.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;
using namespace marqueel;
using glidecaptest::LibraryTest;
using glidecaptest::MapBag;
using glidecaptest::RecordingSink;

namespace
{

// ---------------------------------------------------------------- registration

using RegistrationTest = LibraryTest;

TEST_F(RegistrationTest, RegisterEntersTheClassUnderItsNameAndUnregisterTakesItOut)
{
    // Another library's entry is kept through both rewrites.
    testsupport::writeBytes(registryFile(),
                            "[ProgID:Other.Thing]\nCLSID={00000000-0000-0000-0000-000000000001}\n");
    ASSERT_EQ(registerServer(), result::Ok);

    const auto entry = registry::findClass(QString::fromUtf16(kGlidecapClassName), registryFile());
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->classId, ids::GlidecapClass);
    // Canonical paths resolve links and dot segments, so two names of one file compare equal
    // however the library learned its own path.
    EXPECT_EQ(QFileInfo(entry->library).canonicalFilePath(), QFileInfo(libraryPath()).canonicalFilePath());
    const registry::Document doc = registry::readFile(registryFile());
    EXPECT_NE(registry::findSection(doc, u"ProgID:Other.Thing"_s), nullptr);
    const registry::Section* typeLib =
        registry::findSection(doc, registry::typeLibrarySection(ids::TypeLibrary));
    ASSERT_NE(typeLib, nullptr);
    EXPECT_EQ(typeLib->value(u"Version"_s), u"17.0"_s);
    EXPECT_NE(registry::findSection(doc, registry::interfaceSection(ids::IGlidecapEvents)), nullptr);
    EXPECT_TRUE(testsupport::leftoverTemps(m_dir.path()).isEmpty());

    // Registering again replaces the entry instead of adding a second one.
    ASSERT_EQ(registerServer(), result::Ok);
    EXPECT_EQ(registry::readFile(registryFile()).size(), doc.size());

    ASSERT_EQ(unregisterServer(), result::Ok);
    EXPECT_FALSE(registry::findClass(QString::fromUtf16(kGlidecapClassName), registryFile()).has_value());
    // One section is left, the other library's. All that registration added is gone, the type
    // library and interface sections included.
    EXPECT_EQ(registry::readFile(registryFile()).size(), 1);
}

TEST_F(RegistrationTest, TheFileGoesWhenNothingElseIsLeftInIt)
{
    ASSERT_EQ(registerServer(), result::Ok);
    ASSERT_TRUE(QFileInfo::exists(registryFile()));
    ASSERT_EQ(unregisterServer(), result::Ok);
    // Taking out the last section removes the file itself, and a second unregister finds no file
    // and still answers Ok.
    EXPECT_FALSE(QFileInfo::exists(registryFile()));
    EXPECT_EQ(unregisterServer(), result::Ok) << "nothing to remove is no failure";
}

TEST_F(RegistrationTest, AFileThatCannotBeReadIsNotOverwritten)
{
    // A folder in the file's place cannot be read (this holds for root too).
    ASSERT_TRUE(QDir().mkpath(registryFile()));
    // Registration has to read the old file before it rewrites it, so a failed read is reported as
    // a failed write and whatever stands at the path is left alone.
    EXPECT_EQ(registerServer(), result::RegistryWriteFailed);
    EXPECT_TRUE(QFileInfo(registryFile()).isDir());
}

TEST_F(RegistrationTest, EveryLineItDoesNotReplaceIsKeptByteForByte)
{
    // Another class's library path in CP932, a comment, a key without a
    // value and CR LF line ends: none of it is the control's to change.
    const QByteArray other = "; written by hand\r\n"
                             "[CLSID:{00000000-0000-0000-0000-000000000002}]\r\n"
                             "Library=/opt/\x8E\xD4/libOther.so\r\n"
                             "Flag\r\n"
                             "; end of the other class";
    // The two bytes in the path are not valid UTF-8, so passing the file through text decoded as
    // UTF-8 would change them. The last line has no line end, which matters below.
    testsupport::writeBytes(registryFile(), other);
    ASSERT_EQ(registerServer(), result::Ok);
    const QByteArray registered = testsupport::readBytes(registryFile());
    // New sections are appended after the existing bytes, so the old content must be a prefix of
    // the new file.
    EXPECT_TRUE(registered.startsWith(other)) << registered.constData();
    ASSERT_TRUE(registry::findClass(QString::fromUtf16(kGlidecapClassName), registryFile()).has_value());

    // Registering again and unregistering take out only the control's sections.
    ASSERT_EQ(registerServer(), result::Ok);
    EXPECT_EQ(testsupport::readBytes(registryFile()), registered);
    ASSERT_EQ(unregisterServer(), result::Ok);
    // The added line end remains: the last comment had none, and one was needed before the first
    // new section could follow it.
    EXPECT_EQ(testsupport::readBytes(registryFile()), other + "\n");
}

TEST_F(RegistrationTest, ADamagedFileIsNeverReplaced)
{
    // Three kinds of damage: zero bytes, a line before any section, and a section header without
    // its closing bracket. The explicit length of 9 is needed because a plain C string would end
    // at the first zero; it takes in the literal's own terminator too.
    for (const QByteArray& damaged :
         {QByteArray("[a]\nB=\0\0", 9), QByteArray("stray line\n[ProgID:X]\nA=1\n"),
          QByteArray("[CLSID:{00000000-0000-0000-0000-000000000003}\nLibrary=/x\n")}) {
        testsupport::writeBytes(registryFile(), damaged);
        EXPECT_EQ(registerServer(), result::RegistryWriteFailed);
        EXPECT_EQ(unregisterServer(), result::RegistryWriteFailed);
        EXPECT_EQ(testsupport::readBytes(registryFile()), damaged);
    }
}

TEST_F(RegistrationTest, TheFolderOfTheFileIsCreated)
{
    const QString nested = m_dir.path() + u"/config/Rovana/registry.ini"_s;
    // Set after the library was loaded, the variable still takes effect, as the path is looked up
    // when the entry point is called. TearDown clears it.
    qputenv(registry::kPathVariable, QFile::encodeName(nested));
    ASSERT_EQ(registerServer(), result::Ok);
    EXPECT_TRUE(registry::findClass(QString::fromUtf16(kGlidecapClassName), nested).has_value());
}

TEST(RegistryPath, FollowsTheConfigurationFolder)
{
    // The override would win over the configuration folder, so it is removed first. The
    // environment belongs to the whole process, which is why XDG_CONFIG_HOME is cleared again at
    // the end.
    qunsetenv(registry::kPathVariable);
    qputenv("XDG_CONFIG_HOME", "/tmp/cfg");
    EXPECT_EQ(registry::filePath(), u"/tmp/cfg/Rovana/registry.ini"_s);
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules require, and the
    // .config folder in the home folder is used.
    qputenv("XDG_CONFIG_HOME", "relative/not/taken");
    EXPECT_EQ(registry::filePath(), QDir::homePath() + u"/.config/Rovana/registry.ini"_s);
    qunsetenv("XDG_CONFIG_HOME");
}

TEST(RegistryLookup, IgnoresEntriesThatDoNotLeadToALibrary)
{
    struct Row {
        const char* name;
        QByteArray text;
    };
    // A lookup follows two links, from the name to a class id and from the id's section to a
    // library path. Each row breaks the chain at a different place.
    const Row rows[] = {
        {"no class section", "[ProgID:Marqueel.Glidecap]\nCLSID={aae062fb-e24d-46cc-b40f-eb53aebcf6eb}\n"},
        {"ill-formed id", "[ProgID:Marqueel.Glidecap]\nCLSID={not-an-id}\n"},
        {"no library", "[ProgID:Marqueel.Glidecap]\nCLSID={aae062fb-e24d-46cc-b40f-eb53aebcf6eb}\n"
                       "[CLSID:{aae062fb-e24d-46cc-b40f-eb53aebcf6eb}]\nLibrary=\n"},
    };
    QTemporaryDir dir;
    const QString file = dir.path() + u"/r.ini"_s;
    for (const Row& r : rows) {
        testsupport::writeBytes(file, r.text);
        EXPECT_FALSE(registry::findClass(u"Marqueel.Glidecap"_s, file).has_value()) << r.name;
    }
    testsupport::writeBytes(
        file, "; comment\n[progid:marqueel.glidecap]\n clsid = {AAE062FB-E24D-46CC-B40F-"
              "EB53AEBCF6EB}\n[CLSID:{aae062fb-e24d-46cc-b40f-eb53aebcf6eb}]\nLibrary=/x/y.so\n");
    // The name's section, its key and the class id it holds are all written in another letter
    // case, and the key has spaces around it. The lookup must still reach the class section and
    // its library.
    const auto found = registry::findClass(u"Marqueel.Glidecap"_s, file);
    ASSERT_TRUE(found.has_value()) << "names compare without letter case";
    EXPECT_EQ(found->library, u"/x/y.so"_s);
}

// ---------------------------------------------------------------- factory

using FactoryTest = LibraryTest;

TEST_F(FactoryTest, OnlyTheGlidecapClassIsServed)
{
    const Guid other{"00000000-0000-0000-0000-000000000001"};
    // Starts as a non-null value, so the check below proves that a refused call clears the
    // pointer.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(getClassObject(&other, &ids::IFactory, &out), result::ClassNotAvailable);
    EXPECT_EQ(out, nullptr);

    Ref<IFactory> factory;
    ASSERT_EQ(getClassObject(&ids::GlidecapClass, &ids::IFactory, factory.put()), result::Ok);
    RecordingSink outer;
    Ref<IBase> object;
    EXPECT_EQ(factory->CreateInstance(outer.base(), ids::IBase, object.put()), result::NoAggregation);
    EXPECT_EQ(factory->CreateInstance(nullptr, Guid{"00000000-0000-0000-0000-000000000002"}, object.put()),
              result::NoInterface);
    EXPECT_FALSE(object);
}

TEST_F(FactoryTest, TheLibraryCanUnloadOnlyWhenNoObjectAndNoLockRemain)
{
    ASSERT_EQ(canUnloadNow(), result::Ok);
    Ref<IFactory> factory;
    ASSERT_EQ(getClassObject(&ids::GlidecapClass, &ids::IFactory, factory.put()), result::Ok);
    EXPECT_EQ(canUnloadNow(), result::No) << "the class object itself";

    Ref<IDispatcher> control;
    ASSERT_EQ(factory->CreateInstance(nullptr, ids::IGlidecap, control.put()), result::Ok);
    ASSERT_EQ(factory->LockServer(true), result::Ok);
    factory.reset();
    EXPECT_EQ(canUnloadNow(), result::No) << "a live control and a lock";

    // Every interface of one object holds it.
    Ref<IPersistBag> persist = Ref<IPersistBag>::query(control.get(), ids::IPersistBag);
    ASSERT_TRUE(persist);
    control.reset();
    EXPECT_EQ(canUnloadNow(), result::No);
    persist.reset();
    EXPECT_EQ(canUnloadNow(), result::No) << "the lock alone";

    // The lock belongs to the library, not to the factory that took it: it outlived the first
    // factory, and a newly fetched one can release it. Without this matching LockServer(false) the
    // library could not unload.
    ASSERT_EQ(getClassObject(&ids::GlidecapClass, &ids::IFactory, factory.put()), result::Ok);
    factory->LockServer(false);
    factory.reset();
    EXPECT_EQ(canUnloadNow(), result::Ok);
}

TEST_F(FactoryTest, InterfacesOfOneObjectShareItsIdentity)
{
    Ref<IDispatcher> control = createControl();
    ASSERT_TRUE(control);
    Ref<IBase> a = Ref<IBase>::query(control.get(), ids::IBase);
    Ref<IEventSource> events = Ref<IEventSource>::query(control.get(), ids::IEventSource);
    ASSERT_TRUE(events);
    Ref<IBase> b = Ref<IBase>::query(events.get(), ids::IBase);
    // Asking any interface for IBase must give the same pointer. Hosts rely on this COM rule to
    // tell whether two interfaces belong to one object.
    EXPECT_EQ(a.get(), b.get());
}

// ---------------------------------------------------------------- dispatch

} // namespace

// The rows are the library's own member table; gtest finds its printer by
// argument-dependent lookup, so it lives in the table's namespace.
namespace marqueel
{
void PrintTo(const MemberName& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}
} // namespace marqueel

namespace
{

class MemberIdTest : public LibraryTest, public ::testing::WithParamInterface<MemberName>
{
};

TEST_P(MemberIdTest, ByName)
{
    Ref<IDispatcher> control = createControl();
    ASSERT_TRUE(control);
    QList<DispId> found;
    ASSERT_EQ(control->GetIDsOfNames({QString::fromUtf16(GetParam().name)}, found), result::Ok);
    EXPECT_EQ(found, QList<DispId>{GetParam().id});
}

// Every row of the library's member table becomes a test, so a new member is covered without a
// change here. Tests are numbered because some member names are Japanese and gtest names should be
// plain ASCII letters and digits.
INSTANTIATE_TEST_SUITE_P(Glidecap, MemberIdTest, ::testing::ValuesIn(kGlidecapMembers),
                         [](const auto& info) { return "Member" + std::to_string(info.index + 1); });

TEST_F(LibraryTest, NamesMatchWithoutLetterCaseAndAnUnknownOneIsReported)
{
    Ref<IDispatcher> control = createControl();
    QList<DispId> found;
    EXPECT_EQ(control->GetIDsOfNames({u"backcolor"_s, u"FONT"_s}, found), result::Ok);
    EXPECT_EQ(found, (QList<DispId>{dispid::BackColor, dispid::Font}));
    EXPECT_EQ(control->GetIDsOfNames({u"表示方向"_s, u"Caption"_s}, found), result::UnknownName);
    // One unknown name fails the call, yet the list is still filled in order: the known name keeps
    // its id and the unknown one gets -1.
    EXPECT_EQ(found, (QList<DispId>{dispid::Direction, -1}));

    QVariantList none;
    // An id that does not exist and an existing one used with the wrong kind of call give the same
    // answer. The argument count is a separate error, reported for a put without a value.
    EXPECT_EQ(control->Invoke(0x12345, InvokeKind::PropertyGet, none, nullptr, nullptr),
              result::MemberNotFound);
    EXPECT_EQ(control->Invoke(dispid::Direction, InvokeKind::Method, none, nullptr, nullptr),
              result::MemberNotFound);
    EXPECT_EQ(control->Invoke(dispid::Direction, InvokeKind::PropertyPut, none, nullptr, nullptr),
              result::BadArgumentCount);
}

struct LetRow {
    const char* name;
    DispId id;
    QVariant before; // set first, and kept when the let is refused
    QVariant value;
    Result result;
    int error; // ErrorInfo::number when the result is result::Exception
    // What a read gives afterwards. It equals before for a refused value, and may differ from
    // value for an accepted one, as with 70000 read back as 60000.
    QVariant readBack;
};

void PrintTo(const LetRow& r, std::ostream* os)
{
    *os << r.name;
}

class LetTest : public LibraryTest, public ::testing::WithParamInterface<LetRow>
{
};

TEST_P(LetTest, ReadsBack)
{
    const LetRow& r = GetParam();
    Ref<IDispatcher> control = createControl();
    // Three captions give CurrentIndex a range of 0 to 2, which the two index rows need: 7 is cut
    // to 2 and -1 to 0.
    ASSERT_TRUE(setCaptions(control.get(), QStringList{u"一"_s, u"二"_s, u"三"_s}));
    ASSERT_EQ(put(control.get(), r.id, r.before), result::Ok);
    ErrorInfo error;
    EXPECT_EQ(put(control.get(), r.id, r.value, &error), r.result);
    if (r.result == result::Exception) {
        EXPECT_EQ(error.number, r.error);
        EXPECT_FALSE(error.description.isEmpty());
    }
    EXPECT_EQ(get(control.get(), r.id), r.readBack);
}

// The error numbers tell three failures apart: 380 for a number outside the property's range, 6
// for one that does not fit the type, 13 for text that is no number. So 70000 for BackStyle gives
// 6 and 2 gives 380. The system colour 0x80000005 is above the largest signed 32-bit value and
// reads back as -2147483643. True reads back as -1, and 2.5 rounds to the even 2.
INSTANTIATE_TEST_SUITE_P(
    Glidecap, LetTest,
    ::testing::Values(
        LetRow{"IntervalCapped", dispid::ScrollInterval, 20, 70000, result::Ok, 0, 60000},
        LetRow{"IntervalTaken", dispid::ScrollInterval, 5, 20, result::Ok, 0, 20},
        LetRow{"IntervalNegativeRefused", dispid::ScrollInterval, 20, -1, result::Exception, 380, 20},
        LetRow{"HoldTopTaken", dispid::HoldTime, 0, 65535, result::Ok, 0, 65535},
        LetRow{"HoldAboveRefused", dispid::HoldTime, 3000, 65536, result::Exception, 380, 3000},
        LetRow{"HoldNegativeRefused", dispid::HoldTime, 3000, -1, result::Exception, 380, 3000},
        LetRow{"IndexAboveClamped", dispid::CurrentIndex, 0, 7, result::Ok, 0, 2},
        LetRow{"IndexBelowClamped", dispid::CurrentIndex, 1, -1, result::Ok, 0, 0},
        LetRow{"BackStyleOverflow", dispid::BackStyle, 1, 70000, result::Exception, 6, 1},
        LetRow{"BackStyleOutside", dispid::BackStyle, 1, 2, result::Exception, 380, 1},
        LetRow{"BorderStyleTaken", dispid::BorderStyle, 0, 1, result::Ok, 0, 1},
        LetRow{"ColourTextIsNoNumber", dispid::ForeColor, 255, u"緑"_s, result::Exception, 13, 255},
        LetRow{"SystemColourAsLong", dispid::BackColor, 0, static_cast<qint64>(0x80000005u), result::Ok, 0,
               static_cast<int>(0x80000005u)},
        LetRow{"LongOverflow", dispid::ScrollDistance, 3, 5000000000LL, result::Exception, 6, 3},
        LetRow{"NumberRoundsHalfToEven", dispid::HoldPosition, 0, 2.5, result::Ok, 0, 2},
        LetRow{"BooleanIsMinusOne", dispid::Behavior, 0, true, result::Ok, 0, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LibraryTest, ACaptionListThatIsRefusedLeavesThePreviousOneUsable)
{
    Ref<IDispatcher> control = createControl();
    // The sink lives on the stack and goes before the control does, so it must be taken off with
    // Unadvise before the test ends. Otherwise the control would keep a pointer to a dead object.
    RecordingSink sink;
    Ref<IEventSource> source = Ref<IEventSource>::query(control.get(), ids::IEventSource);
    std::uint32_t cookie = 0;
    ASSERT_EQ(source->Advise(sink.base(), &cookie), result::Ok);

    ASSERT_TRUE(setCaptions(control.get(), QStringList{u"一"_s, u"二"_s}));
    EXPECT_FALSE(setCaptions(control.get(), QStringList{}));
    EXPECT_FALSE(setCaptions(control.get(), u"一つだけ"_s)) << "a text is no list";
    EXPECT_FALSE(setCaptions(control.get(), QVariantList{u"一"_s, 2})) << "nor is a list with a number";
    EXPECT_FALSE(setCaptions(control.get(), QVariantList{}));
    EXPECT_TRUE(setCaptions(control.get(), QVariantList{u"一"_s, u"二"_s}, 1));

    // The list of two still runs: the events count two captions.
    put(control.get(), dispid::ScrollInterval, 1);
    put(control.get(), dispid::ScrollDistance, 1000);
    ASSERT_EQ(put(control.get(), dispid::RunState, 0), result::Ok);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink.events.size() >= 3; }, testsupport::kPatience));
    EXPECT_EQ(sink.events.first(), eventid::NextLine);
    EXPECT_EQ(sink.lastArgs.first().toList().size(), 2);

    put(control.get(), dispid::RunState, 1);
    ASSERT_EQ(source->Unadvise(cookie), result::Ok);
    // A cookie is good for one Unadvise. The sink's count began at 1 for the test itself, so 1 at
    // the end means that nothing taken by Advise is left.
    EXPECT_EQ(source->Unadvise(cookie), result::InvalidArgument);
    EXPECT_EQ(sink.refs, 1u) << "the control gave its reference to the sink back";
}

TEST_F(LibraryTest, AStartIndexOutsideAListTakenWhileStoppedAnswersFalse)
{
    Ref<IDispatcher> control = createControl();
    EXPECT_FALSE(setCaptions(control.get(), QStringList{u"一"_s, u"二"_s, u"三"_s}, 5));
    // The list is taken although the answer is false, and the bad index reads back as given.
    // Setting the run state corrects it, even when the value set is stop.
    EXPECT_EQ(get(control.get(), dispid::CurrentIndex), 5);
    put(control.get(), dispid::RunState, 1);
    EXPECT_EQ(get(control.get(), dispid::CurrentIndex), 0) << "corrected when the run state is set";
}

TEST_F(LibraryTest, LetsNotifyTheContainerAndRefusedOnesDoNot)
{
    Ref<IDispatcher> control = createControl();
    RecordingSink sink;
    Ref<IEventSource> source = Ref<IEventSource>::query(control.get(), ids::IEventSource);
    std::uint32_t cookie = 0;
    ASSERT_EQ(source->Advise(sink.base(), &cookie), result::Ok);
    put(control.get(), dispid::Direction, 1);
    put(control.get(), dispid::HoldTime, -5);
    put(control.get(), dispid::ForeColor, 0xFF00);
    // HoldTime -5 is refused and so is missing between the two accepted changes. One Advise serves
    // both the event and the property notification interface of the sink.
    EXPECT_EQ(sink.changed, (QList<DispId>{dispid::Direction, dispid::ForeColor}));
    source->Unadvise(cookie);
}

TEST_F(LibraryTest, TheFontIsSetByReferenceAndReadBack)
{
    Ref<IDispatcher> control = createControl();
    QFont f(u"Noto Sans CJK JP"_s, 9);
    f.setBold(true);
    QVariantList args{f};
    ASSERT_EQ(control->Invoke(dispid::Font, InvokeKind::PropertyPutRef, args, nullptr, nullptr), result::Ok);
    QFont back = get(control.get(), dispid::Font).value<QFont>();
    EXPECT_EQ(back.pointSize(), 9);
    EXPECT_TRUE(back.bold());
    // The host changes one attribute the way it would change the font object's.
    back.setItalic(true);
    // back is a local copy, so the new flag reaches the control only when the whole font is set
    // again.
    args = {back};
    ASSERT_EQ(control->Invoke(dispid::Font, InvokeKind::PropertyPutRef, args, nullptr, nullptr), result::Ok);
    EXPECT_TRUE(get(control.get(), dispid::Font).value<QFont>().italic());
    // PropertyPutRef fails in two ways: a number for Font raises an exception, while Direction, a
    // plain number, has no such call and answers MemberNotFound.
    args = {12};
    EXPECT_EQ(control->Invoke(dispid::Font, InvokeKind::PropertyPutRef, args, nullptr, nullptr),
              result::Exception);
    args = {1};
    EXPECT_EQ(control->Invoke(dispid::Direction, InvokeKind::PropertyPutRef, args, nullptr, nullptr),
              result::MemberNotFound);
}

// ---------------------------------------------------------------- persistence

TEST_F(LibraryTest, ABagRoundTripLeavesDefaultsOut)
{
    Ref<IDispatcher> control = createControl();
    Ref<IPersistBag> persist = Ref<IPersistBag>::query(control.get(), ids::IPersistBag);
    ASSERT_EQ(persist->InitNew(), result::Ok);
    MapBag bag;
    ASSERT_EQ(persist->Save(&bag), result::Ok);
    EXPECT_TRUE(bag.entries.isEmpty()) << bag.entries.keys().join(u',').toStdString();

    put(control.get(), dispid::BackColor, 0);
    put(control.get(), dispid::BackStyle, 1);
    put(control.get(), dispid::ScrollInterval, 100);
    put(control.get(), dispid::FadeLength, 3);
    put(control.get(), dispid::HoldPosition, 5); // its default
    ASSERT_EQ(persist->Save(&bag), result::Ok);
    // QMap returns its keys sorted by code unit, so the Latin names come first and the order of
    // the puts does not show.
    EXPECT_EQ(bag.entries.keys(), (QStringList{u"BackColor"_s, u"BackStyle"_s,
                                               u"フェードインフェードアウト"_s, u"流れる表示間隔"_s}));

    // Loading into a second instance shows that the bag alone carries the state; an entry missing
    // from it leaves the default in place.
    Ref<IDispatcher> loaded = createControl();
    Ref<IPersistBag> loadedPersist = Ref<IPersistBag>::query(loaded.get(), ids::IPersistBag);
    ASSERT_EQ(loadedPersist->Load(&bag), result::Ok);
    EXPECT_EQ(get(loaded.get(), dispid::BackColor), 0);
    EXPECT_EQ(get(loaded.get(), dispid::BackStyle), 1);
    EXPECT_EQ(get(loaded.get(), dispid::ScrollInterval), 100);
    EXPECT_EQ(get(loaded.get(), dispid::FadeLength), 3);
    // Left out, so the defaults.
    EXPECT_EQ(get(loaded.get(), dispid::ForeColor), static_cast<int>(0x80000012u));
    EXPECT_EQ(get(loaded.get(), dispid::ScrollDistance), 1);
    EXPECT_EQ(get(loaded.get(), dispid::HoldPosition), 5);
    EXPECT_EQ(get(loaded.get(), dispid::RunState), 1);
    EXPECT_EQ(get(loaded.get(), dispid::Enabled), true);
}

TEST_F(LibraryTest, ALoadedInstanceStaysStillAndTakesNoValueOutsideItsRange)
{
    MapBag bag;
    // The bad entries are of four kinds: below the range, above it, not one of the known values,
    // and text for a number. The distance of 4 and the font are good and must be taken all the
    // same.
    bag.entries = {{u"動作開始停止"_s, 0},
                   {u"流れる表示間隔"_s, -5},
                   {u"固定表示時間"_s, 70000},
                   {u"BackStyle"_s, 9},
                   {u"表示方向"_s, u"x"_s},
                   {u"流れる距離"_s, 4},
                   {u"Font"_s, u"Noto Sans CJK JP,11,-1,5,700,0,0,0,0,0"_s}};
    Ref<IDispatcher> control = createControl();
    RecordingSink sink;
    Ref<IEventSource> source = Ref<IEventSource>::query(control.get(), ids::IEventSource);
    std::uint32_t cookie = 0;
    // The sink is attached before loading, so that a notification sent during Load would be
    // recorded.
    ASSERT_EQ(source->Advise(sink.base(), &cookie), result::Ok);
    Ref<IPersistBag> persist = Ref<IPersistBag>::query(control.get(), ids::IPersistBag);
    ASSERT_EQ(persist->Load(&bag), result::Ok);

    EXPECT_EQ(get(control.get(), dispid::RunState), 0);
    // Bad stored values do not fail the load as they would fail a property put. Each is replaced
    // on its own: the interval becomes 1 and the other three 0.
    EXPECT_EQ(get(control.get(), dispid::ScrollInterval), 1);
    EXPECT_EQ(get(control.get(), dispid::HoldTime), 0);
    EXPECT_EQ(get(control.get(), dispid::BackStyle), 0);
    EXPECT_EQ(get(control.get(), dispid::Direction), 0);
    EXPECT_EQ(get(control.get(), dispid::ScrollDistance), 4);
    EXPECT_EQ(get(control.get(), dispid::Font).value<QFont>().pointSize(), 11);
    // wait-ok: that nothing starts shows only over time; a slow machine makes the check weaker, never false.
    QTest::qWait(30);
    EXPECT_TRUE(sink.events.isEmpty()) << "not started until the container sets the run state";
    EXPECT_TRUE(sink.changed.isEmpty()) << "loading notifies nothing";
    source->Unadvise(cookie);
}

// ---------------------------------------------------------------- window

TEST_F(LibraryTest, TheWindowGoesIntoTheHostAndMayDieWithIt)
{
    Ref<IDispatcher> control = createControl();
    Ref<IInPlaceControl> inPlace = Ref<IInPlaceControl>::query(control.get(), ids::IInPlaceControl);
    ASSERT_TRUE(inPlace);
    // The host is deleted by hand in the middle of the test, so it is a bare pointer. The
    // control's window becomes its child, and Qt deletes children with their parent.
    auto* host = new QWidget;
    QWidget* w = inPlace->Activate(host);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget(), host);
    w->setGeometry(0, 0, 339, 23);
    put(control.get(), dispid::RunState, 0);
    put(control.get(), dispid::ScrollInterval, 1);
    // wait-ok: the 1 ms scroll timer fires with the window, then without it;
    // a slow machine fires it fewer times, which weakens the check but never fails it.
    QTest::qWait(20);
    // From here on w is dangling. The control must notice that its window has gone, because its
    // timer keeps firing and could otherwise draw into freed memory.
    delete host;      // the host's window goes first
    QTest::qWait(20); // wait-ok: as above
    EXPECT_EQ(get(control.get(), dispid::RunState), 0) << "the object carries on without a window";
    QWidget* again = inPlace->Activate(nullptr);
    ASSERT_NE(again, nullptr);
    inPlace->Deactivate();
}

} // namespace
