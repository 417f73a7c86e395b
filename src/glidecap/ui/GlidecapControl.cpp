/*
 * Exposes the scrolling label to a host. Calls come in through Invoke, have their QVariant
 * arguments converted to strict types, and end in the engine, the image surface or the widget.
 * Frames drawn on the surface schedule a repaint of the widget, while engine and widget callbacks
 * travel back out as events to the advised sinks. The control keeps enabled, back style and border
 * itself, so they can be set before a widget exists and given to one made later. Load and Save
 * carry the same state through a property bag that holds only values differing from their
 * defaults.
 */
#include "glidecap/ui/GlidecapControl.h"

#include "glidecap/ui/GlidecapWidget.h"
#include "glidecap/ui/MarqueelServer.h"

#include <QGuiApplication>
#include <QTimer>

#include <cmath>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;
using namespace marqueel;

namespace glidecap
{

namespace
{

class QtPhaseTimer final : public PhaseTimer
{
public:
    // Takes a reference to the control's engine pointer, not the pointer itself: the timer must
    // exist before the engine that is built on it, and the control fills the pointer in
    // afterwards.
    explicit QtPhaseTimer(Engine*& engine) : m_engine(engine)
    {
        // Scrolling steps of a few milliseconds need the precise timer; a
        // coarse one lets the strip stutter.
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            // The pointer is null until the engine is built and again once the control's
            // destructor has begun, so a timeout at either end does nothing.
            if (m_engine) {
                m_engine->onTimer();
            }
        });
    }
    void start(int ms) override { m_timer.start(ms); }
    void stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
    Engine*& m_engine;
};

const QString kSource = u"Marqueel.Glidecap"_s;

// Fills `error` when there is one and returns Exception either way, so a conversion can be written
// as `return raiseError(...)` and callers such as Load and setCaptions may pass null and look only
// at the result.
Result raiseError(ErrorInfo* error, int number)
{
    if (error) {
        error->number = number;
        error->source = kSource;
        switch (number) {
        case error::Overflow:
            error->description = u"オーバーフローしました。"_s;
            break;
        case error::TypeMismatch:
            error->description = u"型が一致しません。"_s;
            break;
        case error::InvalidPropertyValue:
            error->description = u"プロパティの値が無効です。"_s;
            break;
        default:
            error->description = u"エラーが発生しました。"_s;
            break;
        }
    }
    return result::Exception;
}

/// A whole number as the container may give it: an integer, a number
/// (halves to the even neighbour), a Boolean (True is -1) or numeric text.
std::optional<qint64> toWhole(const QVariant& v)
{
    // The switch is on the stored type, so nothing is converted by accident: an invalid QVariant,
    // a list or a font falls to the default and counts as no number.
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? -1 : 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return v.toLongLong();
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        // Values above the signed range are held at its maximum instead of wrapping to a negative
        // number, so the range checks in toLong, toColor and toStyle still see them as too large.
        if (u > static_cast<qulonglong>(std::numeric_limits<qint64>::max())) {
            return std::numeric_limits<qint64>::max();
        }
        return static_cast<qint64>(u);
    }
    case QMetaType::Float:
    case QMetaType::Double: {
        const double d = v.toDouble();
        // Converting a double outside the qint64 range is undefined in C++; 9.0e18 lies just under
        // the limit of about 9.22e18. NaN and infinities are refused as well.
        if (!std::isfinite(d) || std::fabs(d) > 9.0e18) {
            return std::nullopt;
        }
        // nearbyint follows the current rounding mode, by default to nearest with halves to even:
        // 2.5 gives 2 and 3.5 gives 4, where std::round would give 3 and 4.
        return static_cast<qint64>(std::nearbyint(d));
    }
    case QMetaType::QString: {
        bool ok = false;
        // The text goes through double like a real number, so " 2.5 " also gives 2 and "1e3" gives
        // 1000. Empty text fails the conversion and is no number.
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(d) || std::fabs(d) > 9.0e18) {
            return std::nullopt;
        }
        return static_cast<qint64>(std::nearbyint(d));
    }
    default:
        return std::nullopt;
    }
}

