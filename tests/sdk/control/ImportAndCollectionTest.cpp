// Importing a package file, and the string collections of missing and external files as
// a scripting client walks them (Count, Item, _NewEnum).

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "platform/com/EnumVariant.h"
#include "tests/sdk/control/SdkTestSupport.h"

namespace sdktest {
namespace {

using leaf::Variant;

// Fixture for the import tests: each test starts from an initialized control with an event sink
// attached, so the sink records the events that the test's own calls fire.
class SdkImport : public SdkControlTest {
protected:
    void SetUp() override {
        SdkControlTest::SetUp();
        // Initialize must succeed before Advise and the import calls; ASSERT ends the setup early
        // if it fails.
        ASSERT_TRUE(control.Initialize());
        sink = leaf::ComPtr<EventSink>(new EventSink());
        control.Advise(sink.Get());
    }

    // The sources the preparation scanned, in order.
    std::vector<std::string> ScannedSources() const {
        // Keeps only the events that start with "message 1 0 prepare|", in the order they fired.
        // substr(20, size - 22) drops that 20-character prefix and the event's last two
        // characters, which leaves the scanned path.
        std::vector<std::string> scanned;
        for (const std::string& event : sink->events)
            if (event.rfind("message 1 0 prepare|", 0) == 0)
                scanned.push_back(event.substr(20, event.size() - 22));
        return scanned;
    }

