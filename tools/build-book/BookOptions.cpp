/*
 * Turns build-book's arguments into a CBookOptions, and supplies the usage text. ParseBookOptions
 * walks the arguments once, storing each value option in the field ValueOption names and
 * collecting everything else as positionals. It checks the language tag and the positional count
 * only after the walk, and then splits the positionals into the output path and the sources.
 */
#include "tools/build-book/BookOptions.h"

#include <string_view>

#include "common/LanguageTag.h"

namespace {

// Options that take a value, and where each value goes.
std::string* ValueOption(std::string_view name, CBookOptions& options) {
    if (name == "--title")
        return &options.title;
    if (name == "--author")
        return &options.author;
    if (name == "--publisher")
        return &options.publisher;
    if (name == "--language")
        return &options.language;
    if (name == "--toc")
        return &options.tocPage;
    // --embed-fonts and --help are not listed here, because the parser handles them before this
    // lookup.
    return nullptr;
}

}  // namespace

std::string BookUsage() {
    return "usage: build-book [--title T] [--author A] [--publisher P] [--language TAG] [--toc PAGE]\n"
           "                  [--embed-fonts] OUTPUT.epub SOURCE...\n"
           "  Builds the sources, in the order given, into an e-book through the build control.\n"
           "  --title T       the book's title (dc:Title)\n"
           "  --author A      its author (dc:Creator, role aut)\n"
           "  --publisher P   its publisher (dc:Publisher; also handed to the compiler)\n"
           "  --language TAG  the language of its text, as a language tag such as nl, zh-Hant\n"
           "                  or pt-BR (dc:Language)\n"
           "  --toc PAGE      the table-of-contents page: a guide item, and the chapter tour\n"
           "                  made from its links\n"
           "  --embed-fonts   embed the fonts the pages use that the font embedder offers\n";
}

// A repeated option keeps its last value. --help returns Help at once, even when a later argument
// is wrong, and the positionals are then left unassigned.
ParseOutcome ParseBookOptions(const std::vector<std::string>& arguments, CBookOptions& options, std::string& error) {
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" and anything not starting with '-' is positional. After "--", every argument
        // is, so "-- -x.html" names a source.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            positional.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h")
            return ParseOutcome::Help;
        if (argument == "--embed-fonts") {
            options.embedFonts = true;
            continue;
        }
        std::string name = argument;
        std::string value;
        bool hasValue = false;
        // Splits at the first '=': "--title=a=b" gives "a=b", and "--title=" gives an empty value,
        // so that metadata item is skipped.
        if (std::size_t equals = argument.find('='); equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
            hasValue = true;
        }
        // "--embed-fonts=yes" reaches this point because the exact match above failed.
        if (name == "--embed-fonts") {
            error = "option --embed-fonts takes no value";
            return ParseOutcome::Error;
        }
        std::string* target = ValueOption(name, options);
        if (target == nullptr) {
            error = "unknown option " + name;
            return ParseOutcome::Error;
        }
        if (!hasValue) {
            if (i + 1 >= arguments.size()) {
                error = "option " + name + " needs a value";
                return ParseOutcome::Error;
            }
            // The next argument is taken as it is, so "--title --author" sets the title to
            // "--author".
            value = arguments[++i];
        }
        *target = value;
    }
    // Checked after the walk, so only the last --language given counts.
    if (!options.language.empty() && !leaf::IsLanguageTag(options.language)) {
        error = "option --language needs a language tag (such as nl or pt-BR), not \"" + options.language + "\"";
        return ParseOutcome::Error;
    }
    if (positional.empty()) {
        error = "no output file given";
        return ParseOutcome::Error;
    }
    // The first positional is the output, and at least one source must follow it.
    if (positional.size() < 2) {
        error = "no source file given";
        return ParseOutcome::Error;
    }
    options.outputPath = positional.front();
    options.sources.assign(positional.begin() + 1, positional.end());
    return ParseOutcome::Build;
}
