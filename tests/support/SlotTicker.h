/*
 * Stands in for shell::ITicker with a plain string list, so a test can read back both the slots
 * and the ordered log of calls that shaped them. A slot number is simply an index into that list,
 * handed out by adding and used again for editing, removing and reading. It stays good until a
 * clear or an arrangement, and the generation moves on at exactly those two points. The look and
 * position setters drop their values and the matching getters give fixed ones.
 */
#pragma once

#include "shell/ShellServices.h"

#include <QStringList>

#include <cstdint>

namespace testsupport
{

/// A ticker that only keeps its message slots, as the real one keeps them:
/// removing empties a slot in place, only the arrangement closes the gaps,
/// and clearing or arranging starts a new slot generation. Every call that
/// changes the slots or the run flag is logged in order.
class SlotTicker final : public shell::ITicker
{
public:
    QStringList slots;
    QStringList calls;
    bool run = true;
    uint64_t generation = 0;

    void ItemClear() override
    {
        slots.clear();
        ++generation;
        calls << QStringLiteral("clear");
    }
    int32_t ItemAdd(const QString& m) override
    {
        slots << m;
        // The text follows the verb unquoted, so a blank message logs as "add " with its trailing
        // space.
        calls << QStringLiteral("add ") + m;
        return static_cast<int32_t>(slots.size() - 1);
    }
    void ItemEdit(int32_t s, const QString& m) override
    {
        // The slot must exist: indexing has no fallback for a number outside the list, unlike
        // ItemString, which gives an empty text.
        slots[s] = m;
        // The number is filled in before the message is appended, so a "%1" inside the message
        // stays as it is.
        calls << QStringLiteral("edit %1 ").arg(s) + m;
    }
    void ItemRemove(int32_t s) override
    {
        slots[s].clear();
        calls << QStringLiteral("remove %1").arg(s);
    }
    void ItemArrangement() override
    {
        // An empty text equals QString(), so slots added blank go too, while one of spaces stays.
        // {"a", "", "b"} becomes {"a", "b"} and "b" moves from 2 to 1.
        slots.removeAll(QString());
        ++generation;
        calls << QStringLiteral("arrange");
    }
    uint64_t SlotGeneration() const override { return generation; }
    QString ItemString(int32_t s) const override { return slots.value(s); }
    int32_t ItemCount() const override { return static_cast<int32_t>(slots.size()); }
    bool Activate() const override { return run; }
    void setActivate(bool r) override
    {
        run = r;
        // Logged even when the flag already had this value.
        calls << (r ? QStringLiteral("start") : QStringLiteral("stop"));
    }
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
};

} // namespace testsupport
