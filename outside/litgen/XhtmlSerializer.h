#pragma once

// CXhtmlSerializer: writes one HTML item of the e-book, as the control streams it element
// by element, as a well-formed XHTML content document: an XML declaration, the XHTML
// namespace, a head with a title (the page's own, else its first heading, else its file
// name) and the page's metadata, and a body with the rest.
//
// Element names are lower-cased and looked up in XhtmlVocabulary: presentational ones get
// the element and style that do their work, unknown ones become a div or a span. What may
// not stand where it stands is put right the way browsers read it: a block inside a
// paragraph ends the paragraph, a block inside phrasing becomes a span, a stray child of
// a list or table gets the item, row or cell it needs, head elements in the body move to
// the head. Text and attribute values are escaped and hold only characters XML allows.
// Links and sources that name no item of the e-book are kept as "data-" attributes, so
// readers do not follow them into nothing; links to items are written to the names the
// items have in the e-book, and a picture of a type that readers need not show becomes
// an object whose text is the picture's. Style text loses the declarations EPUB does not
// allow (direction, unicode-bidi); a style attribute's direction becomes the element's
// dir. Attributes that name ids of the page (aria-labelledby, a label's for, a cell's
// headers) stand only where the page holds what they name, else they are kept as data-
// attributes. What was changed is counted, so the writer can report it.

#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "outside/litgen/DirectionDeclarations.h"
#include "outside/litgen/XhtmlVocabulary.h"

class CXhtmlSerializer {
public:
    using Attributes = std::vector<std::pair<std::u16string, std::u16string>>;
    using AttributeList = std::span<const Attributes::value_type>;

    // What a local link names.
    enum class Target { Missing, ContentDocument, OtherItem };
    struct TargetInfo {
        Target kind = Target::Missing;
        std::string path;         // the item's own href, which may differ in letter case
        std::string archivePath;  // its name in the e-book, which links are written to
        std::string foreignPictureType;  // a picture readers need not show: its media type
    };
    using TargetLookup = std::function<TargetInfo(const std::string& path)>;

    // One link of the page to a place in the e-book: its target (resolved) and text.
    struct Link {
        std::string path;      // publication path of the document it names
        std::string fragment;  // empty when none
        std::string text;      // its text, white space collapsed
    };

    // A link to a place in a page (a fragment), as it was written, to be checked once
    // every page is known.
    struct FragmentLink {
        std::string path;      // the item it names
        std::string fragment;
        std::string written;   // the href value written
    };

    // Makes the links in `document` open their pages without the fragments, in one pass
    // over the document however many links there are; the number of links changed.
    static size_t DropFragments(std::string& document, const std::vector<const FragmentLink*>& links);

    // What making the page valid could not keep: the writer reports it. Presentational
    // markup written as the element and style that do its work, and the items, rows, cells
    // and terms that stray content gets, keep what the page meant and are not counted.
    struct Changes {
        size_t elements = 0;    // elements written as a plain div or span, or left out
        size_t attributes = 0;  // attributes kept only as data- attributes
        size_t links = 0;       // links and sources that name nothing in the e-book
        size_t characters = 0;  // characters XML does not allow, replaced
        size_t styles = 0;      // direction and unicode-bidi declarations whose effect is lost
        size_t styleRules = 0;  // style rules readers of EPUB cannot read, left out
        // Runs of text that came as the content of an element that holds none (the rest of
        // a page after an unclosed embed comes so): kept as text, markup in them included.
        size_t heldText = 0;
        size_t Total() const { return elements + attributes + links + characters + styles + styleRules + heldText; }
    };

    // What the ids an attribute names must belong to.
    enum class IdReferenceKind {
        Elements,     // each id is an element's
        Control,      // a form control a label may be for
        DataList,     // a datalist
        Form,         // a form
        HeaderCells,  // header cells (th) of a table the element stands in
        Descendant,   // an element inside the element
    };

    // documentPath: the item's href (publication path); archivePath: its name in the
    // e-book; lookup tells what a local link names.
    CXhtmlSerializer(std::string documentPath, std::string archivePath, TargetLookup lookup);

    void StartElement(const std::u16string& name, AttributeList attributes, bool hasContent);
    void WriteText(std::u16string_view text);
    void WriteComment(std::u16string_view text);
    // False when no element with content is open.
    bool EndElement();
    size_t OpenElementCount() const { return m_inputDepth; }

