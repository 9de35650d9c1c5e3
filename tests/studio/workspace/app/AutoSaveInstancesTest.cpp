// Two programs running at once, each with its project, both killed: each kept a copy of
// its own, and the next starts offer both.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTest>
#include <filesystem>
#include <set>

#include "platform/registry/RegistryKey.h"
#include "studio/project/LeafcraftDoc.h"
#include "studio/workspace/AppProfile.h"
#include "tests/studio/workspace/app/AppFixture.h"

extern char** environ;

namespace fs = std::filesystem;
using leaf::test::AppFixture;

namespace {

class AutoSaveInstances : public AppFixture {
protected:
    ~AutoSaveInstances() override {
        for (const pid_t child : m_children) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    }

    // A project file with `sources` source files.
    std::string WriteProject(const std::string& name, int sources) {
        CLeafcraftDoc project;
        for (int i = 0; i < sources; ++i)
            project.AddSourceFile(WriteSource(name + std::to_string(i) + ".htm").c_str(), i);
        const std::string path = (m_folder.Path() / (name + ".lcp")).string();
        EXPECT_TRUE(project.SerializeToPath(path.c_str(), FALSE));
        return path;
    }

    // Starts the built program on the project, on no display, with the test's temporary
    // folder and registry.
    void StartProgram(const std::string& project) {
        std::vector<std::string> variables = {"TMP=" + m_temp.Path().string(), "QT_QPA_PLATFORM=offscreen"};
        for (char** entry = environ; *entry; ++entry) {
            const std::string_view variable = *entry;
            if (!variable.starts_with("TMP=") && !variable.starts_with("QT_QPA_PLATFORM="))
                variables.emplace_back(variable);
        }
        std::vector<char*> environment;
        for (std::string& variable : variables) environment.push_back(variable.data());
        environment.push_back(nullptr);
        std::string program = leaf::test::BinDir() + "/leafstudio";
        std::string argument = project;
        char* argv[] = {program.data(), argument.data(), nullptr};
        pid_t child = 0;
        ASSERT_EQ(0, ::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environment.data()));
        m_children.push_back(child);
    }

    // The copies that the auto-save entries name and that exist.
    std::set<std::string> RecordedCopies() const {
        std::set<std::string> copies;
        for (const std::string& name : AutoSaveKeys()) {
            leaf::RegistryKey entry =
                leaf::RegistryKey::Open(HKEY_CURRENT_USER, leaf::AppProfile().BaseKeyPath() + "\\Auto-save\\" + name);
            const std::string copy = entry.IsOpen() ? entry.ReadString("Path").value_or("") : "";
            if (!copy.empty() && fs::is_regular_file(copy)) copies.insert(copy);
        }
        return copies;
    }

    std::vector<pid_t> m_children;
};

TEST_F(AutoSaveInstances, TwoKilledProgramsLeaveTwoCopiesAndBothAreOffered) {
    leaf::AppProfile().WriteProfileInt("Settings", "What's New", 1);
    // A copy at every tick of the auto-save timer.
    leaf::AppProfile().WriteProfileInt("Auto-save", "Interval", 0);
    const std::string first = WriteProject("first", 1);
    const std::string second = WriteProject("second", 2);
    StartProgram(first);
    StartProgram(second);
    // Each program takes a copy at its timer's first tick once its project is open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return RecordedCopies().size() == 2; }, 120000))
        << RecordedCopies().size() << " copies";
    for (const pid_t child : m_children) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    m_children.clear();

    // The next start offers one of the projects; restored, it has that project's sources.
    m_people.AnswerMessageBox(IDYES);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(m_app->RestoredAutoSave());
    const int restored = Document()->GetSourceCount();
    // The other is still there for the next start to offer.
    CString path, key;
    ASSERT_TRUE(m_app->FindOrphanAutoSave(path, key));
    CLeafcraftDoc other;
    ASSERT_TRUE(other.SerializeToPath(path, TRUE));
    std::multiset<int> counts = {restored, other.GetSourceCount()};
    EXPECT_EQ(counts, (std::multiset<int>{1, 2}));
}

}  // namespace
