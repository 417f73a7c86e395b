#pragma once

#include "common/failure/Platform.h"

#include <QString>

#include <optional>
#include <type_traits>
#include <utility>

/// For the window that saves (storage itself shows nothing). Runs `save`,
/// which hands back in its argument what the driver is to be told of the
/// save (a journal found in the vehicle folder and set aside), and shows
/// that once the save is over: whether it worked, failed or raised, before
/// the window says why it failed.
template <typename Save> std::invoke_result_t<Save&, QString&> SaveTellingNotice(Save&& save)
{
    QString notice;
    const auto tell = [&notice] {
        if (!notice.isEmpty()) {
            MsgBox(notice, platform::MsgIcon::Exclamation);
        }
    };
    std::optional<std::invoke_result_t<Save&, QString&>> result;
    try {
        result.emplace(save(notice));
    } catch (...) {
        tell();
        throw;
    }
    tell();
    return std::move(*result);
}
