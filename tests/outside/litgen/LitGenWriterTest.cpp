// The e-book compiler module as the control drives it: loaded from build/bin, fed a
// package and its items through its streams, and the e-book unpacked and checked, with
// epubcheck where it is a whole book.

#include <dlfcn.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "platform/base/TextEncoding.h"
#include "sdk/compiler/EBookCompiler.h"
#include "tests/support/EpubCheck.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TempFolder.h"

namespace {

// Collects every message the writer sends, formatted as "type code text" (for example "0 1002 The
// package file names no items."), so tests can compare them with exact strings in the order they
// came. In these tests type 0 goes with refusals and E_FAIL, and type 1 with changes after which
// the book is still written.
class RecordingCallback final : public ICompilerCallback {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The counts stay at one because the callback lives inside the fixture and not on the heap.
    // Release must never delete it, however often the writer releases it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // The text is read up to its terminating zero and turned from UTF-16 to UTF-8, so messages can
    // be compared with narrow literals.
    HRESULT Message(LONG type, LONG code, LPCOLESTR text) override {
        messages.push_back(std::to_string(type) + " " + std::to_string(code) + " " +
                           leaf::Utf16ToUtf8(std::u16string_view(text)));
        return S_OK;
    }
    std::vector<std::string> messages;
};

// Reads every entry of the archive into a map from entry name to its uncompressed bytes. The map
// is ordered by name, so EntryOrder is the one to use when archive order matters. If the archive
// cannot be opened the map is empty, and tests that index it with operator[] then see empty
// strings rather than a crash.
std::map<std::string, std::string> Unpack(const std::string& path) {
    std::map<std::string, std::string> entries;
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr)
        return entries;
    for (zip_int64_t index = 0; index < zip_get_num_entries(archive, 0); ++index) {
        zip_stat_t stat;
        zip_stat_index(archive, index, 0, &stat);
        // The buffer is sized from the uncompressed size in the entry's header, so one zip_fread
        // fills the whole entry.
        std::string content(stat.size, '\0');
        zip_file_t* file = zip_fopen_index(archive, index, 0);
        zip_fread(file, content.data(), stat.size);
        zip_fclose(file);
        entries[stat.name] = content;
    }
    zip_close(archive);
    return entries;
}

// Each one-pixel picture is built once at static initialisation. Tests use them both as item bytes
// and as the value an unpacked entry must equal, which proves binary items are copied byte for
// byte.
const std::string kGif = leaf::test::OnePixelGif();
const std::string kPng = leaf::test::OnePixelPng();

// The name and compression method of each entry, in archive order.
std::vector<std::pair<std::string, int>> EntryOrder(const std::string& path) {
    std::vector<std::pair<std::string, int>> order;
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr)
        return order;
    for (zip_int64_t index = 0; index < zip_get_num_entries(archive, 0); ++index) {
        zip_stat_t stat;
        zip_stat_index(archive, index, 0, &stat);
        // The compression method is kept so a test can check that the EPUB container's first
        // entry, the media type, is stored and not deflated.
        order.emplace_back(stat.name, stat.comp_method);
    }
    zip_close(archive);
    return order;
}

// One element to start on a markup stream, in UTF-16 as the streams take it. Attributes are added
// in the order given, and the written markup keeps that order.
struct Element {
    std::u16string name;
    std::vector<std::pair<std::u16string, std::u16string>> attributes;
};

