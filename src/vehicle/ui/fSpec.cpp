/*
 * Shows one vehicle's specification as a form, for a new vehicle or an existing one, and writes it
 * to the vehicle data file. The constructor builds and fills the controls for a new vehicle;
 * LoadRecord, called before the form is shown, turns it into an editor of the given file. The
 * create button runs SaveRecord, which checks the required fields, gathers a SpecRecord and writes
 * it; the form closes only when that worked. While the prefecture list downloads, m_downloading
 * blocks saving and closing, since events are still handled then.
 */
#include "vehicle/ui/fSpec.h"

#include "catalog/mItemEditor.h"
#include "common/failure/NamedFailure.h"
#include "common/failure/Trap.h"
#include "common/files/ProgramFolder.h"
#include "common/files/mFileOperation.h"
#include "common/text/Clock.h"
#include "common/text/Twips.h"
#include "common/text/mFormat.h"
#include "common/ui/DateBox.h"
#include "common/ui/EntryFocus.h"
#include "common/ui/InputButtons.h"
#include "common/ui/StoredTextEdit.h"
#include "common/ui/cTransparency.h"
#include "common/ui/mWndFunction.h"
#include "shell/mRovana.h"
#include "shell/ui/WindowTransparency.h"
#include "vehicle/mCarSensor.h"
#include "vehicle/mVehicleName.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

namespace
{

const QString kCreateCaption = u"スペック新規作成"_s;
const QString kEditCaption = u"スペック編集"_s;

// Digits the odometer box takes: any such number fits a 32-bit integer.
constexpr qsizetype kMaxMileDigits = 9;

QLineEdit* storedLine(QWidget* parent, const QString& name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    // The box owns its validator, so both go together. A validator stops typed and pasted input
    // only; setText bypasses it, which lets LoadRecord show stored text of any kind.
    box->setValidator(new StoredText::Validator(box));
    return box;
}

QComboBox* storedCombo(QWidget* parent, const QString& name, bool editable)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(editable);
    if (editable) {
        // Typed text stays in the edit line and is not added to the list, so the item indexes the
        // prefecture code relies on do not shift.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setValidator(new StoredText::Validator(combo));
    }
    return combo;
}

/// What the odometer box shows of a record: the digits as stored ("007"),
/// or the number for a text the box cannot hold ("12a").
QString DeliveryShown(const SpecRecord& r)
{
    const QString digits = r.Delivery.trimmed();
    // all_of is true for an empty text, so emptiness is tested separately below. The length test
    // comes before toInt, and the compare with DeliveryMile makes the number win when text and
    // number of a record disagree.
    const bool onlyDigits =
        std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digits.isEmpty() && onlyDigits && digits.size() <= kMaxMileDigits &&
        digits.toInt() == r.DeliveryMile) {
        return digits;
    }
    return QString::number(r.DeliveryMile);
}

QString settingsFile()
{
    // Uses the path fixed at start-up, or the ini file in the program folder while none has been
    // set.
    return mRovana::SettingsFile.isEmpty() ? ProgramFolder() + u"/Rovana.ini"_s : mRovana::SettingsFile;
}

/// Start-up fixes the cache's path; before it (tests, tools) it follows the program folder.
QString prefectureFile()
{
    return mRovana::PrefectureFile.isEmpty() ? mCarSensor::PrefectureFile(ProgramFolder())
                                             : mRovana::PrefectureFile;
}

} // namespace