/// A Long argument: type mismatch when it is no number, overflow outside 32 bits.
Result toLong(const QVariant& v, int& out, ErrorInfo* error)
{
    const auto w = toWhole(v);
    if (!w) {
        return raiseError(error, error::TypeMismatch);
    }
    // `out` is written only after this check, so a caller's preset value survives a failure.
    if (*w < std::numeric_limits<std::int32_t>::min() || *w > std::numeric_limits<std::int32_t>::max()) {
        return raiseError(error, error::Overflow);
    }
    out = static_cast<int>(*w);
    return result::Ok;
}

/// A colour: a Long (system colours are negative) or its unsigned form.
Result toColor(const QVariant& v, Color& out, ErrorInfo* error)
{
    const auto w = toWhole(v);
    if (!w) {
        return raiseError(error, error::TypeMismatch);
    }
    // The range runs from the lowest signed to the highest unsigned 32-bit value, so both
    // spellings of a colour pass: -2147483643 and 2147483653 each become 0x80000005.
    if (*w < std::numeric_limits<std::int32_t>::min() || *w > std::numeric_limits<std::uint32_t>::max()) {
        return raiseError(error, error::Overflow);
    }
    out = static_cast<Color>(static_cast<std::uint32_t>(*w));
    return result::Ok;
}

/// A back or border style: converted to 16 bits first, then 0 or 1.
Result toStyle(const QVariant& v, int& out, ErrorInfo* error)
{
    const auto w = toWhole(v);
    if (!w) {
        return raiseError(error, error::TypeMismatch);
    }
    // The order of the two checks decides the error a caller sees: 40000 is an Overflow, while 2
    // fits in 16 bits and is an InvalidPropertyValue. A Boolean True arrives as -1 and is refused
    // by the second check.
    if (*w < -32768 || *w > 32767) {
        return raiseError(error, error::Overflow);
    }
    if (*w != 0 && *w != 1) {
        return raiseError(error, error::InvalidPropertyValue);
    }
    out = static_cast<int>(*w);
    return result::Ok;
}

// Text is read in the form QFont::fromString understands; text it cannot parse gives no font,
// which put reports as a type mismatch and Load replaces with the ambient font.
std::optional<QFont> toFont(const QVariant& v)
{
    if (v.typeId() == QMetaType::QFont) {
        return v.value<QFont>();
    }
    if (v.typeId() == QMetaType::QString) {
        QFont f;
        if (f.fromString(v.toString())) {
            return f;
        }
    }
    return std::nullopt;
}

/// Colours travel as Longs: the system colours come out negative.
QVariant colorVariant(Color c)
{
    // Goes through int32 to keep the bit pattern: 0x80000005 comes out as -2147483643, which
    // toColor turns back into the same colour.
    return static_cast<int>(static_cast<std::int32_t>(c));
}

// The persistence entries and their defaults.
const QString kBagBackColor = u"BackColor"_s;
const QString kBagForeColor = u"ForeColor"_s;
const QString kBagEnabled = u"Enabled"_s;
const QString kBagFont = u"Font"_s;
const QString kBagBackStyle = u"BackStyle"_s;
const QString kBagBorderStyle = u"BorderStyle"_s;

// Ties a bag entry to the member of Engine::Stored that holds it, so Load and Save walk one table
// and cannot disagree about names or defaults.
struct LongEntry {
    const char16_t* name;
    int Engine::Stored::*field;
    int defaultValue;
};

// The names are the keys in saved bags, so renaming one loses the stored value. Save omits a value
// equal to its default, so changing a default also changes what existing bags without that entry
// load as.
const LongEntry kLongEntries[] = {
    {u"動作開始停止", &Engine::Stored::runState, 1},
    {u"表示方向", &Engine::Stored::direction, 0},
    {u"流れる表示間隔", &Engine::Stored::scrollInterval, 1},
    {u"流れる距離", &Engine::Stored::scrollDistance, 1},
    {u"固定表示位置", &Engine::Stored::holdPosition, 5},
    {u"固定表示時間", &Engine::Stored::holdTime, 0},
    {u"動作方法", &Engine::Stored::behavior, 0},
    {u"表示中Index", &Engine::Stored::currentIndex, 0},
    {u"フェードインフェードアウト", &Engine::Stored::fadeLength, 0},
};

} // namespace

// ---------------------------------------------------------------- life

GlidecapControl* GlidecapControl::create(std::unique_ptr<PhaseTimer> timer)
{
    // The object starts with a reference count of 1, which belongs to the caller; it is given up
    // with Release, as the destructor is private.
    return new GlidecapControl(std::move(timer));
}