// The compiler module loaded from build/bin as the control loads it, and a writer of it.
class LitGenModule : public ::testing::Test {
protected:
    // RTLD_NOW makes any unresolved symbol in the module fail here rather than at a later call,
    // and RTLD_LOCAL keeps its symbols out of the test's namespace. An ASSERT inside SetUp ends
    // only SetUp, which is why derived fixtures check HasFatalFailure before going on.
    void SetUp() override {
        module = dlopen((leaf::test::BinDir() + "/LITGen.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(nullptr, module) << dlerror();
        create = reinterpret_cast<CreateWriterFunction>(dlsym(module, kCreateWriterEntryPoint));
        ASSERT_NE(nullptr, create);
        leaf::ComPtr<IUnknown> object;
        // The entry point hands back an IUnknown, and the writer interface is then asked for from
        // it. A null result after that means the module made an object that is not a writer.
        ASSERT_EQ(S_OK, create(object.Receive()));
        writer = object.As<IEBookWriter>();
        ASSERT_TRUE(writer);
    }
    // The writer is released before dlclose because its code lives in the module: releasing it
    // after unloading would call into unmapped code.
    void TearDown() override {
        writer = nullptr;
        if (module)
            dlclose(module);
    }

    // Holds the e-book and the work folder. Tests count its entries to show that nothing besides
    // "book.lit" and "work" is left behind.
    leaf::test::TempFolder folder;
    void* module = nullptr;
    // Kept past SetUp so a test can make further writers from the same loaded module, as the
    // package-document naming test does for each of its cases.
    CreateWriterFunction create = nullptr;
    RecordingCallback callback;  // outlives the writer, which holds it
    // Declared last, so it is destroyed before the callback and the module handle. TearDown also
    // clears it explicitly before the module is unloaded.
    leaf::ComPtr<IEBookWriter> writer;
};

// A writer begun on the e-book "book.lit" with the work folder "work/".
class LitGen : public LitGenModule {
protected:
    // The base SetUp may have stopped at a fatal assertion without a writer, so the rest is
    // skipped in that case.
    void SetUp() override {
        LitGenModule::SetUp();
        if (HasFatalFailure())
            return;
        // Initialize must come before BeginEBook; the LitGenBegin fixture shows that BeginEBook on
        // a writer that is not initialised gives E_UNEXPECTED.
        ASSERT_EQ(S_OK, writer->Initialize(&callback));
        eBook = folder / "book.lit";
        work = folder / "work/";
        std::filesystem::create_directories(work);
        ASSERT_EQ(S_OK, writer->BeginEBook(leaf::Utf8ToUtf16(eBook).c_str(), leaf::Utf8ToUtf16(work).c_str(),
                                           u"Source", nullptr));
    }

    // Makes an element through the stream, names it, adds its attributes in order and starts it.
    // With hasContent false the element has no content and takes no EndElement, which is how
    // "<x/>" in StreamMarkup is sent. An ASSERT here leaves only this helper, not the calling
    // test.
    static void Start(IMarkupStream* stream, const Element& element, bool hasContent) {
        leaf::ComPtr<IUnknown> object;
        ASSERT_EQ(S_OK, stream->CreateElement(object.Receive()));
        leaf::ComPtr<IMarkupElement> created = object.As<IMarkupElement>();
        ASSERT_TRUE(created);
        created->SetName(element.name.c_str(), static_cast<LONG>(element.name.size()));
        for (const auto& [name, value] : element.attributes)
            created->AddAttribute(name.c_str(), static_cast<LONG>(name.size()), value.c_str(),
                                  static_cast<LONG>(value.size()));
        ASSERT_EQ(S_OK, stream->StartElement(created, hasContent ? TRUE : FALSE));
    }

    // Streams a package naming the given items {href, media type}.
    HRESULT StreamPackage(const std::vector<std::pair<std::u16string, std::u16string>>& items) {
        leaf::ComPtr<IUnknown> object;
        EXPECT_EQ(S_OK, writer->GetPackageStream(0, object.Receive()));
        leaf::ComPtr<IMarkupStream> stream = object.As<IMarkupStream>();
        // The package has a manifest and no spine. It is closed by two EndElement calls (manifest,
        // then package), and End's result is returned so refusal tests can see E_FAIL.
        Start(stream, {u"package", {{u"unique-identifier", u"id"}}}, true);
        Start(stream, {u"manifest", {}}, true);
        // Ids are numbered from one in manifest order, so in the first test "a.htm", the second
        // item, is "i2", which is the id its written manifest entry must keep.
        int number = 0;
        for (const auto& [href, type] : items)
            Start(stream, {u"item", {{u"id", u"i" + leaf::Utf8ToUtf16(std::to_string(++number))}, {u"href", href},
                                     {u"media-type", type}}},
                  false);
        stream->EndElement();
        stream->EndElement();
        return stream->End();
    }

    // Streams markup written as tags: "<x a=\"v\">" starts an element, "<x/>" one without
    // content, "</x>" ends the innermost; everything else is text (decoded, as the
    // encoder sends it; attribute values stay as written).
    static void StreamMarkup(IMarkupStream* stream, const std::string& markup) {
        // A small tag reader that holds only for the markup these tests write. Text must hold no
        // '<', attribute values no '>', and attributes must be written name="value" with double
        // quotes. Text is sent one UTF-16 unit per WriteText call, so the stream has to join text
        // that arrives in single units.
        size_t at = 0;
        while (at < markup.size()) {
            if (markup[at] != '<') {
                // When no further '<' follows, end is npos and substr takes the rest of the
                // string, because its count is clamped to what remains.
                const size_t end = markup.find('<', at);
                const std::u16string text = leaf::Utf8ToUtf16(markup.substr(at, end - at));
                for (char16_t unit : text)
                    ASSERT_EQ(S_OK, stream->WriteText(&unit, 1));
                at = end == std::string::npos ? markup.size() : end;
                continue;
            }
            const size_t end = markup.find('>', at);
            std::string tag = markup.substr(at + 1, end - at - 1);
            at = end + 1;
            // A closing tag ends the innermost open element whatever name it carries; the name
            // after '/' is never read.
            if (tag[0] == '/') {
                ASSERT_EQ(S_OK, stream->EndElement());
                continue;
            }
            // The trailing '/' of "<x/>" or "<x a=\"v\"/>" is dropped before attributes are read,
            // so it is never taken into a name or a value.
            const bool empty = tag.back() == '/';
            if (empty)
                tag.pop_back();
            // With no space the whole tag is the name, pos starts as npos, and the attribute loop
            // never runs.
            const size_t space = tag.find(' ');
            Element element{leaf::Utf8ToUtf16(tag.substr(0, space)), {}};
            // Each pass finds the next '="'. The name runs from the first non-space after pos up
            // to it, and the value runs to the next '"'. For the tag 'a href="p.htm" role="x"',
            // space is 1, the first pass reads href, and pos then moves past the closing quote for
            // role.
            for (size_t pos = space; pos != std::string::npos && pos < tag.size();) {
                const size_t equals = tag.find("=\"", pos);
                if (equals == std::string::npos)
                    break;
                const size_t close = tag.find('"', equals + 2);
                const size_t nameStart = tag.find_first_not_of(' ', pos);
                element.attributes.emplace_back(leaf::Utf8ToUtf16(tag.substr(nameStart, equals - nameStart)),
                                                leaf::Utf8ToUtf16(tag.substr(equals + 2, close - equals - 2)));
                pos = close + 1;
            }
            // An element written as "<x/>" is started without content, so no EndElement must
            // follow it.
            Start(stream, element, !empty);
        }
    }

    // Streams a package written as markup, then every item: pages from `pages` (href ->
    // markup), other items from `files` (href -> bytes).
    void BuildBook(const std::string& package, const std::map<std::string, std::string>& pages,
                   const std::map<std::string, std::string>& files) {
        // The work copies of the items are in the work folder, as in a build.
        for (const auto& [href, bytes] : files) {
            // Each file is written at its href below the work folder, parent folders included, so
            // hrefs with folders such as "art/what?.gif" get their folders. The map keys are names
            // on disk, not the percent-encoded hrefs of the package.
            const std::filesystem::path copy = std::filesystem::path(work) / href;
            std::filesystem::create_directories(copy.parent_path());
            std::ofstream(copy, std::ios::binary) << bytes;
        }
        leaf::ComPtr<IUnknown> object;
        ASSERT_EQ(S_OK, writer->GetPackageStream(0, object.Receive()));
        leaf::ComPtr<IMarkupStream> packageStream = object.As<IMarkupStream>();
        // The package stream must be ended before any item is handed out. Items then come in three
        // rounds, style sheets, then pages, then all other items, the order the first test checks.
        StreamMarkup(packageStream, package);
        ASSERT_EQ(S_OK, packageStream->End());
        while (writer->NextCssItem(object.Receive()) == S_OK) {
            leaf::ComPtr<ICssStream> css = object.As<ICssStream>();
            const std::string href = Url(css.Get()).substr(7 + work.size());
            LONG written = 0;
            // at() throws if the writer hands out an item the test gave no bytes for, which makes
            // the test fail at once instead of sending empty content.
            const std::string& bytes = files.at(href);
            css->Write(bytes.data(), static_cast<LONG>(bytes.size()), &written);
            ASSERT_EQ(S_OK, css->End());
        }
        while (writer->NextHtmlItem(object.Receive()) == S_OK) {
            leaf::ComPtr<IMarkupStream> html = object.As<IMarkupStream>();
            StreamMarkup(html, pages.at(Url(html.Get()).substr(7 + work.size())));
            ASSERT_EQ(S_OK, html->End());
        }
        // Binary streams have no End call here. The reference in object is cleared so that binary
        // holds the only one, and both are released by the end of each pass; nothing else follows
        // the write.
        while (writer->NextBinaryItem(object.Receive()) == S_OK) {
            leaf::ComPtr<IBinaryStream> binary = object.As<IBinaryStream>();
            object = nullptr;
            const std::string& bytes = files.at(Url(binary.Get()).substr(7 + work.size()));
            LONG written = 0;
            binary->Write(bytes.data(), static_cast<LONG>(bytes.size()), &written);
        }
        ASSERT_EQ(S_OK, writer->Finish());
    }

    // A template because style sheet, markup and binary streams each have a GetUrl of their own.
    // The BSTR belongs to the caller and is freed once it has been converted.
    template <class Stream>
    static std::string Url(Stream* stream) {
        BSTR url = nullptr;
        stream->GetUrl(&url);
        std::string text = leaf::BstrToUtf8(url);
        SysFreeString(url);
        return text;
    }

    std::string eBook;
    std::string work;
};

TEST_F(LitGen, WritesThePackageAndEveryItemAtFinish) {
    // Both "text/html" and "text/x-oeb1-document" are treated as pages: a.htm and c.htm are both
    // handed out as HTML items below.
    ASSERT_EQ(S_OK, StreamPackage({{u"pic.gif", u"image/gif"}, {u"a.htm", u"text/html"}, {u"s/b.css", u"text/css"},
                                   {u"c.htm", u"text/x-oeb1-document"}}));

    // Style sheets first, then HTML documents in manifest order, then the rest.
    leaf::ComPtr<IUnknown> object;
    ASSERT_EQ(S_OK, writer->NextCssItem(object.Receive()));
    leaf::ComPtr<ICssStream> css = object.As<ICssStream>();
    ASSERT_TRUE(css);
    EXPECT_EQ("file://" + work + "s/b.css", Url(css.Get()));
    LONG written = 0;
    EXPECT_EQ(S_OK, css->Write("p { }\n", 6, &written));
    EXPECT_EQ(6, written);
    EXPECT_EQ(S_OK, css->End());
    // When no items of a kind are left, the call returns S_FALSE and leaves the out pointer null,
    // which is what ends the while loops in BuildBook.
    EXPECT_EQ(S_FALSE, writer->NextCssItem(object.Receive()));
    EXPECT_FALSE(object);

    std::vector<std::string> htmlUrls;
    while (writer->NextHtmlItem(object.Receive()) == S_OK) {
        leaf::ComPtr<IMarkupStream> html = object.As<IMarkupStream>();
        htmlUrls.push_back(Url(html.Get()));
        Start(html, {u"p", {}}, true);
        // The '<' is sent as plain text, so the written page must hold it escaped as "&lt;".
        html->WriteText(u"x<y", 3);
        html->EndElement();
        EXPECT_EQ(S_OK, html->End());
    }
    EXPECT_EQ((std::vector<std::string>{"file://" + work + "a.htm", "file://" + work + "c.htm"}), htmlUrls);

    ASSERT_EQ(S_OK, writer->NextBinaryItem(object.Receive()));
    {
        leaf::ComPtr<IBinaryStream> binary = object.As<IBinaryStream>();
        object = nullptr;
        EXPECT_EQ(S_OK, binary->Write(kGif.data(), static_cast<LONG>(kGif.size()), &written));
    }
    EXPECT_EQ(S_FALSE, writer->NextBinaryItem(object.Receive()));

    EXPECT_FALSE(std::filesystem::exists(eBook)) << "nothing is written before Finish";
    EXPECT_EQ(S_OK, writer->Finish());
    EXPECT_TRUE(callback.messages.empty());
    EXPECT_TRUE(leaf::test::PassesEpubCheck(eBook));

    // The container: the media type first and stored, then where the package document is.
    const auto order = EntryOrder(eBook);
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(std::make_pair(std::string("mimetype"), ZIP_CM_STORE), order[0]);
    EXPECT_EQ("META-INF/container.xml", order[1].first);
    std::map<std::string, std::string> entries = Unpack(eBook);
    // Nine entries: the media type, container.xml, book.opf, nav.xhtml and toc.ncx, plus the four
    // items, the two pages written as a.xhtml and c.xhtml.
    ASSERT_EQ(9u, entries.size());
    EXPECT_EQ("application/epub+zip", entries["mimetype"]);
    // The package document is named after the e-book, so "book.lit" gives "book.opf".
    EXPECT_NE(std::string::npos, entries["META-INF/container.xml"].find("full-path=\"book.opf\""));
    // The page's href turns from ".htm" to ".xhtml" and its media type to XHTML, while the
    // manifest id "i2" from the package is kept.
    EXPECT_NE(std::string::npos,
              entries["book.opf"].find("<item id=\"i2\" href=\"a.xhtml\" media-type=\"application/xhtml+xml\" />"));
    EXPECT_NE(std::string::npos, entries["book.opf"].find("<item id=\"i3\" href=\"s/b.css\" media-type=\"text/css\" />"));
    EXPECT_EQ(1u, entries.count("nav.xhtml"));
    EXPECT_EQ(1u, entries.count("toc.ncx"));
    EXPECT_EQ("p { }\n", entries["s/b.css"]);
    EXPECT_NE(std::string::npos, entries["a.xhtml"].find("<body><p>x&lt;y</p></body>")) << entries["a.xhtml"];
    EXPECT_EQ(kGif, entries["pic.gif"]);
    // No temporary file is left beside the e-book.
    EXPECT_EQ(2, std::distance(std::filesystem::directory_iterator(folder.Path()), {}));
}

TEST_F(LitGen, ReportsItemsNeverStreamedAndWritesNothing) {
    ASSERT_EQ(S_OK, StreamPackage({{u"a.htm", u"text/html"}, {u"b.png", u"image/png"}}));
    leaf::ComPtr<IUnknown> object;
    ASSERT_EQ(S_OK, writer->NextHtmlItem(object.Receive()));
    object = nullptr;  // handed out, never ended
    // Both items are reported in manifest order: the page that was handed out but never ended, and
    // the picture that was never handed out at all. No e-book is written.
    EXPECT_EQ(E_FAIL, writer->Finish());
    EXPECT_EQ((std::vector<std::string>{
                  "0 1005 The item \"a.htm\" that the package names was never streamed completely.",
                  "0 1005 The item \"b.png\" that the package names was never streamed completely."}),
              callback.messages);
    EXPECT_FALSE(std::filesystem::exists(eBook));
}

TEST_F(LitGen, ReportsAStreamEndedTwiceOrWrittenAfterItsEnd) {
    ASSERT_EQ(S_OK, StreamPackage({{u"a.css", u"text/css"}, {u"b.htm", u"text/html"}}));
    leaf::ComPtr<IUnknown> object;
    ASSERT_EQ(S_OK, writer->NextCssItem(object.Receive()));
    leaf::ComPtr<ICssStream> css = object.As<ICssStream>();
    EXPECT_EQ(S_OK, css->End());
    // A second End is refused with E_UNEXPECTED and reported. Unlike the 1005 messages, which name
    // the href, these messages name the full path in the work folder.
    EXPECT_EQ(E_UNEXPECTED, css->End());
    LONG written = 0;
    EXPECT_EQ(E_UNEXPECTED, css->Write("x", 1, &written));
    // A write after the end takes no bytes and reports zero written.
    EXPECT_EQ(0, written);
    ASSERT_EQ(S_OK, writer->NextHtmlItem(object.Receive()));
    leaf::ComPtr<IMarkupStream> html = object.As<IMarkupStream>();
    // Ending an element when none was started is refused and reported, yet End still succeeds
    // afterwards.
    EXPECT_EQ(E_UNEXPECTED, html->EndElement());
    EXPECT_EQ(S_OK, html->End());
    EXPECT_EQ(E_UNEXPECTED, html->End());
    ASSERT_EQ(4u, callback.messages.size());
    EXPECT_EQ("0 1006 The stream of \"" + work + "a.css\" was ended twice.", callback.messages[0]);
    EXPECT_EQ("0 1007 The stream of \"" + work + "a.css\" was written after its end.", callback.messages[1]);
    EXPECT_EQ("0 1008 The markup of \"" + work + "b.htm\" ends an element that was never started.",
              callback.messages[2]);
    EXPECT_EQ("0 1006 The stream of \"" + work + "b.htm\" was ended twice.", callback.messages[3]);
}

TEST_F(LitGen, RefusesPackagesThatNameNothingOrLeaveTheWorkFolder) {
    // Each item here is refused on its own: a path that climbs out of the work folder, an absolute
    // path, a second name that differs from an earlier one only in case, and two names the
    // container keeps for its own entries. "MimeType" is caught in any case. Only the second of
    // "ok.htm" and "OK.htm" is reported.
    EXPECT_EQ(E_FAIL, StreamPackage({{u"../escape.htm", u"text/html"},
                                     {u"/etc/passwd", u"text/plain"},
                                     {u"ok.htm", u"text/html"},
                                     {u"OK.htm", u"text/html"},
                                     {u"META-INF/container.xml", u"text/xml"},
                                     {u"MimeType", u"text/plain"}}));
    EXPECT_EQ((std::vector<std::string>{
                  "0 1003 The item \"../escape.htm\" does not name a file inside the work folder.",
                  "0 1003 The item \"/etc/passwd\" does not name a file inside the work folder.",
                  "0 1004 The item \"OK.htm\" is named twice.",
                  // They would take the place of the container's own entries.
                  "0 1003 The item \"META-INF/container.xml\" has a name that the e-book's container keeps for itself.",
                  "0 1003 The item \"MimeType\" has a name that the e-book's container keeps for itself."}),
              callback.messages);
}

TEST_F(LitGen, RefusesAnEmptyPackage) {
    // A manifest with no items fails at the package's End with message 1002.
    EXPECT_EQ(E_FAIL, StreamPackage({}));
    EXPECT_EQ((std::vector<std::string>{"0 1002 The package file names no items."}), callback.messages);
}

TEST_F(LitGen, WarnsOfAPictureThatIsNotOneAndStillWritesIt) {
    ASSERT_EQ(S_OK, StreamPackage({{u"fake.jpg", u"image/jpeg"}, {u"real.png", u"image/png"}}));
    leaf::ComPtr<IUnknown> object;
    // The first picture's bytes are markup and not a JPEG. The second's start as a PNG file does,
    // so only "fake.jpg" draws the 2002 warning.
    for (const char* bytes : {"<html>", "\x89PNG\r\n\x1A\n"}) {
        ASSERT_EQ(S_OK, writer->NextBinaryItem(object.Receive()));
        leaf::ComPtr<IBinaryStream> binary = object.As<IBinaryStream>();
        object = nullptr;
        LONG written = 0;
        binary->Write(bytes, static_cast<LONG>(std::strlen(bytes)), &written);
    }
    EXPECT_EQ(S_OK, writer->Finish());
    EXPECT_EQ((std::vector<std::string>{
                  "1 2002 The item \"fake.jpg\" is declared as image/jpeg but does not hold such a picture."}),
              callback.messages);
    // The warned-of item is still written, with its bytes unchanged.
    EXPECT_EQ("<html>", Unpack(eBook)["fake.jpg"]);
}

TEST_F(LitGen, CancelWritesNothingAndKeepsAnOlderEBook) {
    leaf::test::TempFolder unused;
    // A file named like the e-book is put in place after BeginEBook, so Cancel must leave it as it
    // found it.
    std::filesystem::remove(eBook);
    { std::ofstream(eBook) << "old"; }
    ASSERT_EQ(S_OK, StreamPackage({{u"a.css", u"text/css"}}));
    EXPECT_EQ(S_OK, writer->Cancel());
    // After Cancel the writer refuses Finish.
    EXPECT_EQ(E_UNEXPECTED, writer->Finish());
    std::string contents;
    std::getline(std::ifstream(eBook), contents);
    EXPECT_EQ("old", contents);
}

// Items leave memory as they end and are written from a scratch file: every item still
// arrives whole and in its own bytes, an empty one among them, and no scratch file is left.
TEST_F(LitGen, LargeItemsArriveWholeAndNoScratchFileIsLeft) {
    // Twelve pages of at least 200 KiB each, about 2.4 MiB of text, together with an empty style
    // sheet and a picture of about 100 KB.
    constexpr int kPages = 12;
    std::vector<std::pair<std::u16string, std::u16string>> items;
    for (int page = 0; page < kPages; ++page)
        items.emplace_back(u"p" + leaf::Utf8ToUtf16(std::to_string(page)) + u".htm", u"text/html");
    items.emplace_back(u"empty.css", u"text/css");
    items.emplace_back(u"pic.png", u"image/png");
    ASSERT_EQ(S_OK, StreamPackage(items));

    leaf::ComPtr<IUnknown> object;
    ASSERT_EQ(S_OK, writer->NextCssItem(object.Receive()));
    // The style sheet is ended without any write, so the book must hold an empty entry for it.
    EXPECT_EQ(S_OK, object.As<ICssStream>()->End());
    std::vector<std::string> texts;
    while (writer->NextHtmlItem(object.Receive()) == S_OK) {
        leaf::ComPtr<IMarkupStream> html = object.As<IMarkupStream>();
        std::string text;
        // Lines are added until the page reaches 200 KiB. The page number is texts.size(), so the
        // text of each page differs and a page written in another's place would be caught.
        for (int line = 0; text.size() < 200 * 1024; ++line)
            text += "line " + std::to_string(line) + " of page " + std::to_string(texts.size()) + "\n";
        std::u16string wide = leaf::Utf8ToUtf16(text);
        Start(html, {u"pre", {}}, true);
        html->WriteText(wide.c_str(), static_cast<LONG>(wide.size()));
        html->EndElement();
        EXPECT_EQ(S_OK, html->End());
        // The writer sends the text inside "<pre>", so this is the form in which the page must
        // hold it.
        texts.push_back("<pre>" + text + "</pre>");
    }
    ASSERT_EQ(static_cast<size_t>(kPages), texts.size());
    std::string picture = "\x89PNG\r\n\x1A\n";
    // Filler bytes after the header, each a value below 251, that follow no short pattern.
    for (int i = 0; i < 100000; ++i)
        picture += static_cast<char>(i * 7919 % 251);
    ASSERT_EQ(S_OK, writer->NextBinaryItem(object.Receive()));
    {
        leaf::ComPtr<IBinaryStream> binary = object.As<IBinaryStream>();
        object = nullptr;
        LONG written = 0;
        EXPECT_EQ(S_OK, binary->Write(picture.data(), static_cast<LONG>(picture.size()), &written));
    }
    EXPECT_EQ(S_OK, writer->Finish());
    EXPECT_TRUE(callback.messages.empty());

    std::map<std::string, std::string> entries = Unpack(eBook);
    // The twelve pages, the two other items, and the five entries every book has: the media type,
    // container.xml, the package document, nav.xhtml and toc.ncx.
    ASSERT_EQ(static_cast<size_t>(kPages) + 2 + 5, entries.size());
    for (int page = 0; page < kPages; ++page)
        EXPECT_NE(std::string::npos, entries["p" + std::to_string(page) + ".xhtml"].find(texts[static_cast<size_t>(page)]))
            << page;
    EXPECT_EQ("", entries["empty.css"]);
    EXPECT_EQ(picture, entries["pic.png"]);
    // Two entries, "book.lit" and "work": every scratch file is gone.
    EXPECT_EQ(2, std::distance(std::filesystem::directory_iterator(folder.Path()), {}));
}

TEST_F(LitGen, CancelAfterItemsEndedLeavesNoScratchFile) {
    ASSERT_EQ(S_OK, StreamPackage({{u"a.css", u"text/css"}, {u"b.css", u"text/css"}}));
    leaf::ComPtr<IUnknown> object;
    ASSERT_EQ(S_OK, writer->NextCssItem(object.Receive()));
    LONG written = 0;
    // Only the first style sheet is written and ended; the second is never handed out before
    // Cancel.
    object.As<ICssStream>()->Write("p { }\n", 6, &written);
    EXPECT_EQ(S_OK, object.As<ICssStream>()->End());
    EXPECT_EQ(S_OK, writer->Cancel());
    EXPECT_FALSE(std::filesystem::exists(eBook));
    // Neither the e-book nor any scratch file is left, only the work folder.
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(folder.Path()), {}));  // the work folder
}

