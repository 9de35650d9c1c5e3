/*
 * Reads an INI file into memory once and answers lookups from it. Parse splits the text into lines
 * and keeps every section and entry in file order. Beside these it keeps maps from lower-cased
 * names to the first occurrence of each section and key. Find goes through those maps, and
 * GetString and GetInt turn the entry it finds into a value or fall back to the caller's default.
 */
#include "studio/project/PrivateProfile.h"

#include <cstdlib>

#include "platform/base/File.h"

namespace leaf {

BOOL PrivateProfile::Load(const CString& path)
{
    std::string contents;
    // On a read failure the profile loaded earlier stays as it was.
    if (!ReadFileBytes(path.str(), contents)) return FALSE;
    Parse(contents);
    return TRUE;
}

void PrivateProfile::Parse(std::string_view text)
{
    // Both the sections and the index are cleared, so a second Parse replaces the first one rather
    // than adding to it.
    m_sections.clear();
    m_firstSection.clear();
    Section* current = nullptr;
    size_t start = 0;
    // Using <= reads a last line that has no newline. For example, "a=1" with no '\n' is still
    // seen as a line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        CString line(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        start = end == std::string_view::npos ? text.size() + 1 : end + 1;
        line.Trim();
        if (line.IsEmpty() || line[0] == ';') continue;
        if (line[0] == '[') {
            int close = line.Find(']');
            // A header without ']' takes the rest of the line as its name: "[Main" gives "Main".
            CString name = close < 0 ? line.Mid(1) : line.Mid(1, close - 1);
            name.Trim();
            // try_emplace leaves an existing index entry alone, so a repeated section is stored
            // but never found.
            m_firstSection.try_emplace(ToLowerAscii(name.str()), m_sections.size());
            m_sections.push_back({name, {}, {}});
            current = &m_sections.back();
            continue;
        }
        // Key lines before the first section header are dropped.
        if (!current) continue;
        int equals = line.Find('=');
        if (equals < 0) continue;
        CString key = line.Left(equals);
        CString value = line.Mid(equals + 1);
        key.Trim();
        value.Trim();
        // Quotes are removed only when the first and last characters are the same quote: 'a b'
        // gives a b, but "x' is kept as it stands.
        if (value.GetLength() >= 2 && (value[0] == '"' || value[0] == '\'') &&
            value[value.GetLength() - 1] == value[0])
            value = value.Mid(1, value.GetLength() - 2);
        current->firstEntry.try_emplace(ToLowerAscii(key.str()), current->entries.size());
        current->entries.push_back({key, value});
    }
}

const PrivateProfile::Entry* PrivateProfile::Find(const CString& section, const CString& key) const
{
    // Names compare as CompareNoCase does: ASCII letters without regard to case.
    const auto foundSection = m_firstSection.find(ToLowerAscii(section.str()));
    if (foundSection == m_firstSection.end()) return nullptr;
    const Section& candidate = m_sections[foundSection->second];
    const auto foundEntry = candidate.firstEntry.find(ToLowerAscii(key.str()));
    return foundEntry == candidate.firstEntry.end() ? nullptr : &candidate.entries[foundEntry->second];
}

CString PrivateProfile::GetString(const CString& section, const CString& key, const CString& defaultValue) const
{
    const Entry* entry = Find(section, key);
    return entry ? entry->value : defaultValue;
}

LONG PrivateProfile::GetInt(const CString& section, const CString& key, LONG defaultValue) const
{
    const Entry* entry = Find(section, key);
    if (!entry) return defaultValue;
    // strtol reads the leading number: "42px" gives 42, "-7" gives -7, and "abc" gives 0.
    return static_cast<LONG>(std::strtol(entry->value.c_str(), nullptr, 10));
}

}  // namespace leaf