fSpec::fSpec(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_downloadTimeoutMs(mCarSensor::kDefaultTimeoutMs)
{
    setObjectName(u"fSpec"_s);
    setWindowTitle(kCreateCaption);
    setModal(true);
    // The controls must exist and be connected before Form_Load fills them; its changes already
    // run the handlers wired here.
    CreateControls();
    Form_Load();
}

fSpec::~fSpec() = default;

void fSpec::CreateControls()
{
    QFormLayout* left = CreateSpecFields();
    QVBoxLayout* right = CreateDeliveryFields();
    CreateTireFrame();
    right->addWidget(fraTire);

    txtMemo = new QPlainTextEdit(this);
    txtMemo->setObjectName(u"txtMemo"_s);
    txtMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StoredText::LimitMemo(txtMemo);
    right->addWidget(new QLabel(u"メモ："_s, this));
    right->addWidget(txtMemo, 1);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(line);
    layout->addLayout(CreateButtons());

    // Wiring comes last because it uses the controls made by all the steps above, the buttons
    // included.
    WireControls();

    // 8160 x 4620 twips at least; the layout may need more for its fonts.
    resize(sizeHint().expandedTo(QSize(TwipsToPixels(8160), TwipsToPixels(4620))));
}

QFormLayout* fSpec::CreateSpecFields()
{
    txtBrand = storedLine(this, u"txtBrand"_s);
    txtModel = storedLine(this, u"txtModel"_s);
    txtSeries = storedLine(this, u"txtSeries"_s);
    txtProductionYear = storedLine(this, u"txtProductionYear"_s);
    // Replaces the validator set by storedLine with one that takes digits only; the byte limit
    // stays the same.
    txtProductionYear->setValidator(
        new StoredText::Validator(txtProductionYear, StoredText::kMaxValueBytes, true));
    txtEngineCapacity = storedLine(this, u"txtEngineCapacity"_s);
    txtEngineCapacity->setValidator(
        new StoredText::Validator(txtEngineCapacity, StoredText::kMaxValueBytes, true));
    cmbGear = storedCombo(this, u"cmbGear"_s, true);
    cmbTurbo = storedCombo(this, u"cmbTurbo"_s, true);
    cmbGasoline = storedCombo(this, u"cmbGasoline"_s, true);
    cmbPrefecture = storedCombo(this, u"cmbPrefecture"_s, true);

    const std::pair<const char16_t*, QWidget*> rows[] = {
        {u"ブランド(&B)：", txtBrand},        {u"車種名(&M)：", txtModel},
        {u"型式名(&S)：", txtSeries},         {u"年式(&Y)：", txtProductionYear},
        {u"排気量(&C)：", txtEngineCapacity}, {u"ギア(&M)：", cmbGear},
        {u"ターボ(&T)：", cmbTurbo},          {u"燃料種別(&G)：", cmbGasoline},
        {u"都道府県(&P)：", cmbPrefecture},
    };
    auto* left = new QFormLayout;
    for (const auto& [caption, field] : rows) {
        left->addRow(QString::fromUtf16(caption), field);
    }
    return left;
}

QVBoxLayout* fSpec::CreateDeliveryFields()
{
    // Not editable, because the record stores the index of the chosen line and not its text.
    cmbDelivery = storedCombo(this, u"cmbDelivery"_s, false);
    cmbDelivery->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    txtDeliveryMile = new QLineEdit(this);
    txtDeliveryMile->setObjectName(u"txtDeliveryMile"_s);
    // Nine digits are the most that can be typed: 999999999 is below the 32-bit limit of
    // 2147483647, so CurrentRecord can convert typed input without overflow.
    txtDeliveryMile->setValidator(
        new StoredText::Validator(txtDeliveryMile, StoredText::kMaxValueBytes, true, kMaxMileDigits));
    auto* deliveryRow = new QHBoxLayout;
    deliveryRow->addWidget(cmbDelivery);
    deliveryRow->addWidget(txtDeliveryMile);
    deliveryRow->addWidget(new QLabel(u"km"_s, this));

    dtpDate = new DateBox(this);
    dtpDate->setObjectName(u"dtpDate"_s);
    dtpDate->setDateRange(QDate(1601, 1, 1), QDate(9999, 12, 31));
    auto* dateRow = new QFormLayout;
    dateRow->addRow(u"購入年月日(&D)："_s, dtpDate);
    lblDateKept = KeptDate::NewLabel(this);

    auto* right = new QVBoxLayout;
    right->addLayout(deliveryRow);
    right->addLayout(dateRow);
    right->addWidget(lblDateKept);
    return right;
}

void fSpec::CreateTireFrame()
{
    fraTire = new QGroupBox(this);
    fraTire->setObjectName(u"fraTire"_s);
    cmbTire = storedCombo(fraTire, u"cmbTire"_s, false);
    auto* tireLayout = new QVBoxLayout(fraTire);
    tireLayout->addWidget(cmbTire);
    // Each group stands for the item of cmbTire with the same index and for the same entry of
    // SpecRecord::Tires. All groups keep their text while hidden, so saving reads them without
    // switching the combo.
    for (int g = 0; g < kTireGroupCount; ++g) {
        const auto k = static_cast<size_t>(g);
        fraTireDesc[k] = new QFrame(fraTire);
        fraTireDesc[k]->setObjectName(u"fraTireDesc"_s + QString::number(g));
        fraTireDesc[k]->setFrameShape(QFrame::NoFrame);
        const QString n = QString::number(g);
        txtTireMaker[k] = storedLine(fraTireDesc[k], u"txtTireMaker"_s + n);
        txtTireType[k] = storedLine(fraTireDesc[k], u"txtTireType"_s + n);
        txtTireFrontSize[k] = storedLine(fraTireDesc[k], u"txtTireFrontSize"_s + n);
        txtTireRearSize[k] = storedLine(fraTireDesc[k], u"txtTireRearSize"_s + n);
        auto* form = new QFormLayout(fraTireDesc[k]);
        form->setContentsMargins(0, 0, 0, 0);
        form->addRow(u"メーカー"_s, txtTireMaker[k]);
        form->addRow(u"品名"_s, txtTireType[k]);
        form->addRow(u"サイズ(前)"_s, txtTireFrontSize[k]);
        form->addRow(u"サイズ(後)"_s, txtTireRearSize[k]);
        tireLayout->addWidget(fraTireDesc[k]);
        // Matches item 0 of cmbTire, the one selected at first; cmbTire_Click takes over from
        // there.
        fraTireDesc[k]->setVisible(g == 0);
    }
}

QHBoxLayout* fSpec::CreateButtons()
{
    cmdPhotoEntry = new QPushButton(u"写真登録"_s, this);
    cmdPhotoEntry->setObjectName(u"cmdPhotoEntry"_s);
    cmdInput = new QPushButton(u"作成"_s, this);
    cmdInput->setObjectName(u"cmdInput"_s);
    cmdInput->setDefault(true);
    cmdCancel = new QPushButton(u"キャンセル"_s, this);
    cmdCancel->setObjectName(u"cmdCancel"_s);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdPhotoEntry);
    buttons->addStretch(1);
    buttons->addWidget(cmdInput);
    buttons->addWidget(cmdCancel);
    return buttons;
}

