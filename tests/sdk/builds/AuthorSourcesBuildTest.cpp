// What real manuals hold, built whole through the automation surface with the real
// filters and checked with epubcheck: text with '<' that opens no tag, links with a query,
// compiler messages that name the author's own files, and sources that are not text.

#include <filesystem>

#include "tests/sdk/builds/BuildsTestSupport.h"
#include "tests/support/TestPictures.h"

namespace buildstest {
namespace {

namespace fs = std::filesystem;

class AuthorSourcesBuild : public EBookBuild {
protected:
    void SetUp() override {
        EBookBuild::SetUp();
        StartControl();
    }

    std::vector<std::string> Missing() const { return control.Collection(sdkdispid::GetMissingFiles); }
};

TEST_F(AuthorSourcesBuild, AngleBracketsThatOpenNoTagKeepTheirWords) {
    const char* const sentences[] = {
        "case when b<>0 then 1", "WHERE minY<=35.0 AND b<1100; and a < b holds", "a <= b", "x<3", "<< shift",
        "< /p> stays", "</3 too",
    };
    std::string body;
    for (const char* sentence : sentences)
        body += "<p>" + std::string(sentence) + "</p>\n";
    const std::string page = folder.WriteFile("book/sql.html", "<html><body>\n" + body + "<p>end</p></body></html>\n");
    Prepare({page});
    const std::string eBook = folder / "out/sql.lit";
    ASSERT_TRUE(Build(eBook));  // epubcheck passes
    const std::string text = TextOf(UnpackEBook(eBook)["sql.xhtml"]);
    for (const char* sentence : sentences)
        EXPECT_NE(std::string::npos, text.find(sentence)) << sentence << "\n" << text;
    EXPECT_NE(std::string::npos, text.find("end"));
}

TEST_F(AuthorSourcesBuild, LinksWithAQueryPackageTheFilesTheyName) {
    const std::string page = folder.WriteFile(
        "book/index.html",
        "<html><head><link rel=\"stylesheet\" href=\"_static/style.css?v=2022.1\"></head><body>"
        "<p><img src=\"pic.png?v=3\" alt=\"p\"> <a href=\"two.html?x=1#s\">two</a></p></body></html>");
    folder.WriteFile("book/_static/style.css", "body { background: url(paper.gif?v=1) }\n");
    folder.WriteFile("book/_static/paper.gif", leaf::test::OnePixelGif() + "paper");
    folder.WriteFile("book/pic.png", leaf::test::OnePixelPng());
    folder.WriteFile("book/two.html", "<html><body><h1 id=\"s\">Two</h1></body></html>");
    Prepare({page});
    EXPECT_EQ(std::vector<std::string>{}, Missing());

    const std::string eBook = folder / "out/query.lit";
    ASSERT_TRUE(Build(eBook));  // epubcheck passes
    auto entries = UnpackEBook(eBook);
    EXPECT_EQ(leaf::test::OnePixelPng(), entries["pic.png"]);
    EXPECT_EQ(leaf::test::OnePixelGif() + "paper", entries["_static/paper.gif"]);
    EXPECT_NE(std::string::npos, entries["_static/style.css"].find("paper.gif"));
    EXPECT_NE(std::string::npos, entries["two.xhtml"].find("Two"));
    const std::string& index = entries["index.xhtml"];
    EXPECT_EQ((std::vector<std::string>{"_static/style.css", "two.xhtml#s"}), LinkValues(index, "href")) << index;
    EXPECT_EQ(std::vector<std::string>{"pic.png"}, LinkValues(index, "src")) << index;
}

// The work folder is gone once the build ends: a message names the file the author gave,
// with a line only where the copy holds the source's lines (a UTF-16 page is copied as it
// is; an 8-bit page is converted, and its lines move).
TEST_F(AuthorSourcesBuild, CompilerMessagesNameTheSourceFileNotItsWorkCopy) {
    const std::string converted =
        folder.WriteFile("book/converted.html", "<html><body>\n\n<p><a href=\"gone.html\">gone</a></p></body></html>\n");
    std::string utf16 = "\xFF\xFE";
    for (char ch : std::string("<html><body>\n<p><a href=\"lost.html\">lost</a></p></body></html>\n")) {
        utf16 += ch;
        utf16 += '\0';
    }
    const std::string copied = folder.WriteFile("book/copied.html", utf16);
    Prepare({converted, copied});
    ASSERT_TRUE(Build(folder / "out/messages.lit"));
    std::vector<std::string> warnings;
    for (const std::string& message : Messages())
        if (message.starts_with("1 2003 "))
            warnings.push_back(message.substr(message.rfind('|') + 1));
    EXPECT_EQ((std::vector<std::string>{converted + " 0", copied + " 2"}), warnings);
}

TEST_F(AuthorSourcesBuild, ASourceThatIsNotTextIsRefusedNamingIt) {
    const std::string page = folder.WriteFile("book/index.html", "<html><body><p>first</p></body></html>");
    for (const char* name : {"book/picture.html", "book/program.txt"}) {
        SCOPED_TRACE(name);
        const std::string binary = folder.WriteFile(name, leaf::test::OnePixelPng());
        control = sdktest::SdkControl::Create();
        ASSERT_TRUE(control.Initialize());
        Prepare({page, binary});
        const std::string eBook = folder / ("out/" + fs::path(name).stem().string() + ".lit");
        EXPECT_FALSE(Build(eBook));
        EXPECT_EQ(LCERR_CONVERTFAIL, control.ErrorCode());
        EXPECT_NE(std::string::npos, control.ErrorDetails().find("\"" + binary + "\" is not text"))
            << control.ErrorDetails();
        EXPECT_FALSE(fs::exists(eBook));
    }
}

}  // namespace
}  // namespace buildstest