    // The complete document; the serializer is spent afterwards.
    std::string Finish();

    const std::string& Title() const { return m_title.empty() ? m_heading : m_title; }
    bool HasScript() const { return m_scripted; }
    // Whether the page holds inline SVG or MathML (the package names them as properties).
    bool HasSvg() const { return m_svg; }
    bool HasMathMl() const { return m_mathMl; }
    const std::vector<Link>& Links() const { return m_links; }
    // The ids of the page's elements: the places its fragments can name.
    const std::set<std::string>& Ids() const { return m_ids; }
    // Its links to places in other pages (those to places in this page are checked by
    // Finish: one to a place it does not hold is kept as a data- attribute).
    const std::vector<FragmentLink>& FragmentLinks() const { return m_fragmentLinks; }
    const Changes& GetChanges() const { return m_changes; }

private:
    enum class Section { Head, Body };
    // Where the next child goes: before any element, inside html, inside head, or in
    // the content of the innermost frame.
    enum class Level { Document, Html, Head, Content };

    struct Frame {
        const litgen::xhtml::Element* rule = nullptr;
        litgen::xhtml::Content content = litgen::xhtml::Content::Flow;  // for its children
        Section section = Section::Body;
        size_t owner = 0;        // the input depth that opened it; closed when that ends
        bool emitted = false;    // its tags are written (html, head and body frames are not)
        bool synthetic = false;  // opened to give a child the parent it needs
        bool link = false;       // an a element whose text is collected as a link's
        bool heading = false;
        bool sawTerm = false;    // a definition list that has a term (dt) already
        bool termOpen = false;   // a definition list whose last term (dt) has no definition yet
        bool heldByVoid = false; // the raw text a void element held, written after it
        bool sawRows = false;       // a table that holds rows directly
        bool sawRowGroups = false;  // a table that holds row groups
        size_t table = 0;           // a table: its number (from 1)
        size_t descendantCheck = kNoReference;  // its aria-activedescendant (an IdReference)
        // SVG and MathML: the language of an element of theirs, the name it is written
        // with (empty for one left out), whether it holds text, and whether its content
        // is HTML again (a foreignObject).
        litgen::xhtml::ForeignLanguage language = litgen::xhtml::ForeignLanguage::None;
        std::string foreignName;
        bool holdsText = false;
        bool htmlInside = false;
    };

    // Attributes that name ids of the page (aria-labelledby, a label's for, a cell's
    // headers, an input's list and form, ...) may only name elements the page holds, and
    // some only elements of one kind. Whether they do is known once the page has ended:
    // each is written with a mark before its name and recorded, and Finish writes it as it
    // is or, where what it names is not there, as a data- attribute.
    static constexpr size_t kNoReference = static_cast<size_t>(-1);
    struct IdReference {
        IdReferenceKind kind = IdReferenceKind::Elements;
        std::string value;
        std::string dataName;        // the name written where it cannot stand
        std::vector<size_t> tables;  // HeaderCells: the tables the element stands in
        size_t element = 0;          // Descendant: the element's number, and that of
        size_t lastDescendant = 0;   // the last element inside it
    };
    // The element an id belongs to.
    struct IdOwner {
        std::string element;  // its name as written
        bool hiddenInput = false;
        size_t number = 0;           // elements are numbered in document order
        std::vector<size_t> tables;  // a header cell: the tables it stands in
    };
    // Takes the id for the element being written (numbered m_elementCount); false when
    // another element has it already.
    bool TakeId(const std::string& id, std::string_view element, const std::vector<litgen::xhtml::Attribute>& attributes);
    // The numbers of the tables being written around the next element.
    std::vector<size_t> EnclosingTables() const;
    bool ReferenceHolds(const IdReference& reference) const;
    // Writes each marked attribute of the text as it stands or as its data- attribute.
    void ResolveIdReferences(std::string& text);

    Level CurrentLevel() const;
    litgen::xhtml::Content CurrentContent() const;
    std::string& Buffer(Section section) { return section == Section::Head ? m_head : m_body; }
    std::string& CurrentBuffer();

