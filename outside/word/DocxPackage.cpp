#include "outside/word/DocxPackage.h"

#include <zip.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string_view>

#include "outside/word/XmlScanner.h"
#include "platform/base/File.h"

namespace wordstub {

namespace {

// Parts larger than this are not read (a package is a few megabytes at most).
constexpr zip_uint64_t kMaxPartSize = 256u * 1024u * 1024u;

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// Finds the part's name without regard to case. Returns nullopt when the part is missing, has no
// known size, exceeds kMaxPartSize, or yields a byte count other than its header's. An empty part
// skips the read and comes back as an empty string.
std::optional<std::string> ReadPart(zip_t* archive, const char* name) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive, name, ZIP_FL_NOCASE, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
        stat.size > kMaxPartSize)
        return std::nullopt;
    zip_file_t* file = zip_fopen_index(archive, stat.index, 0);
    if (file == nullptr)
        return std::nullopt;
    std::string data(static_cast<std::size_t>(stat.size), '\0');
    zip_int64_t read = data.empty() ? 0 : zip_fread(file, data.data(), data.size());
    zip_fclose(file);
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size)
        return std::nullopt;
    return data;
}

// UTF-16 units that a piece of UTF-8 text takes.
long Utf16Length(std::string_view text) {
    // Continuation bytes (10xxxxxx) are skipped and lead bytes counted; a lead of 0xF0 or above
    // starts a four-byte sequence, which takes a surrogate pair. Example: "Hé😀" is 1 + 1 + 2 = 4
    // units.
    long units = 0;
    for (unsigned char ch : text) {
        if ((ch & 0xC0) == 0x80)
            continue;
        units += ch >= 0xF0 ? 2 : 1;
    }
    return units;
}

struct PropertyName {
    const char* part;       // element's local name in core.xml or app.xml
    const char* wordName;   // Word's built-in name
    DocxPropertyValue::Kind kind;
};

using Kind = DocxPropertyValue::Kind;

// The Word names of the core and app tables do not overlap, so reading both parts into one map
// never overwrites across parts.
constexpr PropertyName kCoreProperties[] = {
    {"title", "Title", Kind::Text},
    {"subject", "Subject", Kind::Text},
    {"creator", "Author", Kind::Text},
    {"keywords", "Keywords", Kind::Text},
    {"description", "Comments", Kind::Text},
    {"lastModifiedBy", "Last Author", Kind::Text},
    {"revision", "Revision Number", Kind::Text},
    {"lastPrinted", "Last Print Date", Kind::Date},
    {"created", "Creation Date", Kind::Date},
    {"modified", "Last Save Time", Kind::Date},
    {"category", "Category", Kind::Text},
    {"contentStatus", "Content Status", Kind::Text},
    {"language", "Language", Kind::Text},
};

constexpr PropertyName kAppProperties[] = {
    {"Template", "Template", Kind::Text},
    {"TotalTime", "Total Editing Time", Kind::Number},
    {"Pages", "Number of Pages", Kind::Number},
    {"Words", "Number of Words", Kind::Number},
    {"Characters", "Number of Characters", Kind::Number},
    {"Application", "Application Name", Kind::Text},
    {"DocSecurity", "Security", Kind::Number},
    {"Lines", "Number of Lines", Kind::Number},
    {"Paragraphs", "Number of Paragraphs", Kind::Number},
    {"Company", "Company", Kind::Text},
    {"Manager", "Manager", Kind::Text},
    {"HyperlinkBase", "Hyperlink Base", Kind::Text},
    {"CharactersWithSpaces", "Number of Characters (with spaces)", Kind::Number},
};

// Names Word knows that no part of the package stores.
constexpr PropertyName kOtherBuiltIns[] = {
    {"", "Format", Kind::Text},
    {"", "Number of Bytes", Kind::Number},
    {"", "Number of Slides", Kind::Number},
    {"", "Number of Notes", Kind::Number},
    {"", "Number of Hidden Slides", Kind::Number},
    {"", "Number of Multimedia Clips", Kind::Number},
};

// Compares byte by byte through tolower; the cast keeps bytes above 0x7F from reaching tolower as
// negative values.
bool NamesEqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

