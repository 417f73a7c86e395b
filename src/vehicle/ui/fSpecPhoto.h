#pragma once

#include "vehicle/SpecRecord.h"

#include <QDialog>

#include <array>
#include <memory>

class QLineEdit;
class QPushButton;
class cTransparency;

/// One vehicle photo while the vehicle form is open.
struct SpecPhotoEntry {
    QString Title;
    QString File;
    bool operator==(const SpecPhotoEntry&) const = default;
};
using SpecPhotoArray = std::array<SpecPhotoEntry, kPhotoCount>;

/// The photo dialog "スペック写真登録": a title and an image file for each
/// of the six photos. Takes the photos in; photos() gives them back after OK.
class fSpecPhoto final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(fSpecPhoto)

public:
    explicit fSpecPhoto(const SpecPhotoArray& photos, QWidget* parent = nullptr);
    ~fSpecPhoto() override;

    /// The rows as confirmed by OK; the photos given in until then.
    const SpecPhotoArray& photos() const { return m_photos; }

    /// Row `index`'s browse button: the open-file dialog "写真追加".
    void cmdComDlg_Click(int index);
    /// Checks that every file named exists, then keeps the rows and closes.
    void cmdOK_Click();
    void cmdCancel_Click();

    std::array<QLineEdit*, kPhotoCount> txtTitle{};
    std::array<QLineEdit*, kPhotoCount> txtFileName{};
    std::array<QPushButton*, kPhotoCount> cmdComDlg{};
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void Form_Load();

    SpecPhotoArray m_photos;
    std::unique_ptr<cTransparency> m_transparency;
};
