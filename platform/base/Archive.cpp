/*
 * Reads and writes a little-endian binary archive format made of fixed-size integers,
 * length-prefixed strings and tagged object records. When storing, writes collect in m_buffer and
 * are flushed to the CFile. When loading, the same buffer holds bytes read ahead, and Flush seeks
 * the file back over the ones not consumed. WriteObject gives each new class and object the next
 * index, and ReadTaggedObject records classes and created objects in m_loaded in the same order,
 * so class references resolve but object back references are refused. Classes are found by name in
 * a registry filled through CRuntimeClass::Register, and every failure is thrown as a
 * CArchiveException carrying file, record and offset.
 */
#include "platform/base/Archive.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "platform/base/File.h"
#include "platform/base/TextEncoding.h"

namespace {

// A tag of 0 stands for a null object pointer.
constexpr WORD kNullTag = 0x0000;
// This tag announces a new class record: schema, name length and name follow.
constexpr WORD kNewClassTag = 0xFFFF;
// The high bit of a 16-bit tag marks a class index. A tag without it is an object index.
constexpr WORD kClassTag = 0x8000;
// This tag escapes to a 32-bit tag for indexes too large for 15 bits. In the 32-bit tag, bit 31
// marks a class.
constexpr WORD kBigObjectTag = 0x7FFF;
constexpr DWORD kBigClassTag = 0x80000000;
// The largest index a stream may use; beyond it the class library's own maps end.
constexpr DWORD kMaxIndex = 0x3FFFFFFE;

// Long strings are read in pieces of this size, so that a damaged length prefix runs
// into the end of the file instead of allocating what it claims.
constexpr size_t kReadPiece = 64 * 1024;

// The table lives in a function-local static, so it exists before the first Register call even
// when that call runs during another file's static initialisation. std::less<> lets FromName
// search with a string_view without building a string.
std::map<std::string, const CRuntimeClass*, std::less<>>& ClassTable()
{
    static std::map<std::string, const CRuntimeClass*, std::less<>> table;
    return table;
}

}  // namespace

CArchiveException::CArchiveException(int cause, const char* fileName)
    : m_cause(cause), m_strFileName(fileName)
{
}

const char* CArchiveException::what() const noexcept
{
    static const char* const kCauses[] = {"no error",        "generic error",  "archive is read-only",
                                          "end of file",     "archive is write-only", "bad object index",
                                          "unexpected class", "unsupported schema"};
    // kCauses is indexed by the cause, so any cause outside 0 to badSchema reads "unknown error".
    const char* cause = (m_cause >= 0 && m_cause <= badSchema) ? kCauses[m_cause] : "unknown error";
    // The message is rebuilt in m_message on every call, and the returned pointer lasts until the
    // next call or the exception's destruction.
    m_message = std::string("archive: ") + cause;
    if (!m_strFileName.IsEmpty()) m_message += std::string(" (") + m_strFileName.str() + ")";
    return m_message.c_str();
}

