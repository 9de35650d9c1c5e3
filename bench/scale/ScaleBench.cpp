// Benchmark of how the cost of three inputs grows with their size: a book of many small
// pages (the whole build through the control), a package file of many items imported
// through the control (every item a second name of one file, or every item a file that
// does not exist), and a metadata definition file of many choices or sections read as
// the program reads it at start. Each input is measured at two sizes, four times apart,
// and the two are printed side by side with the ratio of their times per unit: about 1
// when the cost grows linearly, about 4 when it grows with the square. Imports and
// definition files count the fastest of three runs.
//
//   bench-scale [--pages SMALL_BOOK LARGE_BOOK] [--items SMALL LARGE] [--definitions SMALL LARGE]
//
// The books are folders as make-book writes them; their whole builds run through
// bench-build (beside this program), each in a process of its own. A package import runs
// in a child process of its own too (this program again, with --import PACKAGE), in a
// registry and work folder of its own; the definition files are read in this process.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/ChildRun.h"
#include "platform/base/CString.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/DispatchDriver.h"
#include "platform/com/Variant.h"
#include "platform/ui/WinApp.h"
#include "sdk/LeafcraftSDK.h"
#include "studio/project/MetaDataDefinition.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The time per unit may grow by at most this factor from the smaller input to the larger
// one for the growth to count as linear (a machine shared with other work adds noise).
constexpr double kLinearTolerance = 1.5;
// Imports and definition files are measured this many times and the fastest run counts;
// a book's whole build once.
constexpr int kRuns = 3;

fs::path ProgramFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// Runs a program to its end; its standard output, or nothing when it failed.
bool RunChild(const std::vector<std::string>& arguments, std::string& output) {
    const leaf::bench::ChildRun run = leaf::bench::RunChild(arguments, false);
    output += run.output;
    return run.Succeeded();
}

// One input at one size: its units (pages, items, choices) and the seconds it took.
struct Sample {
    long units = 0;
    double seconds = -1;  // negative: failed
};

// The fastest of `runs` measurements; failed when any failed.
Sample Best(int runs, const std::function<Sample()>& measure) {
    Sample best = measure();
    for (int run = 1; run < runs && best.seconds >= 0; ++run) {
        const Sample next = measure();
        if (next.seconds < 0)
            return next;
        best.seconds = std::min(best.seconds, next.seconds);
    }
    return best;
}

void PrintComparison(const char* what, const char* unit, const Sample& smaller, const Sample& larger) {
    for (const Sample* sample : {&smaller, &larger}) {
        if (sample->seconds < 0)
            std::printf("%-34s %8ld %-8s failed\n", what, sample->units, unit);
        else
            std::printf("%-34s %8ld %-8s %9.3f s %10.2f us per %s\n", what, sample->units, unit, sample->seconds,
                        1e6 * sample->seconds / static_cast<double>(sample->units), unit);
    }
    if (smaller.seconds <= 0 || larger.seconds < 0 || smaller.units == 0 || larger.units == 0)
        return;
    const double unitsRatio = static_cast<double>(larger.units) / static_cast<double>(smaller.units);
    const double timeRatio = larger.seconds / smaller.seconds;
    const double perUnitRatio = timeRatio / unitsRatio;
    std::printf("  growth: %.0f times the %ss took %.2f times as long; time per %s ratio %.2f "
                "(linear: at most %.2f: %s)\n",
                unitsRatio, unit, timeRatio, unit, perUnitRatio, kLinearTolerance,
                perUnitRatio <= kLinearTolerance ? "met" : "not met");
}

// ------------------------------------------------------------------ pages

long ChapterCount(const fs::path& book) {
    long count = 0;
    for (const auto& entry : fs::directory_iterator(book))
        if (entry.path().filename().string().rfind("chapter", 0) == 0)
            ++count;
    return count;
}

// The whole build of a book (PrepareEBook and BuildEBook), as bench-build measures it.
Sample MeasureBook(const fs::path& book) {
    Sample sample{ChapterCount(book), -1};
    std::string output;
    if (!RunChild({(ProgramFolder() / "bench-build").string(), "--measure", "whole", book.string()}, output))
        return sample;
    double prepare = 0;
    double build = 0;
    char status[16] = {};
    const size_t line = output.rfind("result ");
    if (line != std::string::npos &&
        std::sscanf(output.c_str() + line, "result %15s %lf %lf", status, &prepare, &build) == 3 &&
        std::string(status) == "OK")
        sample.seconds = prepare + build;
    return sample;
}

// ------------------------------------------------------------------ package items

enum class PackageKind { Duplicates, Missing };