    // Holds the events list that ScannedSources reads.
    leaf::ComPtr<EventSink> sink;
};

// Hrefs resolve against the package's folder. "./A.SRC" names the same file as "a.src" despite its
// case, so it folds into item a. "..\other\b.src" with backslashes reaches book/other/b.src. The
// spine lists a, again and b, so preparation scans {first, first, other}.
TEST_F(SdkImport, ResolvesPathsAndFoldsDuplicateItemsIntoTheFirst) {
    std::string first = Source("book/opf/a.src");
    std::string other = Source("book/other/b.src");
    std::string package = Source("book/opf/book.opf",
                                 "<?xml version=\"1.0\"?>\n"
                                 "<package unique-identifier=\"id\">\n"
                                 "<metadata><dc-metadata><dc:Title>T</dc:Title></dc-metadata></metadata>\n"
                                 "<manifest>\n"
                                 "<item id=\"a\" href=\"a.src\" media-type=\"text/x-oeb1-document\"/>\n"
                                 "<item id=\"again\" href=\"./A.SRC\" media-type=\"text/x-oeb1-document\"/>\n"
                                 "<item id=\"b\" href=\"..\\other\\b.src\" media-type=\"text/x-oeb1-document\"/>\n"
                                 "</manifest>\n"
                                 "<spine><itemref idref=\"a\"/><itemref idref=\"again\"/><itemref idref=\"b\"/></spine>\n"
                                 "</package>\n");
    EXPECT_TRUE(control.CallBool(sdkdispid::ImportPackageFile, {Variant(package)}));
    EXPECT_EQ(LCERR_NONE, control.ErrorCode());
    EXPECT_TRUE(control.PrepareEBook());
    // The expected vector is wrapped in parentheses because the commas in its braces would
    // otherwise split the macro's arguments.
    EXPECT_EQ((std::vector<std::string>{first, first, other}), ScannedSources());
}

// Every further item for a file already listed folds into the first, wherever its spine
// entries stand.
TEST_F(SdkImport, ManyDuplicateItemsFoldIntoTheFirstOfTheirFile) {
    // Five items name only two files. a2 and a3 fold into a, and b2 ("../book/b.src" from inside
    // book) folds into b.
    std::string a = Source("book/a.src");
    std::string b = Source("book/b.src");
    std::string package = Source("book/book.opf",
                                 "<package unique-identifier=\"id\">\n<manifest>\n"
                                 "<item id=\"a\" href=\"a.src\" media-type=\"text/x-oeb1-document\"/>\n"
                                 "<item id=\"a2\" href=\"A.SRC\" media-type=\"text/x-oeb1-document\"/>\n"
                                 "<item id=\"b\" href=\"./b.src\" media-type=\"text/x-oeb1-document\"/>\n"
                                 "<item id=\"b2\" href=\"../book/b.src\" media-type=\"text/x-oeb1-document\"/>\n"
                                 "<item id=\"a3\" href=\"a.src\" media-type=\"text/x-oeb1-document\"/>\n"
                                 "</manifest>\n<spine><itemref idref=\"a3\"/><itemref idref=\"b2\"/>"
                                 "<itemref idref=\"b\"/><itemref idref=\"a2\"/><itemref idref=\"a\"/></spine>\n"
                                 "</package>\n");
    EXPECT_TRUE(control.CallBool(sdkdispid::ImportPackageFile, {Variant(package)}));
    EXPECT_TRUE(control.PrepareEBook());
    // Spine a3, b2, b, a2, a maps to a, b, b, a, a: each folded entry keeps its own place in the
    // spine but scans the first item's file.
    EXPECT_EQ((std::vector<std::string>{a, b, b, a, a}), ScannedSources());
}

// Hrefs are URLs: an escaped name reads back as the file it names, as a package that a
// build writes has it; a file named with the escape as written is found too.
TEST_F(SdkImport, EscapedHrefsNameTheirFiles) {
    // The file names hold a literal '%' and '#'. The escaped hrefs must decode once to reach them:
    // "%25" gives '%', and "%23" gives '#'.
    std::string percent = Source("book/opf/pct%41%.src");
    std::string hash = Source("book/opf/hash#x.src");
    // Decoding "lit%20eral.src" would give "lit eral.src", which does not exist. The test
    // therefore expects the name as written to be found when the decoded one is not.
    std::string literal = Source("book/opf/lit%20eral.src");
    std::string package = Source("book/opf/book.opf",
                                 "<package unique-identifier=\"id\"><manifest>\n"
                                 "<item id=\"p\" href=\"pct%2541%25.src\" media-type=\"text/x-oeb1-document\"/>\n"
                                 "<item id=\"h\" href=\"hash%23x.src\" media-type=\"text/x-oeb1-document\"/>\n"
                                 "<item id=\"l\" href=\"lit%20eral.src\" media-type=\"text/x-oeb1-document\"/>\n"
                                 "</manifest><spine><itemref idref=\"p\"/><itemref idref=\"h\"/><itemref idref=\"l\"/>"
                                 "</spine></package>\n");
    EXPECT_TRUE(control.CallBool(sdkdispid::ImportPackageFile, {Variant(package)}));
    // On failure, the error code and details are printed with the assertion message.
    EXPECT_TRUE(control.PrepareEBook()) << control.ErrorCode() << " " << control.ErrorDetails();
    EXPECT_EQ((std::vector<std::string>{percent, hash, literal}), ScannedSources());
}

// Each refusal sets LCERR_OPEN_PKG_FILE, and its details are the path followed by the system's
// error text.
TEST_F(SdkImport, MissingPackageFileIsReported) {
    std::string package = folder / "nowhere.opf";
    EXPECT_FALSE(control.CallBool(sdkdispid::ImportPackageFile, {Variant(package)}));
    EXPECT_EQ(LCERR_OPEN_PKG_FILE, control.ErrorCode());
    EXPECT_EQ(package + ": No such file or directory", control.ErrorDetails());

    // A folder of that name is no package file either.
    std::filesystem::create_directories(package);
    // The same path now exists as a directory, so only the error text changes.
    EXPECT_FALSE(control.CallBool(sdkdispid::ImportPackageFile, {Variant(package)}));
    EXPECT_EQ(LCERR_OPEN_PKG_FILE, control.ErrorCode());
    EXPECT_EQ(package + ": Is a directory", control.ErrorDetails());

    // Nor is a FIFO, which is refused at once rather than waited on.
    const std::string fifo = folder / "pipe.opf";
    // A FIFO with no writer would block a plain open for reading. The test expects the import to
    // refuse it and return.
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
    EXPECT_FALSE(control.CallBool(sdkdispid::ImportPackageFile, {Variant(fifo)}));
    EXPECT_EQ(LCERR_OPEN_PKG_FILE, control.ErrorCode());
    EXPECT_EQ(fifo + ": Operation not permitted", control.ErrorDetails());
}

// Neither URL is looked for on disk beside the package, so the missing-files list stays empty. The
// ftp href has "x/.." removed and is listed as external.
TEST_F(SdkImport, UrlReferencesAreKeptAsWrittenNotTakenForFilesBesideThePackage) {
    Source("book/opf/a.src");
    std::string package = Source("book/opf/book.opf",
                                 "<package unique-identifier=\"id\">\n"
                                 "<manifest>\n"
                                 "<item id=\"a\" href=\"a.src\" media-type=\"text/x-oeb1-document\"/>\n"
                                 "<item id=\"web\" href=\"http://example.com/logo.gif\" media-type=\"image/gif\"/>\n"
                                 "<item id=\"ftp\" href=\"ftp://example.com/x/../pic.gif\" media-type=\"image/gif\"/>\n"
                                 "</manifest>\n"
                                 "<spine><itemref idref=\"a\"/></spine>\n"
                                 "</package>\n");
    ASSERT_TRUE(control.CallBool(sdkdispid::ImportPackageFile, {Variant(package)}));
    EXPECT_TRUE(control.PrepareEBook());
    // Prepare succeeds but leaves a warning code because of the external reference.
    EXPECT_EQ(LCWARN_INVALIDDEPENDENCIES, control.ErrorCode());
    // The web link is one of the ignored schemes; the other stays an outside reference.
    EXPECT_TRUE(control.Collection(sdkdispid::GetMissingFiles).empty());
    EXPECT_EQ((std::vector<std::string>{"ftp://example.com/pic.gif"}), control.Collection(sdkdispid::GetExternalFiles));
}

// A relative package path resolves against the current folder at import time, and its items then
// resolve beside the package.
TEST_F(SdkImport, PackageNamedRelativeToTheCurrentFolderFindsItsItemsBesideIt) {
    std::string page = Source("book/opf/a.src");
    Source("book/opf/book.opf",
           "<package unique-identifier=\"id\"><manifest>\n"
           "<item id=\"a\" href=\"a.src\" media-type=\"text/x-oeb1-document\"/>\n"
           "</manifest><spine><itemref idref=\"a\"/></spine></package>\n");
    std::error_code error;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder / "book", error);
    ASSERT_FALSE(error);
    // The results are only stored here. The current folder is restored before any check, so a
    // failed expectation cannot leave the process in another folder.
    bool imported = control.CallBool(sdkdispid::ImportPackageFile, {Variant("opf/book.opf")});
    bool prepared = control.PrepareEBook();
    std::filesystem::current_path(previous);
    EXPECT_TRUE(imported);
    EXPECT_TRUE(prepared) << control.ErrorCode() << " " << control.ErrorDetails();
    EXPECT_EQ(std::vector<std::string>{page}, ScannedSources());
}

// A project with one missing dependency is built first. Importing an empty package clears it: the
// missing list empties, and prepare then fails for lack of spine files because the earlier source
// is gone.
TEST_F(SdkImport, ImportStartsTheProjectAfresh) {
    std::string page = Source("book/a.src", "dep gone.gif\n");
    ASSERT_TRUE(control.AddSourceFile(page, LCF_SPINE));
    ASSERT_TRUE(control.PrepareEBook());
    ASSERT_EQ(1u, control.Collection(sdkdispid::GetMissingFiles).size());

    // The manifest and spine are both empty, and the package has no unique-identifier.
    std::string package = Source("empty/book.opf", "<package><manifest></manifest><spine></spine></package>");
    EXPECT_TRUE(control.CallBool(sdkdispid::ImportPackageFile, {Variant(package)}));
    EXPECT_TRUE(control.Collection(sdkdispid::GetMissingFiles).empty());
    EXPECT_FALSE(control.PrepareEBook());
    EXPECT_EQ(LCERR_NOSPINEFILES, control.ErrorCode());
}

// Adds helpers that drive the collection object returned by the control through its dispatch
// interface.
class SdkCollection : public SdkImport {
protected:
    // A missing-file collection with the given number of entries.
    leaf::ComPtr<IDispatch> MissingFiles(int count) {
        std::string lines;
        // Each line "dep goneN.gif" declares one dependency that does not exist. The tests expect
        // these to resolve beside book/a.src as gone0.gif, gone1.gif, and so on.
        for (int i = 0; i < count; ++i)
            lines += "dep gone" + std::to_string(i) + ".gif\n";
        EXPECT_TRUE(control.AddSourceFile(Source("book/a.src", lines), LCF_SPINE));
        EXPECT_TRUE(control.PrepareEBook());
        leaf::DispatchResult result = control.Call(sdkdispid::GetMissingFiles);
        EXPECT_EQ(VT_DISPATCH, result.value.vt);
        return leaf::ComPtr<IDispatch>(result.value.pdispVal);
    }