// A writer killed after items went to its spool leaves nothing beside the e-book.
TEST_F(LitGen, AKilledWriterLeavesNoScratchFileBesideTheEBook) {
    ASSERT_EQ(S_OK, StreamPackage({{u"a.css", u"text/css"}, {u"b.css", u"text/css"}}));
    // The child inherits the writer. It ends a style sheet and then kills itself with SIGKILL, so
    // no destructor or Cancel of the writer ever runs in it. If the child never gets that far it
    // exits normally, and the parent then fails on WIFSIGNALED.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        leaf::ComPtr<IUnknown> object;
        if (writer->NextCssItem(object.Receive()) == S_OK) {
            LONG written = 0;
            object.As<ICssStream>()->Write("p { }\n", 6, &written);
            if (object.As<ICssStream>()->End() == S_OK)
                kill(getpid(), SIGKILL);
        }
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child did not reach its spool";
    // After the kill, only the work folder is in the test's folder.
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(folder.Path()), {}));  // the work folder
}

// A FIFO put under the e-book's name after the writer began is not replaced by the book.
TEST_F(LitGen, AFifoUnderTheEBooksNameIsNotReplaced) {
    ASSERT_EQ(S_OK, StreamPackage({{u"a.css", u"text/css"}}));
    leaf::ComPtr<IUnknown> object;
    ASSERT_EQ(S_OK, writer->NextCssItem(object.Receive()));
    EXPECT_EQ(S_OK, object.As<ICssStream>()->End());
    // The FIFO is made after BeginEBook, so it is Finish that has to leave it alone.
    ASSERT_EQ(0, mkfifo(eBook.c_str(), 0644));
    EXPECT_EQ(E_FAIL, writer->Finish());
    EXPECT_TRUE(std::filesystem::is_fifo(eBook));
    // The FIFO and the work folder, and no scratch file.
    EXPECT_EQ(2, std::distance(std::filesystem::directory_iterator(folder.Path()), {}));  // and the work folder
}

// The scratch files that writers killed before their end left beside the e-book (a spool,
// a partial archive and libzip's own partial file) are removed by the next writer; those
// of running processes stay.
TEST_F(LitGen, ScratchFilesOfDeadWritersAreRemoved) {
    // A child that exits at once and is reaped gives the number of a process that no longer runs.
    // getppid gives one that runs throughout the test.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    ASSERT_EQ(child, waitpid(child, nullptr, 0));
    const std::string dead = std::to_string(child);
    const std::string live = std::to_string(getppid());
    // The names follow "<e-book name>.spool<process>-<n>" and "<e-book name>.tmp<process>-<n>",
    // one with a further suffix. The last belongs to another e-book's name and must stay, even
    // though its process is dead.
    for (const std::string& name : {"book.lit.spool" + dead + "-0", "book.lit.tmp" + dead + "-0",
                                    "book.lit.tmp" + dead + "-1.Xy12Ab", "book.lit.spool" + live + "-0",
                                    "book.lit.tmp" + live + "-0", "other.lit.tmp" + dead + "-0"})
        folder.WriteFile(name, "scratch");
    // A one-item book, enough to make the writer run through to Finish.
    BuildBook("<package><manifest><item id=\"s\" href=\"s.css\" media-type=\"text/css\"/></manifest></package>",
              {}, {{"s.css", "p { }\n"}});
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ((std::set<std::string>{"book.lit", "book.lit.spool" + live + "-0", "book.lit.tmp" + live + "-0",
                                     "other.lit.tmp" + dead + "-0", "work"}),
              names);
}

// The package as the control writes it: every Dublin Core record it may hold, x-metadata,
// a chapter tour and a guide with a cover picture.
const char kFullPackage[] =
    "<package unique-identifier=\"TallbrookGUID\"><metadata>"
    "<dc-metadata xmlns:dc=\"http://purl.org/dc/elements/1.0/\" xmlns:oebpackage=\"http://openebook.org/namespaces/oeb-package/1.0/\">"
    "<dc:Title>Salt & Stone</dc:Title>"
    "<dc:Creator role=\"aut\" file-as=\"Quill, Ada\">Ada Quill</dc:Creator>"
    "<dc:Contributor role=\"Illustrator &amp; Painter\">Bo Lin</dc:Contributor>"
    "<dc:Identifier id=\"TallbrookGUID\" scheme=\"GUID\">{8A1C}</dc:Identifier>"
    "<dc:Identifier id=\"ID1\" scheme=\"ISBN\">0-306-40615-2</dc:Identifier>"
    "<dc:Language>english language</dc:Language>"
    "<dc:Date event=\"publication\">2001-05-04</dc:Date>"
    "<dc:Date event=\"modification\">2002-01-01</dc:Date>"
    "<dc:Publisher>Harbour Press</dc:Publisher><dc:Subject>FIC000000</dc:Subject>"
    "<dc:Description>Tides <em>and</em> rocks.</dc:Description><dc:Rights>All rights kept.</dc:Rights>"
    "<dc:Audience>young readers</dc:Audience><dc:Type/>"
    "</dc-metadata><x-metadata><meta name=\"ms-chaptertour\" content=\"chaptertour\"/>"
    "<meta name=\"lcver-Leafcraft-eBook-Compiler\" content=\"1, 0, 0, 1 (12/09/2026)\"/></x-metadata></metadata>"
    "<manifest><item id=\"toc\" href=\"toc.htm\" media-type=\"text/html\"/>"
    "<item id=\"c1\" href=\"text/one.htm\" media-type=\"text/html\"/>"
    "<item id=\"2two\" href=\"text/two%20b.htm\" media-type=\"text/x-oeb1-document\"/>"
    "<item id=\"extra\" href=\"extra.htm\" media-type=\"text/html\"/>"
    "<item id=\"cover\" href=\"cover.png\" media-type=\"image/png\"/>"
    "<item id=\"thumb\" href=\"thumb.gif\" media-type=\"image/gif\"/></manifest>"
    "<spine><itemref idref=\"toc\"/><itemref idref=\"c1\"/><itemref idref=\"2two\"/></spine>"
    "<tours><tour id=\"chaptertour\" title=\"Chapter Tour\"><site title=\"One &amp; only\" href=\"text/one.htm#start\"/>"
    "<site title=\"Two\" href=\"text/two%20b.htm#nowhere\"/><site title=\"Lost\" href=\"lost.htm\"/></tour></tours>"
    "<guide><reference type=\"toc\" title=\"Contents\" href=\"toc.htm\"/>"
    "<reference type=\"other.ms-coverimage-standard\" title=\"Cover image\" href=\"cover.png\"/>"
    "<reference type=\"other.ms-thumbimage-standard\" href=\"thumb.gif\"/></guide></package>";

// Keys are names on disk, so the href "text/two%20b.htm" is "text/two b.htm" here. "extra.htm" is
// a bare paragraph with no html or body, and "text/one.htm" links to it relative to its own folder
// as "../extra.htm".
const std::map<std::string, std::string> kFullPages = {
    {"toc.htm", "<html><head><title>Contents</title></head><body><p><a href=\"text/one.htm\">First</a></p>"
                "<p><a href=\"text/two b.htm\">Second</a></p></body></html>"},
    {"text/one.htm", "<html><body><h1 id=\"start\">One</h1><p>See <a href=\"../extra.htm\">more</a>."
                     "<img src=\"../thumb.gif\" alt=\"thumb\"/></p></body></html>"},
    {"text/two b.htm", "<html><head><title>Two</title></head><body><p>Two.</p></body></html>"},
    {"extra.htm", "<p>Extra, reached only by a link.</p>"},
};

TEST_F(LitGen, MakesTheEpubPackageDocumentFromTheBooksPackage) {
    BuildBook(kFullPackage, kFullPages, {{"cover.png", kPng}, {"thumb.gif", kGif}});
    // Any message at all fails here; the first one is shown.
    EXPECT_TRUE(callback.messages.empty()) << callback.messages.front();
    EXPECT_TRUE(leaf::test::PassesEpubCheck(eBook));
    std::map<std::string, std::string> entries = Unpack(eBook);
    const std::string& opf = entries["book.opf"];
    // Every fragment must appear in the package document. Creators and contributors get ids
    // numbered across records (creator1, contributor2), and a role gets the MARC relators scheme.
    // The id "2two" is no XML name and becomes "item-1". "extra", which the spine leaves out,
    // follows the spine as a non-linear itemref.
    for (const char* part : {
             "unique-identifier=\"TallbrookGUID\"",
             "<dc:title>Salt &amp; Stone</dc:title>",
             "<dc:creator id=\"creator1\">Ada Quill</dc:creator>",
             "<meta refines=\"#creator1\" property=\"role\" scheme=\"marc:relators\">aut</meta>",
             "<meta refines=\"#creator1\" property=\"file-as\">Quill, Ada</meta>",
             "<dc:contributor id=\"contributor2\">Bo Lin</dc:contributor>",
             "<meta refines=\"#contributor2\" property=\"role\">Illustrator &amp; Painter</meta>",
             "<dc:identifier id=\"TallbrookGUID\">{8A1C}</dc:identifier>",
             "<dc:identifier id=\"ID1\">0-306-40615-2</dc:identifier>",
             "<meta refines=\"#ID1\" property=\"identifier-type\">ISBN</meta>",
             // Not a language tag: kept as it was, and the language is undetermined.
             "<dc:language>und</dc:language>",
             "<meta name=\"dc:Language\" content=\"english language\" />",
             "<dc:date>2001-05-04</dc:date>",
             "<meta name=\"dc:Date.modification\" content=\"2002-01-01\" />",
             "<dc:publisher>Harbour Press</dc:publisher>",
             "<dc:subject>FIC000000</dc:subject>",
             "<dc:description>Tides and rocks.</dc:description>",
             "<dc:rights>All rights kept.</dc:rights>",
             "<meta name=\"dc:Audience\" content=\"young readers\" />",
             "<meta property=\"dcterms:modified\">",
             "<meta name=\"ms-chaptertour\" content=\"chaptertour\" />",
             "<meta name=\"lcver-Leafcraft-eBook-Compiler\" content=\"1, 0, 0, 1 (12/09/2026)\" />",
             "<meta name=\"cover\" content=\"cover\" />",
             "<meta name=\"other.ms-thumbimage-standard\" content=\"thumb.gif\" />",
             "<item id=\"cover\" href=\"cover.png\" media-type=\"image/png\" properties=\"cover-image\" />",
             // An id that is no XML name gets one.
             "<item id=\"item-1\" href=\"text/two%20b.xhtml\" media-type=\"application/xhtml+xml\" />",
             "<itemref idref=\"toc\" />\n    <itemref idref=\"c1\" />\n    <itemref idref=\"item-1\" />\n"
             "    <itemref idref=\"extra\" linear=\"no\" />",
             "<reference type=\"toc\" title=\"Contents\" href=\"toc.xhtml\" />",
         })
        EXPECT_NE(std::string::npos, opf.find(part)) << part << "\n" << opf;
    // "<dc:Type/>" held no text, so no record of it is written.
    EXPECT_EQ(std::string::npos, opf.find("<dc:type")) << "an empty record has no EPUB form";

    // The navigation follows the chapter tour; a fragment the page lacks and a site that
    // names no page are not followed.
    const std::string& nav = entries["nav.xhtml"];
    // The tour's three sites give two entries. The fragment "#nowhere", which "text/two b.htm"
    // lacks, is dropped from the link, and "lost.htm" names no page, so its site is passed over.
    EXPECT_NE(std::string::npos,
              nav.find("<li><a href=\"text/one.xhtml#start\">One &amp; only</a></li>\n<li><a href=\"text/two%20b.xhtml\">Two</a></li>\n</ol>"))
        << nav;
    EXPECT_NE(std::string::npos, nav.find("<a epub:type=\"toc\" href=\"toc.xhtml\">Contents</a>")) << nav;
    EXPECT_NE(std::string::npos, entries["toc.ncx"].find("<text>One &amp; only</text></navLabel><content src=\"text/one.xhtml#start\" />"));
    // The link to the page reached only from another page is renamed to ".xhtml" too.
    EXPECT_NE(std::string::npos, entries["text/one.xhtml"].find("<a href=\"../extra.xhtml\">more</a>"));

    // The optional reading with calibre comes last, so that a skip leaves every earlier check
    // counted.
    if (!leaf::test::HasCalibre()) {
        GTEST_SKIP() << "calibre is not installed: the book was not read with ebook-convert";
    }
    const leaf::test::CalibreReading reading = leaf::test::ReadWithCalibre(eBook);
    EXPECT_TRUE(reading.converted) << reading.log;
    EXPECT_EQ("Salt & Stone", reading.title) << reading.log;
    EXPECT_NE(std::string::npos, reading.authors.find("Ada Quill")) << reading.log;
    // The text of the page that only a link reaches must still be in what calibre read, which
    // shows the non-linear spine entry is read.
    EXPECT_NE(std::string::npos, reading.text.find("Extra, reached only by a link.")) << reading.text;
}

