#include "ticker/cTicker.h"

#include "common/failure/Platform.h"
#include "common/failure/Trap.h"
#include "common/failure/VbError.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ticker
{

namespace
{

const QString kRefused = u"ティッカーメッセージのセットに失敗しました。"_s;

/// The whole number of a colour given as text; a text that is no number
/// fails, so the stored colour stays.
int32_t ColorFromText(const QString& text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok) {
        Raise(vberr::TypeMismatch);
    }
    if (value < INT32_MIN || value > INT32_MAX) {
        Raise(vberr::Overflow);
    }
    return static_cast<int32_t>(value);
}

/// Direction and Behavior take 0 or 1; anything else is refused with a
/// plain message and nothing changes.
std::optional<int32_t> ZeroOrOne(int32_t v, const QString& what)
{
    if (v == 0 || v == 1) {
        return v;
    }
    MsgBox(what + QString::number(v) + u")"_s);
    return std::nullopt;
}

/// A slot that compacting drops: empty, or spaces only. Only the space is
/// trimmed; a tab or an ideographic space is text the caller placed.
bool IsBlankSlot(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u' '; });
}

/// Slot generations across every ticker of the run: a ticker made after
/// another was released never repeats one of its values.
uint64_t NextGeneration()
{
    static uint64_t last = 0;
    return ++last;
}

} // namespace

cTicker::cTicker(std::unique_ptr<ITickerControl> control)
    : m_control(std::move(control)), m_generation(NextGeneration())
{
    m_control->BindCheckTimer([this] { tmrTickerCheck_Timer(); });
}

cTicker::~cTicker()
{
    // Releasing stops the control after its current caption.
    setActivate(false);
    m_control->BindCheckTimer({});
}

template <typename T, typename Make> void cTicker::assign(const Setting& setting, T& field, const Make& make)
{
    Trap(QString::fromUtf16(setting.place), QString::fromUtf16(setting.message), [&] {
        const std::optional<T> value = make();
        if (!value) {
            return;
        }
        // Stored first: a control that fails to take the value still leaves
        // it as the setting, reported by the trap.
        field = *value;
        if (setting.member) {
            m_control->Put(*setting.member, field);
        } else {
            placeBand();
        }
    });
}

template <typename T> void cTicker::store(const Setting& setting, T& field, const T& value)
{
    assign(setting, field, [&value] { return std::optional<T>(value); });
}

bool cTicker::pass(std::optional<int32_t> start)
{
    if (m_items.isEmpty()) {
        return false; // the control refuses an empty list: it never gets one
    }
    if (m_control->SetCaptions(m_items, start)) {
        return true;
    }
    MsgBox(kRefused);
    return false;
}

void cTicker::checkSlot(int32_t slot) const
{
    if (slot < 0 || slot >= ItemCount()) {
        Raise(vberr::SubscriptOutOfRange);
    }
}

void cTicker::ItemClear()
{
    m_items.clear();
    m_notice.reset();
    m_generation = NextGeneration();
}

int32_t cTicker::ItemAdd(const QString& message)
{
    int32_t slot = 0;
    Trap(u"cTicker.ItemAdd"_s, u"ティッカー アイテム追加エラー"_s, [&] {
        int32_t added = ItemCount();
        if (m_notice == added - 1 && !IsBlankSlot(message)) {
            // The notice is the last slot and no caller holds its number:
            // the message takes it, leaving no blank caption in its place.
            added = *m_notice;
            m_items[added] = message;
            m_notice.reset();
        } else {
            dropNotice(added, message);
            m_items.append(message);
        }
        if (m_run) {
            pass(added);
        }
        slot = added;
    });
    return slot;
}

void cTicker::ItemEdit(int32_t slot, const QString& message)
{
    Trap(u"cTicker.ItemEdit"_s, u"ティッカー アイテム編集エラー"_s, [&] {
        checkSlot(slot);
        dropNotice(slot, message);
        m_items[slot] = message;
        if (m_run) {
            pass(slot);
        }
    });
}

void cTicker::ItemRemove(int32_t slot)
{
    Trap(u"cTicker.ItemRemove"_s, u"ティッカー アイテム削除エラー"_s, [&] {
        checkSlot(slot);
        dropNotice(slot, QString());
        m_items[slot].clear();
        // While running the control gets the list at once, so a message no
        // longer due stops at the next caption change instead of scrolling
        // on until the list is next passed.
        if (m_run) {
            pass(followingSlot());
        }
    });
}

int32_t cTicker::followingSlot()
{
    const int32_t count = ItemCount();
    const int32_t shown = m_control->CurrentIndex();
    for (int32_t step = 1; step <= count; ++step) {
        // In 64 bits: the control's index may be as high as INT32_MAX.
        const auto slot = static_cast<int32_t>(((int64_t{shown} + step) % count + count) % count);
        if (!IsBlankSlot(m_items.at(slot))) {
            return slot;
        }
    }
    return 0;
}

void cTicker::dropNotice(int32_t slot, const QString& message)
{
    if (m_notice == slot) {
        m_notice.reset(); // whatever is written there now is the caller's
        return;
    }
    if (!m_notice || IsBlankSlot(message)) {
        return;
    }
    // Another message is placed: the notice says what is no longer true. Its
    // slot is blanked, not dropped, so every slot handed out keeps its number.
    m_items[*m_notice].clear();
    m_notice.reset();
}