void fSpec::WireControls()
{
    for (QLineEdit* box :
         {txtBrand, txtModel, txtSeries, txtProductionYear, txtEngineCapacity, txtDeliveryMile}) {
        EntryFocus::SelectAllOnFocus(box);
    }
    for (size_t g = 0; g < fraTireDesc.size(); ++g) {
        for (QLineEdit* box : {txtTireMaker[g], txtTireType[g], txtTireFrontSize[g], txtTireRearSize[g]}) {
            EntryFocus::SelectAllOnFocus(box);
        }
    }
    EntryFocus::MemoTakesEnter(txtMemo, cmdInput);
    InputButtons::FocusedButtonTakesEnter(this);

    connect(cmdInput, &QPushButton::clicked, this, &fSpec::cmdInput_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &fSpec::cmdCancel_Click);
    connect(cmdPhotoEntry, &QPushButton::clicked, this, &fSpec::cmdPhotoEntry_Click);
    connect(cmbTire, &QComboBox::currentIndexChanged, this, &fSpec::cmbTire_Click);
    // The activated signal comes from a choice by the user only. With currentIndexChanged, filling
    // the list would select the command item at index 0 and start a download by itself.
    connect(cmbPrefecture, &QComboBox::activated, this, &fSpec::cmbPrefecture_Click);
    // Remember what the box holds, so a download that cannot run gives it back.
    connect(cmbPrefecture, &QComboBox::editTextChanged, this, [this](const QString& text) {
        // Picking the command item puts its text into the edit line before activated is sent.
        // Without this test that text would replace the prefecture to be given back.
        if (text != mCarSensor::WebApiItem()) {
            m_prefectureHeld = text;
        }
    });
}

