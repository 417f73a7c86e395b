#pragma once

#include "glidecap/MarqueelHost.h"
#include "ticker/cTicker.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class fMain;

namespace shell
{
class MainWindowHost;
}

namespace ticker
{

/// The scrolling control Glidecap in the main window's ticker band, as the
/// ticker drives it: activated by its class name through the registry file
/// (the library beside the program is registered first when none is), with
/// the band slTicker and the check timer tmrTickerCheck of the window.
///
/// When the library is missing or refuses, one message says why and the
/// band stays empty; the ticker then keeps its messages and settings and
/// the control's part of every call does nothing.
class HostedGlidecap final : public QObject, public ITickerControl
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HostedGlidecap)

public:
    /// `library`: the copy of the control library beside the program.
    HostedGlidecap(fMain* form, const QString& library);
    ~HostedGlidecap() override;

    bool SetCaptions(const QStringList& captions, std::optional<int32_t> start) override;
    void Put(ControlMember member, const QVariant& value) override;
    int32_t CurrentIndex() override;
    void SetBandGeometry(int32_t left, int32_t top, int32_t width, int32_t height) override;
    int32_t BandHeight() const override;
    void SetCheckTimer(bool enabled) override;
    void BindCheckTimer(std::function<void()> onTimer) override;

    /// The control's window in the band; nullptr when it could not be made.
    QWidget* widget() const { return m_widget; }
    /// The control itself, for reading its state back; null as above.
    marqueel::IDispatcher* control() const { return m_activation.control.get(); }

private:
    /// Loads the control from the window's stored form of the band.
    void loadStoredForm();
    QVariant invoke(marqueel::DispId id, marqueel::InvokeKind kind, QVariantList args);
    void putFont(ControlMember member, const QVariant& value);

    QPointer<fMain> m_form;
    marqueel::host::Activation m_activation;
    marqueel::Ref<marqueel::IInPlaceControl> m_inPlace;
    QPointer<QWidget> m_widget;
    std::function<void()> m_onTimer;
};

/// A ticker bound to the main window of `host`, with the control library
/// found as `library` when none is registered.
std::unique_ptr<shell::ITicker> CreateTicker(shell::MainWindowHost& host, const QString& library);

/// The control library's place beside the running program.
QString LibraryBesideProgram();

/// Makes Services().ticker create this ticker.
void RegisterTicker();

} // namespace ticker
