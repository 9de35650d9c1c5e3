#pragma once

// The names of inline SVG and MathML. HTML is read without regard to case, but the
// elements and attributes of SVG and MathML are XML names whose case matters
// (linearGradient, viewBox, definitionURL): a name read in any case is given the case
// its language writes it in, as every HTML reader does.

#include <string>
#include <string_view>

namespace leaf::markup {

enum class ForeignLanguage { None, Svg, MathMl };

// The language whose root element a (lower-case) name is: svg or math.
ForeignLanguage ForeignRoot(std::string_view lowerName);

// Namespace names of the two languages and of the links SVG writes (xlink:href).
inline constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";
inline constexpr std::string_view kMathMlNamespace = "http://www.w3.org/1998/Math/MathML";
inline constexpr std::string_view kXlinkNamespace = "http://www.w3.org/1999/xlink";

// The element name as the language writes it; names the language does not mix in case
// come back lower-cased.
std::string ForeignElementName(ForeignLanguage language, std::string_view name);
// The same for an attribute name.
std::string ForeignAttributeName(ForeignLanguage language, std::string_view name);

}  // namespace leaf::markup