CObject* CRuntimeClass::CreateObject() const
{
    // A class registered without a factory yields null, which ReadTaggedObject turns into
    // badClass.
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

const CRuntimeClass* CRuntimeClass::FromName(std::string_view className)
{
    auto& table = ClassTable();
    auto found = table.find(className);
    return found == table.end() ? nullptr : found->second;
}

void CRuntimeClass::Register(const CRuntimeClass* runtimeClass)
{
    // A null class or one without a name is ignored. Registering a second class under the same
    // name replaces the first.
    if (runtimeClass && runtimeClass->m_lpszClassName)
        ClassTable()[runtimeClass->m_lpszClassName] = runtimeClass;
}

void CObject::Serialize(CArchive&)
{
}

CArchive::CArchive(CFile* file, UINT mode, int bufferSize, void*)
    : m_file(file), m_mode(mode), m_bufferSize(bufferSize > 0 ? static_cast<size_t>(bufferSize) : 4096)
{
    // Entry 0 stays empty, so no class tag of 0 can resolve. ReadTaggedObject rejects class index
    // 0 explicitly.
    m_loaded.push_back({});   // index 0: the null reference
    if (IsStoring()) m_buffer.reserve(m_bufferSize);
}

CArchive::~CArchive()
{
    if (m_closed) return;
    // bNoFlushOnDelete lets the owner discard buffered writes. Otherwise they are written here,
    // and any write error is lost.
    if (IsStoring() && !(m_mode & bNoFlushOnDelete)) {
        try {
            Flush();
        } catch (...) {
            // A destructor cannot report it; Close() is the call that does.
        }
    }
    m_closed = true;
}

CArchiveException CArchive::MakeException(int cause) const
{
    CArchiveException error(cause, m_file ? m_file->GetFilePath().c_str() : nullptr);
    if (m_readingClass) error.m_strRecord = m_readingClass;
    if (m_file && IsLoading()) {
        try {
            const ULONGLONG position = m_file->GetPosition();
            // The file stands past the bytes read ahead, so those not yet consumed are subtracted.
            // For example, file position 4096 with a 4096-byte buffer read up to byte 100 gives
            // offset 100.
            const size_t unread = m_buffer.size() - m_readPosition;
            if (position >= unread) error.m_offset = static_cast<LONGLONG>(position - unread);
        } catch (...) {
            // Where it stopped stays unknown.
        }
    }
    return error;
}

void CArchive::Fail(int cause) const
{
    throw MakeException(cause);
}

void CArchive::Flush()
{
    if (m_closed || !m_file) return;
    if (IsStoring()) {
        if (!m_buffer.empty()) {
            m_file->Write(m_buffer.data(), static_cast<UINT>(m_buffer.size()));
            m_buffer.clear();
        }
    } else {
        // Give back the bytes read ahead, so the file stands where the archive stopped.
        size_t unread = m_buffer.size() - m_readPosition;
        // The seek is relative to the current position and backs up exactly the unconsumed bytes,
        // so code that reads the file next starts where the archive stopped.
        if (unread > 0) m_file->Seek(-static_cast<LONGLONG>(unread), CFile::current);
        m_buffer.clear();
        m_readPosition = 0;
    }
}

void CArchive::Close()
{
    if (m_closed) return;
    Flush();
    m_closed = true;
}

void CArchive::Abort()
{
    // Unlike Close, nothing buffered is written and the file is not repositioned.
    m_buffer.clear();
    m_readPosition = 0;
    m_closed = true;
}

void CArchive::FillBuffer(size_t wanted)
{
    if (m_closed || !m_file) Fail(CArchiveException::genericException);
    // Keep the unread bytes and read more behind them.
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_readPosition));
    m_readPosition = 0;
    // At least a full buffer is asked for, so small reads do not each reach the file.
    size_t target = std::max(wanted, m_bufferSize);
    while (m_buffer.size() < target && !m_atEndOfFile) {
        size_t have = m_buffer.size();
        m_buffer.resize(target);
        UINT got = m_file->Read(m_buffer.data() + have, static_cast<UINT>(target - have));
        m_buffer.resize(have + got);
        // The end-of-file flag stays set, so later fills stop trying the file once it has returned
        // 0 bytes.
        if (got == 0) m_atEndOfFile = true;
        // Enough for the caller ends the loop even when the file returned less than the target.
        if (m_buffer.size() >= wanted) break;
    }
}

UINT CArchive::Read(void* buffer, UINT count)
{
    if (IsStoring()) Fail(CArchiveException::writeOnly);
    char* out = static_cast<char*>(buffer);
    UINT done = 0;
    while (done < count) {
        if (m_readPosition >= m_buffer.size()) {
            FillBuffer(1);
            // An empty buffer after a fill means end of file. Read then returns fewer bytes than
            // asked, and ReadExactly turns that into endOfFile.
            if (m_buffer.empty()) break;
        }
        size_t take = std::min<size_t>(count - done, m_buffer.size() - m_readPosition);
        std::memcpy(out + done, m_buffer.data() + m_readPosition, take);
        m_readPosition += take;
        done += static_cast<UINT>(take);
    }
    return done;
}