void fSpec::Form_Load()
{
    Trap(u"cSpec.Form_Load"_s, u"スペック作成・編集エラー"_s, [this] {
        m_transparency = MakeWindowTransparency(this);

        mWndFunction::SetNumberOnly(txtEngineCapacity);
        mWndFunction::SetNumberOnly(txtProductionYear);
        mWndFunction::SetNumberOnly(txtDeliveryMile);

        cmbGear->clear();
        cmbGear->addItems({u"AT"_s, u"MT"_s});
        cmbGear->setCurrentIndex(0);
        cmbTurbo->clear();
        cmbTurbo->addItems({u"ターボなし"_s, u"ターボ付き"_s});
        cmbTurbo->setCurrentIndex(0);

        cmbGasoline->clear();
        mItemEditor::GetItemList(u"ガソリン"_s);
        for (const mItemEditor::CatalogItem& item : mItemEditor::ItemList) {
            cmbGasoline->addItem(item.Name);
        }
        // With no catalog items there is nothing to select, so the index is -1 and the box starts
        // blank; MissingField then asks for a fuel type.
        cmbGasoline->setCurrentIndex(cmbGasoline->count() > 0 ? 0 : -1);

        txtDeliveryMile->setText(u"0"_s);
        cmbDelivery->clear();
        cmbDelivery->addItems({u"納車時の距離"_s, u"集計開始距離"_s});
        cmbDelivery->setCurrentIndex(0);

        dtpDate->setDate(Clock::today());

        cmbTire->clear();
        cmbTire->addItems(
            {u"夏用タイヤ"_s, u"夏用ホイール"_s, u"スタッドレスタイヤ"_s, u"スタッドレス用ホイール"_s});
        cmbTire->setCurrentIndex(0);
        // Called directly as well, so that the visible group fits the combo even when setting
        // index 0 changes nothing and sends no signal.
        cmbTire_Click();

        cmbPrefecture->clear();
        // The command item has to be at index 0, since cmbPrefecture_Click recognizes it by that
        // position. It is deselected at once so that the box does not show it as a prefecture;
        // without a cached list it remains the sole entry.
        cmbPrefecture->addItem(mCarSensor::WebApiItem());
        cmbPrefecture->setCurrentIndex(-1);
        SetPrefectureList();
    });
}

void fSpec::LoadRecord(const SpecRecord& r, const QString& file)
{
    // Tested before anything is changed, so a record with an index outside the two items of
    // cmbDelivery raises an error and leaves the form as it was.
    if (r.DeliveryIndex < 0 || r.DeliveryIndex >= cmbDelivery->count()) {
        Raise(vberr::InvalidCall);
    }
    // SaveRecord writes back to this path instead of deriving one from the model name.
    m_editFile = file;
    setWindowTitle(kEditCaption);
    cmdInput->setText(u"編集"_s);

    txtBrand->setText(r.Brand);
    txtModel->setText(r.Model);
    // The model name is also the name of the folder and file, and saving an edit does not rename
    // them, so it cannot be changed here. A disabled box still returns its text to CurrentRecord.
    txtModel->setEnabled(false);
    txtSeries->setText(r.Series);
    txtEngineCapacity->setText(r.EngineCapacity);
    txtProductionYear->setText(r.ProductionYear);
    // The combos get their stored text through the edit line, so a value that is not among the
    // list items is shown and saved unchanged.
    cmbGear->setEditText(r.Gear);
    cmbGasoline->setEditText(r.Gasoline);
    cmbTurbo->setEditText(r.Turbo);
    m_storedDelivery = r.Delivery;
    // Both forms of the odometer value are remembered: comparing the box with the shown one later
    // tells whether the driver changed it, and the stored one is what goes back if not.
    m_shownDelivery = DeliveryShown(r);
    txtDeliveryMile->setText(m_shownDelivery);
    cmbDelivery->setCurrentIndex(r.DeliveryIndex);
    m_keptDate.Show(dtpDate, lblDateKept, r.PurchaseDate, u"購入年月日"_s);
    cmbPrefecture->setEditText(r.Prefecture);
    txtMemo->setPlainText(StoredText::StoredToMemo(r.Memo));
    for (size_t g = 0; g < fraTireDesc.size(); ++g) {
        const TireSet& t = r.Tires[g];
        txtTireMaker[g]->setText(t.Maker);
        txtTireType[g]->setText(t.Type);
        txtTireFrontSize[g]->setText(t.FrontSize);
        txtTireRearSize[g]->setText(t.RearSize);
    }
    // Photos have no controls on this form. They are held in SpecPhoto, which the photo dialog
    // replaces and CurrentRecord reads.
    for (size_t i = 0; i < SpecPhoto.size(); ++i) {
        SpecPhoto[i] = {r.PhotoTitle[i], r.PhotoFile[i]};
    }
    cmbTire->setCurrentIndex(0);
}