// A package of `items` manifest items beside one page: every item a name of that page,
// with an id and in the reading order (duplicates), or every item a page of the same
// name in a folder of its own that does not exist, without an id, so that the import
// makes one (missing).
void WritePackage(const fs::path& folder, PackageKind kind, long items) {
    fs::create_directories(folder);
    std::ofstream(folder / "page.html") << "<html><head><title>Page</title></head><body><p>Text.</p></body></html>\n";
    std::ofstream package(folder / "book.opf");
    package << "<?xml version=\"1.0\"?>\n<package unique-identifier=\"id\">\n"
               "  <metadata>\n    <dc-metadata>\n      <dc:Title>Many items</dc:Title>\n"
               "      <dc:Identifier id=\"id\">many-items</dc:Identifier>\n    </dc-metadata>\n  </metadata>\n"
               "  <manifest>\n";
    for (long i = 1; i <= items; ++i) {
        if (kind == PackageKind::Duplicates)
            package << "    <item id=\"item" << i << "\" href=\"page.html\" media-type=\"text/html\" />\n";
        else
            package << "    <item href=\"missing/" << i << "/page.html\" media-type=\"text/html\" />\n";
    }
    package << "  </manifest>\n  <spine>\n";
    for (long i = 1; kind == PackageKind::Duplicates && i <= items; ++i)
        package << "    <itemref idref=\"item" << i << "\" />\n";
    package << "  </spine>\n</package>\n";
}

bool Regsvr(const fs::path& module) {
    std::string output;
    return RunChild({(ProgramFolder() / "regsvr").string(), "-s", module.string()}, output);
}

// In the child: imports the package through the control and prints
// "import OK SECONDS MANIFEST_ITEMS SPINE_ENTRIES".
int MeasureImport(const fs::path& package, const fs::path& scratch) {
    setenv("LEAF_REGISTRY", (scratch / "registry").c_str(), 1);
    fs::create_directories(scratch / "registry");
    for (const char* name : {"leafsdk.so", "sdktestpages.so", "markupintake.so", "plainintake.so", "pictureintake.so"})
        if (fs::exists(ProgramFolder() / name) && !Regsvr(ProgramFolder() / name)) {
            std::fprintf(stderr, "cannot register %s\n", name);
            return 1;
        }
    CLSID clsid;
    leaf::ComPtr<IDispatch> control;
    if (FAILED(CLSIDFromProgID(kLeafcraftSDKProgId, &clsid)) ||
        FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, control.ReceiveVoid()))) {
        std::fprintf(stderr, "cannot create the control\n");
        return 1;
    }
    leaf::DispatchDriver driver(control.Get());
    auto call = [&driver](DISPID dispid, std::vector<leaf::Variant> arguments) {
        leaf::DispatchResult result = driver.TryInvoke(dispid, DISPATCH_METHOD, arguments);
        return result.hr == S_OK && result.value.vt == VT_BOOL && result.value.boolVal != VARIANT_FALSE;
    };
    if (!call(sdkdispid::Initialize, {})) {
        std::fprintf(stderr, "Initialize failed\n");
        return 1;
    }
    const auto start = Clock::now();
    const bool imported = call(sdkdispid::ImportPackageFile, {leaf::Variant(package.string())});
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("import %s %.3f\n", imported ? "OK" : "FAILED", seconds);
    control = nullptr;
    return imported ? 0 : 1;
}

Sample MeasurePackage(PackageKind kind, long items) {
    Sample sample{items, -1};
    char workTemplate[] = "/tmp/bench-scale-package-XXXXXX";
    if (!mkdtemp(workTemplate))
        return sample;
    const fs::path work = workTemplate;
    WritePackage(work / "book", kind, items);
    std::string output;
    if (RunChild({(ProgramFolder() / "bench-scale").string(), "--import", (work / "book/book.opf").string(),
                  (work / "scratch").string()},
                 output)) {
        char status[16] = {};
        double seconds = 0;
        const size_t line = output.rfind("import ");
        if (line != std::string::npos && std::sscanf(output.c_str() + line, "import %15s %lf", status, &seconds) == 2 &&
            std::string(status) == "OK")
            sample.seconds = seconds;
    }
    std::error_code ignored;
    fs::remove_all(work, ignored);
    return sample;
}

// ------------------------------------------------------------------ metadata definitions