void CArchive::ReadExactly(void* buffer, UINT count)
{
    if (Read(buffer, count) != count) Fail(CArchiveException::endOfFile);
}

void CArchive::Write(const void* buffer, UINT count)
{
    if (IsLoading()) Fail(CArchiveException::readOnly);
    if (m_closed || !m_file) Fail(CArchiveException::genericException);
    const char* in = static_cast<const char*>(buffer);
    m_buffer.insert(m_buffer.end(), in, in + count);
    // Buffered bytes go to the file once the buffer reaches its size, so one large write is passed
    // on at once.
    if (m_buffer.size() >= m_bufferSize) Flush();
}

CArchive& CArchive::operator<<(BYTE value)
{
    Write(&value, 1);
    return *this;
}

CArchive& CArchive::operator<<(WORD value)
{
    // Integers are stored least significant byte first: 0x1234 is written as 34 12.
    BYTE bytes[2] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8)};
    Write(bytes, 2);
    return *this;
}

CArchive& CArchive::operator<<(DWORD value)
{
    BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                     static_cast<BYTE>(value >> 24)};
    Write(bytes, 4);
    return *this;
}

CArchive& CArchive::operator>>(BYTE& value)
{
    ReadExactly(&value, 1);
    return *this;
}

CArchive& CArchive::operator>>(WORD& value)
{
    BYTE bytes[2];
    ReadExactly(bytes, 2);
    value = static_cast<WORD>(bytes[0] | (bytes[1] << 8));
    return *this;
}

CArchive& CArchive::operator>>(SHORT& value)
{
    WORD raw;
    *this >> raw;
    // The 16 bits are reinterpreted, so the bytes FF FF read as -1.
    value = static_cast<SHORT>(raw);
    return *this;
}

CArchive& CArchive::operator>>(DWORD& value)
{
    BYTE bytes[4];
    ReadExactly(bytes, 4);
    value = static_cast<DWORD>(bytes[0]) | (static_cast<DWORD>(bytes[1]) << 8) |
            (static_cast<DWORD>(bytes[2]) << 16) | (static_cast<DWORD>(bytes[3]) << 24);
    return *this;
}

CArchive& CArchive::operator>>(LONG& value)
{
    DWORD raw;
    *this >> raw;
    value = static_cast<LONG>(raw);
    return *this;
}

void CArchive::WriteString(std::string_view text)
{
    size_t length = text.size();
    if (length > 0xFFFFFFFFu) Fail(CArchiveException::genericException);
    // Lengths below 0xFF take one byte. Up to 0xFFFD, 0xFF and a WORD follow, so 300 is written FF
    // 2C 01. Beyond that come FF FF FF and a DWORD. 0xFFFE and 0xFFFF are never written as WORD
    // lengths, since a reader takes them as the UTF-16 mark and the DWORD escape.
    if (length < 0xFF) {
        *this << static_cast<BYTE>(length);
    } else if (length < 0xFFFE) {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(length);
    } else {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(length);
    }
    if (length > 0) Write(text.data(), static_cast<UINT>(length));
}

