/*
 * Gives SVG and MathML element and attribute names the case their language writes them in. Each
 * lookup lower-cases the name, then searches a table of the mixed-case names for the language. The
 * table's spelling comes back when one matches; otherwise the lower-cased name does. ForeignRoot
 * tells which language, if any, a root element name opens.
 */
#include "markup/ForeignNames.h"

#include <algorithm>
#include <array>

#include "platform/base/CString.h"

namespace leaf::markup {

namespace {

// The names the two languages write in mixed case; every other name is lower case.
constexpr std::array<std::string_view, 37> kSvgElements = {
    "altGlyph",        "altGlyphDef",        "altGlyphItem",     "animateColor",      "animateMotion",
    "animateTransform", "clipPath",          "feBlend",          "feColorMatrix",     "feComponentTransfer",
    "feComposite",     "feConvolveMatrix",   "feDiffuseLighting", "feDisplacementMap", "feDistantLight",
    "feDropShadow",    "feFlood",            "feFuncA",          "feFuncB",           "feFuncG",
    "feFuncR",         "feGaussianBlur",     "feImage",          "feMerge",           "feMergeNode",
    "feMorphology",    "feOffset",           "fePointLight",     "feSpecularLighting", "feSpotLight",
    "feTile",          "feTurbulence",       "foreignObject",    "glyphRef",          "linearGradient",
    "radialGradient",  "textPath",
};

// The SVG attribute names that are not all lower case.
constexpr std::array<std::string_view, 62> kSvgAttributes = {
    "attributeName",    "attributeType",     "baseFrequency",     "baseProfile",         "calcMode",
    "clipPathUnits",    "diffuseConstant",   "edgeMode",          "filterUnits",         "glyphRef",
    "gradientTransform", "gradientUnits",    "kernelMatrix",      "kernelUnitLength",    "keyPoints",
    "keySplines",       "keyTimes",          "lengthAdjust",      "limitingConeAngle",   "markerHeight",
    "markerUnits",      "markerWidth",       "maskContentUnits",  "maskUnits",           "numOctaves",
    "pathLength",       "patternContentUnits", "patternTransform", "patternUnits",       "pointsAtX",
    "pointsAtY",        "pointsAtZ",         "preserveAlpha",     "preserveAspectRatio", "primitiveUnits",
    "refX",             "refY",              "repeatCount",       "repeatDur",           "requiredExtensions",
    "requiredFeatures", "specularConstant",  "specularExponent",  "spreadMethod",        "startOffset",
    "stdDeviation",     "stitchTiles",       "surfaceScale",      "systemLanguage",      "tableValues",
    "targetX",          "targetY",           "textLength",        "viewBox",             "viewTarget",
    "xChannelSelector", "yChannelSelector",  "zoomAndPan",        "contentScriptType",   "contentStyleType",
    "externalResourcesRequired", "filterRes",
};

// The one MathML attribute name that is not all lower case.
constexpr std::array<std::string_view, 1> kMathMlAttributes = {"definitionURL"};

// Lower-cases the name, then compares it with each table entry using EqualsNoCase in a linear
// search. "VIEWBOX" finds "viewBox" and returns that spelling; "width" finds nothing and comes
// back as "width".
template <size_t N>
std::string Adjust(const std::array<std::string_view, N>& names, std::string_view name) {
    std::string lower = ToLowerAscii(name);
    const auto found = std::find_if(names.begin(), names.end(),
                                     [&](std::string_view known) { return EqualsNoCase(known, lower); });
    return found == names.end() ? lower : std::string(*found);
}

}  // namespace

// Expects an already lower-cased name: "SVG" gives None.
ForeignLanguage ForeignRoot(std::string_view lowerName) {
    if (lowerName == "svg") return ForeignLanguage::Svg;
    if (lowerName == "math") return ForeignLanguage::MathMl;
    return ForeignLanguage::None;
}

// MathML element names have no mixed-case table and are only lower-cased, as are the names of
// None.
std::string ForeignElementName(ForeignLanguage language, std::string_view name) {
    if (language == ForeignLanguage::Svg) return Adjust(kSvgElements, name);
    return ToLowerAscii(name);
}

// Attributes of None are only lower-cased.
std::string ForeignAttributeName(ForeignLanguage language, std::string_view name) {
    if (language == ForeignLanguage::Svg) return Adjust(kSvgAttributes, name);
    if (language == ForeignLanguage::MathMl) return Adjust(kMathMlAttributes, name);
    return ToLowerAscii(name);
}

}  // namespace leaf::markup
