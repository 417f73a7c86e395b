#pragma once

// The binary face of the control library Marqueel, shared by the library and
// every host. A host includes this header (and MarqueelRegistry.h) without
// linking the library: it loads the library with QLibrary or dlopen, resolves
// the four exported entry points by name and from then on talks to the
// objects only through the abstract interfaces below.
//
// The rules of the layer are those of a small in-process object model:
// - every interface derives from IBase; an object hands out an interface
//   only through QueryInterface, which adds a reference;
// - whoever receives an interface pointer (as an out parameter or from
//   QueryInterface) owns one reference and gives it back with Release;
// - an interface pointer given as an ordinary argument is borrowed for the
//   call; an object that keeps it (an event sink, say) takes its own
//   reference;
// - results are Result codes, never exceptions; a failed call leaves its out
//   parameters null.
// Both sides must be built with the same compiler and Qt, as they share
// QString, QVariant and the vtable layout.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <string_view>

class QWidget;

namespace marqueel
{

// ---------------------------------------------------------------- results

/// A call's outcome: 0 and 1 succeed, values with the top bit set fail.
using Result = std::int32_t;

namespace result
{
inline constexpr Result Ok = 0;
/// Succeeded, but the answer is "no" (DllCanUnloadNow while objects live).
inline constexpr Result No = 1;
inline constexpr Result NotImplemented = static_cast<Result>(0x80004001u);
inline constexpr Result NoInterface = static_cast<Result>(0x80004002u);
inline constexpr Result NullPointer = static_cast<Result>(0x80004003u);
inline constexpr Result Failed = static_cast<Result>(0x80004005u);
inline constexpr Result InvalidArgument = static_cast<Result>(0x80070057u);
/// The member id is not one of the object's, or not for this kind of call.
inline constexpr Result MemberNotFound = static_cast<Result>(0x80020003u);
/// An argument has a type the member cannot take.
inline constexpr Result TypeMismatch = static_cast<Result>(0x80020005u);
/// GetIDsOfNames was given a name the object does not know.
inline constexpr Result UnknownName = static_cast<Result>(0x80020006u);
/// The member raised an error: its number and text are in the ErrorInfo.
inline constexpr Result Exception = static_cast<Result>(0x80020009u);
/// Too few or too many arguments for the member.
inline constexpr Result BadArgumentCount = static_cast<Result>(0x8002000Eu);
/// The factory does not make objects of the asked class.
inline constexpr Result ClassNotAvailable = static_cast<Result>(0x80040111u);
/// The factory was given an outer object; aggregation is not supported.
inline constexpr Result NoAggregation = static_cast<Result>(0x80040110u);
/// DllRegisterServer or DllUnregisterServer could not write the registry file.
inline constexpr Result RegistryWriteFailed = static_cast<Result>(0x80040200u);

constexpr bool succeeded(Result r)
{
    return r >= 0;
}
} // namespace result

/// Error numbers a member raises (ErrorInfo::number), as the control's
/// containers know them.
namespace error
{
inline constexpr int Overflow = 6;
inline constexpr int SubscriptOutOfRange = 9;
inline constexpr int TypeMismatch = 13;
inline constexpr int InvalidPropertyValue = 380;
} // namespace error

/// What Invoke reports when it returns result::Exception.
struct ErrorInfo {
    int number = 0;
    QString description;
    QString source;
};

// ---------------------------------------------------------------- ids

/// A 128-bit identifier of a class, interface or type library, written
/// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" (in braces in the registry file).
struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};

    constexpr Guid() = default;
    /// Parses the 36-character form at compile time; an ill-formed text
    /// gives the null id.
    constexpr explicit Guid(std::string_view text)
    {
        if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') {
            return;
        }
        bool ok = true;
        auto hex = [&text, &ok](std::size_t from, std::size_t count) {
            std::uint64_t v = 0;
            for (std::size_t i = from; i < from + count; ++i) {
                const char c = text[i];
                int d = -1;
                if (c >= '0' && c <= '9') {
                    d = c - '0';
                } else if (c >= 'a' && c <= 'f') {
                    d = c - 'a' + 10;
                } else if (c >= 'A' && c <= 'F') {
                    d = c - 'A' + 10;
                }
                if (d < 0) {
                    ok = false;
                    return std::uint64_t{0};
                }
                v = v * 16 + static_cast<std::uint64_t>(d);
            }
            return v;
        };
        const auto d1 = static_cast<std::uint32_t>(hex(0, 8));
        const auto d2 = static_cast<std::uint16_t>(hex(9, 4));
        const auto d3 = static_cast<std::uint16_t>(hex(14, 4));
        std::uint8_t d4[8] = {};
        d4[0] = static_cast<std::uint8_t>(hex(19, 2));
        d4[1] = static_cast<std::uint8_t>(hex(21, 2));
        for (std::size_t i = 0; i < 6; ++i) {
            d4[2 + i] = static_cast<std::uint8_t>(hex(24 + 2 * i, 2));
        }
        if (!ok) {
            return;
        }
        data1 = d1;
        data2 = d2;
        data3 = d3;
        for (std::size_t i = 0; i < 8; ++i) {
            data4[i] = d4[i];
        }
    }

    constexpr bool isNull() const { return *this == Guid{}; }
    friend constexpr bool operator==(const Guid& a, const Guid& b)
    {
        if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) {
            return false;
        }
        for (int i = 0; i < 8; ++i) {
            if (a.data4[i] != b.data4[i]) {
                return false;
            }
        }
        return true;
    }

    /// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", lower case.
    QString toString() const
    {
        QString s = QStringLiteral("{%1-%2-%3-")
                        .arg(data1, 8, 16, QLatin1Char('0'))
                        .arg(data2, 4, 16, QLatin1Char('0'))
                        .arg(data3, 4, 16, QLatin1Char('0'));
        for (int i = 0; i < 8; ++i) {
            if (i == 2) {
                s += QLatin1Char('-');
            }
            s += QStringLiteral("%1").arg(data4[i], 2, 16, QLatin1Char('0'));
        }
        return s + QLatin1Char('}');
    }
    /// Reads the form toString writes (braces optional); null when ill-formed.
    static Guid fromString(const QString& text)
    {
        QString t = text.trimmed();
        if (t.startsWith(QLatin1Char('{')) && t.endsWith(QLatin1Char('}'))) {
            t = t.mid(1, t.size() - 2);
        }
        const QByteArray latin = t.toLatin1();
        return Guid(std::string_view(latin.constData(), static_cast<std::size_t>(latin.size())));
    }
};