CString CArchive::ReadString()
{
    // The length prefix; 0xFF 0xFFFE announces UTF-16 text and is followed by a
    // length prefix of its own.
    bool wide = false;
    DWORD length = 0;
    // Wide text of 2 units arrives as FF FE FF 02, then 4 bytes. After the mark, the loop reads an
    // ordinary length prefix again.
    for (;;) {
        BYTE shortLength;
        *this >> shortLength;
        if (shortLength < 0xFF) {
            length = shortLength;
            break;
        }
        WORD wordLength;
        *this >> wordLength;
        if (wordLength == 0xFFFE) {
            if (wide) Fail(CArchiveException::genericException);   // the mark twice
            wide = true;
            continue;
        }
        if (wordLength < 0xFFFF) {
            length = wordLength;
        } else {
            *this >> length;
        }
        break;
    }

    // A wide length counts UTF-16 units, so the byte count is twice the length.
    size_t byteCount = wide ? static_cast<size_t>(length) * 2 : length;
    std::string bytes;
    while (bytes.size() < byteCount) {
        // The buffer grows one piece at a time, so a false length of 4 GiB fails with endOfFile
        // when the data runs out instead of allocating it up front.
        size_t piece = std::min(kReadPiece, byteCount - bytes.size());
        size_t have = bytes.size();
        bytes.resize(have + piece);
        ReadExactly(bytes.data() + have, static_cast<UINT>(piece));
    }
    if (!wide) return CString(std::move(bytes));

    std::u16string units(length, u'\0');
    for (size_t i = 0; i < length; ++i) {
        // Each unit is assembled from its low byte and then its high byte, and the result is
        // converted to UTF-8 for the returned string.
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return CString(leaf::Utf16ToUtf8(units));
}

void CArchive::WriteCount(DWORD count)
{
    // Counts below 0xFFFF take one WORD. Larger ones are FFFF followed by a DWORD, so 70000 is
    // written FF FF 70 11 01 00.
    if (count < 0xFFFF) {
        *this << static_cast<WORD>(count);
    } else {
        *this << static_cast<WORD>(0xFFFF) << count;
    }
}

DWORD CArchive::ReadCount()
{
    WORD shortCount;
    *this >> shortCount;
    if (shortCount != 0xFFFF) return shortCount;
    DWORD count;
    *this >> count;
    return count;
}

void CArchive::WriteTag(DWORD index, bool isClass)
{
    // Class index 3 is written as 0x8003 and object index 3 as 0x0003. From 0x7FFF upward, the tag
    // is 0x7FFF followed by a DWORD with bit 31 marking a class.
    if (index < kBigObjectTag) {
        *this << static_cast<WORD>(isClass ? (kClassTag | index) : index);
    } else {
        *this << kBigObjectTag << static_cast<DWORD>(isClass ? (kBigClassTag | index) : index);
    }
}

void CArchive::WriteObject(const CObject* object)
{
    if (IsLoading()) Fail(CArchiveException::readOnly);
    if (!object) {
        *this << kNullTag;
        return;
    }
    // An object already written in this archive is written again only as its index.
    auto seenObject = m_storedIndexes.find(object);
    if (seenObject != m_storedIndexes.end()) {
        WriteTag(seenObject->second, false);
        return;
    }
    const CRuntimeClass* runtimeClass = object->GetRuntimeClass();
    if (!runtimeClass || !runtimeClass->m_lpszClassName) Fail(CArchiveException::badClass);

    auto seenClass = m_storedIndexes.find(runtimeClass);
    if (seenClass != m_storedIndexes.end()) {
        WriteTag(seenClass->second, true);
    } else {
        // A new class record is 0xFFFF, the schema WORD, the name length WORD and the name bytes.
        // The class takes the next index, and the object below takes the one after it.
        std::string_view name = runtimeClass->m_lpszClassName;
        if (name.size() > 0xFFFF || m_nextIndex > kMaxIndex) Fail(CArchiveException::genericException);
        *this << kNewClassTag << static_cast<WORD>(runtimeClass->m_wSchema) << static_cast<WORD>(name.size());
        Write(name.data(), static_cast<UINT>(name.size()));
        m_storedIndexes[runtimeClass] = m_nextIndex++;
    }
    if (m_nextIndex > kMaxIndex) Fail(CArchiveException::genericException);
    // The object's index is recorded before Serialize runs, so a nested write of the same object
    // becomes a reference instead of a new record.
    m_storedIndexes[object] = m_nextIndex++;
    const_cast<CObject*>(object)->Serialize(*this);
}

CObject* CArchive::ReadObject(const CRuntimeClass* expectedClass)
{
    if (IsStoring()) Fail(CArchiveException::writeOnly);
    return ReadTaggedObject(expectedClass);
}

CObject* CArchive::ReadTaggedObject(const CRuntimeClass* expectedClass)
{
    WORD tag;
    *this >> tag;
    DWORD objectTag;
    if (tag == kBigObjectTag) {
        *this >> objectTag;
    } else {
        // The class bit moves from bit 15 to bit 31, so 0x8003 becomes 0x80000003 and is read as
        // class index 3. The 0xFFFF tag is tested first, so the value computed from it here is
        // never used.
        objectTag = (static_cast<DWORD>(tag & kClassTag) << 16) | (tag & ~kClassTag);
    }

    const CRuntimeClass* runtimeClass = nullptr;
    UINT schema = 0;
    if (tag == kNewClassTag) {
        WORD classSchema;
        WORD nameLength;
        *this >> classSchema >> nameLength;
        std::string name(nameLength, '\0');
        if (nameLength > 0) ReadExactly(name.data(), nameLength);
        runtimeClass = CRuntimeClass::FromName(name);
        if (!runtimeClass) {
            CArchiveException error = MakeException(CArchiveException::badClass);
            error.m_strRecord = name;
            throw error;
        }
        // A class written with a newer schema than the registered one is refused. An equal or
        // older schema is passed on to Serialize through GetObjectSchema.
        if (classSchema > runtimeClass->m_wSchema) {
            CArchiveException error = MakeException(CArchiveException::badSchema);
            error.m_strRecord = runtimeClass->m_lpszClassName;
            error.m_schemaFound = classSchema;
            error.m_schemaKnown = runtimeClass->m_wSchema;
            throw error;
        }
        schema = classSchema;
        if (m_loaded.size() > kMaxIndex) Fail(CArchiveException::badIndex);
        // The class takes its place in m_loaded in the same order the writer assigned its index,
        // so later class tags point to it.
        m_loaded.push_back({runtimeClass, schema, nullptr});
    } else if (objectTag & kBigClassTag) {
        DWORD classIndex = objectTag & ~kBigClassTag;
        // The index must be a class entry already read. Index 0, an index past the end and an
        // object's entry all fail.
        if (classIndex == 0 || classIndex >= m_loaded.size() || !m_loaded[classIndex].runtimeClass)
            Fail(CArchiveException::badIndex);
        runtimeClass = m_loaded[classIndex].runtimeClass;
        schema = m_loaded[classIndex].schema;
    } else {
        // Tag 0 is the null pointer, and every other object index is refused as a back reference.
        if (objectTag == 0) return nullptr;
        // A second reference to an object read before. Each object read here belongs to
        // the one reference that brought it, so a shared one cannot be handed out twice.
        Fail(CArchiveException::badIndex);
    }

    // A caller asking for a specific class gets badClass for any other class, including a class
    // derived from it.
    if (expectedClass && runtimeClass != expectedClass) {
        CArchiveException error = MakeException(CArchiveException::badClass);
        error.m_strRecord = runtimeClass->m_lpszClassName;
        throw error;
    }
    std::unique_ptr<CObject> object(runtimeClass->CreateObject());
    if (!object) Fail(CArchiveException::badClass);
    if (m_loaded.size() > kMaxIndex) Fail(CArchiveException::badIndex);
    // The object's slot keeps m_loaded's indexes in step with the writer's, which gives each
    // object an index after its class.
    m_loaded.push_back({nullptr, 0, object.get()});

    // The outer record's schema and class are saved because Serialize may read nested objects,
    // which overwrite both values.
    UINT outerSchema = m_objectSchema;
    const char* outerClass = m_readingClass;
    m_objectSchema = schema;
    m_readingClass = runtimeClass->m_lpszClassName;
    object->Serialize(*this);   // a failure deletes the half-read object
    m_objectSchema = outerSchema;
    m_readingClass = outerClass;
    return object.release();
}

UINT CArchive::GetObjectSchema()
{
    UINT schema = m_objectSchema;
    // The schema can be read only once per object. A second call returns 0xFFFFFFFF, so a class
    // that asks twice sees that it already consumed the value.
    m_objectSchema = static_cast<UINT>(-1);
    return schema;
}
