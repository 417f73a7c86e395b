/*
 * Stands in for shell::ITicker where a test needs the messages but no record of the calls. The
 * list index is the slot number: adding appends, removing blanks in place, and the numbers hold
 * until a clear or an arrangement, both of which raise the generation. Code that remembers a slot
 * can compare generations to learn that its number may be stale. The run flag cannot be switched
 * on, and the look settings are dropped.
 */
#pragma once

#include "shell/ShellServices.h"

#include <QStringList>

namespace tickertest
{

/// A ticker that only keeps its message slots.
class ListTicker final : public shell::ITicker
{
public:
    void ItemClear() override
    {
        items.clear();
        ++generation;
    }
    int32_t ItemAdd(const QString& m) override
    {
        items.append(m);
        // The size is read after the append, so the first message gets 0.
        return static_cast<int32_t>(items.size() - 1);
    }
    // The slot must lie within the list, here and in ItemRemove; neither checks it.
    void ItemEdit(int32_t slot, const QString& m) override { items[slot] = m; }
    void ItemRemove(int32_t slot) override { items[slot].clear(); }
    void ItemArrangement() override
    {
        // Takes out each empty text, whether removed or added blank, and shifts later ones down:
        // {"", "x"} leaves "x" at 0 instead of 1.
        items.removeAll(QString());
        ++generation;
    }
    uint64_t SlotGeneration() const override { return generation; }
    // A number outside the list gives an empty text, the same answer as a blanked slot, so
    // ItemCount is needed to tell them apart.
    QString ItemString(int32_t slot) const override { return items.value(slot); }
    int32_t ItemCount() const override { return static_cast<int32_t>(items.size()); }
    // Reads false even after setActivate(true), so code under test sees a stopped ticker
    // throughout.
    bool Activate() const override { return false; }
    void setActivate(bool) override {}
    void mctltmrTicker(bool) override {}
    int32_t Behavior() const override { return 0; }
    void setBehavior(int32_t) override {}
    int32_t Direction() const override { return 0; }
    void setDirection(int32_t) override {}
    int32_t FadeTime() const override { return 0; }
    void setFadeTime(int32_t) override {}
    int32_t CapDelay() const override { return 0; }
    void setCapDelay(int32_t) override {}
    int32_t CapPosition() const override { return 0; }
    void setCapPosition(int32_t) override {}
    int32_t ScrollAmount() const override { return 0; }
    void setScrollAmount(int32_t) override {}
    int32_t ScrollDelay() const override { return 0; }
    void setScrollDelay(int32_t) override {}
    QString BackColor() const override { return {}; }
    void setBackColor(const QString&) override {}
    QString FontColor() const override { return {}; }
    void setFontColor(const QString&) override {}
    bool FontBold() const override { return false; }
    void setFontBold(bool) override {}
    bool FontItalic() const override { return false; }
    void setFontItalic(bool) override {}
    QString FontName() const override { return {}; }
    void setFontName(const QString&) override {}
    int32_t FontSize() const override { return 0; }
    void setFontSize(int32_t) override {}
    void setLeft(int32_t) override {}
    void setTop(int32_t) override {}
    void setWidth(int32_t) override {}
    void setHeight(int32_t) override {}
    int32_t Height() const override { return 0; }

    QStringList items;
    uint64_t generation = 0;
};

} // namespace tickertest