/// The library's own ids. Host and library are built against the same values.
namespace ids
{
/// The type library "Marqueel".
inline constexpr Guid TypeLibrary{"134fc6b4-ace7-4ad5-a4eb-f44faaa3aacb"};
/// The control class Glidecap ("Marqueel.Glidecap").
inline constexpr Guid GlidecapClass{"aae062fb-e24d-46cc-b40f-eb53aebcf6eb"};
/// _Glidecap, the control's dispatch interface (IDispatcher).
inline constexpr Guid IGlidecap{"ea6c1912-ba44-459d-b38f-124298027e97"};
/// __Glidecap, the event interface a sink implements (IDispatcher).
inline constexpr Guid IGlidecapEvents{"d43055ce-a13f-492f-9878-476f5d2922cc"};

// The interfaces of the layer itself.
inline constexpr Guid IBase{"fb111b8e-52b2-40e4-ae07-8243e75a199d"};
inline constexpr Guid IFactory{"e3234105-8d0b-4707-811a-7b6f75984720"};
inline constexpr Guid IDispatcher{"1ed02f45-6d69-41b4-9463-6fac12d8d42f"};
inline constexpr Guid IInPlaceControl{"989db36a-180f-4351-b523-a4d3882fc890"};
inline constexpr Guid IEventSource{"8a9e30d7-96ee-49f5-99ef-062c91f68396"};
inline constexpr Guid IPropertyNotify{"50cd81c2-00f4-496c-a360-9864dc68df46"};
inline constexpr Guid IPropertyBag{"8f7d2bdb-913b-454c-a8ca-ed29b6604d5a"};
inline constexpr Guid IPersistBag{"01a81be3-8483-4ae2-ad66-604ca459e8fe"};
} // namespace ids

/// The class name a host looks up in the registry file.
inline constexpr char16_t kGlidecapClassName[] = u"Marqueel.Glidecap";

// ---------------------------------------------------------------- interfaces

struct IBase {
    /// Hands out the interface `iid` of the object (with a reference) or
    /// returns result::NoInterface and sets *out to null.
    virtual Result QueryInterface(const Guid& iid, void** out) = 0;
    virtual std::uint32_t AddRef() = 0;
    /// Drops a reference; the object goes at the last one.
    virtual std::uint32_t Release() = 0;

protected:
    virtual ~IBase() = default;
};

/// The class object that DllGetClassObject hands out.
struct IFactory : IBase {
    /// Makes a new object and returns its interface `iid`. `outer` must be
    /// null (no aggregation).
    virtual Result CreateInstance(IBase* outer, const Guid& iid, void** out) = 0;
    /// Keeps the library loaded (DllCanUnloadNow answers "no") while locked.
    virtual Result LockServer(bool lock) = 0;
};

using DispId = std::int32_t;

enum class InvokeKind : std::uint8_t {
    Method,
    PropertyGet,
    /// A value property's let.
    PropertyPut,
    /// An object property's set (the control's Font).
    PropertyPutRef,
};