    void FlushText();
    void WriteContentText(const std::string& text);
    // Makes the content level ready for a child of the given rule (nullptr: text): enters
    // the body, ends a paragraph a block may not stand in, opens the list item, row or
    // cell it needs. Returns the rule the child is written as (a div or span for one
    // that still does not fit).
    const litgen::xhtml::Element* Prepare(const litgen::xhtml::Element* rule);
    void EnterBody();
    void OpenSynthetic(std::string_view name);
    void PushFrame(const litgen::xhtml::Element* rule, bool emitted, bool synthetic, size_t owner);
    void CloseTop();

    // Writes the start tag of an element with these attributes to `out`.
    void StartTag(std::string& out, const litgen::xhtml::Element& rule,
                  const std::vector<litgen::xhtml::Attribute>& attributes, bool empty);
    // The attributes of a start tag of html or body, as written after the element's name.
    std::string TagAttributes(const litgen::xhtml::Element& rule, const std::vector<litgen::xhtml::Attribute>& attributes);
    // What the check of an element's links and sources found.
    struct References {
        bool stands = true;              // false: an img whose picture is not in the e-book
        std::string foreignPictureType;  // an img whose picture readers need not show: its type
    };
    // Checks the links and sources of an element (its style attribute included).
    References CheckReferences(const litgen::xhtml::Element& rule, std::vector<litgen::xhtml::Attribute>& attributes);
    // A srcset written with the book's items; without any, it is kept as a data- attribute.
    void MapSourceSet(std::string& name, std::string& value);
    // Style text made fit for the e-book: url()s and imports of files not in it taken out
    // (counted with the links that name nothing), those of renamed files written to their
    // names, the declarations EPUB does not allow taken out, and nested rules written
    // flat (FlatStyleRules.h; the rules readers cannot read left out and counted).
    litgen::DirectionDeclarations MapStyle(std::string& css);
    // The same for an element's style attribute: the direction it set becomes the
    // element's dir, and a style left empty goes.
    void MapStyleAttribute(std::vector<litgen::xhtml::Attribute>& attributes);
    // Writes an img whose picture readers need not show as an object of that picture,
    // whose text (the picture's alternative, else its name) readers show in its place.
    void WriteForeignPicture(const std::vector<litgen::xhtml::Attribute>& attributes, const std::string& type);
    // Inside SVG or MathML (and not in a foreignObject's HTML).
    bool InForeignContent() const;
    // Writes an element of SVG or MathML (the root svg or math element when `root`).
    void StartForeignElement(const std::u16string& name, AttributeList attributes, bool hasContent,
                             litgen::xhtml::ForeignLanguage language, bool root);
    // A link or source of an SVG or MathML element made to name the item in the e-book;
    // false when it names nothing there.
    bool MapForeignReference(bool hyperlink, std::string& value);
    void WriteForeignText(const std::string& text);
    void StartHeadElement(const litgen::xhtml::Element& rule, std::string_view sourceName,
                          std::vector<litgen::xhtml::Attribute>& attributes, bool hasContent);
    bool InsideLink() const;
    // The innermost table being written (its frame holds what it has).
    Frame& TableFrame();
    bool InsideElement(std::string_view name) const;

    std::string m_documentPath;
    std::string m_archivePath;
    TargetLookup m_lookup;
    std::vector<Frame> m_frames;
    size_t m_inputDepth = 0;
    std::u16string m_pendingText;
    // Room reused from element to element and text to text: the element's attributes in
    // UTF-8 and as they will be written, and the pending text in UTF-8.
    std::vector<litgen::xhtml::Attribute> m_sourceAttributes;
    litgen::xhtml::MappedAttributes m_mapped;
    std::string m_textUtf8;
    std::string m_head;
    std::string m_body;
    std::string m_htmlAttributes;  // written on the html start tag
    std::string m_bodyAttributes;
    bool m_sawHtml = false;
    bool m_sawBody = false;
    bool m_sawTitle = false;
    bool m_keptCharset = false;
    bool m_scripted = false;
    bool m_svg = false;
    bool m_mathMl = false;
    std::string m_title;
    std::string m_heading;  // the first heading's text
    bool m_headingDone = false;
    std::set<std::string> m_ids;
    std::map<std::string, IdOwner> m_idOwners;
    std::vector<IdReference> m_idReferences;
    size_t m_elementCount = 0;
    size_t m_tableCount = 0;
    size_t m_pendingDescendantCheck = kNoReference;  // recorded by StartTag for the element it wrote
    std::vector<Link> m_links;
    std::vector<FragmentLink> m_fragmentLinks;
    Changes m_changes;
};
