#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace tools
{

/// How a tool file starts: a program and its argument list, never a shell
/// command line. `failure` names why it cannot start (then nothing runs);
/// `webWindow` means the tool opens in a window of ours.
struct LaunchPlan {
    QString program;
    QStringList arguments;
    QString workingFolder;
    QString failure;
    bool webWindow = false;
};

inline const QString kNoScriptHost = QStringLiteral(
    "スクリプトホストが見つかりません（1行目に \"#!\" で始まるインタープリタの指定がありません）。");
inline const QString kNoWine =
    QStringLiteral("Windows用のツールを起動するには wine が必要です。wine をインストールしてください。");
inline const QString kNoStartUpHost =
    QStringLiteral("HTAツールはスタートアップで実行できません（スクリプトホストがありません）。");
inline const QString kUnknownTool = QStringLiteral("このツールは起動できません。");

/// Finds a program on PATH; empty when there is none.
using FindProgram = std::function<QString(const QString& name)>;

/// The plan for starting `file` with `arguments`: a native program runs
/// itself, ".exe" runs under wine, a script under the interpreter its "#!"
/// line names, ".hta" in a web window.
LaunchPlan planLaunch(const QString& file, const QStringList& arguments, const FindProgram& findProgram);

/// The interpreter and its optional argument from a "#!" first line; empty
/// when the text does not start with one.
QStringList shebang(const QByteArray& head);

} // namespace tools
