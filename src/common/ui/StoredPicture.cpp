/*
 * Decodes stored files into pixmaps and icons from memory, after one size-limited read through
 * StoredFile. A failed read and undecodable bytes both end as a null result, which photo alone
 * turns into an error.
 */
#include "common/ui/StoredPicture.h"

#include "common/failure/VbError.h"
#include "common/files/StoredFile.h"

#include <QBuffer>
#include <QImageReader>

namespace StoredPicture
{

namespace
{

// More than a camera's photo; a larger file is no picture this program shows.
constexpr qint64 kMaxPictureBytes = 256LL * 1024 * 1024;

} // namespace

QPixmap pixmap(const QString& path)
{
    const StoredFile::Contents stored = StoredFile::read(path, kMaxPictureBytes);
    QPixmap picture;
    if (stored.ok()) {
        picture.loadFromData(stored.bytes);
    }
    return picture;
}

QPixmap photo(const QString& path)
{
    QPixmap picture = pixmap(path);
    if (picture.isNull()) {
        Raise(vberr::InvalidPicture, QStringLiteral("ピクチャが不正です。"));
    }
    return picture;
}

QIcon icon(const QString& path)
{
    StoredFile::Contents stored = StoredFile::read(path, kMaxPictureBytes);
    if (!stored.ok()) {
        return {};
    }
    // The buffer works on stored.bytes itself, not on a copy, so stored must outlive buffer and
    // reader.
    QBuffer buffer(&stored.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QIcon result;
    // An icon file with three sizes adds three pixmaps; an image that fails to decode ends the
    // loop but keeps those already added.
    do {
        const QImage image = reader.read();
        if (image.isNull()) {
            break;
        }
        result.addPixmap(QPixmap::fromImage(image));
    } while (reader.jumpToNextImage());
    return result;
}

} // namespace StoredPicture
