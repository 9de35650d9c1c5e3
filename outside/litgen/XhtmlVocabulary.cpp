/*
 * Holds the vocabulary that a page's elements and attributes are written in as XHTML, and the
 * lookups made in it. Each source element name maps to the element it is written as, where that
 * may stand, what its children may be, a style that does its presentational work, and its own
 * attributes; a name the table lacks gets no rule, and SVG and MathML names are checked against
 * lists of their own. MapAttributes carries one element's attributes across: it keeps those the
 * element may carry with values of the right kind, writes presentational ones as style, and keeps
 * the rest as data- attributes. The long lists are read into hash sets and maps once, on first
 * use, and these hold views into the constant lists rather than copies.
 */
#include "outside/litgen/XhtmlVocabulary.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/base/CString.h"

namespace litgen::xhtml {

namespace {

using C = Content;
using P = Place;

// Own attributes of audio's entry; video lists a longer set of its own (poster, playsinline,
// width, height) rather than this one.
constexpr std::string_view kMedia = "src crossorigin preload autoplay loop muted controls";

// Source name -> rule, in the order of the source names.
struct Entry {
    // The name as the source writes it, lower-cased: the key FindElement looks up.
    std::string_view source;
    // What it is written as: the written name, where it may stand, what its children may be, the
    // style that does the source element's work, the elements it belongs in (li: ul ol menu) and
    // its own attributes, space separated.
    Element element;
};

// Obsolete and presentational names map onto an element that stands: acronym is written abbr,
// strike s, center a div with text-align: center, tt a span in a monospace font, and applet, frame
// and marquee plain divs. FindElement reads the table into a hash map, so the alphabetical order
// only helps a reader find a name; a name put in twice keeps its first entry, since emplace does
// not overwrite.
constexpr Entry kElements[] = {
    {"a", {"a", P::Phrasing, C::Transparent, "", "", "href target download ping rel hreflang type referrerpolicy media name"}},
    {"abbr", {"abbr", P::Phrasing, C::Phrasing, "", "", ""}},
    {"acronym", {"abbr", P::Phrasing, C::Phrasing, "", "", ""}},
    {"address", {"address", P::Flow, C::Flow, "", "", ""}},
    {"applet", {"div", P::Flow, C::Flow, "", "", ""}},
    {"area", {"area", P::Phrasing, C::Empty, "", "", "alt coords shape href target download ping rel referrerpolicy"}},
    {"article", {"article", P::Flow, C::Flow, "", "", ""}},
    {"aside", {"aside", P::Flow, C::Flow, "", "", ""}},
    {"audio", {"audio", P::Phrasing, C::Transparent, "", "", kMedia}},
    {"b", {"b", P::Phrasing, C::Phrasing, "", "", ""}},
    {"base", {"base", P::Head, C::Empty, "", "", "href target"}},
    {"bdi", {"bdi", P::Phrasing, C::Phrasing, "", "", ""}},
    {"bdo", {"bdo", P::Phrasing, C::Phrasing, "", "", ""}},
    {"big", {"span", P::Phrasing, C::Phrasing, "font-size: larger", "", ""}},
    {"blink", {"span", P::Phrasing, C::Phrasing, "", "", ""}},
    {"blockquote", {"blockquote", P::Flow, C::Flow, "", "", "cite"}},
    {"body", {"body", P::Root, C::Flow, "", "", ""}},
    {"br", {"br", P::Phrasing, C::Empty, "", "", ""}},
    {"button", {"button", P::Phrasing, C::Phrasing, "", "", "autofocus disabled form formaction formenctype formmethod formnovalidate formtarget name type value"}},
    {"canvas", {"canvas", P::Phrasing, C::Transparent, "", "", "width height"}},
    {"caption", {"caption", P::Special, C::Flow, "", "table", ""}},
    {"center", {"div", P::Flow, C::Flow, "text-align: center", "", ""}},
    {"cite", {"cite", P::Phrasing, C::Phrasing, "", "", ""}},
    {"code", {"code", P::Phrasing, C::Phrasing, "", "", ""}},
    {"col", {"col", P::Special, C::Empty, "", "colgroup", "span"}},
    {"colgroup", {"colgroup", P::Special, C::ColumnGroup, "", "table", "span"}},
    {"data", {"data", P::Phrasing, C::Phrasing, "", "", "value"}},
    {"dd", {"dd", P::Special, C::Flow, "", "dl", ""}},
    {"del", {"del", P::Phrasing, C::Transparent, "", "", "cite datetime"}},
    {"details", {"details", P::Flow, C::Flow, "", "", "open"}},
    {"dfn", {"dfn", P::Phrasing, C::Phrasing, "", "", ""}},
    {"dialog", {"dialog", P::Flow, C::Flow, "", "", "open"}},
    {"dir", {"ul", P::Flow, C::List, "", "", ""}},
    {"div", {"div", P::Flow, C::Flow, "", "", ""}},
    {"dl", {"dl", P::Flow, C::DefinitionList, "", "", ""}},
    {"dt", {"dt", P::Special, C::Phrasing, "", "dl", ""}},
    {"em", {"em", P::Phrasing, C::Phrasing, "", "", ""}},
    {"embed", {"embed", P::Phrasing, C::Empty, "", "", "src type width height"}},
    {"fieldset", {"fieldset", P::Flow, C::Flow, "", "", "disabled form name"}},
    {"figcaption", {"figcaption", P::Special, C::Flow, "", "figure", ""}},
    {"figure", {"figure", P::Flow, C::Flow, "", "", ""}},
    {"font", {"span", P::Phrasing, C::Phrasing, "", "", ""}},
    {"footer", {"footer", P::Flow, C::Flow, "", "", ""}},
    {"form", {"form", P::Flow, C::Flow, "", "", "accept-charset action autocomplete enctype method name novalidate target"}},
    {"frame", {"div", P::Flow, C::Flow, "", "", ""}},
    {"frameset", {"div", P::Flow, C::Flow, "", "", ""}},
    {"h1", {"h1", P::Flow, C::Phrasing, "", "", ""}},
    {"h2", {"h2", P::Flow, C::Phrasing, "", "", ""}},
    {"h3", {"h3", P::Flow, C::Phrasing, "", "", ""}},
    {"h4", {"h4", P::Flow, C::Phrasing, "", "", ""}},
    {"h5", {"h5", P::Flow, C::Phrasing, "", "", ""}},
    {"h6", {"h6", P::Flow, C::Phrasing, "", "", ""}},
    {"head", {"head", P::Root, C::Flow, "", "", ""}},
    {"header", {"header", P::Flow, C::Flow, "", "", ""}},
    {"hgroup", {"hgroup", P::Flow, C::Flow, "", "", ""}},
    {"hr", {"hr", P::Flow, C::Empty, "", "", ""}},
    {"html", {"html", P::Root, C::Flow, "", "", ""}},
    {"i", {"i", P::Phrasing, C::Phrasing, "", "", ""}},
    {"iframe", {"iframe", P::Phrasing, C::Empty, "", "", "src srcdoc name sandbox allow allowfullscreen width height referrerpolicy loading"}},
    {"ilayer", {"div", P::Flow, C::Flow, "", "", ""}},
    {"image", {"img", P::Phrasing, C::Empty, "", "", "alt src srcset sizes crossorigin usemap ismap width height referrerpolicy decoding loading"}},
    {"img", {"img", P::Phrasing, C::Empty, "", "", "alt src srcset sizes crossorigin usemap ismap width height referrerpolicy decoding loading"}},
    {"input", {"input", P::Phrasing, C::Empty, "", "", "accept alt autocomplete autofocus checked dirname disabled form formaction formenctype formmethod formnovalidate formtarget list max maxlength min minlength multiple name pattern placeholder readonly required size src step type value width height"}},
    {"ins", {"ins", P::Phrasing, C::Transparent, "", "", "cite datetime"}},
    {"kbd", {"kbd", P::Phrasing, C::Phrasing, "", "", ""}},
    {"label", {"label", P::Phrasing, C::Phrasing, "", "", "for form"}},
    {"layer", {"div", P::Flow, C::Flow, "", "", ""}},
    {"legend", {"legend", P::Special, C::Phrasing, "", "fieldset", ""}},
    {"li", {"li", P::Special, C::Flow, "", "ul ol menu", "value"}},
    {"link", {"link", P::Head, C::Empty, "", "", "href crossorigin rel media hreflang type sizes referrerpolicy integrity as"}},
    {"listing", {"pre", P::Flow, C::Phrasing, "", "", ""}},
    {"main", {"main", P::Flow, C::Flow, "", "", ""}},
    {"map", {"map", P::Phrasing, C::Transparent, "", "", "name"}},
    {"mark", {"mark", P::Phrasing, C::Phrasing, "", "", ""}},
    {"marquee", {"div", P::Flow, C::Flow, "", "", ""}},
    {"math", {"math", P::Phrasing, C::Foreign, "", "", ""}},
    {"menu", {"menu", P::Flow, C::List, "", "", ""}},
    {"meta", {"meta", P::Head, C::Empty, "", "", "name http-equiv content charset"}},
    {"meter", {"meter", P::Phrasing, C::Phrasing, "", "", "value min max low high optimum"}},
    {"multicol", {"div", P::Flow, C::Flow, "", "", ""}},
    {"nav", {"nav", P::Flow, C::Flow, "", "", ""}},
    {"nobr", {"span", P::Phrasing, C::Phrasing, "white-space: nowrap", "", ""}},
    {"noframes", {"div", P::Flow, C::Flow, "", "", ""}},
    {"noscript", {"div", P::Flow, C::Flow, "", "", ""}},
    {"object", {"object", P::Phrasing, C::Transparent, "", "", "data type name usemap form width height"}},
    {"ol", {"ol", P::Flow, C::List, "", "", "reversed start type"}},
    {"optgroup", {"optgroup", P::Special, C::Select, "", "select", "disabled label"}},
    {"option", {"option", P::Special, C::Text, "", "select optgroup datalist", "disabled label selected value"}},
    {"output", {"output", P::Phrasing, C::Phrasing, "", "", "for form name"}},
    {"p", {"p", P::Flow, C::Phrasing, "", "", ""}},
    {"param", {"param", P::Special, C::Empty, "", "object", "name value"}},
    {"plaintext", {"pre", P::Flow, C::Phrasing, "", "", ""}},
    {"pre", {"pre", P::Flow, C::Phrasing, "", "", ""}},
    {"progress", {"progress", P::Phrasing, C::Phrasing, "", "", "value max"}},
    {"q", {"q", P::Phrasing, C::Phrasing, "", "", "cite"}},
    {"rp", {"rp", P::Special, C::Text, "", "ruby", ""}},
    {"rt", {"rt", P::Special, C::Phrasing, "", "ruby", ""}},
    {"ruby", {"ruby", P::Phrasing, C::Phrasing, "", "", ""}},
    {"s", {"s", P::Phrasing, C::Phrasing, "", "", ""}},
    {"samp", {"samp", P::Phrasing, C::Phrasing, "", "", ""}},
    {"script", {"script", P::Phrasing, C::Text, "", "", "src type async defer crossorigin integrity nomodule referrerpolicy"}},
    {"section", {"section", P::Flow, C::Flow, "", "", ""}},
    {"select", {"select", P::Phrasing, C::Select, "", "", "autocomplete autofocus disabled form multiple name required size"}},
    {"small", {"small", P::Phrasing, C::Phrasing, "", "", ""}},
    {"source", {"source", P::Special, C::Empty, "", "audio video picture", "src type srcset sizes media"}},
    {"span", {"span", P::Phrasing, C::Phrasing, "", "", ""}},
    {"strike", {"s", P::Phrasing, C::Phrasing, "", "", ""}},
    {"strong", {"strong", P::Phrasing, C::Phrasing, "", "", ""}},
    {"style", {"style", P::Head, C::Text, "", "", "media"}},
    {"sub", {"sub", P::Phrasing, C::Phrasing, "", "", ""}},
    {"summary", {"summary", P::Special, C::Phrasing, "", "details", ""}},
    {"sup", {"sup", P::Phrasing, C::Phrasing, "", "", ""}},
    {"svg", {"svg", P::Phrasing, C::Foreign, "", "", ""}},
    {"table", {"table", P::Flow, C::Table, "", "", "border"}},
    {"tbody", {"tbody", P::Special, C::RowGroup, "", "table", ""}},
    {"td", {"td", P::Special, C::Flow, "", "tr", "colspan rowspan headers"}},
    {"textarea", {"textarea", P::Phrasing, C::Text, "", "", "autocomplete autofocus cols dirname disabled form maxlength minlength name placeholder readonly required rows wrap"}},
    {"tfoot", {"tfoot", P::Special, C::RowGroup, "", "table", ""}},
    {"th", {"th", P::Special, C::Flow, "", "tr", "colspan rowspan headers scope abbr"}},
    {"thead", {"thead", P::Special, C::RowGroup, "", "table", ""}},
    {"time", {"time", P::Phrasing, C::Phrasing, "", "", "datetime"}},
    {"title", {"title", P::Head, C::Text, "", "", ""}},
    {"tr", {"tr", P::Special, C::Row, "", "table thead tbody tfoot", ""}},
    {"track", {"track", P::Special, C::Empty, "", "audio video", "default kind label src srclang"}},
    {"tt", {"span", P::Phrasing, C::Phrasing, "font-family: monospace", "", ""}},
    {"u", {"u", P::Phrasing, C::Phrasing, "", "", ""}},
    {"ul", {"ul", P::Flow, C::List, "", "", ""}},
    {"var", {"var", P::Phrasing, C::Phrasing, "", "", ""}},
    {"video", {"video", P::Phrasing, C::Transparent, "", "", "src crossorigin poster preload autoplay playsinline loop muted controls width height"}},
    {"wbr", {"wbr", P::Phrasing, C::Empty, "", "", ""}},
    {"xmp", {"pre", P::Flow, C::Phrasing, "", "", ""}},
};

// Compared whole and with case, so IsDiscarded must be given the lower-cased name.
constexpr std::string_view kDiscarded[] = {"basefont", "isindex", "keygen", "nextid", "spacer"};

// Begins and ends with a space; ForEachWord skips the empty words this gives, so the padding adds
// no name to KindsOf's map.
constexpr std::string_view kGlobalAttributes =
    " id class style title lang dir tabindex accesskey hidden contenteditable draggable spellcheck translate"
    " role xml:lang xml:space xml:base epub:type ";

// The attributes that stand for "on" by being there; XHTML writes them with their own
// name as the value (checked="checked"), which is the only value besides the empty one
// that means it, whatever value the source gave.
constexpr std::string_view kBooleanAttributes =
    "allowfullscreen async autofocus autoplay checked controls default defer disabled formnovalidate hidden ismap "
    "loop multiple muted nomodule novalidate open playsinline readonly required reversed selected";

// The ARIA attributes (without "aria-"), which any element may carry.
constexpr std::string_view kAriaAttributes =
    "activedescendant atomic autocomplete busy checked colcount colindex colspan controls current describedby "
    "details disabled dropeffect errormessage expanded flowto grabbed haspopup hidden invalid keyshortcuts label "
    "labelledby level live modal multiline multiselectable orientation owns placeholder posinset pressed readonly "
    "relevant required roledescription rowcount rowindex rowspan selected setsize sort valuemax valuemin valuenow "
    "valuetext";

// The ARIA roles, one of which a role attribute names.
constexpr std::string_view kAriaRoles =
    "alert alertdialog application article banner button cell checkbox columnheader combobox complementary "
    "contentinfo definition dialog directory doc-abstract doc-acknowledgments doc-afterword doc-appendix "
    "doc-backlink doc-biblioentry doc-bibliography doc-biblioref doc-chapter doc-colophon doc-conclusion doc-cover "
    "doc-credit doc-credits doc-dedication doc-endnote doc-endnotes doc-epigraph doc-epilogue doc-errata "
    "doc-example doc-footnote doc-foreword doc-glossary doc-glossref doc-index doc-introduction doc-noteref "
    "doc-notice doc-pagebreak doc-pagelist doc-part doc-preface doc-prologue doc-pullquote doc-qna doc-subtitle "
    "doc-tip doc-toc document feed figure form graphics-document graphics-object graphics-symbol grid gridcell "
    "group heading img link list listbox listitem log main marquee math menu menubar menuitem menuitemcheckbox "
    "menuitemradio navigation none note option presentation progressbar radio radiogroup region row rowgroup "
    "rowheader scrollbar search searchbox separator slider spinbutton status switch tab table tablist tabpanel "
    "term textbox timer toolbar tooltip tree treegrid treeitem";

// A list of the vocabulary read into a set once: the lists that every attribute of every
// element is looked up in are long, and a set finds a name without reading them through.
template <class Function>
void ForEachWord(std::string_view list, Function&& function) {
    // Splits on single spaces: find gives npos after the last word, which min turns into the
    // list's end, and at = end + 1 then passes the size and stops the loop. For "a  b" the calls
    // are "a" and "b"; the empty word between the two spaces fails end > at and is skipped.
    for (size_t at = 0; at < list.size();) {
        const size_t end = std::min(list.find(' ', at), list.size());
        if (end > at)
            function(list.substr(at, end - at));
        at = end + 1;
    }
}

// The set holds views into the list it was built from, so that list must outlive it; the constexpr
// lists here last as long as the program.
class WordSet {
public:
    explicit WordSet(std::string_view list) {
        ForEachWord(list, [this](std::string_view word) { m_words.insert(word); });
    }
    bool Has(std::string_view name) const { return m_words.contains(name); }

private:
    std::unordered_set<std::string_view> m_words;
};

// Built on the first call and kept: a function-local static, which C++ initializes once even when
// several threads call it at the same time.
const WordSet& AriaAttributes() {
    static const WordSet words(kAriaAttributes);
    return words;
}
const WordSet& AriaRoles() {
    static const WordSet words(kAriaRoles);
    return words;
}

// The roles an element may take where it may not take every one (as epubcheck's schema
// of content documents allows them): the first rule for the element whose condition
// holds gives them (none: the element takes no role). The condition is empty (always),
// "href" (the element has one), "type: T..." (its type, without regard to case, is one
// of them; "-" stands for no type) or "in: P" (its parent is P). An element no rule is
// for takes any ARIA role. Roles that need states of their own (a checkbox's
// aria-checked) are allowed as the element allows them: the states are the source's.
struct RoleRule {
    // The space-separated element names the rule is for.
    std::string_view elements;
    // Empty, "href", "type: ..." or "in: ...", as RoleConditionHolds reads it.
    std::string_view condition;
    // The roles allowed; an empty list allows none, since ListHas finds no word in it.
    std::string_view roles;
};

// Order decides: RoleFits takes the first rule whose element and condition match, so a rule with a
// condition must stand before the unconditioned one for the same element. A button of type submit
// gets the first button row (no switch), one of type reset the second (no tab), any other the
// third; an li in a menu gets the first li row. An input whose type no row names, date for one,
// reaches the last row and takes no role, while an a without href matches no row and may take any
// ARIA role.
constexpr RoleRule kRoleRules[] = {
    {"a", "href",
     "button checkbox doc-backlink doc-biblioref doc-glossref doc-noteref link menuitem menuitemcheckbox "
     "menuitemradio option radio switch tab treeitem"},
    {"area", "", "link"},
    {"article", "", "application article document feed main none presentation region"},
    {"aside", "", "complementary doc-dedication doc-example doc-footnote doc-pullquote doc-tip feed none note "
                  "presentation region search"},
    {"audio video", "", "application"},
    {"body", "", "application document none presentation"},
    {"button", "type: submit", "button checkbox link menuitem menuitemcheckbox menuitemradio option radio tab"},
    {"button", "type: reset", "button checkbox link menuitem menuitemcheckbox menuitemradio option radio switch"},
    {"button", "", "button checkbox link menuitem menuitemcheckbox menuitemradio option radio switch tab"},
    {"dd", "", "definition"},
    {"details optgroup", "", "group"},
    {"dialog", "", "alertdialog"},
    {"dl", "", "group list none presentation"},
    {"dt", "", "listitem term"},
    {"embed iframe", "", "application document img none presentation"},
    {"fieldset", "", "group none presentation radiogroup"},
    {"figcaption", "", "group none presentation"},
    {"figure", "", "figure group none presentation"},
    {"footer", "", "contentinfo doc-footnote group none presentation"},
    {"form", "", "form none presentation search"},
    {"h1 h2 h3 h4 h5 h6", "", "doc-subtitle heading none presentation tab"},
    {"header", "", "banner doc-footnote group none presentation"},
    {"hr", "", "doc-pagebreak none presentation separator"},
    {"img", "",
     "button checkbox doc-cover img link menuitem menuitemcheckbox menuitemradio none option presentation "
     "progressbar scrollbar separator slider switch tab treeitem"},
    {"input", "type: -", "combobox searchbox slider spinbutton textbox"},
    {"input", "type: button", "button link menuitem menuitemcheckbox menuitemradio option radio switch tab"},
    {"input", "type: checkbox", "button checkbox menuitemcheckbox option switch"},
    {"input", "type: email tel url", "combobox textbox"},
    {"input", "type: image", "button link menuitem menuitemcheckbox menuitemradio radio switch"},
    {"input", "type: number", "spinbutton"},
    {"input", "type: radio", "menuitemradio radio"},
    {"input", "type: range", "slider"},
    {"input", "type: reset submit", "button"},
    {"input", "type: search", "searchbox"},
    {"input", "type: text", "combobox searchbox spinbutton textbox"},
    {"li", "in: menu", "listitem menuitem menuitemcheckbox menuitemradio none option presentation tab treeitem"},
    {"li", "",
     "doc-biblioentry doc-endnote listitem menuitem menuitemcheckbox menuitemradio none option presentation radio "
     "separator tab treeitem"},
    {"link", "", "link menuitem none presentation"},
    {"main", "", "main"},
    {"menu ol ul", "", "directory group list listbox menu menubar none presentation radiogroup tablist toolbar tree"},
    {"nav", "", "doc-index doc-pagelist doc-toc navigation"},
    {"object", "", "application document img"},
    {"option", "", "option"},
    {"progress", "", "progressbar"},
    {"section", "",
     "alert alertdialog application banner complementary contentinfo dialog doc-abstract doc-acknowledgments "
     "doc-afterword doc-appendix doc-bibliography doc-chapter doc-colophon doc-conclusion doc-credit doc-credits "
     "doc-dedication doc-endnotes doc-epigraph doc-epilogue doc-errata doc-example doc-foreword doc-glossary "
     "doc-index doc-introduction doc-notice doc-pagelist doc-part doc-preface doc-prologue doc-pullquote doc-qna "
     "doc-toc document feed log main marquee navigation none note presentation region search status tabpanel"},
    {"select", "", "combobox listbox menu"},
    {"summary", "", "button"},
    {"textarea", "", "textbox"},
    // Elements that take no role, inputs of the other types among them.
    {"caption col colgroup html input label legend map meta meter param script source style track", "", ""},
};

// The rules of a plain div and span. They own no attributes, so on them only global ones stay and
// the rest become style or data- attributes.
constexpr Element kGenericBlock{"div", P::Flow, C::Flow, "", "", ""};
constexpr Element kGenericInline{"span", P::Phrasing, C::Phrasing, "", "", ""};


// Only ASCII digits, and at least one: "" and "-3" are not digits, which is how callers tell a
// plain pixel count from a CSS length.
bool IsDigits(std::string_view value) {
    return !value.empty() && std::all_of(value.begin(), value.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// Trims ASCII white space only (space, tab, CR, LF); a value holding nothing else gives the empty
// string, as npos is caught before end is used.
std::string Trimmed(std::string_view value) {
    size_t start = value.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return {};
    size_t end = value.find_last_not_of(" \t\r\n");
    return std::string(value.substr(start, end - start + 1));
}

// A value as it may stand in a style property: what would end the declaration or the
// attribute's style rules is left out.
std::string CssValue(std::string_view value) {
    // Trims, then drops each character that could close a declaration, a rule or the attribute:
    // "red; x" becomes "red x" and "10px}" becomes "10px". Every other character, letters and
    // spaces included, stays.
    std::string text;
    for (char ch : Trimmed(value))
        if (ch != ';' && ch != '{' && ch != '}' && ch != '"' && ch != '\\' && ch != '<' && ch != '>')
            text += ch;
    return text;
}

// A length: digits are pixels, anything else is taken as a CSS length ("50%", "3em").
std::string CssLength(std::string_view value) {
    // "50" gives "50px" and "50%" stays "50%"; a value empty after cleaning stays empty.
    std::string text = CssValue(value);
    return IsDigits(text) ? text + "px" : text;
}

// Reads a font's size attribute: the absolute sizes 1 to 7, or +n and -n counted from 3, the
// default size.
std::string FontSize(std::string_view value) {
    // Indexed by size - 1; sizes 6 and 7 both give xx-large.
    static constexpr std::string_view kSizes[] = {"x-small", "small", "medium", "large", "x-large", "xx-large", "xx-large"};
    std::string text = Trimmed(value);
    int size = 3;
    // A relative value may hold at most two digits after its sign and an absolute one at most two
    // digits, which keeps stoi far from overflow: "+2" gives 5, "-5" gives -2, and "3.5", "big" or
    // "" give the empty string.
    if (!text.empty() && (text[0] == '+' || text[0] == '-') && IsDigits(text.substr(1)) && text.size() < 4)
        size = 3 + (text[0] == '+' ? 1 : -1) * std::stoi(text.substr(1));
    else if (IsDigits(text) && text.size() < 3)
        size = std::stoi(text);
    else
        return "";
    // Sizes out of range are pulled in rather than refused: -2 becomes 1 (x-small) and 12 becomes
    // 7 (xx-large).
    size = std::clamp(size, 1, 7);
    return std::string(kSizes[size - 1]);
}

// The style declaration a presentational attribute stands for; empty when it has none.
std::string PresentationalStyle(std::string_view element, std::string_view name, std::string_view value) {
    // css keeps the source's case, as colors and font names need; lower is used where the value
    // must be a CSS keyword.
    const std::string css = CssValue(value);
    const std::string lower = [&] {
        std::string text = css;
        for (char& ch : text)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return text;
    }();
    // With an empty value only nowrap, which stands by being there, gives a declaration.
    if (css.empty() && name != "nowrap")
        return "";
    // Images, tables and embedded objects aligned left or right are floated, as browsers lay them
    // out, not text-aligned.
    const bool floats = element == "img" || element == "table" || element == "object" || element == "iframe" ||
                        element == "embed";
    // align is read by element: img align=left gives float: left, table align=center gives auto
    // side margins, caption align=top gives caption-side: top, img align=middle gives
    // vertical-align: middle and p align=justify gives text-align: justify; any other value gives
    // nothing.
    if (name == "align") {
        if (floats && (lower == "left" || lower == "right"))
            return "float: " + lower;
        if (element == "table" && lower == "center")
            return "margin-left: auto; margin-right: auto";
        if (element == "caption" && (lower == "top" || lower == "bottom"))
            return "caption-side: " + lower;
        if (lower == "top" || lower == "middle" || lower == "bottom" || lower == "baseline")
            return "vertical-align: " + lower;
        if (lower == "left" || lower == "right" || lower == "center" || lower == "justify")
            return "text-align: " + lower;
        return "";
    }
    // valign takes its value as it stands, lower-cased: valign=TOP gives vertical-align: top.
    if (name == "valign")
        return "vertical-align: " + lower;
    if (name == "bgcolor")
        return "background-color: " + css;
    if (name == "color" || (name == "text" && element == "body"))
        return "color: " + css;
    if (name == "face")
        return "font-family: " + css;
    // Only a span reads size as a font size (a font is passed in as one): size="+1" gives
    // font-size: large.
    if (name == "size" && element == "span") {
        std::string size = FontSize(value);
        return size.empty() ? "" : "font-size: " + size;
    }
    // width="50" gives width: 50px; width="50%" gives width: 50%.
    if (name == "width" || name == "height")
        return std::string(name) + ": " + CssLength(value);
    if (name == "nowrap")
        return "white-space: nowrap";
    if (name == "cellspacing")
        return "border-spacing: " + CssLength(value);
    // hspace="5" gives margin-left: 5px; margin-right: 5px.
    if (name == "hspace")
        return "margin-left: " + CssLength(value) + "; margin-right: " + CssLength(value);
    if (name == "vspace")
        return "margin-top: " + CssLength(value) + "; margin-bottom: " + CssLength(value);
    // clear=all is written both; left, right and none pass as they stand.
    if (name == "clear" && element == "br")
        return "clear: " + std::string(lower == "all" ? "both" : lower);
    // border="2" gives border: 2px solid and border="0" gives border: none; a value that is not
    // digits gives nothing.
    if (name == "border")
        return IsDigits(css) && css != "0" ? "border: " + css + "px solid" : (IsDigits(css) ? "border: none" : "");
    // The value is compared both as given and lower-cased so that upper-case letters are told
    // apart: "A" matches the key a through lower and is written upper-alpha, "a" lower-alpha, "I"
    // upper-roman, "Square" square. A type not in the table gives nothing.
    if (name == "type" && (element == "ul" || element == "li" || element == "ol")) {
        static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
            {"disc", "disc"}, {"circle", "circle"}, {"square", "square"}, {"1", "decimal"},
            {"a", "lower-alpha"}, {"i", "lower-roman"}};
        for (const auto& [key, style] : kTypes)
            if (css == key || lower == key)
                return "list-style-type: " + std::string(css == "A" ? "upper-alpha" : css == "I" ? "upper-roman" : style);
    }
    return "";
}

// Attributes whose value is one of a few keywords. HTML reads them without regard to
// case, but an XHTML content document must write them as the keywords are spelled:
// "GET" is written "get", and a value that is no keyword of the attribute is kept as a
// data- attribute. `elements` is empty for an attribute every element may carry.
struct EnumeratedAttribute {
    // The space-separated elements that may carry it.
    std::string_view elements;
    std::string_view name;
    std::string_view keywords;  // space separated; "-" stands for the empty value
};

// Starts with "-", so referrerpolicy="" is kept as the empty value.
constexpr std::string_view kReferrerPolicies =
    "- no-referrer no-referrer-when-downgrade same-origin origin strict-origin origin-when-cross-origin "
    "strict-origin-when-cross-origin unsafe-url";

// A name may have rows for several elements (type for button and for input); EnumeratedValue takes
// the first row that names the element, and an element no row names keeps the attribute's value as
// given, so an ol's type is checked by ValueFits instead.
constexpr EnumeratedAttribute kEnumeratedAttributes[] = {
    {"", "dir", "ltr rtl auto"},
    {"", "contenteditable", "true false -"},
    {"", "draggable", "true false"},
    {"", "spellcheck", "true false -"},
    {"", "translate", "yes no -"},
    {"form", "method", "get post"},
    {"button input", "formmethod", "get post"},
    {"form", "enctype", "application/x-www-form-urlencoded multipart/form-data"},
    {"button input", "formenctype", "application/x-www-form-urlencoded multipart/form-data"},
    {"form", "autocomplete", "on off"},
    {"button", "type", "submit reset button"},
    {"input", "type",
     "hidden text search tel url email password date month week time datetime-local number range color checkbox "
     "radio file submit image reset button"},
    {"textarea", "wrap", "soft hard"},
    {"th", "scope", "row col rowgroup colgroup"},
    {"track", "kind", "subtitles captions descriptions chapters metadata"},
    {"area", "shape", "rect circle poly default"},
    {"audio img link script video", "crossorigin", "anonymous use-credentials -"},
    {"audio video", "preload", "none metadata auto -"},
    {"img", "decoding", "sync async auto"},
    {"iframe img", "loading", "lazy eager"},
    {"a area iframe img link script", "referrerpolicy", kReferrerPolicies},
};

// The keyword an enumerated attribute's value stands for (trimmed, lower-cased), or
// nothing when the value is none of its keywords. Attributes that are not enumerated
// keep their value.
std::optional<std::string> EnumeratedValue(std::string_view element, std::string_view name, std::string_view value) {
    // Trims and lower-cases only once a row applies. form method=" POST " gives "post";
    // draggable="" gives nothing, since its row has no "-", while contenteditable="" gives the
    // empty keyword. A value that is no keyword returns nullopt at once, and no later row is
    // tried.
    for (const EnumeratedAttribute& attribute : kEnumeratedAttributes) {
        if (attribute.name != name || !(attribute.elements.empty() || ListHas(attribute.elements, element)))
            continue;
        std::string keyword = leaf::ToLowerAscii(Trimmed(value));
        if (ListHas(attribute.keywords, keyword.empty() ? std::string_view("-") : std::string_view(keyword)))
            return keyword;
        return std::nullopt;
    }
    return std::string(value);
}

// What the vocabulary's lists say of an attribute name, looked up once per attribute:
// whether any element may carry it, whether it stands for "on" by being there, and
// whether its value is one of a few keywords for some element.
enum AttributeKind : std::uint8_t { kGlobal = 1, kBoolean = 2, kEnumerated = 4 };

// A name may carry several bits: hidden is global and boolean (3), dir global and enumerated (5),
// autocomplete only enumerated (4); a name in no list gives 0. The map is built on the first call,
// and its keys view the constexpr lists, so a lookup copies nothing.
std::uint8_t KindsOf(std::string_view name) {
    static const std::unordered_map<std::string_view, std::uint8_t> kinds = [] {
        std::unordered_map<std::string_view, std::uint8_t> byName;
        ForEachWord(kGlobalAttributes, [&](std::string_view word) { byName[word] |= kGlobal; });
        ForEachWord(kBooleanAttributes, [&](std::string_view word) { byName[word] |= kBoolean; });
        for (const EnumeratedAttribute& attribute : kEnumeratedAttributes)
            byName[attribute.name] |= kEnumerated;
        return byName;
    }();
    const auto found = kinds.find(name);
    return found == kinds.end() ? 0 : found->second;
}

// Whether an element's own attribute has a value of the kind it needs; a value that does
// not fit is treated as presentational or kept as a data- attribute.
bool ValueFits(std::string_view element, std::string_view name, std::string_view value) {
    // Numeric attributes need plain digits, and start may be negative: width="100" fits, while
    // width="100%" does not and so becomes a width declaration in MapAttributes; start="-2" fits,
    // "-" alone does not.
    if (name == "width" || name == "height" || name == "colspan" || name == "rowspan" || name == "span" ||
        name == "start" || (name == "value" && element == "li"))
        return IsDigits(value) || (name == "start" && value.size() > 1 && value[0] == '-' && IsDigits(value.substr(1)));
    // Only the values "" and "1" stand as the attribute; border="2" becomes border: 2px solid.
    if (name == "border")
        return value.empty() || value == "1";
    if (name == "type" && element == "ol")
        return value == "1" || value == "a" || value == "A" || value == "i" || value == "I";
    // A media type needs a slash inside it and no white space: "text/css" fits, while "css",
    // "text/" and "/css" do not; a script's type may also be module.
    if (name == "type" && (element == "a" || element == "link" || element == "object" || element == "embed" ||
                           element == "source" || element == "script" || element == "style"))
        return (element == "script" && value == "module") ||
               (value.find('/') != std::string_view::npos && value.find_first_of(" \t\r\n") == std::string_view::npos &&
                value.front() != '/' && value.back() != '/');
    // ids and an a's name are tokens: not empty, with no white space. The same test decides
    // whether a name may become an id.
    if (name == "id" || (name == "name" && element == "a"))
        return !value.empty() && value.find_first_of(" \t\r\n\f") == std::string_view::npos;
    // tabindex is an integer: "2" and "-1" fit, "-" and "1.5" do not.
    if (name == "tabindex")
        return IsDigits(value) || (value.size() > 1 && value[0] == '-' && IsDigits(value.substr(1)));
    if (name == "target")
        return !value.empty();
    // Any other attribute fits whatever its value.
    return true;
}

// Whether the condition of a role rule holds for an element with these attributes
// (names lower-cased) standing in `parent`.
bool RoleConditionHolds(std::string_view condition, const std::vector<Attribute>& attributes,
                        std::string_view parent) {
    // The first attribute of the name is the one read.
    const auto find = [&](std::string_view name) {
        return std::find_if(attributes.begin(), attributes.end(),
                            [&](const Attribute& attribute) { return attribute.first == name; });
    };
    if (condition.empty())
        return true;
    if (condition == "href")
        return find("href") != attributes.end();
    // Compares the whole parent name: "in: menu" holds only when the parent is menu.
    if (condition.starts_with("in: "))
        return parent == condition.substr(4);
    // A type condition: a missing type is read as "-", else the type trimmed and lower-cased, and
    // it is looked up among the words after the condition's first space, so "type: email tel url"
    // holds for type=" Email ".
    const auto type = find("type");
    std::string value = type == attributes.end() ? std::string("-") : Trimmed(type->second);
    for (char& ch : value)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return ListHas(condition.substr(condition.find(' ') + 1), value);
}

// Whether a role attribute's value is one ARIA role that the element may take.
bool RoleFits(std::string_view element, std::string_view role, const std::vector<Attribute>& attributes,
              std::string_view parent) {
    // The whole value must be one known role, so a list such as "button link" does not fit and
    // ends as a data-role attribute.
    if (!AriaRoles().Has(role))
        return false;
    // The first rule for the element whose condition holds gives its roles; an element no rule
    // matches, such as a div, may take any ARIA role.
    for (const RoleRule& rule : kRoleRules)
        if (ListHas(rule.elements, element) && RoleConditionHolds(rule.condition, attributes, parent))
            return ListHas(rule.roles, role);
    return true;
}

}  // namespace

bool ListHas(std::string_view list, std::string_view name) {
    // Names hold no space: one with a space, or none at all, is no name of a list.
    if (name.empty() || name.find(' ') != std::string_view::npos)
        return false;
    // Word by word: only a word of the name's length is compared.
    for (size_t at = 0; at < list.size();) {
        const size_t end = std::min(list.find(' ', at), list.size());
        // ListHas("ul ol menu", "ol") is true; "o" and "men" are false, as no word has their
        // length.
        if (end - at == name.size() && list.compare(at, name.size(), name) == 0)
            return true;
        at = end + 1;
    }
    return false;
}

// Takes the lower-cased source name and gives the rule of its kElements entry, or nullptr for any
// name the table lacks, the discarded ones among them. The pointers point into the constexpr table
// and stay valid as long as the program runs.
const Element* FindElement(std::string_view lowerName) {
    // Every element of every page is looked up: by hash, not by comparing names.
    static const std::unordered_map<std::string_view, const Element*> rules = [] {
        std::unordered_map<std::string_view, const Element*> byName;
        for (const Entry& entry : kElements)
            byName.emplace(entry.source, &entry.element);
        return byName;
    }();
    const auto found = rules.find(lowerName);
    return found == rules.end() ? nullptr : found->second;
}

// The elements of SVG 1.1 and of presentation MathML (content MathML stands only in
// annotations, which are left out with their content).
constexpr std::string_view kSvgElements =
    "a altGlyph altGlyphDef altGlyphItem animate animateColor animateMotion animateTransform circle clipPath "
    "color-profile cursor defs desc ellipse feBlend feColorMatrix feComponentTransfer feComposite "
    "feConvolveMatrix feDiffuseLighting feDisplacementMap feDistantLight feFlood feFuncA feFuncB feFuncG feFuncR "
    "feGaussianBlur feImage feMerge feMergeNode feMorphology feOffset fePointLight feSpecularLighting "
    "feSpotLight feTile feTurbulence filter font font-face font-face-format font-face-name font-face-src "
    "font-face-uri foreignObject g glyph glyphRef hkern image line linearGradient marker mask metadata "
    "missing-glyph mpath path pattern polygon polyline radialGradient rect script set stop style svg switch "
    "symbol text textPath title tref tspan use view vkern";
// The SVG elements whose content is text, compared with case as in kSvgElements (textPath, not
// textpath).
constexpr std::string_view kSvgTextElements = "a altGlyph desc script style text textPath title tref tspan";
constexpr std::string_view kMathMlElements =
    "annotation maction maligngroup malignmark menclose merror mfenced mfrac mglyph mi mlabeledtr mlongdiv "
    "mmultiscripts mn mo mover mpadded mphantom mprescripts mroot mrow ms mscarries mscarry msgroup msline "
    "mspace msqrt msrow mstack mstyle msub msubsup msup mtable mtd mtext mtr munder munderover none semantics";
// The MathML token elements and annotation, whose content is text.
constexpr std::string_view kMathMlTextElements = "annotation mi mn mo ms mtext";

// The text lists are checked first: each of their names is also in the full list, where it would
// be found as a plain Element. Names are compared with case, so clippath is Unknown in SVG while
// clipPath is an Element; a language other than Svg reads the MathML lists.
ForeignRule FindForeignElement(ForeignLanguage language, std::string_view name) {
    const bool svg = language == ForeignLanguage::Svg;
    if (ListHas(svg ? kSvgTextElements : kMathMlTextElements, name))
        return ForeignRule::TextElement;
    return ListHas(svg ? kSvgElements : kMathMlElements, name) ? ForeignRule::Element : ForeignRule::Unknown;
}

// A linear search over five names, exact and with case.
bool IsDiscarded(std::string_view lowerName) {
    return std::find(std::begin(kDiscarded), std::end(kDiscarded), lowerName) != std::end(kDiscarded);
}

// References to rules with static storage: a caller may keep their address as it keeps
// FindElement's pointers.
const Element& GenericBlock() { return kGenericBlock; }
const Element& GenericInline() { return kGenericInline; }

// Lower-cases ASCII letters and keeps digits, '-', '_' and '.'; every other byte becomes '-', each
// byte of a non-ASCII character apart: "onClick" gives data-onclick, "xml:lang" data-xml-lang, and
// a two-byte UTF-8 letter "--". MapAttributes also uses it to tell whether a data- name is already
// in this form.
std::string DataAttributeName(std::string_view name) {
    std::string text = "data-";
    for (char ch : name) {
        const auto byte = static_cast<unsigned char>(ch);
        const char lower = static_cast<char>(std::tolower(byte));
        // byte < 0x80 keeps a locale's isalnum from letting non-ASCII bytes through.
        text += (std::isalnum(byte) && byte < 0x80) || ch == '-' || ch == '_' || ch == '.' ? lower : '-';
    }
    return text;
}

// For a caller with no room to reuse: maps into a fresh MappedAttributes.
MappedAttributes MapAttributes(const Element& element, std::string_view sourceName,
                               const std::vector<Attribute>& attributes, std::string_view parent) {
    MappedAttributes mapped;
    MapAttributes(element, sourceName, attributes, parent, mapped);
    return mapped;
}

// Sorts each source attribute into one outcome, tried in this order: kept (global or the element's
// own, with a value that fits), kept as an event handler (which marks the element scripted),
// turned into a style declaration, or, failing those, a name becoming the id, else a data-
// attribute counted in renamed.
void MapAttributes(const Element& element, std::string_view sourceName, const std::vector<Attribute>& attributes,
                   std::string_view parent, MappedAttributes& mapped) {
    // Reset on each call, as the same MappedAttributes is reused from element to element.
    mapped.renamed = 0;
    mapped.scripted = false;
    // The attributes are written into the room the vector holds (its strings included).
    std::vector<Attribute>& written = mapped.attributes;
    // count is the number of entries written so far; entries past it are overwritten in place, and
    // the resize at the end drops what a previous, longer call left.
    size_t count = 0;
    // The rule's own style (center's text-align: center) comes first; declarations from
    // presentational attributes follow in source order.
    std::string style(element.style);
    std::string ownStyle;
    // The first attribute of a name wins: a later one of the same name is refused, and add returns
    // false.
    const auto add = [&](std::string_view name, std::string_view value) {
        for (size_t i = 0; i < count; ++i)
            if (written[i].first == name)
                return false;
        if (count == written.size())
            written.emplace_back();
        written[count].first.assign(name);
        written[count].second.assign(value);
        ++count;
        return true;
    };
    const auto addStyle = [&](const std::string& declaration) {
        if (declaration.empty())
            return;
        if (!style.empty())
            style += "; ";
        style += declaration;
    };
    // A font's attributes are all presentational.
    const bool isFont = sourceName == "font";
    for (const auto& [name, value] : attributes) {
        if (name.empty())
            continue;
        // The style attribute is held back and joined at the end.
        if (name == "style") {
            ownStyle = Trimmed(value);
            continue;
        }
        if (name == "xmlns" || name.starts_with("xmlns:"))
            continue;  // the writer declares the namespaces the document uses
        const std::uint8_t kinds = KindsOf(name);
        // An aria- name counts only when it is an ARIA attribute, and a data- name only when it is
        // already in DataAttributeName's form: data-Foo is not, so it becomes data-data-foo.
        const bool global = (kinds & kGlobal) != 0 ||
                            (name.starts_with("aria-") && AriaAttributes().Has(name.substr(5))) ||
                            (name.starts_with("data-") && DataAttributeName(name.substr(5)) == name);
        // A handler is "on" followed by lower-case ASCII letters only: onclick, not on or onClick.
        const bool handler = name.size() > 2 && name.starts_with("on") &&
                             std::all_of(name.begin(), name.end(), [](char ch) { return ch >= 'a' && ch <= 'z'; });
        // An item's value numbers it: only the items of an ordered list have one.
        const bool own = !isFont && ListHas(element.attributes, name) &&
                         !(element.name == "li" && name == "value" && parent != "ol");
        // Only names that are enumerated for some element are looked up; for an element without a
        // row the value comes back as given.
        std::optional<std::string> keyword;
        if ((kinds & kEnumerated) != 0)
            keyword = EnumeratedValue(element.name, name, value);
        // An enumerated value must be a keyword, every value must pass ValueFits, and a role must
        // be one the element may take, judged with the source's attributes and the parent.
        const bool fits = ((kinds & kEnumerated) == 0 || keyword) && ValueFits(element.name, name, value) &&
                          (name != "role" || RoleFits(element.name, value, attributes, parent));
        if ((global || own) && fits) {
            // Boolean attributes are written with their name as value and enumerated ones with
            // their keyword: checked="" gives checked="checked", method="GET" gives method="get".
            const std::string_view kept = (kinds & kBoolean) != 0 ? std::string_view(name)
                                          : keyword                 ? std::string_view(*keyword)
                                                                    : std::string_view(value);
            if (!add(name, kept))
                ++mapped.renamed;
            continue;
        }
        // A handler that is no attribute of the element is kept as written; the scripted flag
        // records that the element has one.
        if (handler) {
            mapped.scripted = true;
            add(name, value);
            continue;
        }
        // What is left may still stand for a style: a font is read as a span, so its size gives a
        // font size, and img width="50%", refused by ValueFits, gives width: 50%.
        std::string declaration = PresentationalStyle(isFont ? "span" : element.name, name, value);
        if (!declaration.empty()) {
            addStyle(declaration);
            continue;
        }
        // A name attribute of an element that has no such attribute any more names it: it
        // becomes its id, when it has none and the name can be one.
        if (name == "name" && ValueFits(element.name, "id", value) &&
            std::none_of(attributes.begin(), attributes.end(), [](const Attribute& a) { return a.first == "id"; })) {
            if (add("id", value))
                continue;
        }
        // Whatever is left is counted and kept under its data- name: role="button link" on a div
        // gives data-role.
        ++mapped.renamed;
        add(DataAttributeName(name), value);
    }
    // center style="text-align: left" gives "text-align: center; text-align: left", and left is
    // what applies.
    if (!ownStyle.empty()) {
        // The source's own style comes last, so that it still wins over the mapped one.
        if (!style.empty())
            style += "; ";
        style += ownStyle;
    }
    // style is written last and not through add; no earlier entry can have the name, since the
    // source's style attribute is held back above.
    if (!style.empty()) {
        if (count == written.size())
            written.emplace_back();
        written[count].first = "style";
        written[count].second.assign(style);
        ++count;
    }
    written.resize(count);
}

}  // namespace litgen::xhtml