// A definition file of `sections` list definitions with `choices` choices each.
std::string DefinitionText(long sections, long choices) {
    std::string text = "; definitions of the benchmark\n";
    for (long section = 1; section <= sections; ++section) {
        text += "[Meta-data Info #" + std::to_string(section) + "]\nName=x:item" + std::to_string(section) +
                "\nLabel=Item " + std::to_string(section) + "\nPrompt Type=List\nSort=1\nCustomize=1\n";
        for (long choice = 1; choice <= choices; ++choice)
            text += "Choice #" + std::to_string(choice) + "=v" + std::to_string(choice) + "|Choice " +
                    std::to_string(choice) + "\n";
        text += "Default Choice=Choice 1\n\n";
    }
    return text;
}

// Reads the definition file as the program does at start; `units` is what the sample counts.
Sample MeasureDefinitions(long sections, long choices, long units) {
    Sample sample{units, -1};
    char workTemplate[] = "/tmp/bench-scale-definitions-XXXXXX";
    if (!mkdtemp(workTemplate))
        return sample;
    const fs::path work = workTemplate;
    std::ofstream(work / "leafstudio.dat") << DefinitionText(sections, choices);
    std::vector<std::unique_ptr<CMetaDataDefinition>> list;
    const auto start = Clock::now();
    const BOOL loaded = leaf::LoadMetaDataDefinitions(CString((work / "leafstudio.dat").string()), list);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    long read = 0;
    for (const auto& definition : list)
        read += static_cast<long>(definition->m_choices.size());
    if (loaded && static_cast<long>(list.size()) == sections && read == sections * choices)
        sample.seconds = seconds;
    std::error_code ignored;
    fs::remove_all(work, ignored);
    return sample;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 3 && arguments[0] == "--import")
        return MeasureImport(fs::absolute(arguments[1]), arguments[2]);

    fs::path smallerBook;
    fs::path largerBook;
    long smallerItems = 0;
    long largerItems = 0;
    long smallerChoices = 0;
    long largerChoices = 0;
    const char* const usage =
        "usage: bench-scale [--pages SMALL_BOOK LARGE_BOOK] [--items SMALL LARGE] [--definitions SMALL LARGE]\n";
    if (arguments.size() % 3 != 0) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    for (size_t i = 0; i < arguments.size(); i += 3) {
        if (arguments[i] == "--pages") {
            smallerBook = fs::absolute(arguments[i + 1]);
            largerBook = fs::absolute(arguments[i + 2]);
        } else if (arguments[i] == "--items") {
            smallerItems = std::atol(arguments[i + 1].c_str());
            largerItems = std::atol(arguments[i + 2].c_str());
        } else if (arguments[i] == "--definitions") {
            smallerChoices = std::atol(arguments[i + 1].c_str());
            largerChoices = std::atol(arguments[i + 2].c_str());
        } else {
            std::fprintf(stderr, "%s", usage);
            return 2;
        }
    }

    bool ok = true;
    auto compare = [&ok](const char* what, const char* unit, const Sample& smaller, const Sample& larger) {
        PrintComparison(what, unit, smaller, larger);
        ok = ok && smaller.seconds >= 0 && larger.seconds >= 0;
    };
    if (!smallerBook.empty())
        compare("whole build of small pages", "page", MeasureBook(smallerBook), MeasureBook(largerBook));
    if (smallerItems > 0) {
        for (const auto& [what, kind] : {std::pair{"package import, duplicate items", PackageKind::Duplicates},
                                         std::pair{"package import, missing items", PackageKind::Missing}})
            compare(what, "item", Best(kRuns, [&] { return MeasurePackage(kind, smallerItems); }),
                    Best(kRuns, [&] { return MeasurePackage(kind, largerItems); }));
    }
    if (smallerChoices > 0) {
        // The program's application object, whose profile (in a registry of its own) holds
        // the custom list values.
        char registryTemplate[] = "/tmp/bench-scale-registry-XXXXXX";
        if (!mkdtemp(registryTemplate))
            return 1;
        setenv("LEAF_REGISTRY", registryTemplate, 1);
        CWinApp app{"Leafcraft"};
        app.SetRegistryKey("Tallbrook Systems, Inc.");
        compare("definitions, choices of one list", "choice",
                Best(kRuns, [&] { return MeasureDefinitions(1, smallerChoices, smallerChoices); }),
                Best(kRuns, [&] { return MeasureDefinitions(1, largerChoices, largerChoices); }));
        // Sections of a few choices each: a fifth as many sections as choices above.
        const long smallerSections = smallerChoices / 5;
        const long largerSections = largerChoices / 5;
        compare("definitions, sections of 3 choices", "section",
                Best(kRuns, [&] { return MeasureDefinitions(smallerSections, 3, smallerSections); }),
                Best(kRuns, [&] { return MeasureDefinitions(largerSections, 3, largerSections); }));
        std::error_code ignored;
        fs::remove_all(registryTemplate, ignored);
    }
    return ok ? 0 : 1;
}
