#pragma once

// The names of the e-book's items inside its container. OCF forbids some characters in
// them (quotation mark, '*', ':', '<', '>', '?', '\', '|', control characters, private-use
// and non-characters) and a name ending in '.'; a '#' cuts every link to the item at
// itself. An item whose href holds any of these is written under a safe name instead,
// and every reference to it is written to that name.

#include <string>
#include <string_view>

namespace litgen {

// Whether a publication path ('/' separated) may stand in the container as it is.
bool IsSafeArchiveName(std::string_view path);

// The path with every such character replaced by '_' ("Notes?.htm" is "Notes_.htm"),
// and the dots that end a folder or file name taken off ("tile.gif." is "tile.gif").
// Valid UTF-8 in, valid UTF-8 out.
std::string SafeArchiveName(std::string_view path);

// The name of the package document for an e-book whose file name without its extension
// is `bookStem`: that stem made safe (SafeArchiveName), with white space ("a b", a
// no-break space) made '_' as well, since checkers of the container warn of it, and ".opf"
// after it; "package.opf" for an empty stem.
std::string PackageDocumentName(std::string_view bookStem);

// The name with "-N" before its extension ("a.htm", 2: "a-2.htm"), for a name that is taken.
std::string NumberedName(std::string_view path, int number);

// The path with its file name's extension replaced ("a/b.htm", ".xhtml": "a/b.xhtml"), or
// the extension added where the name has none ("README" is "README.xhtml").
std::string WithExtension(std::string_view path, std::string_view extension);

}  // namespace litgen
