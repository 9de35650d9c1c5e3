// The reading order of the package document that CEpubPublication writes: each spine
// reference takes the first page of its id that the order does not hold yet, other items
// are no pages, and every page left out follows out of the linear order.

#include "outside/litgen/EpubPublication.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/base/TextEncoding.h"

namespace {

struct ReadingOrderCase {
    const char* name;
    std::vector<std::string> items;  // "id" a page, "id:css" a style sheet, "id:png" a picture
    std::vector<std::string> spine;  // idrefs
    std::string expected;            // the itemrefs written, "~" after one out of the linear order
};

std::string WrittenReadingOrder(const ReadingOrderCase& test) {
    CPackageManifest package;
    auto start = [&package](const std::u16string& name, std::vector<std::pair<std::u16string, std::u16string>> attributes) {
        package.OnStartElement(name, attributes, true);
    };
    start(u"package", {{u"unique-identifier", u"uid"}});
    start(u"manifest", {});
    package.OnEndElement();
    start(u"spine", {});
    for (const std::string& idref : test.spine) {
        start(u"itemref", {{u"idref", leaf::Utf8ToUtf16(idref)}});
        package.OnEndElement();
    }
    package.OnEndElement();
    package.OnEndElement();

    std::vector<std::shared_ptr<CEBookItem>> items;
    int number = 0;
    for (const std::string& written : test.items) {
        auto item = std::make_shared<CEBookItem>();
        const size_t colon = written.find(':');
        item->id = written.substr(0, colon);
        const std::string type = colon == std::string::npos ? "html" : written.substr(colon + 1);
        item->kind = type == "html" ? CEBookItem::Kind::Html : type == "css" ? CEBookItem::Kind::Css : CEBookItem::Kind::Binary;
        item->href = item->archiveName = "f" + std::to_string(++number) + "." + type;
        item->epubMediaType = type == "html" ? "application/xhtml+xml" : type == "css" ? "text/css" : "image/png";
        items.push_back(item);
    }
    CEpubPublication publication({&package, &items, "content.opf", "Book", "2026-12-13T00:00:00Z"});
    // The manifest id of each item, by its href, then the itemrefs in order.
    const std::string& opf = publication.PackageDocument();
    std::string order;
    static const std::regex itemref("<itemref idref=\"([^\"]*)\"( linear=\"no\")? />");
    for (auto match = std::sregex_iterator(opf.begin(), opf.end(), itemref); match != std::sregex_iterator(); ++match)
        order += (*match)[1].str() + ((*match)[2].matched ? "~ " : " ");
    if (!order.empty())
        order.pop_back();
    return order;
}

TEST(EpubPublication, ReadingOrderTakesTheFirstPageOfEachIdNotYetInIt) {
    const ReadingOrderCase cases[] = {
        {"the package's order", {"a", "b", "c"}, {"c", "a", "b"}, "c a b"},
        {"pages left out follow", {"a", "b", "c"}, {"b"}, "b a~ c~"},
        {"unknown ids and other items are passed over", {"a", "s:css", "p:png", "b"}, {"s", "x", "b", "p"}, "b a~"},
        {"a page named twice is read once", {"a", "b"}, {"a", "b", "a"}, "a b"},
        // The second page of a repeated id gets a manifest id of its own (item-1).
        {"a repeated id names its pages in turn", {"a", "b", "a"}, {"a", "a", "b"}, "a item-1 b"},
        {"a repeated id named once takes its first page", {"a", "a", "b"}, {"b", "a"}, "b a item-1~"},
        {"an id of a page and of a picture names the page", {"a:png", "a"}, {"a"}, "item-1"},
        {"without pages in the order the first page opens the book", {"a", "b"}, {}, "a b~"},
    };
    for (const ReadingOrderCase& test : cases)
        EXPECT_EQ(WrittenReadingOrder(test), test.expected) << test.name;
}

}  // namespace
