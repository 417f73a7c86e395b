/*
 * Decides how a tool file would be started, without starting it. planLaunch picks a branch by the
 * file type and fills in a program with its arguments, a web window flag or a failure text;
 * scripts depend on shebang to name their interpreter.
 */
#include "ticker/ToolLauncher.h"

#include "common/files/StoredFile.h"
#include "ticker/ToolScan.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tools
{

QStringList shebang(const QByteArray& head)
{
    if (!head.startsWith("#!")) {
        return {};
    }
    QByteArray line = head.mid(2);
    const qsizetype nl = line.indexOf('\n');
    // Without a line break the whole of head is taken as the first line.
    if (nl >= 0) {
        line.truncate(nl);
    }
    // Also removes the CR of a CR LF line end.
    line = line.trimmed();
    // As the kernel reads it: the interpreter, then the rest as one argument.
    const qsizetype gap = line.indexOf(' ') >= 0 ? line.indexOf(' ') : line.indexOf('\t');
    if (line.isEmpty()) {
        return {};
    }
    if (gap < 0) {
        return {QString::fromUtf8(line)};
    }
    QStringList parts{QString::fromUtf8(line.left(gap))};
    const QByteArray rest = line.mid(gap + 1).trimmed();
    if (!rest.isEmpty()) {
        parts.append(QString::fromUtf8(rest));
    }
    return parts;
}

LaunchPlan planLaunch(const QString& file, const QStringList& arguments, const FindProgram& findProgram)
{
    LaunchPlan plan;
    plan.workingFolder = QFileInfo(file).absolutePath();
    const QString type = toolFileType(file);
    if (type == u"hta"_s) {
        plan.webWindow = true;
        return plan;
    }
    if (type == u"exe"_s) {
        // An unset findProgram is treated like a missing wine.
        const QString wine = findProgram ? findProgram(u"wine"_s) : QString();
        if (wine.isEmpty()) {
            plan.failure = kNoWine;
            return plan;
        }
        plan.program = wine;
        plan.arguments = QStringList{file} + arguments;
        return plan;
    }
    if (type == u"js"_s || type == u"vbs"_s || type == u"wsf"_s) {
        QFile f;
        const QStringList interpreter =
            StoredFile::openForReading(f, file) ? shebang(f.read(512)) : QStringList();
        if (interpreter.isEmpty()) {
            plan.failure = kNoScriptHost;
            return plan;
        }
        plan.program = interpreter.first();
        // For "#!/usr/bin/env node" the program is /usr/bin/env and the arguments are node, the
        // file, then the caller's arguments.
        plan.arguments = interpreter.mid(1) + QStringList{file} + arguments;
        return plan;
    }
    if (isNativeProgram(file)) {
        plan.program = file;
        plan.arguments = arguments;
        return plan;
    }
    plan.failure = kUnknownTool;
    return plan;
}

} // namespace tools
