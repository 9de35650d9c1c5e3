#pragma once

// Whether a file holds what the link to it claims: the bytes of a picture of a kind the
// e-book writer knows, or the text of a style sheet. A book takes files from outside its
// source folder only when they pass, so that a link cannot carry any other file of the
// author's machine (a key, a password list) into a book that others read.

#include <string>
#include <string_view>

namespace leaf {

// The media type of the picture that the bytes begin with (PNG, JPEG, GIF, WebP, BMP,
// TIFF, or an SVG document); empty when they begin no such picture.
std::string PictureTypeOfBytes(std::string_view head);

// Whether the text reads as a style sheet: text without control characters other than
// white space, whose top level holds only rules (a non-empty prelude and a block in
// braces), at-rules ended by ';', comments and white space. An empty style sheet reads.
bool LooksLikeStyleSheet(std::string_view text);

// Whether the file at path holds what mediaType (an "image/" type or "text/css") claims:
// a picture of a known kind, or a style sheet. Any other media type is not checked here
// and answers true; a file that is not a regular file, cannot be read or is larger than
// any style sheet answers false.
bool HoldsWhatItsTypeClaims(const std::string& path, std::string_view mediaType);

}  // namespace leaf
