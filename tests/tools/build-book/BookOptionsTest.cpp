// build-book's command line: what is accepted, where each value goes, and what is
// refused with which reason.

#include <gtest/gtest.h>

#include "tools/build-book/BookOptions.h"

namespace {

using Arguments = std::vector<std::string>;

// The first argument that is not an option, or an option's value, is the output; the rest stay
// sources in the order given, not sorted. embedFonts stays false when --embed-fonts is absent.
TEST(BookOptions, TakesOutputThenSourcesInTheirOrder) {
    CBookOptions options;
    std::string error;
    ASSERT_EQ(ParseOutcome::Build,
              ParseBookOptions({"--title", "A Tale", "out.lit", "b.html", "a.html", "c.txt"}, options, error));
    EXPECT_EQ("out.lit", options.outputPath);
    EXPECT_EQ((Arguments{"b.html", "a.html", "c.txt"}), options.sources);
    EXPECT_EQ("A Tale", options.title);
    EXPECT_FALSE(options.embedFonts);
}

// Only the first equals sign splits an option from its value, so the author keeps " = ".
// --publisher takes the next argument as its value, and then --toc=toc.html sets the
// table-of-contents page.
TEST(BookOptions, ValuesComeAsTheNextArgumentOrAfterAnEqualsSign) {
    CBookOptions options;
    std::string error;
    ASSERT_EQ(ParseOutcome::Build,
              ParseBookOptions({"--author=Jo = Bloggs", "--publisher", "--toc", "--toc=toc.html", "--embed-fonts",
                                "--language", "zh-Hant", "out.lit", "toc.html"},
                               options, error));
    EXPECT_EQ("Jo = Bloggs", options.author);
    EXPECT_EQ("zh-Hant", options.language);
    EXPECT_EQ("--toc", options.publisher);  // a value may look like an option
    EXPECT_EQ("toc.html", options.tocPage);
    EXPECT_TRUE(options.embedFonts);
}

// After "--", arguments that begin with dashes are still taken as the output and the sources.
TEST(BookOptions, DoubleDashEndsTheOptions) {
    CBookOptions options;
    std::string error;
    ASSERT_EQ(ParseOutcome::Build, ParseBookOptions({"--", "--odd.lit", "-page.html"}, options, error));
    EXPECT_EQ("--odd.lit", options.outputPath);
    EXPECT_EQ((Arguments{"-page.html"}), options.sources);
}

TEST(BookOptions, HelpNeedsNothingElse) {
    CBookOptions options;
    std::string error;
    EXPECT_EQ(ParseOutcome::Help, ParseBookOptions({"--help"}, options, error));
    // -h is accepted after a positional argument, and help wins over the missing source that would
    // otherwise be refused.
    EXPECT_EQ(ParseOutcome::Help, ParseBookOptions({"out.lit", "-h"}, options, error));
}

// One refused command line: `name` becomes the test's name and `reason` is the exact error text
// expected.
struct RefusedCase {
    std::string name;
    Arguments arguments;
    std::string reason;
};

class BookOptionsRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(BookOptionsRefused, SaysWhy) {
    CBookOptions options;
    std::string error;
    EXPECT_EQ(ParseOutcome::Error, ParseBookOptions(GetParam().arguments, options, error));
    // The whole message must match, so any change to an error's wording must be made here too.
    EXPECT_EQ(GetParam().reason, error);
}

// The lambda names each instance after RefusedCase::name, so names must be unique and valid in a
// test name; MissingValue puts --title last, where no value can follow.
INSTANTIATE_TEST_SUITE_P(
    Cases, BookOptionsRefused,
    testing::Values(RefusedCase{"Nothing", {}, "no output file given"},
                    RefusedCase{"OnlyOptions", {"--title", "T"}, "no output file given"},
                    RefusedCase{"NoSource", {"out.lit"}, "no source file given"},
                    RefusedCase{"UnknownOption", {"--colour", "red", "out.lit", "a.html"}, "unknown option --colour"},
                    RefusedCase{"FlagWithValue", {"--embed-fonts=yes", "out.lit", "a.html"},
                                "option --embed-fonts takes no value"},
                    RefusedCase{"MissingValue", {"out.lit", "a.html", "--title"}, "option --title needs a value"},
                    RefusedCase{"NotALanguageTag", {"--language=Dutch language", "out.lit", "a.html"},
                                "option --language needs a language tag (such as nl or pt-BR), not \"Dutch language\""}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

}  // namespace