GlidecapControl::GlidecapControl(std::unique_ptr<PhaseTimer> timer)
{
    // Matched by objectDestroyed at the end of the destructor; the two must stay paired.
    server::objectCreated();
    m_surface.setBackColor(kDefaultBackColor);
    m_surface.setTransparent(m_backStyle == value::Transparent);
    m_surface.setFont(ambientFont());
    if (timer) {
        m_timer = std::move(timer);
    } else {
        // m_timerTarget is still null here and is set once the engine exists. A timer passed in by
        // the caller does not use it.
        m_timer = std::make_unique<QtPhaseTimer>(m_timerTarget);
    }
    m_engine = std::make_unique<Engine>(m_surface, *m_timer);
    m_timerTarget = m_engine.get();
    m_engine->setBackColor(kDefaultBackColor);
    m_engine->setForeColor(kDefaultForeColor);
    // The counts travel as a single event argument that is itself a list: counts of 3 and 5 give
    // one argument [3, 5], not two. The explicit QVariant around `list` keeps that nesting.
    m_engine->onNextLine = [this](const QList<int>& counts) {
        QVariantList list;
        list.reserve(counts.size());
        for (int c : counts) {
            list.append(c);
        }
        QVariantList args{QVariant(list)};
        raiseEvent(eventid::NextLine, args);
    };
    // The widget may not exist yet, or its parent may have deleted it; QPointer then reads as null
    // and the frame stays in the surface only.
    m_surface.onFrame = [this] {
        if (m_widget) {
            m_widget->update();
        }
    };
}

GlidecapControl::~GlidecapControl()
{
    // Stopping the timer and clearing its target come first, so no tick reaches the engine during
    // teardown. onFrame is dropped before the widget is deleted. The members then go in reverse
    // order of declaration: the engine before the timer and the surface it refers to.
    m_timer->stop();
    m_timerTarget = nullptr;
    m_surface.onFrame = nullptr;
    delete m_widget.data();
    m_sinks.clear();
    server::objectDestroyed();
}

Result GlidecapControl::QueryInterface(const Guid& iid, void** out)
{
    if (!out) {
        return result::NullPointer;
    }
    // The class inherits IBase along four paths, so a plain cast to it would be ambiguous.
    // Answering IBase through IDispatcher each time gives callers one stable pointer to compare
    // for identity.
    if (iid == ids::IBase || iid == ids::IDispatcher || iid == ids::IGlidecap) {
        *out = static_cast<IDispatcher*>(this);
    } else if (iid == ids::IInPlaceControl) {
        *out = static_cast<IInPlaceControl*>(this);
    } else if (iid == ids::IEventSource) {
        *out = static_cast<IEventSource*>(this);
    } else if (iid == ids::IPersistBag) {
        *out = static_cast<IPersistBag*>(this);
    } else {
        *out = nullptr;
        return result::NoInterface;
    }
    // The pointer handed out carries its own reference, which the caller must release.
    AddRef();
    return result::Ok;
}

std::uint32_t GlidecapControl::AddRef()
{
    return ++m_refs;
}

std::uint32_t GlidecapControl::Release()
{
    // The count is kept in a local because `delete this` takes m_refs with it.
    const std::uint32_t left = --m_refs;
    if (left == 0) {
        delete this;
    }
    return left;
}

// ---------------------------------------------------------------- dispatch

Result GlidecapControl::GetIDsOfNames(const QStringList& names, QList<DispId>& idsOut)
{
    idsOut.clear();
    // One unknown name does not stop the loop: it gets -1 in its place and the rest are still
    // looked up, so idsOut matches `names` position by position even when UnknownName is returned.
    Result r = result::Ok;
    for (const QString& name : names) {
        DispId found = -1;
        for (const MemberName& m : kGlidecapMembers) {
            if (name.compare(QString::fromUtf16(m.name), Qt::CaseInsensitive) == 0) {
                found = m.id;
                break;
            }
        }
        if (found == -1) {
            r = result::UnknownName;
        }
        idsOut.append(found);
    }
    return r;
}

