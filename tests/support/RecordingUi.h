#pragma once

#include "common/failure/Platform.h"

#include <QStringList>

#include <deque>
#include <vector>

namespace testsupport
{

/// Stands in for the window layer in tests: records every message and
/// dialog, and answers from scripts given in advance.
///
/// A message box with only an OK button is answered OK unscripted; a box
/// that offers a choice, and any dialog, must be scripted or the test fails.
class RecordingUi final : public platform::Ui
{
public:
    RecordingUi();
    ~RecordingUi() override;

    // Scripts, consumed in order.
    void answerNextMessage(platform::MsgResult answer) { m_messageAnswers.push_back(answer); }
    void answerNextFile(std::optional<QString> path) { m_fileAnswers.push_back(std::move(path)); }
    void answerNextColor(std::optional<uint32_t> c) { m_colorAnswers.push_back(c); }
    void answerNextFont(std::optional<platform::FontChoice> f) { m_fontAnswers.push_back(std::move(f)); }
    void answerNextFolder(const QString& folder) { m_folderAnswers.push_back(folder); }
    void setOpenResult(bool ok) { m_openResult = ok; }

    // What happened.
    std::vector<platform::MessageRequest> messages;
    std::vector<platform::FileDialogRequest> fileRequests;
    std::vector<platform::FontChoice> fontRequests;
    std::vector<uint32_t> colorRequests;
    QStringList folderRequests;
    std::vector<QUrl> opened;

    /// The texts of all messages shown so far.
    QStringList messageTexts() const;
    void clear();

    platform::MsgResult messageBox(const platform::MessageRequest& request) override;
    std::optional<QString> fileDialog(const platform::FileDialogRequest& request) override;
    std::optional<uint32_t> colorDialog(uint32_t initial, QObject* owner) override;
    std::optional<platform::FontChoice> fontDialog(const platform::FontChoice& initial, int minSize,
                                                   int maxSize, QObject* owner) override;
    QString folderDialog(const QString& title, const QString& initialFolder, QObject* owner) override;
    bool openExternal(const QUrl& target) override;

private:
    std::deque<platform::MsgResult> m_messageAnswers;
    std::deque<std::optional<QString>> m_fileAnswers;
    std::deque<std::optional<uint32_t>> m_colorAnswers;
    std::deque<std::optional<platform::FontChoice>> m_fontAnswers;
    std::deque<QString> m_folderAnswers;
    bool m_openResult = true;
};

} // namespace testsupport
