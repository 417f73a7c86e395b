/*
 * Connects the ticker to a scrolling control loaded from a shared library and to the main window's
 * band and check timer. The constructor creates the control, activates it inside the band and
 * loads its stored settings; the destructor undoes this in reverse. Calls from cTicker then reach
 * the control through invoke, which turns failing result codes into raised errors. When loading
 * failed, the control reference stays empty and caption and setting calls do nothing, while band
 * geometry and the timer still work.
 */
#include "ticker/ui/HostedGlidecap.h"

#include "common/failure/Platform.h"
#include "common/failure/VbError.h"
#include "common/failure/mDebug.h"
#include "common/text/Twips.h"
#include "shell/TabController.h"
#include "shell/ui/TickerBand.h"
#include "shell/ui/fMain.h"

#include <QCoreApplication>
#include <QFont>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace marqueel;

namespace ticker
{

namespace
{

// The four font members share one id because the control takes its font as a single object. Put
// relies on that id to send them through putFont, so a new member left out of this switch would be
// treated as a font setting too.
DispId MemberId(ControlMember member)
{
    switch (member) {
    case ControlMember::RunState:
        return dispid::RunState;
    case ControlMember::BackColor:
        return dispid::BackColor;
    case ControlMember::ForeColor:
        return dispid::ForeColor;
    case ControlMember::ScrollInterval:
        return dispid::ScrollInterval;
    case ControlMember::ScrollDistance:
        return dispid::ScrollDistance;
    case ControlMember::Direction:
        return dispid::Direction;
    case ControlMember::Behavior:
        return dispid::Behavior;
    case ControlMember::HoldTime:
        return dispid::HoldTime;
    case ControlMember::HoldPosition:
        return dispid::HoldPosition;
    case ControlMember::FadeLength:
        return dispid::FadeLength;
    case ControlMember::FontName:
    case ControlMember::FontSize:
    case ControlMember::FontBold:
    case ControlMember::FontItalic:
        break;
    }
    return dispid::Font;
}

/// The main window's stored form of slTicker, as a container hands it to
/// its control when the window loads: black, "ＭＳ Ｐゴシック" 9 pt and an
/// opaque background, every other entry at its default. Opaque matters: the
/// band shows the ticker's background colour, and a fade rises from it.
class StoredForm final : public IPropertyBag
{
public:
    Result QueryInterface(const Guid& iid, void** out) override
    {
        if (iid == ids::IBase || iid == ids::IPropertyBag) {
            *out = static_cast<IPropertyBag*>(this);
            return result::Ok;
        }
        *out = nullptr;
        return result::NoInterface;
    }
    // Lives on the stack for the one Load call.
    std::uint32_t AddRef() override { return 2; }
    // The count is constant and nothing is deleted, so a control that releases its reference
    // cannot destroy this stack object. In return, the pointer must not be used after Load
    // returns.
    std::uint32_t Release() override { return 1; }
    Result Read(const QString& name, QVariant& out) override
    {
        if (name == u"BackColor"_s) {
            out = 0;
        } else if (name == u"Font"_s) {
            out = QFont(u"ＭＳ Ｐゴシック"_s, 9);
        } else if (name == u"BackStyle"_s) {
            out = value::Opaque;
        } else {
            // `out` stays untouched and the failing result tells the control that the bag holds no
            // such entry.
            return result::InvalidArgument;
        }
        return result::Ok;
    }
    Result Write(const QString&, const QVariant&) override { return result::Ok; }
};

} // namespace

HostedGlidecap::HostedGlidecap(fMain* form, const QString& library)
    : m_form(form), m_activation(host::createGlidecap(library))
{
    // The handler looks at m_onTimer on each firing, so the callback may be bound after
    // construction, replaced or emptied without reconnecting.
    if (m_form) {
        connect(m_form->tmrTickerCheck, &QTimer::timeout, this, [this] {
            if (m_onTimer) {
                m_onTimer();
            }
        });
    }
    // Each step needs the one before it: the in-place interface, then the widget within the band,
    // then the stored settings. A failure is noted in m_activation.error and handled once at the
    // end. Without a form the control is neither activated nor given the stored settings.
    if (m_activation.control) {
        m_inPlace = Ref<IInPlaceControl>::query(m_activation.control.get(), ids::IInPlaceControl);
        if (!m_inPlace) {
            m_activation.error = u"コントロールに表示用のウィンドウがありません。"_s;
        } else if (m_form) {
            m_widget = m_inPlace->Activate(m_form->slTicker);
            if (!m_widget) {
                m_activation.error = u"コントロールのウィンドウを配置できませんでした。"_s;
            } else {
                m_widget->setObjectName(u"slTickerControl"_s);
                m_form->slTicker->setControl(m_widget);
                loadStoredForm();
            }
        }
    }
    if (!m_activation.keptAside.isEmpty()) {
        MsgBox(u"コントロールの登録ファイル\n"_s + registry::filePath() + u"\nが壊れていたので\n"_s +
                   m_activation.keptAside + u"\nに移して残し、登録ファイルを作り直しました。"_s,
               platform::MsgIcon::Exclamation);
    }
    if (!m_activation.error.isEmpty()) {
        // Without its control the ticker shows nothing; the program goes on.
        const QString className = QString::fromUtf16(kGlidecapClassName);
        WriteErrorLog(u"cTicker.Class_Initialize"_s, ErrObject{429, m_activation.error, className});
        MsgBox(u"ティッカーの表示コントロール（%1）を読み込めませんでした。ティッカーは表示されません。\n%2"_s
                   .arg(className, m_activation.error),
               platform::MsgIcon::Critical);
        // The in-place reference goes before the control itself. The empty control is what
        // SetCaptions, Put and CurrentIndex test from here on.
        m_widget.clear();
        m_inPlace.reset();
        m_activation.control.reset();
    }
}

HostedGlidecap::~HostedGlidecap()
{
    // The timer belongs to the form and may outlive this object, so it is stopped and disconnected
    // first. The control is deactivated while both references are still held.
    if (m_form) {
        m_form->tmrTickerCheck->stop();
        disconnect(m_form->tmrTickerCheck, nullptr, this, nullptr);
    }
    if (m_inPlace) {
        m_inPlace->Deactivate();
    }
    m_inPlace.reset();
    m_activation.control.reset();
}

void HostedGlidecap::loadStoredForm()
{
    const auto persist = Ref<IPersistBag>::query(m_activation.control.get(), ids::IPersistBag);
    StoredForm form;
    // A failure is recorded rather than raised, so the constructor can report it and drop the
    // control.
    if (!persist || !result::succeeded(persist->Load(&form))) {
        m_activation.error = u"コントロールの保存された設定を読み込めませんでした。"_s;
    }
}

// The caller must have checked that the control exists. An exception result carries the control's
// own number, text and source; another failure becomes InvalidCall with the code in hex. The
// unsigned cast keeps a negative code readable: -1 gives 0xffffffff, not a minus sign.
QVariant HostedGlidecap::invoke(DispId id, InvokeKind kind, QVariantList args)
{
    QVariant result;
    ErrorInfo error;
    const Result r = m_activation.control->Invoke(id, kind, args, &result, &error);
    if (r == result::Exception) {
        Raise(error.number, error.description, error.source);
    }
    if (!result::succeeded(r)) {
        Raise(vberr::InvalidCall, u"0x%1"_s.arg(static_cast<std::uint32_t>(r), 8, 16));
    }
    return result;
}

bool HostedGlidecap::SetCaptions(const QStringList& captions, std::optional<int32_t> start)
{
    if (!m_activation.control) {
        return true; // nothing to show them in; not the list's fault
    }
    // The whole list is one argument. A start of 2 makes it two arguments, (list, 2); without a
    // start the second is left off, so the control chooses.
    QVariantList args{captions};
    if (start) {
        args.append(*start);
    }
    return invoke(dispid::SetCaptions, InvokeKind::Method, args).toBool();
}

void HostedGlidecap::Put(ControlMember member, const QVariant& value)
{
    if (!m_activation.control) {
        return;
    }
    const DispId id = MemberId(member);
    if (id == dispid::Font) {
        putFont(member, value);
        return;
    }
    invoke(id, InvokeKind::PropertyPut, {value});
}

void HostedGlidecap::putFont(ControlMember member, const QVariant& value)
{
    // The current font is read, changed in one trait and put back whole, so setting bold keeps the
    // name and size.
    QFont font = invoke(dispid::Font, InvokeKind::PropertyGet, {}).value<QFont>();
    switch (member) {
    case ControlMember::FontName:
        font.setFamilies({value.toString()});
        break;
    case ControlMember::FontSize:
        // QFont does not accept a point size of zero or less. Raising here, before the put, leaves
        // the control's font as it was.
        if (value.toInt() <= 0) {
            Raise(vberr::InvalidCall);
        }
        font.setPointSize(value.toInt());
        break;
    case ControlMember::FontBold:
        font.setBold(value.toBool());
        break;
    case ControlMember::FontItalic:
        font.setItalic(value.toBool());
        break;
    default:
        break;
    }
    invoke(dispid::Font, InvokeKind::PropertyPutRef, {QVariant::fromValue(font)});
}

int32_t HostedGlidecap::CurrentIndex()
{
    if (!m_activation.control) {
        // With 0 as the shown caption, cTicker::followingSlot begins its search at slot 1, or at
        // slot 0 in a list of one.
        return 0;
    }
    return invoke(dispid::CurrentIndex, InvokeKind::PropertyGet, {}).toInt();
}

void HostedGlidecap::SetBandGeometry(int32_t left, int32_t top, int32_t width, int32_t height)
{
    if (m_form) {
        m_form->slTicker->setGeometry(TwipsRectToPixels(TwipsRect{left, top, width, height}));
    }
}

int32_t HostedGlidecap::BandHeight() const
{
    // Read back from the widget in whole pixels, so the result can differ slightly from the twips
    // last set.
    return m_form ? PixelsToTwips(m_form->slTicker->height()) : 0;
}

void HostedGlidecap::SetCheckTimer(bool enabled)
{
    if (!m_form) {
        return;
    }
    if (enabled) {
        // Starting a QTimer that already runs begins its interval again.
        m_form->tmrTickerCheck->start();
    } else {
        m_form->tmrTickerCheck->stop();
    }
}

void HostedGlidecap::BindCheckTimer(std::function<void()> onTimer)
{
    // An empty function unbinds. cTicker's destructor passes one because its callback captures the
    // ticker.
    m_onTimer = std::move(onTimer);
}

std::unique_ptr<shell::ITicker> CreateTicker(shell::MainWindowHost& host, const QString& library)
{
    // The ticker owns the hosted control, while the form is merely borrowed from the host.
    return std::make_unique<cTicker>(std::make_unique<HostedGlidecap>(host.form(), library));
}

QString LibraryBesideProgram()
{
    return QCoreApplication::applicationDirPath() + u"/libMarqueel.so"_s;
}

void RegisterTicker()
{
    // Registering stores a factory and loads nothing. The library path is worked out when a ticker
    // is made, as applicationDirPath needs the application object to exist.
    shell::Services().ticker = [](shell::MainWindowHost& host) {
        return CreateTicker(host, LibraryBesideProgram());
    };
}

} // namespace ticker