/// Late-bound calls by member id. Arguments are given in the member's own
/// order (first argument first) as QVariants; the list is passed by
/// reference, so a member whose arguments are by reference (the events'
/// KeyAscii, for instance) can hand a changed value back. An optional
/// argument may be left out or given as an invalid QVariant.
struct IDispatcher : IBase {
    /// The ids of the member names (matched without regard to letter case);
    /// result::UnknownName when any is unknown, its id then -1.
    virtual Result GetIDsOfNames(const QStringList& names, QList<DispId>& ids) = 0;
    /// `result` may be null when the caller wants no value; `error` may be
    /// null when the caller wants no details.
    virtual Result Invoke(DispId id, InvokeKind kind, QVariantList& args, QVariant* result,
                          ErrorInfo* error) = 0;
};

/// Puts the control's window into a host window, as a container's in-place
/// activation does. The object owns the widget: it lives until the object's
/// last Release or Deactivate, unless the parent is deleted first, in which
/// case it dies with the parent and the object carries on without a window.
struct IInPlaceControl : IBase {
    /// Reparents the control's widget into `parent`, shows it and returns it
    /// (null on failure). The host positions and sizes it.
    virtual QWidget* Activate(QWidget* parent) = 0;
    /// Takes the widget out of its parent and hides it.
    virtual void Deactivate() = 0;
};

/// Connection of sinks. A sink is asked for ids::IGlidecapEvents (an
/// IDispatcher that receives the events by their ids) and for
/// ids::IPropertyNotify; it gets whichever it supports.
struct IEventSource : IBase {
    /// Keeps a reference to the sink; *cookie identifies the connection.
    /// result::NoInterface when the sink supports neither interface.
    virtual Result Advise(IBase* sink, std::uint32_t* cookie) = 0;
    virtual Result Unadvise(std::uint32_t cookie) = 0;
};

/// Told when a property changes through its let, so the container can mark
/// its stored state as changed.
struct IPropertyNotify : IBase {
    virtual void OnChanged(DispId id) = 0;
};

/// The container's store of named values.
struct IPropertyBag : IBase {
    /// Sets `value` and returns result::Ok when the entry exists, else
    /// returns result::InvalidArgument and leaves `value` alone.
    virtual Result Read(const QString& name, QVariant& value) = 0;
    virtual Result Write(const QString& name, const QVariant& value) = 0;
};

/// Saving and loading the control's state through the container's bag.
struct IPersistBag : IBase {
    /// A new instance placed in a container: the initial values.
    virtual Result InitNew() = 0;
    /// An instance loaded from the container's stored state. A missing
    /// entry takes its default.
    virtual Result Load(IPropertyBag* bag) = 0;
    /// Writes every entry that differs from its default; entries equal to
    /// their default are left out.
    virtual Result Save(IPropertyBag* bag) = 0;
};

// ---------------------------------------------------------------- entry points

/// The library's exported functions, resolved by these names.
using DllGetClassObjectFn = Result (*)(const Guid* classId, const Guid* iid, void** out);
using DllCanUnloadNowFn = Result (*)();
using DllRegisterServerFn = Result (*)();
using DllUnregisterServerFn = Result (*)();

inline constexpr const char* kEntryGetClassObject = "DllGetClassObject";
inline constexpr const char* kEntryCanUnloadNow = "DllCanUnloadNow";
inline constexpr const char* kEntryRegisterServer = "DllRegisterServer";
inline constexpr const char* kEntryUnregisterServer = "DllUnregisterServer";

// ---------------------------------------------------------------- Glidecap

/// Member ids of _Glidecap. Property gets and lets share their id.
namespace dispid
{
inline constexpr DispId SetCaptions = 0x6003000F; // キャプションをセットする(list, optional start)
inline constexpr DispId RunState = 0x6803000D;    // 動作開始停止: 0 start, 1 stop
inline constexpr DispId BackColor = 0x6803000C;   // 0x00BBGGRR, or a system colour
inline constexpr DispId ForeColor = 0x6803000B;   // the caption colour
inline constexpr DispId Enabled = 0x6803000A;     // bool
inline constexpr DispId Font = -512;              // QFont (get; set by PropertyPutRef)
inline constexpr DispId BackStyle = 0x68030009;   // 0 transparent, 1 opaque
inline constexpr DispId BorderStyle = 0x68030008;    // 0 none, 1 fixed single
inline constexpr DispId Refresh = 0x6003001D;        // method, no arguments
inline constexpr DispId Direction = 0x68030007;      // 表示方向: 0 horizontal, 1 vertical
inline constexpr DispId ScrollInterval = 0x68030006; // 流れる表示間隔, ms
inline constexpr DispId ScrollDistance = 0x68030005; // 流れる距離, pixels per tick
inline constexpr DispId HoldPosition = 0x68030004;   // 固定表示位置, pixels
inline constexpr DispId HoldTime = 0x68030003;       // 固定表示時間, ms
inline constexpr DispId Behavior = 0x68030002;       // 動作方法: 0 scroll, 1 fixed
inline constexpr DispId CurrentIndex = 0x68030001;   // 表示中Index
inline constexpr DispId FadeLength = 0x68030000;     // フェードインフェードアウト
} // namespace dispid

