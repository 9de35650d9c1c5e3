/*
 * Turns plain text, read as bytes or as UTF-16 of either byte order, into an HTML pre page.
 * XML-special characters become references and tabs become spaces, measured by a column count.
 * Calls go Head, then Convert for each block, then Finish and Tail. Between Convert calls the
 * object keeps the odd byte of a split UTF-16 unit, an unfinished UTF-8 sequence and the column,
 * so a block may end anywhere. UTF-16 output is little-endian and starts with a mark.
 */
#include "filters/text/PlainTextConverter.h"

#include "common/XmlEscape.h"
#include "markup/ByteOrderMark.h"

namespace {

constexpr std::string_view kHead = "<html><body><pre>\n";
constexpr std::string_view kTail = "</pre></body></html>";

// The range a UTF-8 lead byte allows for its first continuation byte (shortest forms
// only, no surrogates, nothing above U+10FFFF).
void FirstContinuationRange(unsigned char lead, unsigned char& low, unsigned char& high) {
    // For example, E0 followed by 9F fails, because E0 9F xx would encode a value below U+0800,
    // which two bytes already hold.
    low = 0x80;
    high = 0xBF;
    if (lead == 0xE0)
        low = 0xA0;
    else if (lead == 0xED)
        high = 0x9F;
    else if (lead == 0xF0)
        low = 0x90;
    else if (lead == 0xF4)
        high = 0x8F;
}

// C0, C1, F5 to FF, ASCII and continuation bytes get 0, so no sequence follows them.
int ContinuationsOf(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF)
        return 1;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 2;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 3;
    return 0;
}

void AppendUnit(std::string& out, char16_t unit) {
    // The low byte comes first, so 0xFEFF comes out as FF FE.
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
}

}  // namespace

CPlainTextConverter::CPlainTextConverter(bool utf16, int tabStop, bool bigEndian)
    : m_utf16(utf16), m_tabStop(tabStop), m_bigEndian(bigEndian) {}

std::string CPlainTextConverter::Head() const {
    std::string head;
    if (m_utf16)
        AppendUnit(head, 0xFEFF);
    Emit(kHead, head);
    return head;
}

std::string CPlainTextConverter::Tail() const {
    std::string tail;
    Emit(kTail, tail);
    return tail;
}

void CPlainTextConverter::Emit(std::string_view ascii, std::string& out) const {
    if (!m_utf16) {
        out.append(ascii);
        return;
    }
    for (char ch : ascii)
        AppendUnit(out, static_cast<char16_t>(static_cast<unsigned char>(ch)));
}

void CPlainTextConverter::ExpandTab(std::string& out) {
    // With a tab stop of 4 and column 6, the tab gives 2 blanks and the column becomes 8; at
    // column 8 it gives 4 blanks.
    const long long blanks = m_tabStop - m_column % m_tabStop;
    for (long long i = 0; i < blanks; ++i)
        Emit(" ", out);
    m_column += blanks;
}

void CPlainTextConverter::Convert(std::string_view bytes, std::string& out) {
    if (!m_utf16) {
        for (char ch : bytes)
            ConvertByte(static_cast<unsigned char>(ch), out);
        return;
    }
    size_t i = 0;
    // A unit split across two blocks joins the odd byte held from the last block with the first
    // byte of this one.
    if (m_haveOddByte && !bytes.empty()) {
        m_haveOddByte = false;
        ConvertUnit(leaf::markup::Utf16Unit(m_oddByte, static_cast<unsigned char>(bytes[0]), m_bigEndian), out);
        i = 1;
    }
    for (; i + 1 < bytes.size(); i += 2)
        ConvertUnit(leaf::markup::Utf16Unit(static_cast<unsigned char>(bytes[i]),
                                            static_cast<unsigned char>(bytes[i + 1]), m_bigEndian),
                    out);
    // The last byte of an odd-length block waits for the next call or for Finish.
    if (i < bytes.size()) {
        m_haveOddByte = true;
        m_oddByte = static_cast<unsigned char>(bytes[i]);
    }
}

void CPlainTextConverter::Finish(std::string& out) {
    if (m_haveOddByte) {
        m_haveOddByte = false;
        // An odd byte left at the end of the text becomes U+FFFD.
        ConvertUnit(0xFFFD, out);
    }
}

void CPlainTextConverter::ConvertByte(unsigned char byte, std::string& out) {
    // A UTF-8 byte-order mark in front of the text stays, but takes no column.
    static constexpr unsigned char kBom[] = {0xEF, 0xBB, 0xBF};
    if (m_matchingBom) {
        if (byte == kBom[m_bomBytes]) {
            out.push_back(static_cast<char>(byte));
            // After the third byte matching stops; the mark goes out as it was and takes no
            // column.
            m_matchingBom = ++m_bomBytes < 3;
            return;
        }
        m_matchingBom = false;
        if (m_bomBytes > 0) {
            // Not a byte-order mark after all: the bytes written begin a sequence that
            // this byte continues or breaks.
            m_lead = kBom[0];
            // For example, EF BB 41 gives seen 1 and left 1, and EF takes a column. 41 then breaks
            // the sequence and adds a column for BB, and A takes a third.
            m_continuationsSeen = static_cast<int>(m_bomBytes) - 1;
            m_continuationsLeft = 2 - m_continuationsSeen;
            ++m_column;
        }
    }

    if (m_continuationsLeft > 0) {
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (m_continuationsSeen == 0)
            FirstContinuationRange(m_lead, low, high);
        if (byte >= low && byte <= high) {
            out.push_back(static_cast<char>(byte));
            ++m_continuationsSeen;
            --m_continuationsLeft;
            return;
        }
        // A broken sequence: each byte after its lead is a character of its own.
        m_column += m_continuationsSeen;
        m_continuationsLeft = 0;
    }

    // A byte with an XML reference is written as that reference and takes one column.
    if (const std::string_view reference = leaf::XmlReference(static_cast<char>(byte)); !reference.empty()) {
        out.append(reference);
        ++m_column;
        return;
    }
    switch (byte) {
    case '\t':
        ExpandTab(out);
        return;
    case '\r':
    case '\n':
        out.push_back(static_cast<char>(byte));
        m_column = 0;
        return;
    default:
        out.push_back(static_cast<char>(byte));
        // Continuation bytes return before the column is counted, so a multi-byte character takes
        // only its lead's one column.
        m_continuationsLeft = ContinuationsOf(byte);
        m_continuationsSeen = 0;
        m_lead = byte;
        break;
    }
    ++m_column;
}

void CPlainTextConverter::ConvertUnit(char16_t unit, std::string& out) {
    // This is read before m_afterHighSurrogate is updated: a low surrogate right after a high one
    // finishes that character and takes no column.
    const bool lowAfterHigh = m_afterHighSurrogate && unit >= 0xDC00 && unit <= 0xDFFF;
    m_afterHighSurrogate = unit >= 0xD800 && unit <= 0xDBFF;
    // Only units below 0x80 are looked up, because casting a larger unit to char would cut it.
    if (const std::string_view reference = unit < 0x80 ? leaf::XmlReference(static_cast<char>(unit)) : "";
        !reference.empty()) {
        // Emit widens the ASCII reference to UTF-16 units.
        Emit(reference, out);
        ++m_column;
        return;
    }
    switch (unit) {
    case u'\t':
        ExpandTab(out);
        return;
    case u'\r':
    case u'\n':
        AppendUnit(out, unit);
        m_column = 0;
        return;
    default:
        AppendUnit(out, unit);
        if (lowAfterHigh)
            return;  // the second half of one character
        break;
    }
    ++m_column;
}