// One source of the table of contents; tours and guide are spliced into the package as written,
// either of them possibly empty.
struct NavigationCase {
    const char* name;
    std::string tours;
    std::string guide;
    std::string expected;  // the entries of the table of contents
};

// LitGen with a parameter, so each case begins its own writer on a fresh book.
class LitGenNavigation : public LitGen, public ::testing::WithParamInterface<NavigationCase> {};

TEST_P(LitGenNavigation, ComesFromTheTourElseTheContentsPageElseThePages) {
    const NavigationCase& test = GetParam();
    // The spine reads t, a, b. The guide, when there is one, names contents.htm as the contents
    // page.
    const std::string package =
        "<package unique-identifier=\"u\"><metadata><dc-metadata><dc:Identifier id=\"u\">x</dc:Identifier>"
        "</dc-metadata></metadata><manifest><item id=\"t\" href=\"contents.htm\" media-type=\"text/html\"/>"
        "<item id=\"a\" href=\"a.htm\" media-type=\"text/html\"/><item id=\"b\" href=\"b.htm\" media-type=\"text/html\"/>"
        "</manifest><spine><itemref idref=\"t\"/><itemref idref=\"a\"/><itemref idref=\"b\"/></spine>" +
        test.tours + test.guide + "</package>";
    // The contents page's second link has a line break in its text, which the expected entry reads
    // as "To A". The web link "Out" names no page of the book and gives no entry.
    BuildBook(package,
              {{"contents.htm", "<h1>Contents</h1><p><a href=\"b.htm#end\">To B</a> <a href=\"a.htm\">To\n A</a>"
                                "<a href=\"http://example.org/\">Out</a></p>"},
               {"a.htm", "<html><head><title>Page A</title></head><body><p>a</p></body></html>"},
               {"b.htm", "<p>b</p><p id=\"end\">end</p>"}},
              {});
    EXPECT_TRUE(leaf::test::PassesEpubCheck(eBook));
    const std::string nav = Unpack(eBook)["nav.xhtml"];
    // The part between the first "<ol>\n" and the first "</ol>", which is the list of the table of
    // contents.
    const size_t start = nav.find("<ol>\n") + 5;
    EXPECT_EQ(test.expected, nav.substr(start, nav.find("</ol>") - start));
}

// A tour wins even when the guide names a contents page. Without a tour the contents page's links
// give the entries in their order. With neither, each page in spine order gives its title or,
// lacking one, the text it begins with: "Contents" from the h1 and "b" from the first paragraph.
INSTANTIATE_TEST_SUITE_P(
    Sources, LitGenNavigation,
    ::testing::Values(
        NavigationCase{"Tour",
                       "<tours><tour id=\"chaptertour\" title=\"Chapter Tour\"><site title=\"Bee\" href=\"b.htm\"/>"
                       "</tour></tours>",
                       "<guide><reference type=\"toc\" href=\"contents.htm\"/></guide>",
                       "<li><a href=\"b.xhtml\">Bee</a></li>\n"},
        NavigationCase{"ContentsPage", "", "<guide><reference type=\"toc\" href=\"contents.htm\"/></guide>",
                       "<li><a href=\"b.xhtml#end\">To B</a></li>\n<li><a href=\"a.xhtml\">To A</a></li>\n"},
        NavigationCase{"PageTitles", "", "",
                       "<li><a href=\"contents.xhtml\">Contents</a></li>\n<li><a href=\"a.xhtml\">Page A</a></li>\n"
                       "<li><a href=\"b.xhtml\">b</a></li>\n"}),
    [](const ::testing::TestParamInfo<NavigationCase>& info) { return std::string(info.param.name); });

// A link to a place that the page it names does not hold would lead nowhere: once every
// page is known it opens the page instead, in pages already moved to the scratch file too.
TEST_F(LitGen, LinksToPlacesNoPageHoldsOpenThePageInstead) {
    // "sub/b.htm" holds "here" but not "gone", and "a.htm" holds no "nowhere". Page a streams
    // before b, so its links can only be judged once b has ended.
    BuildBook("<package><manifest><item id=\"a\" href=\"a.htm\" media-type=\"text/html\"/>"
              "<item id=\"b\" href=\"sub/b.htm\" media-type=\"text/html\"/></manifest>"
              "<spine><itemref idref=\"a\"/><itemref idref=\"b\"/></spine></package>",
              {{"a.htm", "<p><a href=\"sub/b.htm#here\">kept</a> <a href=\"sub/b.htm#gone\">opens b</a></p>"},
               {"sub/b.htm", "<p id=\"here\">b <a href=\"../a.htm#nowhere\">opens a</a></p>"}},
              {});
    EXPECT_TRUE(leaf::test::PassesEpubCheck(eBook));
    auto entries = Unpack(eBook);
    EXPECT_NE(std::string::npos,
              entries["a.xhtml"].find("<a href=\"sub/b.xhtml#here\">kept</a> <a href=\"sub/b.xhtml\">opens b</a>"))
        << entries["a.xhtml"];
    EXPECT_NE(std::string::npos, entries["sub/b.xhtml"].find("<a href=\"../a.xhtml\">opens a</a>")) << entries["sub/b.xhtml"];
    // One warning per page that had a link changed; only the first page's is compared word for
    // word.
    ASSERT_EQ(2u, callback.messages.size());
    EXPECT_EQ("1 2003 The markup of \"a.htm\" has 1 link(s) to a place that its page does not hold; they open the "
              "page instead.",
              callback.messages[0]);
}

// Links into other pages are checked as soon as both pages have ended: a link to a later
// page waits for that page's ids, a link to an earlier page is checked against the ids
// kept of it. Pages stream a, b, c; b holds the place "here", a holds "top".
struct FragmentLinkCase {
    const char* name;
    std::string linksInA;
    std::string linksInC;
    std::string writtenInA;  // a part of a.xhtml
    std::string writtenInC;  // a part of c.xhtml
    // Each entry is "href count", for example "a.htm 1", in the order the messages came.
    std::vector<std::string> repaired;  // "page count" of each warning, in the order of the items
};

class LitGenFragmentLinks : public LitGen, public ::testing::WithParamInterface<FragmentLinkCase> {};

TEST_P(LitGenFragmentLinks, AreRepairedWhereTheirPageLacksThePlaceWhicheverPageEndsFirst) {
    const FragmentLinkCase& test = GetParam();
    // The pages stream in manifest order a, b, c. The picture is there so the book has a non-page
    // item as well.
    BuildBook("<package><manifest><item id=\"a\" href=\"a.htm\" media-type=\"text/html\"/>"
              "<item id=\"b\" href=\"b.htm\" media-type=\"text/html\"/>"
              "<item id=\"c\" href=\"c.htm\" media-type=\"text/html\"/>"
              "<item id=\"p\" href=\"p.gif\" media-type=\"image/gif\"/></manifest>"
              "<spine><itemref idref=\"a\"/><itemref idref=\"b\"/><itemref idref=\"c\"/></spine></package>",
              {{"a.htm", "<p id=\"top\">a " + test.linksInA + "</p>"},
               {"b.htm", "<p id=\"here\">b</p>"},
               {"c.htm", "<p>c " + test.linksInC + "</p>"}},
              {{"p.gif", kGif}});
    auto entries = Unpack(eBook);
    EXPECT_NE(std::string::npos, entries["a.xhtml"].find(test.writtenInA)) << entries["a.xhtml"];
    EXPECT_NE(std::string::npos, entries["c.xhtml"].find(test.writtenInC)) << entries["c.xhtml"];
    std::vector<std::string> repaired;
    for (const std::string& message : callback.messages) {
        // From "The markup of \"a.htm\" has 2 link(s) ..." this keeps "a.htm 2": 15 skips 'The
        // markup of "' and 6 skips '" has '. Only messages about places a page does not hold are
        // kept.
        const size_t page = message.find("The markup of \"");
        const size_t count = message.find("\" has ");
        if (page != std::string::npos && message.find("to a place that its page does not hold") != std::string::npos)
            repaired.push_back(message.substr(page + 15, count - page - 15) + " " +
                               message.substr(count + 6, message.find(' ', count + 6) - count - 6));
    }
    EXPECT_EQ(test.repaired, repaired);
}

// In BothWaysAtOnce page a links ahead to c and c links back to a, so one link waits for a later
// page while the other is judged against the ids kept of an earlier one. In
// LaterPageNamedInAnotherCase "C.htm" is taken as c.htm and written "c.xhtml".
INSTANTIATE_TEST_SUITE_P(
    Pages, LitGenFragmentLinks,
    ::testing::Values(
        FragmentLinkCase{"LaterPageHoldsThePlace", "<a href=\"b.htm#here\">x</a>", "",
                         "<a href=\"b.xhtml#here\">x</a>", "<p>c </p>", {}},
        FragmentLinkCase{"LaterPageLacksThePlace", "<a href=\"b.htm#gone\">x</a>", "", "<a href=\"b.xhtml\">x</a>",
                         "<p>c </p>", {"a.htm 1"}},
        FragmentLinkCase{"EarlierPageHoldsThePlace", "", "<a href=\"b.htm#here\">x</a>", "<p id=\"top\">a </p>",
                         "<a href=\"b.xhtml#here\">x</a>", {}},
        FragmentLinkCase{"EarlierPageLacksThePlace", "", "<a href=\"b.htm#gone\">x</a>", "<p id=\"top\">a </p>",
                         "<a href=\"b.xhtml\">x</a>", {"c.htm 1"}},
        FragmentLinkCase{"BothWaysAtOnce", "<a href=\"c.htm#gone\">x</a> <a href=\"b.htm#here\">y</a>",
                         "<a href=\"a.htm#top\">x</a> <a href=\"a.htm#gone\">y</a>",
                         "<a href=\"c.xhtml\">x</a> <a href=\"b.xhtml#here\">y</a>",
                         "<a href=\"a.xhtml#top\">x</a> <a href=\"a.xhtml\">y</a>", {"a.htm 1", "c.htm 1"}},
        FragmentLinkCase{"EveryLinkOfOnePlaceIsRepaired", "<a href=\"b.htm#gone\">x</a> <a href=\"b.htm#gone\">y</a>",
                         "", "<a href=\"b.xhtml\">x</a> <a href=\"b.xhtml\">y</a>", "<p>c </p>", {"a.htm 2"}},
        FragmentLinkCase{"LaterPageNamedInAnotherCase", "<a href=\"C.htm#gone\">x</a>", "",
                         "<a href=\"c.xhtml\">x</a>", "<p>c </p>", {"a.htm 1"}}),
    [](const ::testing::TestParamInfo<FragmentLinkCase>& info) { return std::string(info.param.name); });

// No author, no language, no title, no identifier, no guide: still a valid book.
TEST_F(LitGen, ABookWithoutMetadataIsStillValid) {
    // The page is bare text with no element at all.
    BuildBook("<package><manifest><item id=\"p\" href=\"page.htm\" media-type=\"text/html\"/></manifest>"
              "<spine><itemref idref=\"p\"/></spine></package>",
              {{"page.htm", "text only"}}, {});
    EXPECT_TRUE(leaf::test::PassesEpubCheck(eBook));
    const std::string opf = Unpack(eBook)["book.opf"];
    // With no title, the book's name "book.lit" gives the title "book".
    EXPECT_NE(std::string::npos, opf.find("<dc:title>book</dc:title>")) << opf;
    EXPECT_NE(std::string::npos, opf.find("<dc:language>und</dc:language>")) << opf;
    EXPECT_EQ(std::string::npos, opf.find("<dc:creator")) << opf;
}

// Markup that is far from XHTML still gives a valid book that keeps every word; the
// writer says which page it had to change.
TEST_F(LitGen, PagesThatAreNotXhtmlAreMadeValidAndReported) {
    // Upper-case tags, presentational attributes, a paragraph inside bold inside a paragraph, a
    // block inside a paragraph, loose text in a list, a cell with no row, unknown elements, a link
    // and a picture that name no item, an anchor name with a space, one id used twice, a title and
    // a style element inside the body, and a control character in the text.
    const std::string tangle =
        "<HTML><BODY BGCOLOR=\"white\" LINK=\"blue\"><CENTER><FONT SIZE=\"+2\" COLOR=\"red\">Big</FONT></CENTER>"
        "<P ALIGN=\"justify\">one & two <B>bold<P>para in bold</P></B><DIV>block in p</DIV></P>"
        "<UL>loose<LI>item</LI><TABLE BORDER=\"2\" CELLPADDING=\"3\"><TD WIDTH=\"50%\" VALIGN=\"top\">cell</TD>"
        "row text</TABLE></UL><BLINK>blinking</BLINK><WIDGET KIND=\"x\">widget</WIDGET>"
        "<A HREF=\"nowhere.htm\">dead link</A><IMG SRC=\"missing.png\" ALT=\"lost picture\"/>"
        "<A NAME=\"x y\">anchor</A><P ID=\"p\">first</P><P ID=\"p\">second</P>"
        "<TITLE>Late title</TITLE><STYLE>p { color: black }</STYLE>ctrl\x01char</BODY></HTML>";
    BuildBook("<package><manifest><item id=\"p\" href=\"tangle.htm\" media-type=\"text/html\"/></manifest>"
              "<spine><itemref idref=\"p\"/></spine></package>",
              {{"tangle.htm", tangle}}, {});
    EXPECT_TRUE(leaf::test::PassesEpubCheck(eBook));
    // All the changes go into a single warning.
    ASSERT_EQ(1u, callback.messages.size()) << callback.messages.back();
    // Position zero means the message begins with these words.
    EXPECT_EQ(0u, callback.messages[0].find("1 2003 The markup of \"tangle.htm\" was not valid XHTML"))
        << callback.messages[0];
    const std::string page = Unpack(eBook)["tangle.xhtml"];
    for (const char* words : {"Big", "one &amp; two", "bold", "para in bold", "block in p", "loose", "item", "cell",
                              "row text", "blinking", "widget", "dead link", "lost picture", "anchor", "first",
                              "second", "Late title"})
        EXPECT_NE(std::string::npos, page.find(words)) << words << "\n" << page;
}

