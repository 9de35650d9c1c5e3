// Every file-dialog filter the program and the build control offer, shown by Qt's own file
// dialog over a folder that holds a file for each pattern the filter names: each entry
// lists every file its patterns name, and "All Files" every file. The filters are taken
// from where the program takes them: its string table (the guide types' filters among the
// lines of their strings), its project file type and the control's browse filter.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <set>

#include "platform/ui/ControlSite.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/FileDialogFilter.h"
#include "platform/ui/Resources.h"
#include "sdk/LeafcraftSDK.h"
#include "studio/project/LeafcraftSDK.h"
#include "tests/studio/project/build/BuildTestEnvironment.h"
#include "tests/support/TempFolder.h"

namespace {

struct Entry {
    std::string description;
    std::vector<std::string> patterns;
};

// The pieces of `text` between its separators, the one after the last included.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> pieces(1);
    for (const char ch : text) {
        if (ch == separator) pieces.emplace_back();
        else pieces.back().push_back(ch);
    }
    return pieces;
}

// The entries of a filter as the program writes it ("Text|*.txt;*.text|...").
std::vector<Entry> EntriesOf(const std::string& filter) {
    const std::vector<std::string> parts = Split(filter, '|');
    std::vector<Entry> entries;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty()) continue;
        Entry entry{parts[i], {}};
        for (std::string pattern : Split(parts[i + 1], ';')) {
            pattern.erase(0, pattern.find_first_not_of(' '));
            if (!pattern.empty()) entry.patterns.push_back(pattern);
        }
        entries.push_back(entry);
    }
    return entries;
}

// A file name the pattern names: each '*' stands for "x".
std::string SampleName(std::string pattern) {
    std::replace(pattern.begin(), pattern.end(), '*', 'x');
    return pattern;
}

// Every filter the program offers: the strings of its table and the lines of its strings
// that hold a pattern list, and its project file type's filter.
std::vector<std::string> ProgramFilters() {
    std::vector<std::string> filters;
    for (const auto& [id, text] : leaf::ui::Resources().Strings())
        for (const std::string& line : Split(text, '\n'))
            if (line.find("|*") != std::string::npos && line.find("%s") == std::string::npos) filters.push_back(line);
    CSingleDocTemplate projectType(100, nullptr, nullptr, nullptr);
    filters.push_back(projectType.GetFileFilter().str());
    return filters;
}

// The names Qt's file dialog lists in its folder with the named filter chosen.
std::set<std::string> ListedNames(QFileDialog& dialog, const QString& nameFilter) {
    dialog.selectNameFilter(nameFilter);
    auto* view = dialog.findChild<QListView*>("listView");
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!view || !model) return {};
    std::set<std::string> names;
    // The model reads the folder on a thread of its own and sorts and filters after a
    // turn of the event loop; the names are taken once a turn has added nothing.
    for (int turn = 0; turn < 100; ++turn) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
        std::set<std::string> now;
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < model->rowCount(root); ++row)
            now.insert(model->index(row, 0, root).data().toString().toStdString());
        if (!now.empty() && now == names) break;
        names = now;
    }
    return names;
}

// A window to host the control in.
class HostWindow : public CWnd {
public:
    HostWindow() { AttachCreated(new QWidget); }
};

class FileDialogFiltersTest : public ::testing::Test {
protected:
    std::string ControlBrowseFilter() {
        if (!buildtest::RegisterBuildModules()) return {};
        const RECT none{};
        if (!sdk.Create(nullptr, WS_CHILD, none, &host, leaf::kLeafcraftSDKControlId) || !sdk.Initialize()) return {};
        return sdk.GetBrowseFilter().str();
    }

    HostWindow host;
    CLeafcraftSDK sdk;
};

TEST(FileDialogNameFilters, EachEntryShowsItsOwnPatternsBlankSeparated) {
    const struct {
        std::string filter;
        QStringList expected;
    } cases[] = {
        {"Image files (*.jpg; *.jpe*; *.gif; *.png)|*.jpg;*.jpe*;*.gif;*.png|All Files (*.*)|*.*||",
         {"Image files (*.jpg *.jpe* *.gif *.png)", "All Files (*)"}},
        {"HTML Files (*.htm; *.html)|*.htm;*.html|", {"HTML Files (*.htm *.html)"}},
        {"HTML Document Files|*.htm;*.html|Text Document Files|*.txt|", {"HTML Document Files (*.htm *.html)", "Text Document Files (*.txt)"}},
        {"Pages (old)|*.htm|Nothing| ; |", {"Pages (*.htm)"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(leaf::ui::FileDialogNameFilters(c.filter), c.expected) << c.filter;
}

TEST_F(FileDialogFiltersTest, EveryFilterOfTheProgramAndTheControlShowsWhatItNames) {
    std::vector<std::string> filters = ProgramFilters();
    const std::string browse = ControlBrowseFilter();
    ASSERT_NE(browse.find("*.htm"), std::string::npos);
    filters.push_back(browse);
    // The guide types' picture filter, the contents page's, a site's, the package import's,
    // the project's and the control's at least.
    ASSERT_GE(filters.size(), 6u);

    for (const std::string& filter : filters) {
        SCOPED_TRACE(filter);
        const std::vector<Entry> entries = EntriesOf(filter);
        ASSERT_FALSE(entries.empty());
        // One file for each pattern of the filter, and one that no pattern but "*.*" names.
        leaf::test::TempFolder shown;
        std::set<std::string> names{"README"};
        shown.WriteFile("README", "");
        for (const Entry& entry : entries)
            for (const std::string& pattern : entry.patterns)
                if (pattern != "*.*") names.insert(std::filesystem::path(shown.WriteFile(SampleName(pattern), "")).filename().string());

        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        const QStringList nameFilters = leaf::ui::FileDialogNameFilters(filter);
        dialog.setNameFilters(nameFilters);
        dialog.setDirectory(QString::fromStdString(shown.Path().string()));
        ASSERT_EQ(nameFilters.size(), static_cast<qsizetype>(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& entry = entries[i];
            SCOPED_TRACE(entry.description);
            const std::set<std::string> listed = ListedNames(dialog, nameFilters[static_cast<qsizetype>(i)]);
            const bool everything = std::find(entry.patterns.begin(), entry.patterns.end(), "*.*") != entry.patterns.end();
            if (everything) {
                EXPECT_EQ(listed, names);
                continue;
            }
            for (const std::string& pattern : entry.patterns)
                EXPECT_TRUE(listed.count(SampleName(pattern))) << SampleName(pattern) << " is not listed";
            EXPECT_FALSE(listed.count("README"));
        }
    }
}

}  // namespace