    // TryInvoke puts the HRESULT and the exception code in the result instead of requiring
    // success, so tests can check refusals.
    static leaf::DispatchResult Item(IDispatch* collection, LONG index) {
        return leaf::DispatchDriver(collection).TryInvoke(collectiondispid::Item, DISPATCH_PROPERTYGET,
                                                          {Variant(index)});
    }

    // _NewEnum answers with an IUnknown, which is queried for IEnumVARIANT. The returned pointer
    // stays empty if the value is not a non-null VT_UNKNOWN or the query fails.
    static leaf::ComPtr<IEnumVARIANT> NewEnum(IDispatch* collection) {
        leaf::DispatchResult result =
            leaf::DispatchDriver(collection).TryInvoke(collectiondispid::NewEnum, DISPATCH_PROPERTYGET, {});
        leaf::ComPtr<IEnumVARIANT> enumerator;
        if (result.value.vt == VT_UNKNOWN && result.value.punkVal)
            result.value.punkVal->QueryInterface(IID_IEnumVARIANT, enumerator.ReceiveVoid());
        return enumerator;
    }
};

// Indexes are 1-based: with two entries, only 1 and 2 answer. Indexes 0, 3 and -1 raise
// DISP_E_EXCEPTION carrying E_INVALIDARG.
TEST_F(SdkCollection, ItemCountsFromOneAndRefusesIndexesOutsideTheList) {
    leaf::ComPtr<IDispatch> missing = MissingFiles(2);
    leaf::DispatchDriver driver(missing.Get());
    EXPECT_EQ(2, driver.GetProperty(collectiondispid::Count).ToLong());
    EXPECT_EQ(folder / "book/gone0.gif", Item(missing, 1).value.ToUtf8());
    EXPECT_EQ(folder / "book/gone1.gif", Item(missing, 2).value.ToUtf8());
    for (LONG index : {0, 3, -1}) {
        leaf::DispatchResult result = Item(missing, index);
        EXPECT_EQ(DISP_E_EXCEPTION, result.hr) << index;
        EXPECT_EQ(E_INVALIDARG, result.exceptionCode) << index;
    }
    // Read-only.
    EXPECT_NE(S_OK, driver.TryInvoke(collectiondispid::Count, DISPATCH_PROPERTYPUT, {Variant(LONG(5))}).hr);
}

// Before any preparation the external list has no entries, yet Count, Item and _NewEnum still
// behave as on a normal collection.
TEST_F(SdkCollection, EmptyCollection) {
    leaf::DispatchResult result = control.Call(sdkdispid::GetExternalFiles);
    ASSERT_EQ(VT_DISPATCH, result.value.vt);
    IDispatch* external = result.value.pdispVal;
    EXPECT_EQ(0, leaf::DispatchDriver(external).GetProperty(collectiondispid::Count).ToLong());
    EXPECT_EQ(DISP_E_EXCEPTION, Item(external, 1).hr);
    leaf::ComPtr<IEnumVARIANT> enumerator = NewEnum(external);
    ASSERT_TRUE(enumerator);
    Variant value;
    // fetched starts at 7 so the check shows that Next wrote 0 into it.
    ULONG fetched = 7;
    EXPECT_EQ(S_FALSE, enumerator->Next(1, &value, &fetched));
    EXPECT_EQ(0u, fetched);
}

// Trace with four entries: two Next calls consume gone0 and gone1. The clone, made at position 2,
// reads gone2. Skip(5) with two entries left stops at the end and answers S_FALSE.
TEST_F(SdkCollection, EnumeratorWalksSkipsAndClones) {
    leaf::ComPtr<IDispatch> missing = MissingFiles(4);
    leaf::ComPtr<IEnumVARIANT> enumerator = NewEnum(missing);
    ASSERT_TRUE(enumerator);
    Variant value;
    // A null fetched pointer is accepted here because only one element is requested.
    ASSERT_EQ(S_OK, enumerator->Next(1, &value, nullptr));
    EXPECT_EQ(folder / "book/gone0.gif", value.ToUtf8());
    // Clearing the variant frees its string before the next Next writes into it.
    value.Clear();
    ASSERT_EQ(S_OK, enumerator->Next(1, &value, nullptr));
    value.Clear();

    leaf::ComPtr<IEnumVARIANT> clone;
    ASSERT_EQ(S_OK, enumerator->Clone(clone.Receive()));
    ASSERT_EQ(S_OK, clone->Next(1, &value, nullptr));
    EXPECT_EQ(folder / "book/gone2.gif", value.ToUtf8());
    value.Clear();

    EXPECT_EQ(S_FALSE, enumerator->Skip(5));  // past the end: stops there
    ULONG fetched = 1;
    // The original now stands at the end, so Next fetches nothing, while the clone keeps its own
    // position.
    EXPECT_EQ(S_FALSE, enumerator->Next(1, &value, &fetched));
    EXPECT_EQ(0u, fetched);
    ASSERT_EQ(S_OK, clone->Next(1, &value, nullptr));  // the clone goes on by itself
    EXPECT_EQ(folder / "book/gone3.gif", value.ToUtf8());
}

// The collection holds its own entries, copied when it was made. After Initialize empties the
// control's lists, the earlier object still counts one.
TEST_F(SdkCollection, CollectionIsACopyTakenWhenItWasMade) {
    leaf::ComPtr<IDispatch> missing = MissingFiles(1);
    ASSERT_TRUE(control.Initialize());  // empties the control's lists
    EXPECT_TRUE(control.Collection(sdkdispid::GetMissingFiles).empty());
    EXPECT_EQ(1, leaf::DispatchDriver(missing.Get()).GetProperty(collectiondispid::Count).ToLong());
}

}  // namespace
}  // namespace sdktest
