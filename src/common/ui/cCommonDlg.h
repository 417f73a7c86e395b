#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

/// The open, save, colour and font dialogs, configured through properties,
/// shown modally with ShowOpen, ShowSave, ShowColor or ShowFont and read back
/// through the same properties. Create one per dialog, set Form first.
///
/// Properties are getter/setter pairs: the getter carries the property's
/// name (`Filter()`), the setter "set" and the name with its first letter in
/// upper case (`setFilter`, `setFlags` for `flags`). Write-only properties
/// have only the setter, read-only ones only the getter.
///
/// Every dialog goes through platform::ui(); nothing is logged or shown here.
class cCommonDlg final
{
public:
    cCommonDlg();

    /// Description and pattern pairs all joined by "|"; read back unchanged.
    void setFilter(const QString& value) { m_Filter = value; }
    QString Filter() const { return m_Filter; }
    /// The platform's dialog flag bits, handed to the dialog shown.
    void setFlags(int32_t value) { m_flags = value; }
    /// The flag bit that lets an open dialog take only an existing file.
    static constexpr int32_t kFileMustExist = 0x1000;
    void setDialogTitle(const QString& value) { m_DialogTitle = value; }

    void ShowOpen();
    void ShowSave();

    /// Size in characters of the file-name buffer: a preset FileName keeps
    /// MaxFileSize - 1 of them (counted in CP932 bytes, never splitting one).
    void setMaxFileSize(int32_t value) { m_MaxFileSize = value; }
    void setInitDir(const QString& value) { m_InitDir = value; }
    QString FileName() const { return m_FileName; }
    void setFileName(const QString& value) { m_FileName = value; }
    /// 1-based filter pair selected first.
    void setFilterIndex(int16_t value) { m_FilterIndex = value; }
    void setDefaultExt(const QString& value) { m_DefaultExt = value; }
    void setFileTitle(const QString& value) { m_FileTitle = value; }

    void ShowColor();
    /// 0x00BBGGRR
    int32_t Color() const { return m_Color; }
    void setColor(int32_t value) { m_Color = value; }

    void ShowFont();
    bool FontBold() const { return m_FontBold; }
    void setFontBold(bool value) { m_FontBold = value; }
    bool FontItalic() const { return m_FontItalic; }
    void setFontItalic(bool value) { m_FontItalic = value; }
    QString FontName() const { return m_FontName; }
    void setFontName(const QString& value) { m_FontName = value; }
    /// Points.
    int16_t FontSize() const { return m_FontSize; }
    void setFontSize(int16_t value) { m_FontSize = value; }
    bool FontStrikethru() const { return m_FontStrikethru; }
    void setFontStrikethru(bool value) { m_FontStrikethru = value; }
    bool FontUnderline() const { return m_FontUnderline; }
    void setFontUnderline(bool value) { m_FontUnderline = value; }
    /// Largest and smallest point size the font dialog offers; 0 is no limit.
    int32_t Max() const { return m_Max; }
    void setMax(int32_t value) { m_Max = value; }
    int32_t Min() const { return m_Min; }
    void setMin(int32_t value) { m_Min = value; }

    QWidget* Form() const { return m_Form; }
    /// Owner of the dialogs; also copies the form's current font into the
    /// Font properties.
    void setForm(QWidget* form);

    /// True: a cancelled file dialog sets CancelButton and empties FileName.
    bool CancelError() const { return m_CancelError; }
    void setCancelError(bool value) { m_CancelError = value; }

    /// 1 open, 2 save, 3 colour, 4 font; setting it shows that dialog.
    int16_t Action() const { return m_Action; }
    void setAction(int16_t value);

    /// The last dialog was cancelled.
    bool CancelButton() const { return m_CancelButton; }
    /// Extended error code of the last failed colour or font dialog (0 for a cancel).
    int32_t ErrNumber() const { return m_ErrNumber; }
    /// Japanese text for ErrNumber.
    QString ErrDescription() const;
    /// The text for any code.
    static QString ErrDescriptionOf(int32_t number);

private:
    void ShowFileDialog(int16_t action);

    QString m_Filter;
    int32_t m_flags = 0;
    QString m_DialogTitle;
    int32_t m_MaxFileSize = 255;
    QString m_InitDir;
    QString m_FileName;
    int16_t m_FilterIndex = 0;
    QString m_DefaultExt;
    QString m_FileTitle;
    int32_t m_Color = 0;
    bool m_FontBold = false;
    bool m_FontItalic = false;
    QString m_FontName;
    int16_t m_FontSize = 0;
    bool m_FontStrikethru = false;
    bool m_FontUnderline = false;
    int32_t m_Max = 0;
    int32_t m_Min = 0;
    QPointer<QWidget> m_Form;
    bool m_CancelError = false;
    int16_t m_Action = 0;
    bool m_CancelButton = false;
    int32_t m_ErrNumber = 0;
};