Result GlidecapControl::Invoke(DispId id, InvokeKind kind, QVariantList& args, QVariant* resultOut,
                               ErrorInfo* error)
{
    // A caller may drop its last reference from inside an event it gets
    // while this call runs.
    AddRef();
    const Ref<IDispatcher> self(static_cast<IDispatcher*>(this));

    if (id == dispid::SetCaptions) {
        // SetCaptions yields a value, so a call marked as a property read is accepted as well as a
        // method call.
        if (kind != InvokeKind::Method && kind != InvokeKind::PropertyGet) {
            return result::MemberNotFound;
        }
        if (args.isEmpty() || args.size() > 2) {
            return result::BadArgumentCount;
        }
        // Captions that are refused are not an error of the call: Invoke still returns Ok and the
        // caller learns of it from False in resultOut.
        const bool taken = setCaptions(args);
        if (resultOut) {
            *resultOut = taken;
        }
        return result::Ok;
    }
    if (id == dispid::Refresh) {
        if (kind != InvokeKind::Method) {
            return result::MemberNotFound;
        }
        if (!args.isEmpty()) {
            return result::BadArgumentCount;
        }
        // repaint draws at once, unlike the update used elsewhere, which waits for the event loop.
        if (m_widget) {
            m_widget->repaint();
        }
        return result::Ok;
    }
    switch (kind) {
    case InvokeKind::PropertyGet:
        if (!args.isEmpty()) {
            return result::BadArgumentCount;
        }
        return get(id, resultOut);
    case InvokeKind::PropertyPut:
    case InvokeKind::PropertyPutRef:
        if (args.size() != 1) {
            return result::BadArgumentCount;
        }
        // The font is an object: set by reference (a plain let is taken too).
        if (kind == InvokeKind::PropertyPutRef && id != dispid::Font) {
            return result::MemberNotFound;
        }
        return put(id, args.first(), error);
    case InvokeKind::Method:
        return result::MemberNotFound;
    }
    return result::MemberNotFound;
}

// `out` is written only for a known id, and may be null when the caller wants just the result
// code.
Result GlidecapControl::get(DispId id, QVariant* out)
{
    QVariant v;
    switch (id) {
    case dispid::RunState:
        v = m_engine->RunState();
        break;
    case dispid::BackColor:
        v = colorVariant(m_engine->BackColor());
        break;
    case dispid::ForeColor:
        v = colorVariant(m_engine->ForeColor());
        break;
    case dispid::Enabled:
        v = m_enabled;
        break;
    case dispid::Font:
        v = m_surface.font();
        break;
    case dispid::BackStyle:
        v = m_backStyle;
        break;
    case dispid::BorderStyle:
        v = m_borderStyle;
        break;
    case dispid::Direction:
        v = m_engine->Direction();
        break;
    case dispid::ScrollInterval:
        v = m_engine->ScrollInterval();
        break;
    case dispid::ScrollDistance:
        v = m_engine->ScrollDistance();
        break;
    case dispid::HoldPosition:
        v = m_engine->HoldPosition();
        break;
    case dispid::HoldTime:
        v = m_engine->HoldTime();
        break;
    case dispid::Behavior:
        v = m_engine->Behavior();
        break;
    case dispid::CurrentIndex:
        v = m_engine->CurrentIndex();
        break;
    case dispid::FadeLength:
        v = m_engine->FadeLength();
        break;
    default:
        return result::MemberNotFound;
    }
    if (out) {
        *out = v;
    }
    return result::Ok;
}

Result GlidecapControl::put(DispId id, const QVariant& value, ErrorInfo* error)
{
    // Sorts the ids by where the value lives. A new writable property needs a case here and in the
    // helper it is sent to, or it ends as MemberNotFound.
    Result r = result::MemberNotFound;
    switch (id) {
    case dispid::BackColor:
    case dispid::ForeColor:
        r = putColor(id, value, error);
        break;
    case dispid::Enabled:
    case dispid::Font:
    case dispid::BackStyle:
    case dispid::BorderStyle:
        r = putWindowProperty(id, value, error);
        break;
    case dispid::RunState:
    case dispid::Direction:
    case dispid::ScrollInterval:
    case dispid::ScrollDistance:
    case dispid::HoldPosition:
    case dispid::HoldTime:
    case dispid::Behavior:
    case dispid::CurrentIndex:
    case dispid::FadeLength:
        r = putStored(id, value, error);
        break;
    default:
        return result::MemberNotFound;
    }
    // Sinks hear of a property only after its new value is in place, so one that reads it back
    // from OnChanged sees the new value. A refused value raises no notice, but setting the same
    // value again does.
    if (r == result::Ok) {
        notify(id);
    }
    return r;
}