SpecRecord fSpec::CurrentRecord() const
{
    SpecRecord r;
    r.Brand = txtBrand->text();
    r.Model = txtModel->text();
    r.Series = txtSeries->text();
    r.ProductionYear = txtProductionYear->text();
    r.EngineCapacity = txtEngineCapacity->text();
    r.Gear = cmbGear->currentText();
    r.Turbo = cmbTurbo->currentText();
    r.Gasoline = cmbGasoline->currentText();
    // Typed input has at most nine digits, and a longer number shown by LoadRecord came from a
    // 32-bit value, so the conversion fits. A blank box would give 0, but SaveRecord has turned
    // that down before.
    r.DeliveryMile = txtDeliveryMile->text().trimmed().toInt();
    // An untouched box must not rewrite the file's text. If the record holds "12a" with the number
    // 12, the box shows "12" and "12a" is saved again; once the box is changed to "15", "15" is
    // saved.
    r.Delivery = isEditMode() && txtDeliveryMile->text() == m_shownDelivery ? m_storedDelivery
                                                                            : txtDeliveryMile->text();
    r.DeliveryIndex = cmbDelivery->currentIndex();
    // The kept date set up by LoadRecord decides the text together with the date box, so the box
    // is not read directly here.
    r.PurchaseDate = m_keptDate.ToStore(dtpDate);
    r.Prefecture = cmbPrefecture->currentText();
    r.Memo = StoredText::MemoToStored(txtMemo->toPlainText());
    for (size_t i = 0; i < SpecPhoto.size(); ++i) {
        r.PhotoTitle[i] = SpecPhoto[i].Title;
        r.PhotoFile[i] = SpecPhoto[i].File;
    }
    for (size_t g = 0; g < fraTireDesc.size(); ++g) {
        r.Tires[g] = {txtTireMaker[g]->text(), txtTireType[g]->text(), txtTireFrontSize[g]->text(),
                      txtTireRearSize[g]->text()};
    }
    return r;
}

std::optional<fSpec::Missing> fSpec::MissingField() const
{
    auto blank = [](const QString& text) { return text.trimmed().isEmpty(); };
    // In the order the form is checked: the first blank one is named.
    const std::tuple<QString, const char16_t*, QWidget*> required[] = {
        {txtBrand->text(), u"ブランドが未入力です", txtBrand},
        {txtModel->text(), u"車種名が未入力です。", txtModel},
        {txtSeries->text(), u"型式名が未入力です。", txtSeries},
        {txtProductionYear->text(), u"年式が未入力です。", txtProductionYear},
        {txtEngineCapacity->text(), u"排気量が未入力です。", txtEngineCapacity},
        {cmbGear->currentText(), u"ギアが未入力です。", cmbGear},
        {cmbTurbo->currentText(), u"ターボが未入力です。", cmbTurbo},
        {cmbGasoline->currentText(), u"燃料種別が未入力です。", cmbGasoline},
        {txtDeliveryMile->text(), u"納車時又は開始日のの距離が未入力です。", txtDeliveryMile},
    };
    // Blanks count as missing. Tires, memo, photos and the purchase date are not in the list and
    // may stay empty.
    for (const auto& [text, message, field] : required) {
        if (blank(text)) {
            return Missing{QString::fromUtf16(message), field};
        }
    }
    // The command item is not a prefecture.
    if (blank(cmbPrefecture->currentText()) ||
        cmbPrefecture->currentText().trimmed() == mCarSensor::WebApiItem()) {
        return Missing{u"現住所(都道府県)が未入力です。"_s, cmbPrefecture};
    }
    return std::nullopt;
}

