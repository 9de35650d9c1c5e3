#pragma once

// SVG pictures held as items of their own. The EPUB checker reads them against SVG's
// schema, which requires what drawing programs and browsers do without: a gradient stop's
// offset (0 when left out) and a path's data. A picture that lacks them gets them, as an
// SVG drawing inside a page does, and looks as it did.

#include <cstddef>
#include <string>

namespace litgen {

// Adds offset="0" to each stop element and d="" to each path element of the SVG text
// that has none (elements prefixed "svg:" too); comments, CDATA sections, processing
// instructions and declarations are passed over. Returns how many were added.
size_t CompleteSvgPicture(std::string& svg);

}  // namespace litgen