Result GlidecapControl::putColor(DispId id, const QVariant& value, ErrorInfo* error)
{
    Color c = 0;
    if (const Result r = toColor(value, c, error); r != result::Ok) {
        return r;
    }
    if (id == dispid::BackColor) {
        m_engine->setBackColor(c);
    } else {
        m_engine->setForeColor(c);
    }
    // Also run for ForeColor, where the surface already has this back colour and ignores it,
    // leaving the widget update as the effect.
    applyColors();
    return result::Ok;
}

Result GlidecapControl::putWindowProperty(DispId id, const QVariant& value, ErrorInfo* error)
{
    if (id == dispid::Enabled) {
        const auto w = toWhole(value);
        if (!w) {
            return raiseError(error, error::TypeMismatch);
        }
        // Any number but 0 enables, so True (-1), 1 and 7 all do. Text must be numeric: "0"
        // disables, while "False" is a type mismatch.
        m_enabled = *w != 0;
        if (m_widget) {
            m_widget->setEnabled(m_enabled);
        }
        return result::Ok;
    }
    if (id == dispid::Font) {
        const auto f = toFont(value);
        if (!f) {
            return raiseError(error, error::TypeMismatch);
        }
        applyFont(*f);
        return result::Ok;
    }
    // Only the two styles are left at this point, as put sends no other ids here; they share one
    // conversion.
    int style = 0;
    if (const Result r = toStyle(value, style, error); r != result::Ok) {
        return r;
    }
    if (id == dispid::BackStyle) {
        applyBackStyle(style);
    } else {
        applyBorderStyle(style);
    }
    return result::Ok;
}

Result GlidecapControl::putStored(DispId id, const QVariant& value, ErrorInfo* error)
{
    // Conversion comes before the switch, so a value that is no number or does not fit 32 bits
    // leaves the engine untouched.
    int n = 0;
    if (const Result r = toLong(value, n, error); r != result::Ok) {
        return r;
    }
    switch (id) {
    case dispid::RunState:
        m_engine->setRunState(n);
        break;
    case dispid::Direction:
        m_engine->setDirection(n);
        break;
    case dispid::ScrollInterval:
        // A refused interval keeps the previous one, so no later start
        // can fail on a stored value.
        if (!m_engine->setScrollInterval(n)) {
            return raiseError(error, error::InvalidPropertyValue);
        }
        break;
    case dispid::ScrollDistance:
        m_engine->setScrollDistance(n);
        break;
    case dispid::HoldPosition:
        m_engine->setHoldPosition(n);
        break;
    case dispid::HoldTime:
        if (!m_engine->setHoldTime(n)) {
            return raiseError(error, error::InvalidPropertyValue);
        }
        break;
    case dispid::Behavior:
        m_engine->setBehavior(n);
        break;
    case dispid::CurrentIndex:
        m_engine->setCurrentIndex(n);
        break;
    // Stands for FadeLength, the one id from put's list without its own case. An id added to that
    // list but not here would end up setting the fade length.
    default:
        m_engine->setFadeLength(n);
        break;
    }
    return result::Ok;
}

bool GlidecapControl::setCaptions(const QVariantList& args)
{
    // Only a list of texts is a caption list; anything else is refused
    // before the control changes.
    QStringList captions;
    const QVariant& list = args.first();
    if (list.typeId() == QMetaType::QStringList) {
        captions = list.toStringList();
    } else if (list.typeId() == QMetaType::QVariantList) {
        for (const QVariant& item : list.toList()) {
            // A single item that is not a QString refuses the whole list; numbers are not turned
            // into text. An empty list passes this check and goes on to the engine.
            if (item.typeId() != QMetaType::QString) {
                return false;
            }
            captions.append(item.toString());
        }
    } else {
        return false;
    }
    int start = 0;
    // An omitted start index and an invalid QVariant in its place both mean 0. One that is present
    // but does not convert refuses the call.
    if (args.size() > 1 && args.at(1).isValid()) {
        if (toLong(args.at(1), start, nullptr) != result::Ok) {
            return false;
        }
    }
    return m_engine->SetCaptions(captions, start);
}

// ---------------------------------------------------------------- window

QFont GlidecapControl::ambientFont() const
{
    // Follows the font of the container's window once the widget has a parent, else the
    // application's font. The answer can therefore change with Activate and Deactivate.
    if (m_widget && m_widget->parentWidget()) {
        return m_widget->parentWidget()->font();
    }
    return QGuiApplication::font();
}