DocxPropertyValue MakeValue(Kind kind, const std::string& text) {
    DocxPropertyValue value;
    value.kind = kind;
    value.text = text;
    if (kind == Kind::Number) {
        // strtol yields 0 when the text starts with no digits, so "12 pages" is 12 and "n/a" is 0;
        // the original text is kept either way.
        value.number = std::strtol(text.c_str(), nullptr, 10);
    } else if (kind == Kind::Date) {
        std::optional<double> date = ParseW3cDate(text);
        // An unreadable date becomes an empty Text value rather than being dropped, so the
        // property still appears in the map.
        if (!date) {
            value.kind = Kind::Text;
            value.text.clear();
        } else {
            value.date = *date;
        }
    }
    return value;
}

// The text of each child of the root element, by the child's local name.
template <std::size_t N>
void ReadRootChildren(std::string_view xml, const PropertyName (&names)[N],
                      std::map<std::string, DocxPropertyValue>& properties) {
    // Depth 2 on a start tag marks a child of the root; text at that depth is collected, text of
    // deeper elements is not. Depth 1 on an end tag means that child has just closed, so its text
    // is complete. A child with empty text, or whose local name is in no row, adds nothing. A
    // later child of the same name replaces the earlier value, and a scanner error keeps what was
    // already stored.
    XmlScanner scanner(xml);
    std::string current;
    std::string text;
    for (;;) {
        XmlScanner::Token token = scanner.Next();
        if (token == XmlScanner::Token::End || token == XmlScanner::Token::Error)
            return;
        if (token == XmlScanner::Token::StartElement && scanner.Depth() == 2) {
            current.assign(scanner.LocalName());
            text.clear();
        } else if (token == XmlScanner::Token::Text && scanner.Depth() == 2) {
            text += scanner.Text();
        } else if (token == XmlScanner::Token::EndElement && scanner.Depth() == 1 && !current.empty()) {
            for (const PropertyName& name : names)
                if (current == name.part && !text.empty())
                    properties[name.wordName] = MakeValue(name.kind, text);
            current.clear();
        }
    }
}

}  // namespace

bool LooksLikePackage(const std::string& path) {
    // Opened as a file must be: a FIFO or device is no package (and a FIFO's open would
    // wait for a writer).
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary))
        return false;
    unsigned char magic[4] = {};
    try {
        // A file shorter than four bytes, or a read that throws CFileException, is no package
        // either.
        return file.Read(magic, 4) == 4 && magic[0] == 'P' && magic[1] == 'K' && magic[2] == 3 && magic[3] == 4;
    } catch (const CFileException&) {
        return false;
    }
}

namespace {

// Why the package's parts are no document's: no main part, a part that does not inflate,
// or parts that inflate beyond the bounds. Each part is inflated (and thrown away) to
// count what it holds, whatever sizes its headers claim.
std::string WhyNotAWordPackage(const std::string& path) {
    // Header sizes allow a quick refusal but may understate, so each part is also inflated in 64
    // KiB chunks and counted. The loop stops once the part passes its bound or the running total
    // passes the content bound. Example: four parts of 100 MB leave 112 MB of the 512 MB total;
    // the fifth part's loop stops at its first chunk past that, and the check on total reports the
    // package.
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open(path.c_str(), ZIP_RDONLY, &error));
    if (!archive)
        return "it is damaged: it starts as a Word document package but cannot be read as one.";
    if (zip_name_locate(archive.get(), "word/document.xml", ZIP_FL_NOCASE) < 0)
        return "it is a package without the main part of a Word document (word/document.xml).";
    const auto megabytes = [](std::uint64_t bytes) { return std::to_string(bytes / (1024 * 1024)) + " MB"; };
    const auto tooLarge = [&](const char* name) {
        return std::string("its part \"") + name + "\" inflates to more than " + megabytes(kLargestPackagePart) +
               ", the most a part of a Word document may hold here.";
    };
    std::uint64_t total = 0;
    std::string buffer(64 * 1024, '\0');
    const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t index = 0; index < entries; ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0)
            return "it is damaged: a part of its package cannot be read.";
        const char* name = (stat.valid & ZIP_STAT_NAME) != 0 && stat.name != nullptr ? stat.name : "?";
        if ((stat.valid & ZIP_STAT_SIZE) != 0 && stat.size > kLargestPackagePart)
            return tooLarge(name);
        zip_file_t* file = zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(index), 0);
        if (file == nullptr)
            return std::string("it is damaged: its part \"") + name + "\" cannot be read.";
        std::uint64_t size = 0;
        zip_int64_t read = 0;
        while ((read = zip_fread(file, buffer.data(), buffer.size())) > 0) {
            size += static_cast<std::uint64_t>(read);
            if (size > kLargestPackagePart || total + size > kLargestPackageContent)
                break;
        }
        zip_fclose(file);
        // A part over its own bound is reported before a read error or the total is considered.
        if (size > kLargestPackagePart)
            return tooLarge(name);
        if (read < 0)
            return std::string("it is damaged: its part \"") + name + "\" cannot be read.";
        total += size;
        if (total > kLargestPackageContent)
            return "its parts inflate to more than " + megabytes(kLargestPackageContent) +
                   ", the most a Word document may hold here.";
    }
    return std::string();
}

}  // namespace

