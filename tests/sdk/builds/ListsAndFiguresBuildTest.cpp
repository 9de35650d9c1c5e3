// A book of the shapes generated manuals hold: nested lists, definition lists with blocks
// in their descriptions and grouped in divs, an SVG diagram and an icon sheet as web
// themes write them inline, and a formula in MathML. Built whole through the automation
// surface, the e-book passes epubcheck, its page keeps every list, item, diagram and
// formula as written (no empty list or description made up), and the package names the
// page's SVG and MathML.

#include <map>
#include <string>

#include "tests/sdk/builds/BuildsTestSupport.h"

namespace buildstest {
namespace {

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

class ListsAndFiguresBuild : public EBookBuild {
protected:
    void SetUp() override {
        EBookBuild::SetUp();
        StartControl();
    }
};

constexpr const char* kPage =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Shapes</title></head><body>\n"
    "<ol><li>one<ul><li>A</li></ul></li><li>two</li></ol>\n"
    "<ol><li>three<div><ul><li>B</li></ul></div></li><li><p>four</p><ul><li>C<li>D</ul></li></ol>\n"
    "<dl><dt>term</dt><dd><p>x</p></dd><dt>t2<dd>text <div>block</div></dd></dl>\n"
    "<dl><div><dt>a</dt><dd>b</dd></div><div><dt>c<dd>d</div></dl>\n"
    // a diagram as graph drawing tools write it into a page
    "<div class=\"graphviz\"><svg width=\"62pt\" height=\"116pt\" viewBox=\"0.00 0.00 62.00 116.00\" "
    "xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n"
    "<g id=\"graph0\" class=\"graph\" transform=\"scale(1 1) rotate(0) translate(4 112)\">\n<title>G</title>\n"
    "<polygon fill=\"white\" stroke=\"transparent\" points=\"-4,4 -4,-112 58,-112 58,4 -4,4\"/>\n<!-- a -->\n"
    "<g id=\"node1\" class=\"node\"><title>a</title>\n<a xlink:href=\"index.html\" xlink:title=\"a\">\n"
    "<ellipse fill=\"none\" stroke=\"black\" cx=\"27\" cy=\"-90\" rx=\"27\" ry=\"18\"/>\n"
    "<text text-anchor=\"middle\" x=\"27\" y=\"-86.3\" font-family=\"Times,serif\" font-size=\"14.00\">a</text>\n"
    "</a></g>\n<g id=\"edge1\" class=\"edge\"><title>a&#45;&gt;b</title>\n"
    "<path fill=\"none\" stroke=\"black\" d=\"M27,-71.7C27,-63.98 27,-54.71 27,-46.11\"/>\n"
    "<polygon fill=\"black\" stroke=\"black\" points=\"30.5,-46.1 27,-36.1 23.5,-46.1 30.5,-46.1\"/>\n</g>\n"
    "<defs><linearGradient id=\"lg\"><stop offset=\"0\" stop-color=\"#fff\"/></linearGradient></defs>\n"
    "</g></svg></div>\n"
    // an icon sheet and its use, as documentation themes write them
    "<svg xmlns=\"http://www.w3.org/2000/svg\" style=\"display: none;\"><symbol id=\"svg-toc\" viewBox=\"0 0 24 24\">"
    "<title>Contents</title><svg stroke=\"currentColor\" fill=\"currentColor\" viewBox=\"0 0 1024 1024\">"
    "<path d=\"M408 442h480c4.4 0 8-3.6 8-8v-56c0-4.4-3.6-8-8-8H408z\"></path></svg></symbol></svg>\n"
    "<p>Contents <svg class=\"icon\"><use href=\"#svg-toc\"></use></svg> here.</p>\n"
    // a formula as HTML5 writers put it without a script
    "<p>Roots: <math display=\"block\" xmlns=\"http://www.w3.org/1998/Math/MathML\"><semantics><mrow><mi>x</mi>"
    "<mo>=</mo><mfrac><mrow><mo>&#x2212;</mo><mi>b</mi><mo>&#xB1;</mo><msqrt><msup><mi>b</mi><mn>2</mn></msup>"
    "<mo>&#x2212;</mo><mn>4</mn><mi>a</mi><mi>c</mi></msqrt></mrow><mrow><mn>2</mn><mi>a</mi></mrow></mfrac></mrow>"
    "<annotation encoding=\"application/x-tex\">x = \\frac{-b}{2a}</annotation></semantics></math></p>\n"
    "</body></html>\n";

TEST_F(ListsAndFiguresBuild, ListsDiagramsAndFormulasReachTheEBookAsWrittenAndItPassesEpubcheck) {
    const std::string index = folder.WriteFile("book/index.html", kPage);
    Prepare({index});
    const std::string eBook = folder / "out/shapes.epub";
    ASSERT_TRUE(Build(eBook));  // checked with epubcheck

    auto entries = UnpackEBook(eBook);
    const std::string name = EntryHolding(entries, "Roots:");
    ASSERT_FALSE(name.empty());
    const std::string& page = entries[name];
    const struct {
        const char* part;
        size_t count;
    } structure[] = {
        {"<ol>", 2}, {"<ul>", 3}, {"<li>", 8}, {"<ul></ul>", 0}, {"<li><ul>", 0},
        {"<dl>", 2}, {"<dt>", 4}, {"<dd>", 4}, {"<dd></dd>", 0}, {"<dt></dt>", 0},
        {"<li>one<ul><li>A</li></ul></li><li>two</li>", 1},
        {"<li>three<div><ul><li>B</li></ul></div></li><li><p>four</p><ul><li>C</li><li>D</li></ul></li>", 1},
        {"<dd><p>x</p></dd>", 1}, {"<dd>text <div>block</div></dd>", 1},
        {"<div><dt>a</dt><dd>b</dd></div>", 1}, {"<div><dt>c</dt><dd>d</dd></div>", 1},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\"", 3}, {"</svg>", 4},
        {"viewBox=", 3}, {"<linearGradient id=\"lg\">", 1}, {"<symbol id=\"svg-toc\"", 1},
        {"<use xlink:href=\"#svg-toc\">", 1}, {"<ellipse ", 1}, {"<polygon ", 2}, {"<path ", 2},
        {">a</text>", 1}, {"<title>a-&gt;b</title>", 1},
        {"<math xmlns=\"http://www.w3.org/1998/Math/MathML\" display=\"block\">", 1}, {"</math>", 1},
        {"<mfrac>", 1}, {"<msqrt>", 1}, {"<mi>", 6}, {"<annotation encoding=\"application/x-tex\">", 1},
        {"data-", 0},
    };
    for (const auto& expected : structure)
        EXPECT_EQ(expected.count, Count(page, expected.part)) << expected.part << "\n" << page;

    std::string package;
    for (const auto& [entry, content] : entries)
        if (entry.ends_with(".opf"))
            package = content;
    const std::string item = "href=\"" + name + "\" media-type=\"application/xhtml+xml\" properties=\"mathml svg\"";
    EXPECT_EQ(1u, Count(package, item)) << package;

    // Nothing of the page had to be changed to make it valid.
    for (const std::string& message : Messages())
        EXPECT_EQ(std::string::npos, message.find("was not valid XHTML")) << message;
}

}  // namespace
}  // namespace buildstest