// Every ARIA role on elements of every kind whose roles EPUB restricts (and on a few it
// does not): the roles an element may not take are kept as data, and the book is valid.
// Roles that need states of their own (a checkbox's aria-checked) are left out here.
TEST_F(LitGen, RolesAnElementMayNotTakeAreKeptAsData) {
    // "navigation main" holds two roles at once, "Note" differs from a known role only in case,
    // and "unknown" is no role at all.
    const std::vector<std::string> roles = {
        "alert", "alertdialog", "application", "article", "banner", "button", "cell", "columnheader",
        "complementary", "contentinfo", "definition", "dialog", "directory", "doc-abstract", "doc-acknowledgments",
        "doc-afterword", "doc-appendix", "doc-backlink", "doc-biblioentry", "doc-bibliography", "doc-biblioref",
        "doc-chapter", "doc-colophon", "doc-conclusion", "doc-cover", "doc-credit", "doc-credits", "doc-dedication",
        "doc-endnote", "doc-endnotes", "doc-epigraph", "doc-epilogue", "doc-errata", "doc-example", "doc-footnote",
        "doc-foreword", "doc-glossary", "doc-glossref", "doc-index", "doc-introduction", "doc-noteref", "doc-notice",
        "doc-pagebreak", "doc-pagelist", "doc-part", "doc-preface", "doc-prologue", "doc-pullquote", "doc-qna",
        "doc-subtitle", "doc-tip", "doc-toc", "document", "feed", "figure", "form", "graphics-document",
        "graphics-object", "graphics-symbol", "grid", "gridcell", "group", "heading", "img", "link", "list",
        "listbox", "listitem", "log", "main", "marquee", "math", "menu", "menubar", "menuitem", "navigation", "none",
        "note", "option", "presentation", "progressbar", "radiogroup", "region", "row", "rowgroup", "rowheader",
        "search", "searchbox", "separator", "status", "tab", "table", "tablist", "tabpanel", "term", "textbox",
        "timer", "toolbar", "tooltip", "tree", "treegrid", "treeitem", "navigation main", "Note", "unknown"};
    // Each element in a place it may stand; R stands for its role attribute.
    const std::vector<std::string> elements = {
        "<p><a href=\"p.htm\"R>a</a><a R>b</a><map name=\"m#\"><area href=\"p.htm\" alt=\"\"R/></map></p>",
        "<article R>x</article><aside R>x</aside><details R><summary R>s</summary>x</details><dialog R>x</dialog>",
        "<dl R><dt R>t</dt><dd R>d</dd></dl><fieldset R><legend R>l</legend></fieldset>",
        "<figure R><figcaption R>c</figcaption></figure><footer R>x</footer><form action=\"p.htm\" R>x</form>",
        "<h1 R>h</h1><h6 R>h</h6><header R>x</header><hr R/><main R>x</main><nav R>x</nav><section R>x</section>",
        "<ul R><li R>i</li></ul><ol R><li R>i</li></ol><menu R><li R>i</li></menu>",
        "<table R><caption R>c</caption><colgroup R><col R/></colgroup><tbody R><tr R><td R>d</td><th R>h</th>"
        "</tr></tbody></table>",
        "<p><img src=\"pic.png\" alt=\"p\"R/><button type=\"button\"R>b</button><button type=\"submit\"R>b</button>"
        "<button type=\"reset\"R>b</button><label R>l</label><meter value=\"1\"R>m</meter>"
        "<progress value=\"1\"R>p</progress><textarea R>t</textarea></p>",
        "<p><select R><optgroup label=\"g\"R><option R>o</option></optgroup></select></p>",
        "<p><input R/><input type=\"text\"R/><input type=\"checkbox\"R/><input type=\"radio\"R/>"
        "<input type=\"button\"R/><input type=\"submit\"R/><input type=\"reset\"R/><input type=\"image\" "
        "src=\"pic.png\" alt=\"i\"R/><input type=\"email\"R/><input type=\"search\"R/><input type=\"number\"R/>"
        "<input type=\"range\"R/><input type=\"date\"R/><input type=\"hidden\"R/></p>",
        "<div R>x</div><p R><span R>x</span></p>",
    };
    std::string page;
    for (const std::string& role : roles)
        for (std::string markup : elements) {
            const std::string attribute = " role=\"" + role + "\"";
            // The search resumes after the inserted attribute, so letters of the role itself are
            // never taken for the placeholder.
            for (size_t at = markup.find('R'); at != std::string::npos; at = markup.find('R', at + attribute.size()))
                markup.replace(at, 1, attribute);
            // '#' becomes the length the page has so far, which grows with every fragment, so no
            // two maps share a name.
            for (size_t at = markup.find('#'); at != std::string::npos; at = markup.find('#', at))
                markup.replace(at, 1, std::to_string(page.size()));
            page += markup;
        }
    BuildBook("<package><manifest><item id=\"p\" href=\"p.htm\" media-type=\"text/html\"/>"
              "<item id=\"i\" href=\"pic.png\" media-type=\"image/png\"/></manifest>"
              "<spine><itemref idref=\"p\"/></spine></package>",
              {{"p.htm", "<html role=\"document\"><body role=\"application\">" + page + "</body></html>"}},
              {{"pic.png", kPng}});
    EXPECT_TRUE(leaf::test::PassesEpubCheck(eBook));
    const std::string written = Unpack(eBook)["p.xhtml"];
    // A role the element may take stays a role (body as application, nav as navigation, li as
    // doc-endnote). One it may not take, or a value of more than one role, becomes a data-role
    // attribute.
    for (const char* part : {"<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\" "
                             "data-role=\"document\">",
                             "<body role=\"application\">", "<nav role=\"navigation\">", "<details data-role=\"navigation\">",
                             "<div data-role=\"navigation main\">", "<li role=\"doc-endnote\">"})
        EXPECT_NE(std::string::npos, written.find(part)) << part;
    // All the kept-as-data roles are reported in one warning.
    ASSERT_EQ(1u, callback.messages.size());
    EXPECT_NE(std::string::npos, callback.messages[0].find("attribute(s) are kept only as data attributes"))
        << callback.messages[0];
}

// The warning about a page it had to change says what changed, and claims nothing the
// writer cannot know: a page whose text came as the content of an embed (as the rest of
// a page after an unclosed one comes) is said to hold such text.
TEST_F(LitGen, TheWarningAboutAChangedPageSaysOnlyWhatTheWriterKnows) {
    BuildBook("<package><manifest><item id=\"p\" href=\"p.htm\" media-type=\"text/html\"/></manifest>"
              "<spine><itemref idref=\"p\"/></spine></package>",
              {{"p.htm", "<p>a &amp; b </p><embed src=\"x.swf\">&lt;p>rest of the page&lt;/p></embed>"}}, {});
    ASSERT_EQ(1u, callback.messages.size());
    // The link to "x.swf", which names no item, is turned into text. The embed's content,
    // markup-like text included, is kept as text.
    EXPECT_EQ("1 2003 The markup of \"p.htm\" was not valid XHTML; to make it valid, 1 link(s) and picture(s) that "
              "name nothing in the e-book were turned into text, and 1 run(s) of text that came as the content of an "
              "element that holds none (such as an embed left open, after which the rest of a page comes as text) "
              "were kept as text, markup in them included.",
              callback.messages[0]);
}

// Style sheets lose the declarations EPUB does not allow in them; the author hears of
// those that set the text right to left or override its direction, not of a direction
// from left to right, which is the text's own.
TEST_F(LitGen, StyleSheetsLoseDirectionAndSayWhenThatChangesTheText) {
    // In a.css only a left-to-right direction is set, which is dropped without a word. b.css sets
    // right to left with !important inside @media, written with upper-case letters, and overrides
    // with unicode-bidi. The words "direction: rtl" inside a content string are no declaration.
    BuildBook("<package><manifest><item id=\"p\" href=\"p.htm\" media-type=\"text/html\"/>"
              "<item id=\"a\" href=\"a.css\" media-type=\"text/css\"/><item id=\"b\" href=\"b.css\" media-type=\"text/css\"/>"
              "</manifest><spine><itemref idref=\"p\"/></spine></package>",
              {{"p.htm", "<html><head><link rel=\"stylesheet\" href=\"a.css\"/><link rel=\"stylesheet\" href=\"b.css\"/>"
                         "</head><body><p>text</p></body></html>"}},
              {{"a.css", "p { direction: ltr; color: red }\n"},
               {"b.css", "@media print { q { Direction: RTL !important } }\nr { unicode-bidi: bidi-override; "
                         "content: \"direction: rtl\" }\n"}});
    // Only b.css is named, with its two declarations.
    EXPECT_EQ((std::vector<std::string>{
                  "1 2003 The style sheet \"b.css\" sets the direction of text, which EPUB style sheets may not: 2 "
                  "declaration(s) of direction or unicode-bidi that set text right to left or override its direction "
                  "were taken out."}),
              callback.messages);
    EXPECT_TRUE(leaf::test::PassesEpubCheck(eBook));
    auto entries = Unpack(eBook);
    EXPECT_EQ("p { color: red }\n", entries["a.css"]);
    // The emptied rule inside @media stays, and the string content keeps its words.
    EXPECT_EQ("@media print { q { } }\nr { content: \"direction: rtl\" }\n", entries["b.css"]);
}

// A reader shows only what the e-book holds and the checker refuses a web address in a
// style sheet: such references are taken out as those of missing files are, and named in
// the warning; inline data and references to the book's own files stay.
TEST_F(LitGen, StyleSheetsLoseWebAddressesAndKeepInlineData) {
    // A style sheet, the form it must be written in, and the addresses the warning must name.
    struct Case {
        const char* css;
        const char* written;
        const char* dropped;  // as the warning names them; "" when none is
    };
    // An @import of a web address is replaced by a space. A url() of one becomes none, in any case
    // of scheme and for a protocol-relative "//" address or an ftp one. A data: url, a file of the
    // book and a url() to a fragment of the document are kept as they are.
    const Case cases[] = {
        {"@import url(\"https://rsms.me/inter/inter.css\");\nbody { color: red }\n", " \nbody { color: red }\n",
         "\"https://rsms.me/inter/inter.css\""},
        {"@import \"HTTP://example.org/x.css\";\np { margin: 0 }\n", " \np { margin: 0 }\n",
         "\"HTTP://example.org/x.css\""},
        {"p { background: url(https://example.org/b.png) }\n", "p { background: none }\n",
         "\"https://example.org/b.png\""},
        {"p { background: url('//example.org/b.png') }\n", "p { background: none }\n", "\"//example.org/b.png\""},
        {"@font-face { src: url(ftp://example.org/f.woff) format(\"woff\") }\n",
         "@font-face { src: none format(\"woff\") }\n", "\"ftp://example.org/f.woff\""},
        {"p { background: url(data:image/gif;base64,R0lGODlhAQABAAAAACw=) }\n",
         "p { background: url(data:image/gif;base64,R0lGODlhAQABAAAAACw=) }\n", ""},
        {"p { background: url(t.gif) }\nq { filter: url(#blur) }\n", "p { background: url(t.gif) }\nq { filter: url(#blur) }\n",
         ""},
    };
    // "t.gif" is an item, so the url(t.gif) of the last case names a file of the book.
    std::string manifest = "<item id=\"p\" href=\"p.htm\" media-type=\"text/html\"/>"
                           "<item id=\"t\" href=\"t.gif\" media-type=\"image/gif\"/>";
    std::string links;
    std::map<std::string, std::string> files = {{"t.gif", leaf::test::OnePixelGif()}};
    std::vector<std::string> expectedMessages;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "s" + std::to_string(i) + ".css";
        manifest += "<item id=\"s" + std::to_string(i) + "\" href=\"" + name + "\" media-type=\"text/css\"/>";
        links += "<link rel=\"stylesheet\" href=\"" + name + "\"/>";
        files[name] = cases[i].css;
        // Only cases that lose an address expect a warning; the others expect none.
        if (*cases[i].dropped != '\0')
            expectedMessages.push_back("1 2004 The style sheet \"" + name +
                                       "\" names files that are not in the e-book (" + cases[i].dropped +
                                       "); those references were taken out.");
    }
    // The page also has a web address in a style element and in a style attribute. Only the 2004
    // messages are compared, since changes to the page may bring warnings of their own.
    BuildBook("<package><manifest>" + manifest + "</manifest><spine><itemref idref=\"p\"/></spine></package>",
              {{"p.htm", "<html><head>" + links +
                             "<style>h1 { background: url(https://example.org/h.png) }</style></head><body>"
                             "<h1 style=\"background: url(http://example.org/i.png)\">t</h1></body></html>"}},
              files);
    std::vector<std::string> styleSheetMessages;
    for (const std::string& message : callback.messages)
        if (message.starts_with("1 2004 "))
            styleSheetMessages.push_back(message);
    EXPECT_EQ(expectedMessages, styleSheetMessages);
    EXPECT_TRUE(leaf::test::PassesEpubCheck(eBook));
    auto entries = Unpack(eBook);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].written, entries["s" + std::to_string(i) + ".css"]) << cases[i].css;
    // Neither the style element nor the style attribute keeps its web address.
    EXPECT_EQ(std::string::npos, entries["p.xhtml"].find("example.org")) << entries["p.xhtml"];
}

