#pragma once

#include "glidecap/GlidecapEngine.h"
#include "glidecap/MarqueelApi.h"
#include "glidecap/ui/GlidecapSurface.h"

#include <QFont>
#include <QPointer>

#include <atomic>
#include <memory>
#include <vector>

namespace glidecap
{

class GlidecapWidget;

/// The control object that a host creates through the class factory: the
/// dispatch face (_Glidecap), the in-place window, the event connection and
/// persistence in the container's property bag.
class GlidecapControl final : public marqueel::IDispatcher,
                              public marqueel::IInPlaceControl,
                              public marqueel::IEventSource,
                              public marqueel::IPersistBag
{
public:
    /// `timer` paces the animation; null means a real timer.
    static GlidecapControl* create(std::unique_ptr<PhaseTimer> timer = {});

    // IBase
    marqueel::Result QueryInterface(const marqueel::Guid& iid, void** out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    // IDispatcher
    marqueel::Result GetIDsOfNames(const QStringList& names, QList<marqueel::DispId>& ids) override;
    marqueel::Result Invoke(marqueel::DispId id, marqueel::InvokeKind kind, QVariantList& args,
                            QVariant* result, marqueel::ErrorInfo* error) override;

    // IInPlaceControl
    QWidget* Activate(QWidget* parent) override;
    void Deactivate() override;

    // IEventSource
    marqueel::Result Advise(marqueel::IBase* sink, std::uint32_t* cookie) override;
    marqueel::Result Unadvise(std::uint32_t cookie) override;

    // IPersistBag
    marqueel::Result InitNew() override;
    marqueel::Result Load(marqueel::IPropertyBag* bag) override;
    marqueel::Result Save(marqueel::IPropertyBag* bag) override;

    /// The engine and image, for tests and the benchmark that drive the
    /// control directly.
    Engine& engine() { return *m_engine; }
    const ImageSurface& surface() const { return m_surface; }

    static constexpr Color kDefaultBackColor = 0x80000005u; // system window colour
    static constexpr Color kDefaultForeColor = 0x80000012u; // system button text

private:
    explicit GlidecapControl(std::unique_ptr<PhaseTimer> timer);
    ~GlidecapControl() override;

    marqueel::Result get(marqueel::DispId id, QVariant* result);
    marqueel::Result put(marqueel::DispId id, const QVariant& value, marqueel::ErrorInfo* error);
    /// The lets of put by kind: BackColor and ForeColor; the window's own
    /// Enabled, Font, BackStyle and BorderStyle; the values the engine keeps.
    marqueel::Result putColor(marqueel::DispId id, const QVariant& value, marqueel::ErrorInfo* error);
    marqueel::Result putWindowProperty(marqueel::DispId id, const QVariant& value,
                                       marqueel::ErrorInfo* error);
    marqueel::Result putStored(marqueel::DispId id, const QVariant& value, marqueel::ErrorInfo* error);
    bool setCaptions(const QVariantList& args);
    void notify(marqueel::DispId id);
    void raiseEvent(marqueel::DispId id, QVariantList& args);
    template <typename Fn> void forEachSink(Fn&& fn);
    QFont ambientFont() const;
    void applyFont(const QFont& font);
    void applyBackStyle(int style);
    void applyBorderStyle(int style);
    void applyColors();
    void ensureWidget();

    std::atomic<std::uint32_t> m_refs{1};
    ImageSurface m_surface;
    /// The engine the real timer drives; cleared before the engine goes.
    Engine* m_timerTarget = nullptr;
    std::unique_ptr<PhaseTimer> m_timer;
    std::unique_ptr<Engine> m_engine;
    QPointer<GlidecapWidget> m_widget;

    bool m_enabled = true;
    int m_backStyle = marqueel::value::Transparent;
    int m_borderStyle = marqueel::value::BorderNone;

    struct Sink {
        std::uint32_t cookie;
        marqueel::Ref<marqueel::IDispatcher> events;
        marqueel::Ref<marqueel::IPropertyNotify> notify;
    };
    std::vector<Sink> m_sinks;
    std::uint32_t m_nextCookie = 1;
};

} // namespace glidecap
