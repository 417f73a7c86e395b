#pragma once

#include <QString>

#include <cstdint>

class QObject;

/// The user's documents folder, the logon user name, colour helpers and a
/// URL test.
namespace mFunction
{

/// The user's documents folder (the desktop's XDG documents folder), or
/// empty when it does not exist. The owner is kept so that callers keep
/// their argument; Qt needs no window to find the folder.
QString GetMyDocumentsFolder(QObject* owner = nullptr);

/// Where a photo picker starts when no folder was used before: the user's
/// pictures folder, else the documents folder, else the home folder.
QString GetPicturesFolder();

/// Where a photo picker starts when the photo it edits gives no folder of
/// its own: the folder of the photo chosen last in this run (every picker of
/// the program alike), while it exists, else GetPicturesFolder().
QString PhotoStartFolder();
/// Remembers the folder of a photo file the driver chose; an empty text
/// forgets it.
void RememberPhotoFolder(const QString& photoFile);

/// The photo kinds the pickers accept (jpg, jpeg, gif, png, bmp): what Qt's
/// image reader and the web view both show on this platform.
/// The open-file dialog's filter for those kinds (description and patterns).
QString PhotoFilter();
/// Whether the file's extension is one of the accepted kinds (any case).
bool IsPhotoKind(const QString& path);
/// The message for a refused file, naming the kinds that are accepted.
QString PhotoKindRefused();

/// The login name of the current user (the password database entry of the
/// real user id, else $USER or $LOGNAME), cut to 255 characters.
QString GetLogonUserName();

/// Upper-case hexadecimal digits, zero-padded to 6; a value needing more
/// digits keeps them all (0x80000005 gives "80000005"). Colours are
/// 0x00BBGGRR, so the six digits read blue, green, red.
QString ColorToHex(int32_t color);

/// True when the text has the form scheme ":" rest, the scheme being an
/// ASCII letter followed by at least one letter, digit, "+", "-" or ".".
/// A drive path ("C:\x") is no URL; neither is an absolute Linux path.
bool IsURL(const QString& text);

int16_t GetRValue(int32_t color);
int16_t GetGValue(int32_t color);
int16_t GetBValue(int32_t color);

} // namespace mFunction

using namespace mFunction;
