// The hive text syntax on its own: what parses, and that formatting and parsing agree.

#include <gtest/gtest.h>

#include "platform/registry/HiveText.h"
#include "platform/registry/Registry.h"

namespace leaf::registry {
namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00\n";
// Closing line the parser requires. A text without it is refused as cut short, so Parse appends it
// after every body.
constexpr std::string_view kEnd = "; end of registry hive\n";

// Wraps a body of sections and values between kHeader and kEnd and parses it under the
// HKEY_LOCAL_MACHINE root, giving an empty optional when the text is refused.
std::optional<RegistryNode> Parse(std::string_view body) {
    return ParseHiveText(std::string(kHeader) + std::string(body) + std::string(kEnd), "HKEY_LOCAL_MACHINE");
}

TEST(HiveTextTest, FormattingAndParsingAgree) {
    RegistryNode root("HKEY_LOCAL_MACHINE");
    RegistryNode& classes = root.ChildNamed("Software").ChildNamed("Classes");
    // A default value (empty name) whose data keeps its trailing NUL; the explicit length stops
    // the C string from dropping it.
    classes.ChildNamed("Zeta").SetValue("", REG_SZ, std::string("z\0", 2));
    // The name carries quotes and a backslash, and the binary data holds 0x00 and 0xff bytes; all
    // of them must come back byte for byte.
    classes.ChildNamed("alpha").SetValue("Odd \"name\" \\", REG_BINARY, std::string("\0\x01\xff", 3));
    // REG_SZ data holding a line break; the checks below expect it written as hex(1) bytes
    // 61,0a,62,00 rather than in quotes.
    classes.SetValue("Lines", REG_SZ, std::string("a\nb\0", 4));
    // A type number with no name in the syntax, stored as raw bytes; the parsed value must carry
    // the same type.
    classes.SetValue("Type", 0x12345678, "raw");

    std::string text = FormatHiveText(root, "HKEY_LOCAL_MACHINE");
    std::optional<RegistryNode> parsed = ParseHiveText(text, "HKEY_LOCAL_MACHINE");
    ASSERT_TRUE(parsed) << text;
    // Formatting the parsed tree must reproduce the text exactly, so the round trip holds in both
    // directions.
    EXPECT_EQ(FormatHiveText(*parsed, "HKEY_LOCAL_MACHINE"), text);
    // Key lookup ignores case: the keys were created as Software and Classes.
    const RegistryNode* parsedClasses = parsed->Find({"software", "CLASSES"});
    ASSERT_TRUE(parsedClasses);
    ASSERT_EQ(parsedClasses->Children().size(), 2u);
    // Children keep creation order; a case-insensitive sort would have put alpha first.
    EXPECT_EQ(parsedClasses->Children()[0]->Name(), "Zeta") << "creation order, not sorted";
    EXPECT_EQ(parsedClasses->FindValue("lines")->data, std::string("a\nb\0", 4));
    EXPECT_NE(text.find("\"Lines\"=hex(1):61,0a,62,00"), std::string::npos) << "a line break cannot stand in quotes";
    EXPECT_EQ(parsedClasses->FindValue("type")->type, 0x12345678u);
}

TEST(HiveTextTest, SectionsCreateTheirParentsAndMayRepeat) {
    std::optional<RegistryNode> root = Parse(
        "[HKEY_LOCAL_MACHINE\\A\\B\\C]\n\"x\"=\"1\"\n"
        "[HKEY_LOCAL_MACHINE\\a]\n\"y\"=\"2\"\n"
        "[HKEY_LOCAL_MACHINE\\A\\B\\C]\n\"X\"=\"3\"\n");
    ASSERT_TRUE(root);
    // Section \a reaches the same key as \A, so a repeated or re-cased section path adds to the
    // existing key rather than making a sibling.
    const RegistryNode* c = root->Find({"A", "B", "C"});
    ASSERT_TRUE(c);
    // Setting X in the repeated section replaced x in place: one value remains, it keeps its first
    // spelling, and its data is the later "3".
    ASSERT_EQ(c->Values().size(), 1u);
    EXPECT_EQ(c->Values()[0].name, "x");
    EXPECT_EQ(c->Values()[0].data, std::string("3\0", 2));
    // Value lookup ignores case too, and the quoted "2" is stored as two bytes, the character and
    // a terminating NUL.
    EXPECT_EQ(root->Find({"A"})->FindValue("Y")->data, std::string("2\0", 2));
}

TEST(HiveTextTest, RejectsWhatDoesNotParse) {
    // Each body must fail on its own. The dword here has nine digits, and the damage cases below
    // refuse one with two, so dwords both shorter and longer are refused.
    const char* bad[] = {
        "[HKEY_LOCAL_MACHINE\\A\\\\B]\n",               // empty key name
        "[HKEY_LOCAL_MACHINE\\A\n",                     // unclosed section
        "[HKEY_LOCAL_MACHINEX\\A]\n",                   // another root
        "[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\"a\\n\"\n",    // unknown escape
        "[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\"a\" junk\n",  // text after the value
        "[HKEY_LOCAL_MACHINE\\A]\n\"x\"=-\n",           // deletion marks are not stored
        "[HKEY_LOCAL_MACHINE\\A]\n\"x\"=hex:01,\n",     // dangling comma
        "[HKEY_LOCAL_MACHINE\\A]\n\"x\"=hex:01,\\\n",   // continuation into nothing... then the end line
        "[HKEY_LOCAL_MACHINE\\A]\n\"x\"=hex(zz):01\n",  // bad type
        "[HKEY_LOCAL_MACHINE\\A]\n\"x\"=dword:123456789\n",
        "[HKEY_LOCAL_MACHINE\\A]\nx=\"1\"\n",           // unquoted name
    };
    for (const char* body : bad)
        EXPECT_FALSE(Parse(body)) << body;
    // Without the closing line the text counts as cut short, although every line before it parses.
    EXPECT_FALSE(ParseHiveText(std::string(kHeader) + "[HKEY_LOCAL_MACHINE\\A]\n", "HKEY_LOCAL_MACHINE"))
        << "no closing line: cut short";
    // Empty hex data is accepted, untyped and with type 0, and a section may name the root itself.
    EXPECT_TRUE(Parse("[HKEY_LOCAL_MACHINE]\n\"x\"=hex:\n\"y\"=hex(0):\n"));
}

// A section names its key by its whole path; one deeper than a hive may hold is damage,
// however long, and a tree of any depth is freed without running out of stack.
TEST(HiveTextTest, KeysDeeperThanTheLimitAreRefused) {
    // Builds a section whose path is depth copies of \k under the root; depth 2 gives
    // [HKEY_LOCAL_MACHINE\k\k], followed by one value.
    auto section = [](size_t depth) {
        std::string line = "[HKEY_LOCAL_MACHINE";
        for (size_t i = 0; i < depth; ++i)
            line += "\\k";
        return line + "]\n\"v\"=\"deep\"\n";
    };
    // Exactly kMaxKeyDepth levels is still accepted and must survive formatting and a second
    // parse.
    std::optional<RegistryNode> deepest = Parse(section(kMaxKeyDepth));
    ASSERT_TRUE(deepest);
    const std::string text = FormatHiveText(*deepest, "HKEY_LOCAL_MACHINE");
    std::optional<RegistryNode> again = ParseHiveText(text, "HKEY_LOCAL_MACHINE");
    ASSERT_TRUE(again);
    const RegistryNode* node = &*again;
    // Walks down kMaxKeyDepth children named k; a missing level ends the loop with a null node,
    // which the assertion then reports.
    for (size_t i = 0; i < kMaxKeyDepth && node; ++i)
        node = node->FindChild("k");
    ASSERT_TRUE(node);
    EXPECT_EQ(node->FindValue("v")->data, std::string("deep\0", 5));

    // One level past the limit is refused, and so is a path of 50000 levels.
    EXPECT_FALSE(Parse(section(kMaxKeyDepth + 1)));
    EXPECT_FALSE(Parse(section(50000)));

    RegistryNode root("HKEY_LOCAL_MACHINE");
    RegistryNode* leaf = &root;
    // ChildNamed creates each missing child, so this chain has a million levels, far past
    // kMaxKeyDepth. Nothing is asserted; the test fails only if destroying root at scope end
    // crashes.
    for (int i = 0; i < 1000000; ++i)
        leaf = &leaf->ChildNamed("k");
}

// A text that does not parse says on which line and why, so that a damaged file can be
// named to the author by its line. The same texts are seeds of the hive fuzz target.
TEST(HiveTextTest, DamageIsPlacedOnItsLine) {
    // line is the 1-based line the error must name; reason is a phrase expected somewhere in the
    // message.
    struct Case {
        const char* name;
        const char* text;
        size_t line;
        const char* reason;
    };
    const Case cases[] = {
        {"no-header", "REGEDIT4\n[HKEY_CURRENT_USER\\Software]\n; end of registry hive\n", 1, "does not begin with"},
        {"stray-line", "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Leafcraft]\n\"A\"=\"1\"\nthis line was typed by hand\n\n; end of registry hive\n", 5, "neither a key nor a value"},
        {"bad-dword", "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Leafcraft]\n\"Interval\"=dword:12\n\n; end of registry hive\n", 4, "value cannot be read"},
        {"unclosed-string", "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Leafcraft]\n\"Title\"=\"half\n\n; end of registry hive\n", 4, "value cannot be read"},
        {"other-root", "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\n[HKEY_LOCAL_MACHINE\\Software\\X]\n\n; end of registry hive\n", 5, "not a key below HKEY_CURRENT_USER"},
        {"value-before-key", "Windows Registry Editor Version 5.00\n\"Stray\"=\"x\"\n[HKEY_CURRENT_USER\\Software]\n; end of registry hive\n", 2, "before the first key"},
        {"cut-short", "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Leafcraft]\n\"A\"=\"1\"\n", 4, "ends early"},
        {"after-end", "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\n; end of registry hive\n[HKEY_CURRENT_USER\\Late]\n", 6, "follows the closing line"},
        {"hex-continuation-missing", "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\"B\"=hex:01,02,\\\n", 4, "value cannot be read"},
        {"line-cut-short", "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"Li\"=hex(b):", 4,
         "in the middle of the line"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        HiveTextError error;
        // Parsing under HKEY_CURRENT_USER makes the HKEY_LOCAL_MACHINE section in other-root a
        // foreign key.
        EXPECT_FALSE(ParseHiveText(test.text, "HKEY_CURRENT_USER", &error));
        EXPECT_EQ(error.line, test.line);
        // The reason is matched as a substring, so the message may say more around the expected
        // phrase.
        EXPECT_NE(error.reason.find(test.reason), std::string::npos) << error.reason;
    }
}

}  // namespace
}  // namespace leaf::registry
