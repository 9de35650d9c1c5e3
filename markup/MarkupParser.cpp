/*
 * Gives the byte scanner CMarkupParser defaulted construction and forwards its attribute splitting
 * and path folding to the shared leaf::markup helpers.
 */
#include "markup/MarkupParser.h"

#include "markup/MarkupAttributes.h"

CMarkupParser::CMarkupParser() = default;

CMarkupParser::~CMarkupParser() = default;

void CMarkupParser::SplitAttributes(std::string_view attributes, std::vector<CString>& tokens) {
    leaf::markup::SplitAttributes(attributes, tokens);
}

// The string that str() exposes is folded in place, so the caller's path itself changes.
void CMarkupParser::FoldPath(CString& path) { leaf::markup::FoldPath(path.str()); }