std::string WhyNotAWordDocument(const std::string& path) {
    std::string head;
    {
        // The file lives in its own scope, so it is closed before libzip opens the same path.
        CFile file;
        if (!file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary))
            return "it cannot be read.";
        head.resize(512);
        try {
            // The buffer shrinks to the bytes actually read, so a short file is matched only on
            // its real contents; an empty file ends at the final message.
            head.resize(file.Read(head.data(), static_cast<UINT>(head.size())));
        } catch (const CFileException&) {
            return "it cannot be read.";
        }
    }
    // Either signature is accepted on its first bytes alone; only a package has its parts
    // examined.
    if (head.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") || head.starts_with("{\\rtf"))
        return std::string();
    if (head.starts_with(std::string_view("PK\3\4", 4)))
        return WhyNotAWordPackage(path);
    // Markup: a document Word saved as XML or as a web page, in UTF-8 or UTF-16.
    std::string_view text(head);
    // A UTF-8 byte-order mark and then leading white space are skipped, and the markup must start
    // with '<' within the first 512 bytes. The UTF-16 case is checked on the raw head: its
    // byte-order mark followed directly by '<'.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    const size_t first = text.find_first_not_of(" \t\r\n");
    if ((first != std::string_view::npos && text[first] == '<') || head.starts_with("\xFF\xFE<"))
        return std::string();
    return "it is not a Word document: it is neither a Word document file nor a document package, rich text or "
           "markup that Word reads.";
}

// Only the main part is required. A missing main part, or bookmarks that cannot be scanned, give
// nullopt; a missing or oversize property part only leaves its properties out.
std::optional<DocxContent> ReadDocxPackage(const std::string& path) {
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open(path.c_str(), ZIP_RDONLY, &error));
    if (!archive)
        return std::nullopt;
    std::optional<std::string> document = ReadPart(archive.get(), "word/document.xml");
    if (!document)
        return std::nullopt;
    DocxContent content;
    if (!ReadBookmarks(*document, content.bookmarks))
        return std::nullopt;
    if (std::optional<std::string> core = ReadPart(archive.get(), "docProps/core.xml"))
        ReadCoreProperties(*core, content.properties);
    if (std::optional<std::string> app = ReadPart(archive.get(), "docProps/app.xml"))
        ReadAppProperties(*app, content.properties);
    return content;
}

