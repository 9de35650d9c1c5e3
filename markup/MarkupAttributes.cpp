#include "markup/MarkupAttributes.h"

#include <algorithm>

namespace leaf::markup {
namespace {

template <typename Ch>
bool IsAttributeSpace(Ch ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

template <typename Ch>
bool EqualsHref(std::basic_string_view<Ch> name) {
    static constexpr char kHref[] = "href";
    if (name.size() != 4) {
        return false;
    }
    for (size_t i = 0; i < 4; ++i) {
        Ch ch = name[i];
        if (ch >= 'A' && ch <= 'Z') {
            ch = static_cast<Ch>(ch + ('a' - 'A'));
        }
        if (ch != static_cast<Ch>(kHref[i])) {
            return false;
        }
    }
    return true;
}

// Where one token before joining (a piece) lies in the output: the token it was joined
// into, its offset there and its length. A quoted empty value ("") is a piece of its own
// with nothing in it, marked emptyValue, so that it stands as a token while tokens are
// joined.
struct PieceSpan {
    size_t token = 0;
    size_t offset = 0;
    size_t length = 0;
    bool emptyValue = false;
};

// Cuts the text into pieces and joins them as it goes, straight into the output's
// tokens (whose buffers are reused from the last call), each run of ordinary characters
// appended at once.
template <typename Ch, typename Token, typename TextOf>
class AttributeSplitter {
public:
    AttributeSplitter(std::vector<Token>& out, TextOf textOf) : m_out(out), m_textOf(textOf) {}

    void Split(std::basic_string_view<Ch> text) {
        bool inDouble = false;
        bool inSingle = false;
        const size_t size = text.size();
        for (size_t i = 0; i < size;) {
            const Ch ch = text[i];
            if (!inDouble && !inSingle) {
                if (IsAttributeSpace(ch)) {
                    ClosePiece();
                    ++i;
                } else if (ch == '"' || ch == '\'') {
                    ClosePiece();
                    (ch == '"' ? inDouble : inSingle) = true;
                    ++i;
                } else {
                    size_t end = i + 1;
                    while (end < size && !IsAttributeSpace(text[end]) && text[end] != '"' && text[end] != '\'') {
                        ++end;
                    }
                    Append(text.substr(i, end - i));
                    i = end;
                }
                continue;
            }
            // Inside quotes everything but the own quote is a character of the value.
            const Ch quote = inDouble ? Ch('"') : Ch('\'');
            if (ch != quote) {
                const size_t end = std::min(text.find(quote, i), size);
                Append(text.substr(i, end - i));
                i = end;
                continue;
            }
            ++i;
            if (m_open && Current().back() == '\\' && !ValueBelongsToHref()) {
                Current().back() = ch;  // an escaped quote: part of the value
                continue;
            }
            if (m_open) {
                ClosePiece();
            } else {
                AddEmptyValue();
            }
            inDouble = inSingle = false;
        }
        ClosePiece();
        m_out.resize(m_used);
    }

private:
    std::basic_string<Ch>& Text(size_t token) { return m_textOf(m_out[token]); }
    std::basic_string<Ch>& Current() { return Text(m_piece.token); }

    // Joined to the token before when that ends with '=' (and is no empty value) or the
    // piece begins with '='.
    bool JoinsLast(bool beginsWithEquals) {
        if (m_used == 0) {
            return false;
        }
        const std::basic_string<Ch>& last = Text(m_used - 1);
        return beginsWithEquals || (!m_lastEmptyValue && !last.empty() && last.back() == '=');
    }

    // Starts a piece: in the last token or in a new one.
    void OpenPiece(bool beginsWithEquals, bool emptyValue) {
        if (JoinsLast(beginsWithEquals)) {
            m_piece = {m_used - 1, Text(m_used - 1).size(), 0, emptyValue};
            return;
        }
        if (m_used < m_out.size()) {
            Text(m_used).clear();
        } else {
            m_out.emplace_back();
        }
        m_piece = {m_used, 0, 0, emptyValue};
        ++m_used;
    }

    void Append(std::basic_string_view<Ch> run) {
        if (!m_open) {
            OpenPiece(run.front() == '=', false);
            m_open = true;
        }
        Current().append(run);
        m_piece.length += run.size();
    }

    void ClosePiece() {
        if (!m_open) {
            return;
        }
        m_open = false;
        Closed(m_piece);
    }

    void AddEmptyValue() {
        OpenPiece(false, true);
        Closed(m_piece);
    }

    void Closed(const PieceSpan& piece) {
        m_lastEmptyValue = piece.emptyValue;
        m_beforeLast = m_last;
        m_last = piece;
        ++m_pieces;
    }

    std::basic_string_view<Ch> TextOfPiece(const PieceSpan& piece) {
        return std::basic_string_view<Ch>(Text(piece.token)).substr(piece.offset, piece.length);
    }

    // The attribute whose quoted value is being read: the last piece less a trailing
    // '=', else the piece before it.
    bool ValueBelongsToHref() {
        if (m_pieces == 0 || m_last.emptyValue) {
            return false;
        }
        std::basic_string_view<Ch> name = TextOfPiece(m_last);
        if (!name.empty() && name.back() == '=') {
            name.remove_suffix(1);
        }
        if (name.empty()) {
            if (m_pieces < 2 || m_beforeLast.emptyValue) {
                return false;
            }
            name = TextOfPiece(m_beforeLast);
        }
        return EqualsHref(name);
    }

    std::vector<Token>& m_out;
    TextOf m_textOf;
    size_t m_used = 0;              // tokens of this call
    bool m_open = false;            // a piece with characters is being read (m_piece)
    PieceSpan m_piece;
    bool m_lastEmptyValue = false;  // the last token's last piece was an empty value
    size_t m_pieces = 0;            // pieces closed so far
    PieceSpan m_last;               // the last two of them
    PieceSpan m_beforeLast;
};

}  // namespace

template <typename Ch>
void SplitAttributes(std::basic_string_view<Ch> text, std::vector<std::basic_string<Ch>>& out) {
    const auto textOf = [](std::basic_string<Ch>& token) -> std::basic_string<Ch>& { return token; };
    AttributeSplitter<Ch, std::basic_string<Ch>, decltype(textOf)>(out, textOf).Split(text);
}

void SplitAttributes(std::string_view text, std::vector<CString>& out) {
    const auto textOf = [](CString& token) -> std::string& { return token.str(); };
    AttributeSplitter<char, CString, decltype(textOf)>(out, textOf).Split(text);
}

template <typename Ch>
void FoldPath(std::basic_string<Ch>& path) {
    using View = std::basic_string_view<Ch>;
    for (Ch& ch : path) {
        if (ch == '\\') {
            ch = '/';
        }
    }
    if (path.find(Ch('/')) == std::basic_string<Ch>::npos) {
        return;
    }
    std::vector<View> components;
    const View whole = path;
    size_t start = 0;
    for (;;) {
        const size_t slash = whole.find(Ch('/'), start);
        if (slash == View::npos) {
            components.push_back(whole.substr(start));
            break;
        }
        components.push_back(whole.substr(start, slash - start));
        start = slash + 1;
    }
    const auto isDots = [](View component, size_t count) {
        if (component.size() != count) {
            return false;
        }
        for (Ch ch : component) {
            if (ch != '.') {
                return false;
            }
        }
        return true;
    };

    // "/../" between two slashes drops the component before it, unless that component is
    // the first one: then folding stops and the rest stays as written.
    std::vector<View> folded;
    folded.reserve(components.size());
    bool stopped = false;
    const size_t last = components.size() - 1;
    for (size_t k = 0; k < components.size(); ++k) {
        if (!stopped && k >= 1 && k < last && isDots(components[k], 2)) {
            if (folded.size() >= 2) {
                folded.pop_back();
                continue;
            }
            stopped = true;
        }
        folded.push_back(components[k]);
    }
    // "/./" becomes "/".
    std::basic_string<Ch> result;
    result.reserve(path.size());
    for (size_t k = 0; k < folded.size(); ++k) {
        if (k >= 1 && k + 1 < folded.size() && isDots(folded[k], 1)) {
            continue;
        }
        if (k > 0) {
            result.push_back('/');
        }
        result.append(folded[k]);
    }
    path = std::move(result);
}

template void SplitAttributes<char>(std::string_view, std::vector<std::string>&);
template void SplitAttributes<char16_t>(std::u16string_view, std::vector<std::u16string>&);
template void FoldPath<char>(std::string&);
template void FoldPath<char16_t>(std::u16string&);

}  // namespace leaf::markup