void GlidecapControl::applyFont(const QFont& font)
{
    m_surface.setFont(font);
    if (m_widget) {
        m_widget->setFont(font);
    }
}

// The engine and the surface each hold the back colour, and this brings the surface in line with
// the engine. A transparent surface needs it too: it leaves out a caption whose colour equals the
// back colour.
void GlidecapControl::applyColors()
{
    m_surface.setBackColor(m_engine->BackColor());
    if (m_widget) {
        m_widget->update();
    }
}

void GlidecapControl::applyBackStyle(int style)
{
    m_backStyle = style;
    // A change of this flag clears the image, so the widget update below shows an empty strip
    // until the next frame is drawn.
    m_surface.setTransparent(style == value::Transparent);
    if (m_widget) {
        m_widget->update();
    }
}

void GlidecapControl::applyBorderStyle(int style)
{
    m_borderStyle = style;
    if (m_widget) {
        m_widget->setBorder(style);
    }
}

void GlidecapControl::ensureWidget()
{
    // m_widget is a QPointer: if the host destroys the parent window, the child goes with it and
    // this reads null, so the next Activate builds a new widget from the state the control has
    // kept.
    if (m_widget) {
        return;
    }
    auto* w = new GlidecapWidget(m_surface);
    m_widget = w;
    w->setFont(m_surface.font());
    w->setEnabled(m_enabled);
    w->setBorder(m_borderStyle);
    // The callbacks are in place before the widget gets its first size. Resizing the surface
    // clears its image, so the engine's position is reset after it and against the new size.
    w->onResize = [this](const QSize& inner) {
        m_surface.resize(inner);
        m_engine->ResetPosition();
    };
    w->onInput = [this](int id, QVariantList& args) { raiseEvent(id, args); };
    // The control's size at design: 4800 x 3600 twips.
    w->resize(320, 240);
}

QWidget* GlidecapControl::Activate(QWidget* parent)
{
    ensureWidget();
    m_widget->setParent(parent);
    // setParent hides a widget in Qt, so show has to come after it.
    m_widget->show();
    return m_widget;
}

void GlidecapControl::Deactivate()
{
    if (m_widget) {
        m_widget->hide();
        // Taking the widget out of the parent keeps it from being deleted with the host's window.
        // It stays with the control, for a later Activate or for the destructor to delete.
        m_widget->setParent(nullptr);
    }
}

// ---------------------------------------------------------------- events

Result GlidecapControl::Advise(IBase* sink, std::uint32_t* cookie)
{
    if (!sink || !cookie) {
        return result::NullPointer;
    }
    *cookie = 0;
    // A sink may support events, property notices or both; it is refused only when it has neither.
    // The references obtained here keep it alive until Unadvise or the control's end.
    Sink s{0, Ref<IDispatcher>::query(sink, ids::IGlidecapEvents),
           Ref<IPropertyNotify>::query(sink, ids::IPropertyNotify)};
    if (!s.events && !s.notify) {
        return result::NoInterface;
    }
    // Cookies start at 1, which leaves the 0 written to `*cookie` above as the sign of a refused
    // sink.
    s.cookie = m_nextCookie++;
    *cookie = s.cookie;
    m_sinks.push_back(std::move(s));
    return result::Ok;
}

Result GlidecapControl::Unadvise(std::uint32_t cookie)
{
    for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it) {
        if (it->cookie == cookie) {
            m_sinks.erase(it);
            return result::Ok;
        }
    }
    return result::InvalidArgument;
}

template <typename Fn> void GlidecapControl::forEachSink(Fn&& fn)
{
    if (m_sinks.empty()) {
        return;
    }
    // A sink may unadvise, or release the control, from its handler.
    AddRef();
    // The loop runs over a copy whose references keep each sink alive, so a handler may change
    // m_sinks freely. A sink removed during the round is still called in it, and one added has to
    // wait for the next.
    const std::vector<Sink> sinks = m_sinks;
    for (const Sink& s : sinks) {
        fn(s);
    }
    // This may be the last reference and delete the control, so no member may be touched after it.
    Release();
}

