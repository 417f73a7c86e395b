#pragma once

#include "common/ui/KeptDate.h"
#include "vehicle/SpecRecord.h"
#include "vehicle/ui/fSpecPhoto.h"

#include <QDialog>

#include <array>
#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QFormLayout;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class cTransparency;

/// The vehicle form. In create mode ("スペック新規作成", as constructed) it
/// makes a new vehicle's folder and vehicle data file in the data folder; in
/// edit mode (LoadRecord) it rewrites the open vehicle's file.
///
/// The form validates everything before its first write, never replaces an
/// existing vehicle, and writes the file whole or not at all; a failure keeps
/// the form open with the user's input. After exec() returns Accepted,
/// SavedFile() is the file written.
class fSpec final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(fSpec)

public:
    explicit fSpec(QWidget* parent = nullptr);
    ~fSpec() override;

    /// Edit mode: caption "スペック編集", button "編集", the model box
    /// disabled, every control and the photos filled from the record of
    /// `file`. A PurchaseDate that is no date is kept as stored and said in
    /// red (lblDateKept) until a date is chosen. Raises a VbError when the
    /// record cannot be shown (a DeliveryIndex other than 0 or 1); nothing
    /// is written then.
    void LoadRecord(const SpecRecord& record, const QString& file);

    bool isEditMode() const { return !m_editFile.isEmpty(); }
    /// The vehicle data file written by the last successful save.
    QString SavedFile() const { return m_savedFile; }
    /// The record as the controls hold it.
    SpecRecord CurrentRecord() const;

    /// Carries the photos between this form and the photo dialog.
    SpecPhotoArray SpecPhoto;

    /// Time the prefecture download may take (tests shorten it).
    void setDownloadTimeout(int ms) { m_downloadTimeoutMs = ms; }
    bool isDownloading() const { return m_downloading; }

    // Handlers, public so that tests can drive the form without a modal loop.
    void cmdInput_Click();
    void cmdCancel_Click();
    void cmdPhotoEntry_Click();
    void cmbTire_Click();
    void cmbPrefecture_Click(int index);
    /// Fills cmbPrefecture from the cached prefecture list.
    void SetPrefectureList();

    QLineEdit* txtBrand = nullptr;
    QLineEdit* txtModel = nullptr;
    QLineEdit* txtSeries = nullptr;
    QLineEdit* txtProductionYear = nullptr;
    QLineEdit* txtEngineCapacity = nullptr;
    QComboBox* cmbGear = nullptr;
    QComboBox* cmbTurbo = nullptr;
    QComboBox* cmbGasoline = nullptr;
    QComboBox* cmbPrefecture = nullptr;
    QComboBox* cmbDelivery = nullptr;
    QLineEdit* txtDeliveryMile = nullptr;
    QDateEdit* dtpDate = nullptr;
    /// Says that the stored purchase date is kept; hidden otherwise.
    QLabel* lblDateKept = nullptr;
    QGroupBox* fraTire = nullptr;
    QComboBox* cmbTire = nullptr;
    std::array<QFrame*, kTireGroupCount> fraTireDesc{};
    std::array<QLineEdit*, kTireGroupCount> txtTireMaker{};
    std::array<QLineEdit*, kTireGroupCount> txtTireType{};
    std::array<QLineEdit*, kTireGroupCount> txtTireFrontSize{};
    std::array<QLineEdit*, kTireGroupCount> txtTireRearSize{};
    QPlainTextEdit* txtMemo = nullptr;
    QPushButton* cmdPhotoEntry = nullptr;
    QPushButton* cmdInput = nullptr;
    QPushButton* cmdCancel = nullptr;

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    QFormLayout* CreateSpecFields();
    QVBoxLayout* CreateDeliveryFields();
    void CreateTireFrame();
    QHBoxLayout* CreateButtons();
    void WireControls();
    void Form_Load();
    /// The first required field left empty: its message and the field.
    struct Missing {
        QString message;
        QWidget* field = nullptr;
    };
    /// Nothing when every required field is filled.
    std::optional<Missing> MissingField() const;
    /// A new vehicle's folder, made if need be, and its data file's path in
    /// `target`; `createdFolder` names the folder when this made it. False
    /// (the user told why) when the name is taken or the folder cannot be made.
    bool PrepareNewVehicleFolder(const SpecRecord& r, QString& target, QString& createdFolder);
    /// A save that failed: a name taken is said here; any other failure is
    /// raised (SaveError, the file and the reason) to the save's trap.
    void ReportWriteFailure(const mSpecFile::WriteResult& result, const SpecRecord& r, const QString& target);
    bool SaveRecord();
    void setBusy(bool busy);

    QString m_editFile;
    QString m_savedFile;
    KeptDate m_keptDate;
    /// The stored Delivery text and what the odometer box showed of it: an
    /// unchanged box writes the stored text back as it was ("007", "12a").
    QString m_storedDelivery;
    QString m_shownDelivery;
    int m_downloadTimeoutMs;
    bool m_downloading = false;
    /// The prefecture the box held before "WebAPIで取得" was chosen.
    QString m_prefectureHeld;
    std::unique_ptr<cTransparency> m_transparency;
};
