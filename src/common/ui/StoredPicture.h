#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

/// Pictures from stored files (photos, tool icons, skin icons), read through
/// StoredFile: a name in another letter case is found, and a path naming a
/// FIFO, a device or a folder gives no picture without ever being opened.
namespace StoredPicture
{

/// The picture, or a null pixmap when the path names no regular file or the
/// file holds no picture.
QPixmap pixmap(const QString& path);

/// The picture of a photo file that is there; a file that holds no picture
/// raises VbError 481 ("ピクチャが不正です。"), for the trap of the handler that
/// shows it to report.
QPixmap photo(const QString& path);

/// Every image of the file (each size of an icon file), or a null icon.
QIcon icon(const QString& path);

} // namespace StoredPicture