// Font sizes written as bare numbers, as older pages (and contents pages made before
// sizes had units) give them, are sizes in pixels to every reader; EPUB's checker refuses
// them. They get the unit in style sheets, style elements and style attributes alike, and
// the book passes without a warning, since the text looks as it did.
TEST_F(LitGen, BareFontSizesGetTheirUnitAndTheBookPasses) {
    BuildBook("<package><manifest><item id=\"p\" href=\"p.htm\" media-type=\"text/html\"/>"
              "<item id=\"a\" href=\"a.css\" media-type=\"text/css\"/></manifest><spine><itemref idref=\"p\"/></spine></package>",
              {{"p.htm", "<html><head><link rel=\"stylesheet\" href=\"a.css\"/><style>h1 { font-size: 16 }</style>"
                         "</head><body><h1>title</h1><p style=\"font-size:10; color: red\">text</p></body></html>"}},
              {{"a.css", "p { font-size: 12; margin: 0 }\n"}});
    // No warning: a number given a px unit reads as it did before.
    EXPECT_TRUE(callback.messages.empty()) << callback.messages[0];
    EXPECT_TRUE(leaf::test::PassesEpubCheck(eBook));
    auto entries = Unpack(eBook);
    EXPECT_EQ("p { font-size: 12px; margin: 0 }\n", entries["a.css"]);
    EXPECT_NE(std::string::npos, entries["p.xhtml"].find("h1 { font-size: 16px }")) << entries["p.xhtml"];
    // In the style attribute the unit goes right after the number and the rest of the attribute
    // stays untouched.
    EXPECT_NE(std::string::npos, entries["p.xhtml"].find("style=\"font-size:10px; color: red\"")) << entries["p.xhtml"];
}

// Style sheets and style elements written for today's browsers nest rules and use
// selectors the EPUB checker's parser refuses: the nested rules are written flat, the
// refused rules left out, and the author hears how many went from which item.
TEST_F(LitGen, NestedStyleRulesAreWrittenFlatAndUnreadableOnesLeftOutWithAWarning) {
    // a.css nests a rule and an @media block inside ":not(.dark-mode)". b.css holds a ":has()"
    // rule and an attribute selector with the case flag "i". The style element nests one rule and
    // has a ":has()" rule.
    BuildBook("<package><manifest><item id=\"p\" href=\"p.htm\" media-type=\"text/html\"/>"
              "<item id=\"a\" href=\"a.css\" media-type=\"text/css\"/><item id=\"b\" href=\"b.css\" media-type=\"text/css\"/>"
              "</manifest><spine><itemref idref=\"p\"/></spine></package>",
              {{"p.htm", "<html><head><link rel=\"stylesheet\" href=\"a.css\"/><link rel=\"stylesheet\" href=\"b.css\"/>"
                         "<style>nav { ol { margin: 0 } } nav:has(> ol) { padding: 0 }</style>"
                         "</head><body><nav><ol><li>text</li></ol></nav></body></html>"}},
              {{"a.css", ":not(.dark-mode) {\n  pre code.hljs { display: block }\n  @media print { code { color: black } }\n}\n"},
               {"b.css", "p { color: red }\n#content:has(> .stability) a { margin: 0 }\n[href$=\".pdf\" i] { x: y }\n"}});
    // b.css loses two rules; the style element's one lost rule is counted in the page's own
    // warning.
    EXPECT_EQ((std::vector<std::string>{
                  "1 2003 The style sheet \"b.css\" holds rules that readers of EPUB cannot read: 2 style rule(s) "
                  "were left out.",
                  "1 2003 The markup of \"p.htm\" was not valid XHTML; to make it valid, 1 style rule(s) that readers "
                  "of EPUB cannot read were left out."}),
              callback.messages);
    EXPECT_TRUE(leaf::test::PassesEpubCheck(eBook));
    auto entries = Unpack(eBook);
    // The nested selectors are joined to the outer one, and the nested @media is lifted out with
    // the joined selector inside it.
    EXPECT_EQ(":not(.dark-mode) pre code.hljs { display: block }\n"
              "@media print {\n:not(.dark-mode) code { color: black }\n}\n\n",
              entries["a.css"]);
    // Each removed rule leaves its line break behind.
    EXPECT_EQ("p { color: red }\n\n\n", entries["b.css"]);
    EXPECT_NE(std::string::npos, entries["p.xhtml"].find("<style>nav ol { margin: 0 }\n </style>")) << entries["p.xhtml"];
}

// Items whose names OCF forbids or that break links (a '#' ends a link's path) are
// written under safe names, and every reference follows: manifest, spine, navigation,
// guide, links and sources of pages, url()s of style sheets and style attributes.
TEST_F(LitGen, ItemsNamedAsTheContainerForbidsGetSafeNamesThatEveryReferenceFollows) {
    // The hrefs are percent-encoded, and the names on disk decode to "hash#1.htm",
    // "art/what?.gif", "a:b/s|.css" and "tile.gif." with a closing dot. '#', '?', ':' and '|'
    // become '_' and the closing dot goes, so "hash#1" meets the existing "hash_1" and is numbered
    // "hash_1-2". The style sheet's url() is relative to its own folder.
    BuildBook("<package><manifest><item id=\"i\" href=\"index.htm\" media-type=\"text/html\"/>"
              "<item id=\"h\" href=\"hash%231.htm\" media-type=\"text/html\"/>"
              "<item id=\"t\" href=\"hash_1.htm\" media-type=\"text/html\"/>"
              "<item id=\"q\" href=\"art/what%3F.gif\" media-type=\"image/gif\"/>"
              "<item id=\"s\" href=\"a%3Ab/s%7C.css\" media-type=\"text/css\"/>"
              "<item id=\"d\" href=\"tile.gif.\" media-type=\"image/gif\"/></manifest>"
              "<spine><itemref idref=\"i\"/><itemref idref=\"h\"/><itemref idref=\"t\"/></spine>"
              "<guide><reference type=\"toc\" title=\"Contents\" href=\"index.htm\"/>"
              "<reference type=\"text\" title=\"Start\" href=\"hash%231.htm#top\"/></guide></package>",
              {{"index.htm", "<html><head><link rel=\"stylesheet\" href=\"a%3Ab/s%7C.css\"/></head><body>"
                             "<p style=\"background: url(tile.gif.)\"><a href=\"hash%231.htm#top\">one</a> "
                             "<a href=\"hash_1.htm\">two</a><img src=\"art/what%3F.gif\" alt=\"what\"/></p></body></html>"},
               {"hash#1.htm", "<h1 id=\"top\">One</h1><p><a href=\"index.htm\">back</a></p>"},
               {"hash_1.htm", "<h1>Two</h1>"}},
              {{"art/what?.gif", kGif}, {"a:b/s|.css", "p { background: url(\"../art/what%3F.gif\") }\n"},
               {"tile.gif.", kGif}});
    EXPECT_TRUE(callback.messages.empty()) << callback.messages.front();
    EXPECT_TRUE(leaf::test::PassesEpubCheck(eBook));
    auto entries = Unpack(eBook);
    // The item first named "hash_1.htm" keeps "hash_1.xhtml"; it is the renamed one that takes the
    // number.
    for (const char* name : {"index.xhtml", "hash_1-2.xhtml", "hash_1.xhtml", "art/what_.gif", "a_b/s_.css", "tile.gif"})
        EXPECT_EQ(1u, entries.count(name)) << name;
    EXPECT_NE(std::string::npos, entries["hash_1-2.xhtml"].find("One"));
    EXPECT_NE(std::string::npos, entries["hash_1.xhtml"].find("Two"));
    const std::string& opf = entries["book.opf"];
    for (const char* part : {"<item id=\"h\" href=\"hash_1-2.xhtml\"", "<item id=\"q\" href=\"art/what_.gif\"",
                             "<item id=\"s\" href=\"a_b/s_.css\"", "<item id=\"d\" href=\"tile.gif\"",
                             "<reference type=\"text\" title=\"Start\" href=\"hash_1-2.xhtml#top\" />"})
        EXPECT_NE(std::string::npos, opf.find(part)) << part << "\n" << opf;
    const std::string& index = entries["index.xhtml"];
    // The rewritten url() in the style attribute is written in quotes, escaped as &quot; inside
    // the attribute.
    for (const char* part : {"<link rel=\"stylesheet\" href=\"a_b/s_.css\" />", "url(&quot;tile.gif&quot;)",
                             "<a href=\"hash_1-2.xhtml#top\">one</a>", "<a href=\"hash_1.xhtml\">two</a>",
                             "<img src=\"art/what_.gif\" alt=\"what\" />"})
        EXPECT_NE(std::string::npos, index.find(part)) << part << "\n" << index;
    EXPECT_EQ("p { background: url(\"../art/what_.gif\") }\n", entries["a_b/s_.css"]);
    // The contents page's links give the navigation; the guide's, the landmarks.
    const std::string& nav = entries["nav.xhtml"];
    EXPECT_NE(std::string::npos, nav.find("<li><a href=\"hash_1-2.xhtml#top\">one</a></li>")) << nav;
    // The guide's "text" reference becomes the bodymatter landmark, fragment and new name
    // included.
    EXPECT_NE(std::string::npos, nav.find("<a epub:type=\"bodymatter\" href=\"hash_1-2.xhtml#top\">Start</a>")) << nav;
    EXPECT_NE(std::string::npos, entries["toc.ncx"].find("<content src=\"hash_1-2.xhtml#top\" />")) << entries["toc.ncx"];
}

// Items the control declares with no type of use get the one their extension names; a
// picture of a type readers need not show is shown where a reader can, else its text.
TEST_F(LitGen, ItemsGetTheMediaTypesEpubKnowsThemBy) {
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1\" height=\"1\"/>";
    struct Typed {
        const char* href;
        const char* declared;
        const char* written;
    };
    // None of these items has an id, and each is declared as octet-stream, with no type, or with a
    // type that is not the registered one. The written type comes from the extension.
    const Typed typed[] = {
        {"art.svg", "application/octet-stream", "image/svg+xml"}, {"clip.mp3", "", "audio/mpeg"},
        {"song.m4a", "application/octet-stream", "audio/mp4"},    {"code.js", "application/octet-stream", "application/javascript"},
        {"face.woff2", "", "font/woff2"},                          {"dot.png", "image/x-png", "image/png"},
        {"scan.bmp", "application/octet-stream", "image/bmp"},    {"photo.tif", "image/tiff", "image/tiff"},
    };
    std::string package = "<package><manifest><item id=\"p\" href=\"p.htm\" media-type=\"text/html\"/>";
    std::map<std::string, std::string> files;
    for (const Typed& item : typed) {
        package += std::string("<item href=\"") + item.href + "\" media-type=\"" + item.declared + "\"/>";
        // Only the SVG and the PNG hold real pictures; the others hold five bytes of text. Here
        // the BMP and TIFF items keep their names and types, unlike in the test where real
        // pictures of these types are written as PNG.
        files[item.href] = item.href == std::string("art.svg") ? svg : item.href == std::string("dot.png") ? kPng : "bytes";
    }
    package += "</manifest><spine><itemref idref=\"p\"/></spine></package>";
    BuildBook(package,
              {{"p.htm", "<p><img src=\"art.svg\" alt=\"a\"/><img src=\"scan.bmp\" alt=\"A scan\"/>"
                         "<img src=\"photo.tif\"/></p>"}},
              files);
    // Only the two picture types that readers need not show draw a warning.
    EXPECT_EQ((std::vector<std::string>{
                  "1 2005 The picture \"scan.bmp\" is of a type (image/bmp) that e-book readers need not show; where "
                  "a page shows it, a reader that cannot shows the picture's text instead.",
                  "1 2005 The picture \"photo.tif\" is of a type (image/tiff) that e-book readers need not show; "
                  "where a page shows it, a reader that cannot shows the picture's text instead."}),
              callback.messages);
    EXPECT_TRUE(leaf::test::PassesEpubCheck(eBook));
    auto entries = Unpack(eBook);
    for (const Typed& item : typed)
        EXPECT_NE(std::string::npos, entries["book.opf"].find(std::string("href=\"") + item.href + "\" media-type=\"" +
                                                              item.written + "\""))
            << item.href << "\n" << entries["book.opf"];
    // Those pictures are shown through object with their type. The alt text becomes the fallback
    // content, or the file's name where no alt was given, as for photo.tif.
    EXPECT_NE(std::string::npos,
              entries["p.xhtml"].find("<p><img src=\"art.svg\" alt=\"a\" /><object data=\"scan.bmp\" type=\"image/bmp\">"
                                    "A scan</object><object data=\"photo.tif\" type=\"image/tiff\">photo.tif</object></p>"))
        << entries["p.xhtml"];
}

