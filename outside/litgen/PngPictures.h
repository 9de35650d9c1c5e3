#pragma once

// Pictures of types that e-book readers need not show (WebP, BMP, TIFF, ...) written as
// PNG, which every reader shows. The picture libraries of the desktop read them (WebP and
// TIFF through their image-format plug-ins).

#include <string>
#include <string_view>

namespace litgen {

// The picture held in `bytes` as a PNG (the first picture of a file that holds several);
// false, and `png` untouched, when the bytes hold no picture those libraries can read.
bool ConvertPictureToPng(std::string_view bytes, std::string& png);

// The same for the picture in the file at `path`; false also when it cannot be read.
bool ConvertPictureFileToPng(const std::string& path, std::string& png);

}  // namespace litgen
