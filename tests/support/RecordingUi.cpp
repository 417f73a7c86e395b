/*
 * Takes the place of the user interface while a test runs, installing itself on construction and
 * withdrawing on destruction. A request is stored before an answer is looked up, so it can be
 * inspected even when the lookup fails the test. Answers come off the front of a queue per kind of
 * dialog, and an empty queue gives a non-fatal failure plus a cancel-like result, letting the code
 * under test run on.
 */
#include "RecordingUi.h"

#include <gtest/gtest.h>

namespace testsupport
{

RecordingUi::RecordingUi()
{
    platform::setUi(this);
}

// Passes null, so a recorder installed earlier is not put back.
RecordingUi::~RecordingUi()
{
    platform::setUi(nullptr);
    EXPECT_TRUE(m_messageAnswers.empty())
        << "scripted message answers left unused: " << m_messageAnswers.size();
    EXPECT_TRUE(m_fileAnswers.empty()) << "scripted file answers left unused";
    EXPECT_TRUE(m_folderAnswers.empty()) << "scripted folder answers left unused";
}

QStringList RecordingUi::messageTexts() const
{
    QStringList out;
    for (const auto& m : messages) {
        out << m.text;
    }
    return out;
}

// Forgets the requests only: scripted answers and the open result stay in force.
void RecordingUi::clear()
{
    messages.clear();
    fileRequests.clear();
    fontRequests.clear();
    colorRequests.clear();
    folderRequests.clear();
    opened.clear();
}

platform::MsgResult RecordingUi::messageBox(const platform::MessageRequest& request)
{
    messages.push_back(request);
    // A scripted answer is used even for an OK-only box. With one Cancel queued, an OK-only box
    // shown first takes it, and a following choice box fails as unscripted.
    if (!m_messageAnswers.empty()) {
        const auto a = m_messageAnswers.front();
        m_messageAnswers.pop_front();
        return a;
    }
    if (request.buttons == platform::MsgButtons::OK) {
        return platform::MsgResult::OK;
    }
    ADD_FAILURE() << "unscripted message box: " << request.text.toStdString();
    return platform::MsgResult::Cancel;
}

std::optional<QString> RecordingUi::fileDialog(const platform::FileDialogRequest& request)
{
    fileRequests.push_back(request);
    if (m_fileAnswers.empty()) {
        ADD_FAILURE() << "unscripted file dialog: " << request.title.toStdString();
        return std::nullopt;
    }
    // A queued nullopt means the user cancelled, which is not a failure. The value is copied out
    // first because pop_front destroys the element.
    const bool chosen = m_fileAnswers.front().has_value();
    const QString path = chosen ? *m_fileAnswers.front() : QString();
    m_fileAnswers.pop_front();
    return chosen ? std::optional<QString>(path) : std::nullopt;
}

std::optional<uint32_t> RecordingUi::colorDialog(uint32_t initial, QObject*)
{
    colorRequests.push_back(initial);
    if (m_colorAnswers.empty()) {
        ADD_FAILURE() << "unscripted colour dialog";
        return std::nullopt;
    }
    auto a = m_colorAnswers.front();
    m_colorAnswers.pop_front();
    return a;
}

std::optional<platform::FontChoice> RecordingUi::fontDialog(const platform::FontChoice& initial, int, int,
                                                            QObject*)
{
    fontRequests.push_back(initial);
    if (m_fontAnswers.empty()) {
        ADD_FAILURE() << "unscripted font dialog";
        return std::nullopt;
    }
    const bool chosen = m_fontAnswers.front().has_value();
    const platform::FontChoice font = chosen ? *m_fontAnswers.front() : platform::FontChoice();
    m_fontAnswers.pop_front();
    return chosen ? std::optional<platform::FontChoice>(font) : std::nullopt;
}

QString RecordingUi::folderDialog(const QString& title, const QString& initialFolder, QObject*)
{
    // Recorded as one string, for example "Title|C:/data".
    folderRequests << title + u'|' + initialFolder;
    if (m_folderAnswers.empty()) {
        ADD_FAILURE() << "unscripted folder dialog";
        return {};
    }
    auto a = m_folderAnswers.front();
    m_folderAnswers.pop_front();
    return a;
}

bool RecordingUi::openExternal(const QUrl& target)
{
    opened.push_back(target);
    // This result is not consumed; it holds until setOpenResult changes it.
    return m_openResult;
}

} // namespace testsupport
