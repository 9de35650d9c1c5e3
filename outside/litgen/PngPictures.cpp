/*
 * Decodes with Qt's image reader from a buffer that wraps the caller's bytes without copying, then
 * encodes the result as PNG into a second buffer; png is assigned only after every step succeeds.
 */
#include "outside/litgen/PngPictures.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <fstream>
#include <iterator>
#include <limits>

namespace litgen {

bool ConvertPictureToPng(std::string_view bytes, std::string& png) {
    // QByteArray sizes are qsizetype, so larger inputs cannot be wrapped.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<qsizetype>::max()))
        return false;
    // The raw data is not copied; bytes outlive data because both end with this call.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer source(&data);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&source);
    QImage picture;
    if (!reader.read(&picture) || picture.isNull())
        return false;
    QByteArray written;
    QBuffer target(&written);
    // An empty PNG counts as a failure.
    if (!target.open(QIODevice::WriteOnly) || !picture.save(&target, "PNG") || written.isEmpty())
        return false;
    png.assign(written.constData(), static_cast<size_t>(written.size()));
    return true;
}

bool ConvertPictureFileToPng(const std::string& path, std::string& png) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // bad() tells a read error apart from the normal end of the file.
    return !file.bad() && ConvertPictureToPng(bytes, png);
}

}  // namespace litgen