void GlidecapControl::raiseEvent(DispId id, QVariantList& args)
{
    forEachSink([&](const Sink& s) {
        if (s.events) {
            // All sinks get the same `args` list by reference, so what one handler changes is seen
            // by the next and by whoever raised the event.
            s.events->Invoke(id, InvokeKind::Method, args, nullptr, nullptr);
        }
    });
}

void GlidecapControl::notify(DispId id)
{
    forEachSink([id](const Sink& s) {
        if (s.notify) {
            s.notify->OnChanged(id);
        }
    });
}

// ---------------------------------------------------------------- persistence

Result GlidecapControl::InitNew()
{
    applyFont(ambientFont());
    m_engine->InitProperties();
    return result::Ok;
}

Result GlidecapControl::Load(IPropertyBag* bag)
{
    if (!bag) {
        return result::NullPointer;
    }
    auto read = [bag](const QString& name) {
        QVariant v;
        // A failed read becomes an invalid QVariant, which the conversions reject, so missing and
        // unusable entries take the same path to the default.
        if (!result::succeeded(bag->Read(name, v))) {
            return QVariant();
        }
        return v;
    };
    // A stored value the control cannot take falls back to the entry's
    // default; loading never fails on one bad entry.
    Color c = kDefaultBackColor;
    if (toColor(read(kBagBackColor), c, nullptr) != result::Ok) {
        c = kDefaultBackColor;
    }
    m_engine->setBackColor(c);
    if (toColor(read(kBagForeColor), c, nullptr) != result::Ok) {
        c = kDefaultForeColor;
    }
    m_engine->setForeColor(c);
    applyColors();
    const auto enabled = toWhole(read(kBagEnabled));
    // A missing or unreadable entry means enabled, in step with Save, which writes the entry only
    // when the control is disabled.
    m_enabled = enabled ? *enabled != 0 : true;
    if (m_widget) {
        m_widget->setEnabled(m_enabled);
    }
    applyFont(toFont(read(kBagFont)).value_or(ambientFont()));
    int style = 0;
    applyBackStyle(toStyle(read(kBagBackStyle), style, nullptr) == result::Ok ? style : 0);
    applyBorderStyle(toStyle(read(kBagBorderStyle), style, nullptr) == result::Ok ? style : 0);

    Engine::Stored s{};
    for (const LongEntry& e : kLongEntries) {
        int v = e.defaultValue;
        if (toLong(read(QString::fromUtf16(e.name)), v, nullptr) != result::Ok) {
            v = e.defaultValue;
        }
        s.*e.field = v;
    }
    // toLong checks only the 32-bit range, so limits on the values are applied here: a stored
    // interval of -5 becomes 1, and a hold time outside 0 to kMaxHoldTime becomes 0, the same
    // defaults as in the table.
    if (s.scrollInterval < 0) {
        s.scrollInterval = 1;
    }
    if (s.holdTime < 0 || s.holdTime > Engine::kMaxHoldTime) {
        s.holdTime = 0;
    }
    m_engine->loadStored(s);
    return result::Ok;
}

Result GlidecapControl::Save(IPropertyBag* bag)
{
    if (!bag) {
        return result::NullPointer;
    }
    Result first = result::Ok;
    auto write = [bag, &first](const QString& name, const QVariant& v) {
        const Result r = bag->Write(name, v);
        // Writing goes on after a failure so that the other entries still reach the bag; the first
        // error is the one returned.
        if (!result::succeeded(r) && result::succeeded(first)) {
            first = r;
        }
    };
    if (m_engine->BackColor() != kDefaultBackColor) {
        write(kBagBackColor, colorVariant(m_engine->BackColor()));
    }
    if (m_engine->ForeColor() != kDefaultForeColor) {
        write(kBagForeColor, colorVariant(m_engine->ForeColor()));
    }
    if (!m_enabled) {
        write(kBagEnabled, false);
    }
    // A font equal to the ambient one is left out, so on loading the control takes whatever font
    // its container has then.
    if (m_surface.font() != ambientFont()) {
        write(kBagFont, m_surface.font());
    }
    if (m_backStyle != 0) {
        write(kBagBackStyle, m_backStyle);
    }
    if (m_borderStyle != 0) {
        write(kBagBorderStyle, m_borderStyle);
    }
    const Engine::Stored s = m_engine->stored();
    for (const LongEntry& e : kLongEntries) {
        if (s.*e.field != e.defaultValue) {
            write(QString::fromUtf16(e.name), s.*e.field);
        }
    }
    return first;
}

} // namespace glidecap