/// Event ids of __Glidecap, raised through the sink's Invoke (InvokeKind::Method).
namespace eventid
{
inline constexpr DispId NextLine = 1; // 次の行へ移りました(表示回数: QList<int> as QVariantList)
inline constexpr DispId Click = 2;
inline constexpr DispId DblClick = 3;
inline constexpr DispId KeyDown = 4;   // (KeyCode, Shift)
inline constexpr DispId KeyPress = 5;  // (KeyAscii)
inline constexpr DispId KeyUp = 6;     // (KeyCode, Shift)
inline constexpr DispId MouseDown = 7; // (Button, Shift, X, Y)
inline constexpr DispId MouseMove = 8;
inline constexpr DispId MouseUp = 9;
} // namespace eventid

struct MemberName {
    DispId id;
    const char16_t* name;
};

/// The member names of _Glidecap in their order, as GetIDsOfNames knows them.
inline constexpr MemberName kGlidecapMembers[] = {
    {dispid::SetCaptions, u"キャプションをセットする"},
    {dispid::RunState, u"動作開始停止"},
    {dispid::BackColor, u"BackColor"},
    {dispid::ForeColor, u"ForeColor"},
    {dispid::Enabled, u"Enabled"},
    {dispid::Font, u"Font"},
    {dispid::BackStyle, u"BackStyle"},
    {dispid::BorderStyle, u"BorderStyle"},
    {dispid::Refresh, u"Refresh"},
    {dispid::Direction, u"表示方向"},
    {dispid::ScrollInterval, u"流れる表示間隔"},
    {dispid::ScrollDistance, u"流れる距離"},
    {dispid::HoldPosition, u"固定表示位置"},
    {dispid::HoldTime, u"固定表示時間"},
    {dispid::Behavior, u"動作方法"},
    {dispid::CurrentIndex, u"表示中Index"},
    {dispid::FadeLength, u"フェードインフェードアウト"},
};

/// The event names of __Glidecap in their order.
inline constexpr MemberName kGlidecapEvents[] = {
    {eventid::NextLine, u"次の行へ移りました"},
    {eventid::Click, u"Click"},
    {eventid::DblClick, u"DblClick"},
    {eventid::KeyDown, u"KeyDown"},
    {eventid::KeyPress, u"KeyPress"},
    {eventid::KeyUp, u"KeyUp"},
    {eventid::MouseDown, u"MouseDown"},
    {eventid::MouseMove, u"MouseMove"},
    {eventid::MouseUp, u"MouseUp"},
};

/// Values of the control's enumerated properties.
namespace value
{
inline constexpr int Start = 0;       // 開始する
inline constexpr int Stop = 1;        // 停止する
inline constexpr int Scroll = 0;      // 流れる表示をする
inline constexpr int Fixed = 1;       // 固定表示をする
inline constexpr int Horizontal = 0;  // 横方向
inline constexpr int Vertical = 1;    // 縦方向
inline constexpr int BorderNone = 0;  // なし
inline constexpr int BorderFixed = 1; // 固定
inline constexpr int Transparent = 0; // 透明
inline constexpr int Opaque = 1;      // 不透明
} // namespace value

// ---------------------------------------------------------------- helper

/// Holds one reference to an interface and releases it when it goes.
template <typename T> class Ref
{
public:
    Ref() = default;
    /// Takes over a reference the caller owns.
    explicit Ref(T* p) : m_p(p) {}
    Ref(const Ref& other) : m_p(other.m_p)
    {
        if (m_p) {
            m_p->AddRef();
        }
    }
    Ref(Ref&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
    Ref& operator=(Ref other) noexcept
    {
        std::swap(m_p, other.m_p);
        return *this;
    }
    ~Ref() { reset(); }

    void reset()
    {
        if (m_p) {
            T* p = m_p;
            m_p = nullptr;
            p->Release();
        }
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    /// For out parameters: releases what is held and gives the slot.
    void** put()
    {
        reset();
        return reinterpret_cast<void**>(&m_p);
    }

    /// Asks `from` for the interface `iid`; an empty Ref when it has none.
    template <typename U> static Ref query(U* from, const Guid& iid)
    {
        Ref r;
        if (from) {
            from->QueryInterface(iid, r.put());
        }
        return r;
    }

private:
    T* m_p = nullptr;
};

} // namespace marqueel