bool fSpec::PrepareNewVehicleFolder(const SpecRecord& r, QString& target, QString& createdFolder)
{
    // With an empty data folder the path would become "/" plus the model name, a folder at the
    // root of the file system.
    if (mRovana::DataFolder.isEmpty()) {
        Raise(vberr::PathNotFound);
    }
    const mVehicleName::NameCheck check = mVehicleName::CheckNewVehicle(mRovana::DataFolder, r.Model);
    if (check != mVehicleName::NameCheck::Ok) {
        MsgBox(mVehicleName::NameCheckMessage(check, r.Model), platform::MsgIcon::Exclamation,
               platform::MsgButtons::OK, {}, 0, this);
        txtModel->setFocus();
        return false;
    }
    const QString folder = mVehicleName::NewVehicleFolder(mRovana::DataFolder, r.Model);
    // Noted before the folder is made, since afterwards a new one looks like an old one.
    // SaveRecord removes the folder after a failed write only if it is named here, so one that was
    // there before is left alone.
    if (!FolderExists(folder)) {
        createdFolder = folder;
    }
    // MakeFolder gets its own variable, which it may change, and its result is what the message
    // and the file path use.
    QString made = folder;
    if (!MakeFolder(made)) {
        MsgBox(u"フォルダ　"_s + made + u"　が作成できなかったのでデータファイルが作成できませんでした。"_s,
               platform::MsgIcon::Critical, platform::MsgButtons::OK, {}, 0, this);
        return false;
    }
    // No separator is added here, so the path depends on "made" ending in "/" after MakeFolder.
    target = made + r.Model + u".rvd"_s;
    return true;
}

void fSpec::ReportWriteFailure(const mSpecFile::WriteResult& result, const SpecRecord& r,
                               const QString& target)
{
    switch (result.failure) {
    case mSpecFile::WriteResult::Failure::None:
        break;
    // CheckNewVehicle has already looked for the file, but it can appear between that check and
    // the write. The driver gets the same message in both cases, and the form stays open for
    // another name.
    case mSpecFile::WriteResult::Failure::Exists:
        MsgBox(mVehicleName::NameCheckMessage(mVehicleName::NameCheck::Exists, r.Model),
               platform::MsgIcon::Exclamation, platform::MsgButtons::OK, {}, 0, this);
        break;
    // The writer's own reason comes first. Without one, a known key is named, so section "A" and
    // key "B" give "[A] の B を保存できませんでした。"; without a key the general sentence is used.
    case mSpecFile::WriteResult::Failure::Key:
    case mSpecFile::WriteResult::Failure::Prepare:
    case mSpecFile::WriteResult::Failure::Replace: {
        // Said by the save's trap, beneath the form's text.
        const QString reason = !result.reason.isEmpty() ? result.reason
                               : result.key.isEmpty() ? u"データファイルを保存できませんでした。"_s
                                                      : u"["_s + result.section + u"] の "_s + result.key +
                                                            u" を保存できませんでした。"_s;
        Raise(vberr::SaveError, NamedFailure::SaveFailure(target, reason));
    }
    }
}

// Returns true only when the file has been written. False means that the driver has been told and
// the form stays open; other failures leave as an error for the trap in cmdInput_Click.
bool fSpec::SaveRecord()
{
    if (const std::optional<Missing> missing = MissingField()) {
        MsgBox(missing->message, platform::MsgIcon::None, platform::MsgButtons::OK, {}, 0, this);
        // The driver fills in what the message names.
        missing->field->setFocus();
        return false;
    }
    const SpecRecord r = CurrentRecord();
    // Holds the file to write when editing; for a new vehicle PrepareNewVehicleFolder fills it in.
    QString target = m_editFile;
    QString createdFolder;
    if (!isEditMode() && !PrepareNewVehicleFolder(r, target, createdFolder)) {
        return false;
    }
    // The last argument is true for a new vehicle and false for an edit, where the file is
    // expected to be there already.
    const mSpecFile::WriteResult result = mSpecFile::WriteSpecData(r, target, !isEditMode());
    if (result.ok()) {
        // Set only after a successful write, since cSpec::NewData opens the file it gets from the
        // form.
        m_savedFile = target;
        return true;
    }
    // Nothing half-written stays behind: the file is as it was, and a folder
    // made for this vehicle goes again while it is still empty.
    if (!createdFolder.isEmpty()) {
        // Has to run before ReportWriteFailure, which can raise an error and skip what follows.
        // rmdir removes empty folders only, so a folder that has gained content meanwhile stays.
        QDir().rmdir(createdFolder);
    }
    ReportWriteFailure(result, r, target);
    return false;
}

