/*
 * Turns a failed project load into a message for the author. DescribeProjectLoadError rethrows the
 * stored exception and sends archive errors and file errors to their own describers. Archive
 * errors pick a resource text by their cause and fill in the file, the byte offset, the record's
 * display name and the schema numbers. File errors first check what kind of thing is at the path.
 * An empty string means no specific text applies.
 */
#include "studio/project/ProjectLoadError.h"

#include <cstring>
#include <map>

#include "platform/base/Archive.h"
#include "platform/base/File.h"
#include "platform/base/FileKind.h"
#include "platform/ui/Resources.h"

namespace leaf {

namespace {

constexpr UINT kNewerFormat = 10202;
constexpr UINT kNewerRecord = 10203;
constexpr UINT kEndsEarly = 10204;
constexpr UINT kForeignRecord = 10205;
constexpr UINT kBadReference = 10206;
constexpr UINT kIsAFolder = 10207;
constexpr UINT kNotARegularFile = 10208;
constexpr UINT kCannotRead = 10209;
constexpr UINT kDamaged = 10210;
constexpr UINT kInTheHeader = 10211;

// The project's records as the author knows them; a class of no project record by name.
std::string RecordName(const CString& className) {
    static const std::map<std::string, UINT> kRecords = {
        {"CLCSourceFile", 10212}, {"CLCMetaData", 10213}, {"CLCMarketing", 10214},
        {"CLCCoverPage", 10215},  {"CLCTour", 10216},     {"CLCTourSite", 10217},
    };
    if (className.IsEmpty()) return ui::LoadResString(kInTheHeader).str();
    auto known = kRecords.find(className.str());
    return known == kRecords.end() ? className.str() : ui::LoadResString(known->second).str();
}

// A negative offset is shown as byte 0.
unsigned long long Offset(const CArchiveException& error) {
    return error.m_offset < 0 ? 0ULL : static_cast<unsigned long long>(error.m_offset);
}

std::string DescribeArchiveError(const std::string& path, const CArchiveException& error) {
    const char* file = path.c_str();
    const std::string record = RecordName(error.m_strRecord);
    switch (error.m_cause) {
        case CArchiveException::badSchema:
            // A schema of 0 found in the file gets the generic damaged-file text instead of a
            // version message.
            if (error.m_schemaFound == 0) break;
            // Without a record the whole file is of a newer format; with one, only that record is,
            // and its offset is named.
            if (error.m_strRecord.IsEmpty())
                return ui::FormatResString(kNewerFormat, file, error.m_schemaFound, error.m_schemaKnown).str();
            return ui::FormatResString(kNewerRecord, file, record.c_str(), Offset(error), error.m_schemaFound,
                                       error.m_schemaKnown)
                .str();
        case CArchiveException::endOfFile:
            return ui::FormatResString(kEndsEarly, file, Offset(error), record.c_str()).str();
        case CArchiveException::badClass:
            // This case passes the raw class name rather than RecordName, because the class
            // belongs to no project record.
            return ui::FormatResString(kForeignRecord, file, Offset(error), error.m_strRecord.c_str()).str();
        case CArchiveException::badIndex:
            return ui::FormatResString(kBadReference, file, Offset(error), record.c_str()).str();
        default:
            break;
    }
    return ui::FormatResString(kDamaged, file, Offset(error), record.c_str()).str();
}

std::string DescribeFileError(const std::string& path, const CFileException& error) {
    // The kind of path is checked first, so a folder or device is named as such whatever the
    // exception's cause.
    switch (KindOfFile(path)) {
        case FileKind::Folder: return ui::FormatResString(kIsAFolder, path.c_str()).str();
        case FileKind::Special: return ui::FormatResString(kNotARegularFile, path.c_str()).str();
        default: break;
    }
    // A missing file, a bad path or the lack of an OS error code yields an empty string, which
    // leaves the text to the class library.
    if (error.m_cause == CFileException::fileNotFound || error.m_cause == CFileException::badPath || error.m_lOsError <= 0)
        return {};
    // The OS error number is turned into its system text with strerror.
    return ui::FormatResString(kCannotRead, path.c_str(), std::strerror(static_cast<int>(error.m_lOsError))).str();
}

}  // namespace

// A null exception_ptr, or an exception of any other type, gives an empty string.
std::string DescribeProjectLoadError(const std::string& path, std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const CArchiveException& archiveError) {
        return DescribeArchiveError(path, archiveError);
    } catch (const CFileException& fileError) {
        return DescribeFileError(path, fileError);
    } catch (...) {
    }
    return {};
}

}  // namespace leaf