// Pages are named ".xhtml" in the e-book, as readers and checkers expect of XHTML content
// documents: every link, guide reference, landmark and navigation entry follows, and a
// name another entry has is numbered (the navigation document's own among them).
TEST_F(LitGen, PagesAreNamedXhtml) {
    // "nav.htm" becomes "nav.xhtml", so the navigation document the writer makes takes
    // "nav-2.xhtml". "a.htm" and "a.html" both want "a.xhtml", and the second in manifest order
    // gets "a-2.xhtml". "sub/README" has no extension and gains ".xhtml", and "done.xhtml" keeps
    // its name.
    BuildBook("<package><manifest><item id=\"n\" href=\"nav.htm\" media-type=\"text/html\"/>"
              "<item id=\"a\" href=\"a.htm\" media-type=\"text/html\"/>"
              "<item id=\"b\" href=\"a.html\" media-type=\"text/html\"/>"
              "<item id=\"c\" href=\"sub/README\" media-type=\"text/html\"/>"
              "<item id=\"d\" href=\"done.xhtml\" media-type=\"application/xhtml+xml\"/></manifest>"
              "<spine><itemref idref=\"n\"/><itemref idref=\"a\"/><itemref idref=\"b\"/><itemref idref=\"c\"/>"
              "</spine><tours><tour id=\"t\" title=\"T\"><site title=\"Second\" href=\"a.html#x\"/>"
              "<site title=\"Read me\" href=\"sub/README\"/></tour></tours>"
              "<guide><reference type=\"toc\" title=\"Contents\" href=\"nav.htm\"/>"
              "<reference type=\"text\" title=\"Start\" href=\"a.htm\"/></guide></package>",
              {{"nav.htm", "<p><a href=\"a.htm\">a</a> <a href=\"a.html#x\">b</a> <a href=\"sub/README\">c</a></p>"},
               {"a.htm", "<p>first <a href=\"done.xhtml\">done</a></p>"},
               {"a.html", "<p id=\"x\">second</p>"},
               {"sub/README", "<p><a href=\"../nav.htm\">back</a></p>"},
               {"done.xhtml", "<p>done</p>"}},
              {});
    // Stricter than PassesEpubCheck: a warning fails this test as well.
    EXPECT_TRUE(leaf::test::PassesEpubCheckWithoutWarnings(eBook));
    auto entries = Unpack(eBook);
    for (const char* name : {"nav.xhtml", "a.xhtml", "a-2.xhtml", "sub/README.xhtml", "done.xhtml", "nav-2.xhtml"})
        EXPECT_EQ(1u, entries.count(name)) << name;
    // None of the old names remain as entries.
    for (const char* name : {"nav.htm", "a.htm", "a.html", "sub/README"})
        EXPECT_EQ(0u, entries.count(name)) << name;
    EXPECT_NE(std::string::npos, entries["nav.xhtml"].find("<a href=\"a.xhtml\">a</a> <a href=\"a-2.xhtml#x\">b</a> "
                                                           "<a href=\"sub/README.xhtml\">c</a>"))
        << entries["nav.xhtml"];
    EXPECT_NE(std::string::npos, entries["a.xhtml"].find("<a href=\"done.xhtml\">done</a>")) << entries["a.xhtml"];
    EXPECT_NE(std::string::npos, entries["sub/README.xhtml"].find("<a href=\"../nav.xhtml\">back</a>"));
    const std::string& opf = entries["book.opf"];
    for (const char* part : {"<item id=\"nav\" href=\"nav-2.xhtml\" media-type=\"application/xhtml+xml\" "
                             "properties=\"nav\" />",
                             "<item id=\"n\" href=\"nav.xhtml\"", "<item id=\"b\" href=\"a-2.xhtml\"",
                             "<reference type=\"toc\" title=\"Contents\" href=\"nav.xhtml\" />",
                             "<reference type=\"text\" title=\"Start\" href=\"a.xhtml\" />"})
        EXPECT_NE(std::string::npos, opf.find(part)) << part << "\n" << opf;
    const std::string& navigation = entries["nav-2.xhtml"];
    EXPECT_NE(std::string::npos, navigation.find("<li><a href=\"a-2.xhtml#x\">Second</a></li>\n"
                                                 "<li><a href=\"sub/README.xhtml\">Read me</a></li>"))
        << navigation;
    EXPECT_NE(std::string::npos, navigation.find("<a epub:type=\"bodymatter\" href=\"a.xhtml\">Start</a>"));
    EXPECT_NE(std::string::npos, entries["toc.ncx"].find("<content src=\"a-2.xhtml#x\" />")) << entries["toc.ncx"];
}

// A 3x2 picture in the format Qt writes under the name ("BMP", "TIFF", "WEBP"), its
// top left pixel red (WebP written without loss).
std::string PictureIn(const char* format) {
    // A 3x2 RGB32 picture, white apart from its top-left pixel. EXPECT is used rather than ASSERT
    // because the function returns a value; if the format cannot be written, the bytes come back
    // empty.
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.save(&buffer, format, 100)) << format << " cannot be written here";
    return bytes.toStdString();
}

// Pictures readers need not show are written as PNG, every reference following the new
// name: the pages' pictures, style sheets, the cover; a name another item has is numbered.
TEST_F(LitGen, PicturesReadersNeedNotShowAreWrittenAsPng) {
    struct Converted {
        const char* href;
        const char* format;
        const char* written;
    };
    // "pic.webp" would become "pic.png", which another item already is, so it is numbered.
    // "cover.bmp" is also the guide's cover picture.
    const Converted converted[] = {{"scan.bmp", "BMP", "scan.png"},
                                   {"art/photo.tif", "TIFF", "art/photo.png"},
                                   {"pic.webp", "WEBP", "pic-2.png"},  // pic.png is another item
                                   {"cover.bmp", "BMP", "cover.png"}};
    std::string package = "<package><manifest><item id=\"p\" href=\"p.htm\" media-type=\"text/html\"/>"
                          "<item id=\"s\" href=\"s.css\" media-type=\"text/css\"/>"
                          "<item href=\"pic.png\" media-type=\"image/png\"/>";
    // The style sheet names the TIFF, so its url() must follow the new name.
    std::map<std::string, std::string> files = {{"s.css", "p { background: url(art/photo.tif) }\n"},
                                                {"pic.png", kPng}};
    for (const Converted& item : converted) {
        package += std::string("<item href=\"") + item.href + "\" media-type=\"application/octet-stream\"/>";
        files[item.href] = PictureIn(item.format);
    }
    package += "</manifest><spine><itemref idref=\"p\"/></spine><guide>"
               "<reference type=\"other.ms-coverimage-standard\" href=\"cover.bmp\"/></guide></package>";
    BuildBook(package,
              {{"p.htm", "<p><img src=\"scan.bmp\" alt=\"A scan\"/><img src=\"art/photo.tif\"/>"
                         "<img src=\"pic.webp\" alt=\"w\"/><img src=\"pic.png\" alt=\"p\"/></p>"}},
              files);
    EXPECT_EQ((std::vector<std::string>{
                  "1 2005 The picture \"scan.bmp\" is of a type (image/bmp) that e-book readers need not show; it "
                  "was converted to PNG (\"scan.png\"), which every reader shows.",
                  "1 2005 The picture \"art/photo.tif\" is of a type (image/tiff) that e-book readers need not show; "
                  "it was converted to PNG (\"art/photo.png\"), which every reader shows.",
                  "1 2005 The picture \"pic.webp\" is of a type (image/webp) that e-book readers need not show; it "
                  "was converted to PNG (\"pic-2.png\"), which every reader shows.",
                  "1 2005 The picture \"cover.bmp\" is of a type (image/bmp) that e-book readers need not show; it "
                  "was converted to PNG (\"cover.png\"), which every reader shows."}),
              callback.messages);
    EXPECT_TRUE(leaf::test::PassesEpubCheck(eBook));
    auto entries = Unpack(eBook);
    for (const Converted& item : converted) {
        EXPECT_EQ(0u, entries.count(item.href)) << item.href;
        QImage written;
        ASSERT_TRUE(written.loadFromData(QByteArray::fromStdString(entries[item.written]), "PNG")) << item.written;
        EXPECT_EQ(QSize(3, 2), written.size()) << item.written;
        // The alpha channel is forced to full so that only the colour is compared, whatever alpha
        // the decoded PNG gives.
        EXPECT_EQ(qRgb(255, 0, 0), written.pixel(0, 0) | 0xFF000000u) << item.written;
        EXPECT_NE(std::string::npos, entries["book.opf"].find(std::string("href=\"") + item.written +
                                                              "\" media-type=\"image/png\""))
            << item.written << "\n" << entries["book.opf"];
    }
    // The item that already was a PNG keeps its bytes.
    EXPECT_EQ(kPng, entries["pic.png"]);
    EXPECT_NE(std::string::npos, entries["book.opf"].find("href=\"cover.png\" media-type=\"image/png\" "
                                                          "properties=\"cover-image\""))
        << entries["book.opf"];
    EXPECT_NE(std::string::npos,
              entries["p.xhtml"].find("<p><img src=\"scan.png\" alt=\"A scan\" /><img src=\"art/photo.png\" />"
                                      "<img src=\"pic-2.png\" alt=\"w\" /><img src=\"pic.png\" alt=\"p\" /></p>"))
        << entries["p.xhtml"];
    // The rewritten url() comes out in quotes.
    EXPECT_EQ("p { background: url(\"art/photo.png\") }\n", entries["s.css"]);
}

// Where the cover picture is of a type readers need not show, no item is the cover image.
TEST_F(LitGen, OnlyAPictureEveryReaderShowsIsTheCoverImage) {
    // The cover's bytes are the two letters "BM" and nothing more, so there is no picture to
    // convert.
    BuildBook("<package><manifest><item id=\"p\" href=\"p.htm\" media-type=\"text/html\"/>"
              "<item id=\"c\" href=\"cover.bmp\" media-type=\"image/bmp\"/></manifest><spine><itemref idref=\"p\"/>"
              "</spine><guide><reference type=\"other.ms-coverimage-standard\" href=\"cover.bmp\"/></guide></package>",
              {{"p.htm", "<p>text</p>"}}, {{"cover.bmp", "BM"}});
    EXPECT_TRUE(leaf::test::PassesEpubCheck(eBook));
    EXPECT_EQ(std::string::npos, Unpack(eBook)["book.opf"].find("cover-image"));
}

// The package's record attributes are matched without their "opf:" prefix; the language
// and direction of a record's text stay on its element where EPUB allows them; every
// other attribute refines its element, and follows a record kept as a meta entry.
TEST_F(LitGen, RecordAttributesKeepTheirMeaning) {
    // The records carry "opf:"-prefixed attributes, xml:lang and dir on the title, a language on
    // an identifier, a note on a date, a language value that is no tag, and a namespace
    // declaration.
    BuildBook("<package unique-identifier=\"u\"><metadata><dc-metadata>"
              "<dc:Title xml:lang=\"fr\" dir=\"ltr\" opf:file-as=\"Sel\">Le Sel</dc:Title>"
              "<dc:Creator opf:role=\"aut\" opf:file-as=\"Quill, Ada\" xml:lang=\"en-GB\">Ada Quill</dc:Creator>"
              "<dc:Identifier id=\"u\" opf:scheme=\"ISBN\" xml:lang=\"en\">0-306-40615-2</dc:Identifier>"
              "<dc:Date opf:event=\"modification\" opf:note=\"late\">2002-01-01</dc:Date>"
              "<dc:Subject opf:scheme=\"BISAC\" xml:lang=\"english language\" xmlns:x=\"urn:x\">FIC000000</dc:Subject>"
              "</dc-metadata></metadata><manifest><item id=\"p\" href=\"p.htm\" media-type=\"text/html\"/></manifest>"
              "<spine><itemref idref=\"p\"/></spine></package>",
              {{"p.htm", "<p>text</p>"}}, {});
    EXPECT_TRUE(leaf::test::PassesEpubCheck(eBook));
    const std::string opf = Unpack(eBook)["book.opf"];
    // Record ids are numbered across kinds (title1, creator2, subject3), while the identifier
    // keeps its own id "u". Attributes that EPUB does not give a record become refinements under
    // the package's own prefix. The date kept as a meta entry carries its note as a second meta
    // entry.
    for (const char* part : {
             "prefix=\"leafcraft: urn:leafcraft:package-attribute:\"",
             "<dc:title id=\"title1\" xml:lang=\"fr\" dir=\"ltr\">Le Sel</dc:title>",
             "<meta refines=\"#title1\" property=\"file-as\">Sel</meta>",
             "<dc:creator id=\"creator2\" xml:lang=\"en-GB\">Ada Quill</dc:creator>",
             "<meta refines=\"#creator2\" property=\"role\" scheme=\"marc:relators\">aut</meta>",
             "<meta refines=\"#creator2\" property=\"file-as\">Quill, Ada</meta>",
             "<dc:identifier id=\"u\">0-306-40615-2</dc:identifier>",
             "<meta refines=\"#u\" property=\"identifier-type\">ISBN</meta>",
             // EPUB gives an identifier no language.
             "<meta refines=\"#u\" property=\"leafcraft:xml-lang\">en</meta>",
             "<meta name=\"dc:Date.modification\" content=\"2002-01-01\" />",
             "<meta name=\"dc:Date.modification.note\" content=\"late\" />",
             "<dc:subject id=\"subject3\">FIC000000</dc:subject>",
             "<meta refines=\"#subject3\" property=\"leafcraft:scheme\">BISAC</meta>",
             "<meta refines=\"#subject3\" property=\"leafcraft:xml-lang\">english language</meta>",
         })
        EXPECT_NE(std::string::npos, opf.find(part)) << part << "\n" << opf;
    EXPECT_EQ(std::string::npos, opf.find("urn:x")) << "a namespace declaration says nothing of the book";
}

// Where the e-book cannot be created, the writer says so before anything is streamed,
// naming the file and the system's reason.
class LitGenBegin : public LitGenModule {
protected:
    // Only Initialize is done here, and BeginEBook is left to each test. BeginEBook is first tried
    // before Initialize to show that it is refused then.
    void SetUp() override {
        LitGenModule::SetUp();
        if (HasFatalFailure())
            return;
        EXPECT_EQ(E_UNEXPECTED, writer->BeginEBook(u"/tmp/x.lit", u"/tmp/", u"", nullptr)) << "not initialised";
        ASSERT_EQ(S_OK, writer->Initialize(&callback));
    }

    // Expects BeginEBook to refuse the path for the reason.
    void ExpectRefused(const std::string& path, int reason) {
        SCOPED_TRACE(path);
        EXPECT_EQ(E_FAIL, writer->BeginEBook(leaf::Utf8ToUtf16(path).c_str(), u"/tmp/", u"", nullptr));
        ASSERT_FALSE(callback.messages.empty());
        EXPECT_EQ("0 1001 The e-book file \"" + path + "\" cannot be created there: " + std::strerror(reason),
                  callback.messages.back());
        leaf::ComPtr<IUnknown> object;
        EXPECT_EQ(E_UNEXPECTED, writer->NextCssItem(object.Receive()));
    }
};

