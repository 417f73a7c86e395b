#include "exchange/ui/ExPartForms.h"

#include "common/failure/Trap.h"
#include "exchange/ExPart.h"
#include "exchange/ExchangeInput.h"
#include "exchange/ui/fExchange.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace exchange::ui
{

namespace
{

QString partMessage(const ExPart& part, const QString& what)
{
    return u"交換パーツ　"_s + part.title() + what;
}

/// A part that did not load takes no change; it says why.
bool refused(const ExPart& part, QWidget* owner)
{
    if (part.usable()) {
        return false;
    }
    MsgBox(part.refusal(), platform::MsgIcon::Exclamation, platform::MsgButtons::OK, {}, 0, owner);
    return true;
}

/// The position of the entry of `key`: nothing for an empty or unknown key,
/// or (with the part's reason) for a part that did not load.
std::optional<size_t> entryOf(const ExPart& part, const QString& key, QWidget* owner)
{
    if (key.isEmpty() || refused(part, owner)) {
        return std::nullopt;
    }
    const int index = part.log()->indexOf(key);
    if (index < 0) {
        return std::nullopt;
    }
    return static_cast<size_t>(index);
}

/// Shows the form; true when the log changed (an OK, or an attempt that
/// left its entry in the log before the form was cancelled).
bool run(fExchange& form)
{
    const bool accepted = form.exec() == QDialog::Accepted;
    return accepted || form.LogChanged();
}

} // namespace

bool LogInputForm(QWidget* owner, ExPart& part)
{
    if (refused(part, owner)) {
        return false;
    }
    bool changed = false;
    Trap(u"cExParts.LogInput"_s, partMessage(part, u"ログ入力エラー"_s), [&] {
        fExchange form(part, owner);
        changed = run(form);
    });
    return changed;
}

bool LogEditForm(QWidget* owner, ExPart& part, const QString& key)
{
    const std::optional<size_t> index = entryOf(part, key, owner);
    if (!index) {
        return false;
    }
    bool changed = false;
    Trap(u"cExParts.LogEditForm"_s, partMessage(part, u"ログ編集エラー"_s), [&] {
        fExchange form(part, owner);
        form.PrepareEdit(part.log()->entries().at(*index));
        changed = run(form);
    });
    return changed;
}

bool LogRemove(QWidget* owner, ExPart& part, const QString& key)
{
    const std::optional<size_t> index = entryOf(part, key, owner);
    if (!index) {
        return false;
    }
    PartLog& log = *part.log();
    const QString question = u"["_s + part.definition().subCategory + u"] "_s +
                             log.entries().at(*index).date + u"のログを削除しますか？"_s;
    if (MsgBox(question, platform::MsgIcon::Exclamation, platform::MsgButtons::YesNo, u"交換ログ削除"_s, 0,
               owner) != platform::MsgResult::Yes) {
        return false;
    }
    bool removed = false;
    Trap(u"cExParts.LogRemove"_s, partMessage(part, u"ログ削除エラー"_s), [&] {
        removed = log.remove(key);
        if (!removed) {
            RaiseSaveFailure(log);
        }
    });
    return removed;
}

} // namespace exchange::ui
