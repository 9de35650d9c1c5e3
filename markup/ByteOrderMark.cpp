/*
 * Opens markup sources past their byte-order mark, checks whether a source is text at all, and
 * turns a whole source into UTF-8. Each function starts from DetectByteOrderMark on the first
 * bytes, and only UTF-16 sources get special handling.
 */
#include "markup/ByteOrderMark.h"

#include "platform/base/TextEncoding.h"

namespace leaf::markup {

std::optional<ByteOrderMark> OpenPastByteOrderMark(CFile& file, const char* path, UINT openFlags,
                                                   bool passUtf8Mark, CFileException* error) {
    // The qualified call uses CFile's own Open even when `file` is of a derived type.
    if (!file.CFile::Open(path, openFlags & ~static_cast<UINT>(CFile::typeText), error)) {
        return std::nullopt;
    }
    try {
        // The buffer starts zeroed, and a file shorter than the longest mark is detected from the
        // `got` bytes it holds.
        char start[kLongestByteOrderMark] = {};
        const UINT got = file.Read(start, static_cast<UINT>(sizeof start));
        ByteOrderMark mark = DetectByteOrderMark(std::string_view(start, got));
        // When the UTF-8 mark is not to be passed, it is reported as no mark, so the seek goes
        // back to byte 0 and the caller reads the mark bytes itself.
        if (mark.encoding == SourceEncoding::Utf8Marked && !passUtf8Mark) {
            mark = {};
        }
        file.Seek(static_cast<LONGLONG>(mark.length), CFile::begin);
        return mark;
    } catch (CFileException& exception) {
        if (error) {
            *error = exception;
        }
        // Abort closes the file without raising another exception.
        file.Abort();
        return std::nullopt;
    }
}

bool IsTextSourceStart(std::string_view start) {
    const ByteOrderMark mark = DetectByteOrderMark(start);
    start.remove_prefix(mark.length);
    if (!IsUtf16(mark.encoding)) {
        return start.find('\0') == std::string_view::npos;
    }
    // Bytes are taken in pairs, one code unit each; a pair of zero bytes is U+0000, and an odd
    // last byte is not checked.
    for (size_t i = 0; i + 1 < start.size(); i += 2) {
        if (start[i] == '\0' && start[i + 1] == '\0') {
            return false;
        }
    }
    return true;
}

bool IsTextSourceFile(const std::string& path) {
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone)) {
        // An unopenable file counts as text so that its reader reports the failure.
        return true;
    }
    try {
        std::string start(kTextProbeLength, '\0');
        start.resize(file.Read(start.data(), static_cast<UINT>(start.size())));
        file.Close();
        return IsTextSourceStart(start);
    } catch (CFileException&) {
        file.Abort();
        return true;
    }
}

std::string SourceTextAsUtf8(std::string_view bytes) {
    const ByteOrderMark mark = DetectByteOrderMark(bytes);
    bytes.remove_prefix(mark.length);
    if (!IsUtf16(mark.encoding)) {
        return std::string(bytes);
    }
    const bool bigEndian = mark.encoding == SourceEncoding::Utf16BigEndian;
    std::u16string units;
    units.reserve(bytes.size() / 2 + 1);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units.push_back(Utf16Unit(static_cast<unsigned char>(bytes[i]), static_cast<unsigned char>(bytes[i + 1]),
                                  bigEndian));
    }
    // An odd last byte cannot form a unit and becomes U+FFFD.
    if (bytes.size() % 2 != 0) {
        units.push_back(static_cast<char16_t>(kReplacementCharacter));
    }
    return Utf16ToUtf8(units);
}

}  // namespace leaf::markup