// The package document is named after the e-book, without what checkers of the container
// warn of in a file name (white space, forbidden characters, a closing dot); the e-book
// itself keeps the name its author gave it.
TEST_F(LitGen, ThePackageDocumentHasANameCheckersTakeWithoutWarning) {
    struct Case {
        const char* eBook;
        const char* package;
    };
    // Each case gives the e-book's file name and the package document's name expected of it. A
    // space, a '?' and a name that is only a dot before its extension each become '_'.
    for (const Case c : {Case{"a b.epub", "a_b.opf"}, Case{"The\xC2\xA0Lamp\xE3\x80\x80" "Book.epub", "The_Lamp_Book.opf"},
                         Case{"Caf\xC3\xA9 notes.lit", "Caf\xC3\xA9_notes.opf"}, Case{"why?.epub", "why_.opf"},
                         Case{"plain.epub", "plain.opf"}, Case{"..epub", "_.opf"}}) {
        // Each case has a writer and a callback of its own, made from the module the fixture
        // loaded; the fixture's writer is not used.
        RecordingCallback messages;
        leaf::ComPtr<IUnknown> object;
        ASSERT_EQ(S_OK, create(object.Receive()));
        leaf::ComPtr<IEBookWriter> book = object.As<IEBookWriter>();
        ASSERT_EQ(S_OK, book->Initialize(&messages));
        const std::string path = folder / c.eBook;
        // The page's work copy is written anew for each case.
        std::ofstream(work + "p.htm") << "<p>text</p>";
        ASSERT_EQ(S_OK, book->BeginEBook(leaf::Utf8ToUtf16(path).c_str(), leaf::Utf8ToUtf16(work).c_str(), u"Source",
                                         nullptr));
        ASSERT_EQ(S_OK, book->GetPackageStream(0, object.Receive()));
        leaf::ComPtr<IMarkupStream> package = object.As<IMarkupStream>();
        StreamMarkup(package, "<package><manifest><item id=\"p\" href=\"p.htm\" media-type=\"text/html\"/>"
                              "</manifest><spine><itemref idref=\"p\"/></spine></package>");
        ASSERT_EQ(S_OK, package->End());
        while (book->NextHtmlItem(object.Receive()) == S_OK) {
            leaf::ComPtr<IMarkupStream> page = object.As<IMarkupStream>();
            StreamMarkup(page, "<p>text</p>");
            ASSERT_EQ(S_OK, page->End());
        }
        ASSERT_EQ(S_OK, book->Finish()) << c.eBook;
        auto entries = Unpack(path);
        EXPECT_EQ(1u, entries.count(c.package)) << c.eBook;
        EXPECT_NE(std::string::npos, entries["META-INF/container.xml"].find(std::string("full-path=\"") + c.package))
            << entries["META-INF/container.xml"];
        if (std::string_view(c.eBook).find(' ') != std::string_view::npos) {  // each check takes seconds
            EXPECT_TRUE(leaf::test::PassesEpubCheckWithoutWarnings(path)) << c.eBook;
        }
    }
}

TEST_F(LitGenBegin, RefusesAPathWhereNoFileCanBeMadeSayingWhy) {
    folder.WriteFile("plain", "a file");
    ExpectRefused(folder / "missing/book.lit", ENOENT);
    ExpectRefused(folder / "plain/book.lit", ENOTDIR);
    // The test's folder itself, an existing directory, as the e-book's path.
    ExpectRefused(folder.Path().string(), EISDIR);
    // Nor where a FIFO or a device has the name: it would be replaced by a file.
    const std::string fifo = folder / "pipe.lit";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
    // A FIFO, or a link to a device, under the e-book's name is refused with EPERM rather than
    // replaced by a file.
    ExpectRefused(fifo, EPERM);
    const std::string device = folder / "null.lit";
    ASSERT_EQ(0, symlink("/dev/null", device.c_str()));
    ExpectRefused(device, EPERM);
    // One message for each of the five refusals.
    EXPECT_EQ(5u, callback.messages.size());
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST_F(LitGenBegin, RefusesAFolderThatTakesNoNewFiles) {
    // Root ignores the folder's permissions, so there would be nothing to refuse.
    if (geteuid() == 0)
        GTEST_SKIP() << "the super-user writes in any folder";
    const std::string closed = folder / "closed";
    std::filesystem::create_directories(closed);
    // Taking the write bit away means no new file can be made in the folder.
    ASSERT_EQ(0, chmod(closed.c_str(), 0555));
    ExpectRefused(closed + "/book.lit", EACCES);
    // Write access is given back once the check is done.
    chmod(closed.c_str(), 0755);
}

// A failure to write the e-book names the file and the system's reason; the e-book is
// not there, nor any scratch file of its writer.
class LitGenWriteFailure : public LitGen {
protected:
    // In a child whose files may not grow beyond `limit` bytes (a write beyond gives
    // EFBIG, as a full disk gives ENOSPC), streams the book and finishes it: Finish's
    // result and the messages.
    std::string FinishWithFilesLimitedTo(rlim_t limit, const std::string& cssBytes, const std::string& pictureBytes) {
        // Runs in a child, so the file size limit holds only there. The child's gtest results
        // would never reach the parent, so the outcome comes back through the pipe as text:
        // "E_FAIL" or "not E_FAIL", then one line per message.
        int channel[2];
        EXPECT_EQ(0, pipe(channel));
        const pid_t child = fork();
        if (child == 0) {
            close(channel[0]);
            // With SIGXFSZ ignored, a write beyond the limit fails with EFBIG instead of killing
            // the child.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit files{limit, limit};
            setrlimit(RLIMIT_FSIZE, &files);
            StreamPackage({{u"s.css", u"text/css"}, {u"pic.png", u"image/png"}});
            leaf::ComPtr<IUnknown> object;
            LONG written = 0;
            if (writer->NextCssItem(object.Receive()) == S_OK) {
                object.As<ICssStream>()->Write(cssBytes.data(), static_cast<LONG>(cssBytes.size()), &written);
                object.As<ICssStream>()->End();
            }
            if (writer->NextBinaryItem(object.Receive()) == S_OK) {
                leaf::ComPtr<IBinaryStream> binary = object.As<IBinaryStream>();
                object = nullptr;
                binary->Write(pictureBytes.data(), static_cast<LONG>(pictureBytes.size()), &written);
            }
            std::string report = writer->Finish() == E_FAIL ? "E_FAIL" : "not E_FAIL";
            for (const std::string& message : callback.messages)
                report += "\n" + message;
            const ssize_t sent = write(channel[1], report.data(), report.size());
            // Exit status zero only if the whole report went through the pipe, which the parent
            // checks.
            _exit(sent == static_cast<ssize_t>(report.size()) ? 0 : 1);
        }
        // The parent closes its own write end, or read would never see the end of the stream once
        // the child exits.
        close(channel[1]);
        std::string report;
        char buffer[4096];
        for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
            report.append(buffer, static_cast<size_t>(got));
        close(channel[0]);
        int status = 0;
        EXPECT_EQ(child, waitpid(child, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;
        return report;
    }

    // Only "work" may be left: no e-book and no scratch file of any kind.
    void ExpectNothingBesideTheWorkFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(std::vector<std::string>{"work"}, names);
    }
};

TEST_F(LitGenWriteFailure, AFullScratchFileNamesItsFolderAndTheReason) {
    // Items go to the scratch file as they end, deflated: a style sheet that stays larger
    // than a file may grow (letters in no order, which deflating hardly shrinks).
    std::string css;
    // Each step of a linear congruential sequence gives one letter from the state's higher bits,
    // so the letters follow no short pattern. 256 KiB of them is far beyond the 64 KiB the child's
    // files may grow to.
    for (std::uint32_t state = 1; css.size() < 256 * 1024;) {
        state = state * 1103515245u + 12345u;
        css += static_cast<char>('a' + (state >> 16) % 26);
    }
    // Here the style sheet fails while it goes to the scratch file, so the message names the
    // folder of the scratch file.
    const std::string report = FinishWithFilesLimitedTo(64 * 1024, css, kPng);
    EXPECT_EQ("E_FAIL\n0 1009 The e-book file \"" + eBook + "\" could not be written: its scratch file in \"" +
                  folder.Path().string() + "\" could not be written: " + std::strerror(EFBIG),
              report);
    ExpectNothingBesideTheWorkFolder();
}

TEST_F(LitGenWriteFailure, AFullArchiveNamesItAndTheReason) {
    // Every item fits in the scratch file, the archive of them and the package does not.
    std::string picture = kPng;
    // The picture grows to about 99 KiB, just under the 100 KiB limit, so the item fits in the
    // scratch file but the archive of it together with the package does not.
    for (int i = 0; picture.size() < 99 * 1024; ++i)
        picture += static_cast<char>(i * 7919 % 251);
    const std::string report = FinishWithFilesLimitedTo(100 * 1024, "p { }", picture);
    // Only the beginning is compared, because the archive's full name holds more after ".tmp".
    EXPECT_EQ(0u, report.find("E_FAIL\n0 1009 The e-book file \"" + eBook + "\" could not be written: the archive \"" +
                              eBook + ".tmp"))
        << report;
    EXPECT_NE(std::string::npos, report.find(std::strerror(EFBIG))) << report;
    ExpectNothingBesideTheWorkFolder();
}

TEST_F(LitGenWriteFailure, AnEBookThatCannotBeMovedIntoPlaceNamesTheReason) {
    ASSERT_EQ(S_OK, StreamPackage({{u"a.css", u"text/css"}}));
    leaf::ComPtr<IUnknown> object;
    ASSERT_EQ(S_OK, writer->NextCssItem(object.Receive()));
    EXPECT_EQ(S_OK, object.As<ICssStream>()->End());
    // A folder took the e-book's name after the writer began.
    folder.WriteFile("book.lit/keep", "the user's");
    // Moving the finished archive onto a directory fails with EISDIR.
    EXPECT_EQ(E_FAIL, writer->Finish());
    ASSERT_EQ(1u, callback.messages.size());
    EXPECT_EQ(0u, callback.messages[0].find("0 1009 The e-book file \"" + eBook + "\" could not be written: the archive \"" +
                                            eBook + ".tmp"))
        << callback.messages[0];
    EXPECT_NE(std::string::npos,
              callback.messages[0].find("\" could not be moved into place: " + std::string(std::strerror(EISDIR))))
        << callback.messages[0];
    // The directory that took the name, and the file inside it, are left as they were.
    EXPECT_TRUE(std::filesystem::exists(folder / "book.lit/keep"));
    // The directory and the work folder, with no ".tmp" archive left.
    EXPECT_EQ(2, std::distance(std::filesystem::directory_iterator(folder.Path()), {}));
}

}  // namespace

// The stream hands out the room of an element its encoder has let go of for the next one:
// an element carries only its own name and attributes, whether the one before had more
// or is still held (and filled) while the next is made.
TEST_F(LitGen, EveryElementCarriesOnlyItsOwnAttributes) {
    ASSERT_EQ(S_OK, StreamPackage({{u"page.htm", u"text/html"}}));
    leaf::ComPtr<IUnknown> object;
    ASSERT_EQ(S_OK, writer->NextHtmlItem(object.Receive()));
    leaf::ComPtr<IMarkupStream> page = object.As<IMarkupStream>();
    object = nullptr;
    // Makes an element without starting it, so two can be held and filled at the same time.
    const auto create = [&page] {
        leaf::ComPtr<IUnknown> made;
        EXPECT_EQ(S_OK, page->CreateElement(made.Receive()));
        return made.As<IMarkupElement>();
    };
    // Names an element and adds its attributes; it can also be called on an element that has
    // already been started.
    const auto fill = [](IMarkupElement* element, std::u16string_view name,
                         std::initializer_list<std::pair<std::u16string_view, std::u16string_view>> attributes) {
        element->SetName(name.data(), static_cast<LONG>(name.size()));
        for (const auto& [key, value] : attributes)
            element->AddAttribute(key.data(), static_cast<LONG>(key.size()), value.data(), static_cast<LONG>(value.size()));
    };
    Start(page, {u"body", {}}, true);
    // One after the other, each let go once started: the later ones have fewer attributes.
    Start(page, {u"div", {{u"id", u"first"}, {u"class", u"a long class name, longer than a short one"}, {u"title", u"t"}}}, true);
    Start(page, {u"p", {{u"class", u"second"}}}, true);
    ASSERT_EQ(S_OK, page->WriteText(u"x", 1));
    Start(page, {u"br", {}}, false);
    page->EndElement();
    page->EndElement();
    // Two made before either is started, their names and attributes given in turns.
    leaf::ComPtr<IMarkupElement> outer = create();
    leaf::ComPtr<IMarkupElement> inner = create();
    // Two elements made while both are held must be distinct objects.
    ASSERT_NE(outer.Get(), inner.Get());
    fill(outer, u"section", {{u"id", u"outer"}});
    fill(inner, u"span", {{u"class", u"inner"}, {u"title", u"in"}});
    ASSERT_EQ(S_OK, page->StartElement(outer, TRUE));
    // The span has no content, so the EndElement below ends the section.
    ASSERT_EQ(S_OK, page->StartElement(inner, FALSE));
    // Filling the section after it has started must change nothing written: neither its name nor a
    // "lang" attribute appears.
    fill(outer, u"ignored", {{u"lang", u"xx"}});  // after it was started: changes nothing written
    outer = nullptr;
    inner = nullptr;
    page->EndElement();
    Start(page, {u"hr", {}}, false);
    page->EndElement();
    ASSERT_EQ(S_OK, page->End());
    ASSERT_EQ(S_OK, writer->Finish());
    const std::string written = Unpack(eBook)["page.xhtml"];
    // Each element carries only what it was given: no leftover attribute from the div, and nothing
    // added to the section after it started.
    EXPECT_NE(std::string::npos,
              written.find("<body><div id=\"first\" class=\"a long class name, longer than a short one\" title=\"t\">"
                           "<p class=\"second\">x<br /></p></div><section id=\"outer\"><span class=\"inner\" "
                           "title=\"in\"></span></section><hr /></body>"))
        << written;
}
