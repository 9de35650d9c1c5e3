#pragma once

// One item of the e-book as the compiler keeps it: what the package says of it, the
// content the control streamed, and what the writer learned of a page as it streamed.

#include <cstdint>
#include <string>
#include <vector>

#include "outside/litgen/PageIds.h"
#include "outside/litgen/StoredContent.h"
#include "outside/litgen/XhtmlSerializer.h"

struct CEBookItem {
    enum class Kind : std::uint8_t { Package, Css, Html, Binary };
    enum class State : std::uint8_t { Waiting, Streaming, Ended };

    // The small fields come first, together: the writer keeps one record for every item
    // until the e-book is written.
    Kind kind = Kind::Binary;
    State state = State::Waiting;
    // A picture readers need not show, written as PNG: stored when the package ended, and
    // the bytes its stream brings are not kept.
    bool convertedToPng = false;
    bool stored = false;    // ended and in the form the archive holds (deflated or as it is)
    bool spooled = false;   // the stored bytes were moved to the writer's spool file
    // Pages (Kind::Html) once ended: see below.
    bool scripted = false;
    bool svg = false;      // holds inline SVG
    bool mathMl = false;   // holds MathML
    std::string id;
    std::string href;       // relative to the work folder, '/' separated
    std::string archiveName;  // its name in the e-book: the href, or a safe name (ArchiveNames.h)
    std::string mediaType;
    std::string epubMediaType;  // as the package document names it (EpubMediaTypes.h)
    // While it streams, the content; once stored, the bytes the archive holds (when they
    // could not be spooled).
    std::string content;
    litgen::StoredForm form;
    std::uint64_t spoolOffset = 0;
    std::uint64_t spoolLength = 0;

    // Pages (Kind::Html) once ended: what the book's package document, navigation and the
    // links of other pages need of them (and the flags scripted, svg and mathMl above).
    // What a page holds for itself alone goes with its serializer.
    std::string title;
    CPageIds ids;                                // the ids of its elements, the targets of fragments
    std::vector<CXhtmlSerializer::Link> links;   // kept for the table-of-contents page only
    // Its links to places in other pages that those pages do not hold, found as soon as
    // both pages have ended, as the page writes them (href values); the page is rewritten
    // without their fragments when the e-book is written.
    std::vector<std::string> brokenFragmentLinks;
};