// Counts UTF-16 units of w:t text, plus one for each tab, break, carriage return, symbol or
// non-breaking hyphen outside properties, and one for each paragraph end. Example:
// <w:p><w:r><w:t>Hé</w:t></w:r></w:p><w:p><w:bookmarkStart w:name="x"/> gives x the position 3:
// two text units plus one paragraph end.
bool ReadBookmarks(std::string_view documentXml, std::vector<DocxBookmark>& bookmarks) {
    bookmarks.clear();
    XmlScanner scanner(documentXml);
    long position = 0;
    bool inText = false;  // inside w:t (or w:delText, which does not count)
    bool countText = false;
    int inProperties = 0;  // inside w:pPr or w:rPr
    for (;;) {
        switch (scanner.Next()) {
        case XmlScanner::Token::End:
            return true;
        case XmlScanner::Token::Error:
            return false;
        case XmlScanner::Token::Text:
            if (inText && countText)
                position += Utf16Length(scanner.Text());
            break;
        case XmlScanner::Token::StartElement: {
            std::string_view name = scanner.LocalName();
            if (name == "t" || name == "delText") {
                inText = true;
                countText = name == "t";
            } else if (name == "tab" || name == "br" || name == "cr" || name == "sym" || name == "noBreakHyphen") {
                // A tab inside paragraph or run properties is a tab stop, not a character.
                if (inProperties == 0)
                    ++position;
            } else if (name == "pPr" || name == "rPr") {
                // A counter rather than a flag, so a w:rPr inside w:pPr does not end the outer
                // properties early.
                ++inProperties;
            } else if (name == "bookmarkStart") {
                std::string bookmark = scanner.Attribute("name");
                // Duplicate names are kept, each at its own position in document order.
                if (!bookmark.empty() && bookmark[0] != '_')
                    bookmarks.push_back({std::move(bookmark), position});
            }
            break;
        }
        case XmlScanner::Token::EndElement: {
            std::string_view name = scanner.LocalName();
            // The guard keeps an unmatched pPr or rPr end tag from taking the count below zero.
            if (name == "t" || name == "delText")
                inText = false;
            else if ((name == "pPr" || name == "rPr") && inProperties > 0)
                --inProperties;
            else if (name == "p")
                ++position;
            break;
        }
        }
    }
}

void ReadCoreProperties(std::string_view coreXml, std::map<std::string, DocxPropertyValue>& properties) {
    ReadRootChildren(coreXml, kCoreProperties, properties);
}

void ReadAppProperties(std::string_view appXml, std::map<std::string, DocxPropertyValue>& properties) {
    ReadRootChildren(appXml, kAppProperties, properties);
}

// The tables are searched in order, core, app, then the other built-ins; the first
// case-insensitive match gives the kind, so "title" finds Text.
std::optional<DocxPropertyValue::Kind> BuiltInPropertyKind(std::string_view name) {
    for (const PropertyName& known : kCoreProperties)
        if (NamesEqualNoCase(name, known.wordName))
            return known.kind;
    for (const PropertyName& known : kAppProperties)
        if (NamesEqualNoCase(name, known.wordName))
            return known.kind;
    for (const PropertyName& known : kOtherBuiltIns)
        if (NamesEqualNoCase(name, known.wordName))
            return known.kind;
    return std::nullopt;
}

std::optional<double> ParseW3cDate(std::string_view text) {
    // Fields the text leaves out keep these defaults: "2024" alone reads as midnight on 1 January
    // 2024.
    int year = 0, month = 1, day = 1, hour = 0, minute = 0;
    double second = 0;
    char zone[8] = {};
    std::string copy(text.substr(0, 64));
    int fields = std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%lf%7s", &year, &month, &day, &hour, &minute,
                             &second, zone);
    // Only the year must be read. Fractional seconds are accepted but dropped at the cast below.
    if (fields < 1 || year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || !(second >= 0 && second < 61))
        return std::nullopt;
    std::tm utc{};
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = static_cast<int>(second);
    time_t when = timegm(&utc);
    // Times with a zone (or "Z") are moved into local time, as Word shows them.
    std::tm local{};
    // A "+hh:mm" or "-hh:mm" zone is taken out to reach UTC, so "10:00+02:00" becomes 08:00 UTC;
    // "Z" needs no change. Any zone is then shown in local time, while a time without a zone keeps
    // its written fields.
    if (fields >= 7 && zone[0] != '\0') {
        int offsetHours = 0, offsetMinutes = 0;
        if ((zone[0] == '+' || zone[0] == '-') && std::sscanf(zone + 1, "%2d:%2d", &offsetHours, &offsetMinutes) >= 1)
            when -= (zone[0] == '-' ? -1 : 1) * (offsetHours * 3600 + offsetMinutes * 60);
        localtime_r(&when, &local);
    } else {
        gmtime_r(&when, &local);
    }
    // timegm of the local fields encodes the wall-clock time as if it were UTC, so the day count
    // carries local time. Example: "1970-01-02T00:00:00" without a zone gives 86400 / 86400 +
    // 25569 = 25570.
    time_t asUtc = timegm(&local);
    // Automation dates count days from 30 December 1899.
    return static_cast<double>(asUtc) / 86400.0 + 25569.0;
}

}  // namespace wordstub