void cTicker::ItemArrangement()
{
    Trap(u"cTicker.ItemArrangement"_s, u"ティッカー アイテム整理エラー"_s, [&] {
        QStringList kept;
        std::optional<int32_t> notice;
        for (int32_t i = 0; i < ItemCount(); ++i) {
            if (IsBlankSlot(m_items.at(i))) {
                continue;
            }
            if (m_notice == i) {
                notice = static_cast<int32_t>(kept.size());
            }
            kept.append(m_items.at(i));
        }
        m_items = kept;
        m_notice = notice;
        m_generation = NextGeneration();
        if (m_items.isEmpty()) {
            return; // a running control goes on with what it last got
        }
        if (pass(std::nullopt) && !m_run) {
            setActivate(true);
        }
    });
}

QString cTicker::ItemString(int32_t slot) const
{
    checkSlot(slot);
    return m_items.at(slot);
}

int32_t cTicker::ItemIndex()
{
    int32_t index = 0;
    Trap(u"cTicker.ItemIndex"_s, u"ティッカー メッセージインデックス取得エラー"_s, [&] {
        m_index = m_control->CurrentIndex();
        index = m_index;
    });
    return index;
}

void cTicker::setActivate(bool run)
{
    Trap(u"cTicker.Activate"_s, u"ティッカー 動作開始停止設定エラー"_s, [&] {
        m_run = run;
        if (!run) {
            m_control->Put(ControlMember::RunState, 1);
            return;
        }
        if (m_items.isEmpty()) {
            return;
        }
        if (pass(0)) {
            m_control->Put(ControlMember::RunState, 0);
        }
    });
}

void cTicker::mctltmrTicker(bool enabled)
{
    m_control->SetCheckTimer(enabled);
}

void cTicker::tmrTickerCheck_Timer()
{
    if (m_items.isEmpty()) {
        m_notice = ItemAdd(u"お知らせはありません"_s);
    }
    setActivate(true);
    m_control->SetCheckTimer(false);
}

void cTicker::setBehavior(int32_t v)
{
    assign({u"cTicker.Behavior", u"ティッカー 動作方法設定エラー", ControlMember::Behavior}, m_Behavior,
           [&] { return ZeroOrOne(v, u"動作方法の指定に誤りがあります。 ("_s); });
}

void cTicker::setDirection(int32_t v)
{
    assign({u"cTicker.Direction", u"ティッカー 表示方向設定エラー", ControlMember::Direction}, m_Direction,
           [&] { return ZeroOrOne(v, u"表示方向の指定に誤りがあります。 ("_s); });
}

void cTicker::setFadeTime(int32_t v)
{
    store({u"cTicker.FadeTime", u"ティッカー フェード効果設定エラー", ControlMember::FadeLength}, m_FadeTime,
          v);
}

void cTicker::setCapDelay(int32_t v)
{
    store({u"cTicker.CapDelay", u"ティッカー 切替時間設定エラー", ControlMember::HoldTime}, m_CapDelay, v);
}

void cTicker::setCapPosition(int32_t v)
{
    store({u"cTicker.CapPosition", u"ティッカー 固定表示位置設定エラー", ControlMember::HoldPosition},
          m_CapPosition, v);
}

void cTicker::setScrollAmount(int32_t v)
{
    store({u"cTicker.ScrollAmount", u"ティッカー スクロール量設定エラー", ControlMember::ScrollDistance},
          m_ScrollAmount, v);
}

void cTicker::setScrollDelay(int32_t v)
{
    store({u"cTicker.ScrollDelay", u"ティッカー 遅延時間設定エラー", ControlMember::ScrollInterval},
          m_ScrollDelay, v);
}

void cTicker::setBackColor(const QString& v)
{
    assign({u"cTicker.Let_BackColor", u"ティッカー 背景色設定エラー", ControlMember::BackColor}, m_BackColor,
           [&] { return std::optional(ColorFromText(v)); });
}

void cTicker::setFontColor(const QString& v)
{
    assign({u"cTicker.Let_FontColor", u"ティッカー 文字色設定エラー", ControlMember::ForeColor}, m_FontColor,
           [&] { return std::optional(ColorFromText(v)); });
}

void cTicker::setFontBold(bool v)
{
    store({u"cTicker.Let_FontBold", u"ティッカー フォント太字設定エラー", ControlMember::FontBold},
          m_FontBold, v);
}

void cTicker::setFontItalic(bool v)
{
    store({u"cTicker.Let_FontItalic", u"ティッカー フォント斜体設定エラー", ControlMember::FontItalic},
          m_FontItalic, v);
}

void cTicker::setFontName(const QString& v)
{
    store({u"cTicker.Let_FontName", u"ティッカー フォント名設定エラー", ControlMember::FontName}, m_FontName,
          v);
}

void cTicker::setFontSize(int32_t v)
{
    store({u"cTicker.Let_FontSize", u"ティッカー 文字サイズ設定エラー", ControlMember::FontSize}, m_FontSize,
          v);
}

void cTicker::setLeft(int32_t twips)
{
    store({u"cTicker.Let_Left", u"ティッカー Left設定エラー", std::nullopt}, m_Left, twips);
}

void cTicker::setTop(int32_t twips)
{
    store({u"cTicker.Let_Top", u"ティッカー Top設定エラー", std::nullopt}, m_Top, twips);
}

void cTicker::setWidth(int32_t twips)
{
    store({u"cTicker.Let_Width", u"ティッカー Width設定エラー", std::nullopt}, m_Width, twips);
}

void cTicker::setHeight(int32_t twips)
{
    store({u"cTicker.Let_Height", u"ティッカー Height設定エラー", std::nullopt}, m_Height, twips);
}

int32_t cTicker::Height() const
{
    return m_control->BandHeight();
}

void cTicker::placeBand()
{
    m_control->SetBandGeometry(m_Left, m_Top, m_Width, m_Height);
}

} // namespace ticker