void fSpec::cmdInput_Click()
{
    // Asked before anything is read from the controls, so a held-back save neither shows a message
    // nor touches the disk.
    if (DateBox::HoldsBackSave(this)) {
        return;
    }
    if (m_downloading) {
        return;
    }
    // The window title heads the error message, so it tells creating from editing. An error raised
    // in SaveRecord skips accept, and the form stays open with its input.
    Trap(u"cSpec.cmdInput_Click"_s, windowTitle() + u"　エラー"_s, [this] {
        if (SaveRecord()) {
            accept();
        }
    });
}

void fSpec::cmdCancel_Click()
{
    reject();
}

void fSpec::reject()
{
    // The download's wait runs the event loop; the form stays until it ends.
    if (m_downloading) {
        // Disabling the cancel button is not enough, because the Esc key calls reject without it.
        // Closing now would let the form be destroyed while cmbPrefecture_Click is still waiting
        // inside it.
        return;
    }
    QDialog::reject();
}

void fSpec::closeEvent(QCloseEvent* event)
{
    if (m_downloading) {
        // The window system's close request is turned down here for the same wait; ignoring the
        // event keeps the window open.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void fSpec::cmdPhotoEntry_Click()
{
    // The dialog's list is taken over only when it is confirmed, so cancelling leaves SpecPhoto as
    // it was. Nothing reaches the file until the form itself is saved.
    fSpecPhoto dialog(SpecPhoto, this);
    if (dialog.exec() == QDialog::Accepted) {
        SpecPhoto = dialog.photos();
    }
}

void fSpec::cmbTire_Click()
{
    Trap(u"cSpec.cmbTire_Click"_s, u"スペック　タイヤ＆ホイールデータ呼び出しエラー"_s, [this] {
        // An index of -1, as while the combo is being cleared, matches no group and hides them
        // all.
        const int shown = cmbTire->currentIndex();
        for (int g = 0; g < kTireGroupCount; ++g) {
            fraTireDesc[static_cast<size_t>(g)]->setVisible(g == shown);
        }
    });
}

void fSpec::SetPrefectureList()
{
    const std::optional<QStringList> names = mCarSensor::ReadPrefectureCache(prefectureFile());
    // Without a readable cache the list stays as it is, so the command item set by Form_Load
    // remains available for a download.
    if (!names) {
        return;
    }
    cmbPrefecture->clear();
    cmbPrefecture->addItem(mCarSensor::WebApiItem());
    cmbPrefecture->addItems(*names);
    // Index 0 is the command item, so the first prefecture is at 1: three names fill 1 to 3. This
    // default is replaced when LoadRecord sets the stored prefecture afterwards.
    cmbPrefecture->setCurrentIndex(names->isEmpty() ? -1 : 1);
}

void fSpec::cmbPrefecture_Click(int index)
{
    // An ordinary prefecture needs no action, as the combo already shows it. The second test keeps
    // a download from being started inside the wait of another.
    if (index != 0 || m_downloading) {
        return;
    }
    // Must come before the download call, because the flag and the disabled buttons are what stop
    // the events handled during its wait from saving or closing the form.
    setBusy(true);
    const mCarSensor::DownloadOutcome out =
        mCarSensor::GetPrefectureList(settingsFile(), prefectureFile(), m_downloadTimeoutMs);
    setBusy(false);
    if (out.result == mCarSensor::DownloadResult::Ok) {
        // The outcome carries no names here; they are read back from the cache file. The first
        // prefecture is selected, not the one held before.
        SetPrefectureList();
        return;
    }
    // The command item is no prefecture: the box shows what it held before.
    const QString held = m_prefectureHeld;
    // The held text was copied first because setting the index below changes the edit line and so
    // overwrites m_prefectureHeld. A text that is not in the list gives -1.
    const int at = held.isEmpty() ? -1 : cmbPrefecture->findText(held, Qt::MatchExactly);
    cmbPrefecture->setCurrentIndex(at > 0 ? at : -1);
    // Sets the text again because index -1 blanks the box; a prefecture the driver typed that is
    // not in the list comes back this way.
    cmbPrefecture->setEditText(held);
}

void fSpec::setBusy(bool busy)
{
    m_downloading = busy;
    for (QWidget* w : std::initializer_list<QWidget*>{cmdInput, cmdCancel, cmdPhotoEntry, cmbPrefecture}) {
        w->setEnabled(!busy);
    }
    // A disabled widget loses the keyboard focus, so it is put back on the box where the download
    // was started.
    if (!busy) {
        cmbPrefecture->setFocus();
    }
}
