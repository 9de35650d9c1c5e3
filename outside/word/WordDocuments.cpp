/*
 * Serves the scripting interface of the open-documents collection. The collection is described
 * with five members and their parameters, each member id is bound to a CWordDocuments method, and
 * those methods work on the session's shared documents vector after CheckRunning. Add and Open
 * append new CWordDocument objects, and Open first rejects missing, special or non-Word files.
 * Item finds a document by 1-based number or by name, Count reports how many are open, and Close
 * empties the list.
 */
#include "outside/word/WordDocuments.h"

#include <filesystem>

#include "outside/word/DocxPackage.h"
#include "outside/word/WordDocument.h"
#include "outside/word/WordServer.h"
#include "platform/base/File.h"
#include "platform/base/FileKind.h"

namespace wordstub {

namespace {

const leaf::DispInterfaceDescription& DocumentsInterface() {
    // The lambda makes a VT_VARIANT parameter whose third field is true. Every parameter it builds
    // comes after the required ones.
    auto optional = [](const char* name) { return leaf::ParamDescription{name, VT_VARIANT, true}; };
    // The description is built once, on the first call, and shared by every later caller.
    static const leaf::DispInterfaceDescription description{
        "Documents",
        leaf::MakeGuid("{6E3D2A7B-51C4-4F0E-9B8A-2C7D1E4F6A99}"),
        "The open documents",
        {{"Item", dispid::CollectionItem, leaf::MemberKind::Method, VT_DISPATCH, {{"Index", VT_VARIANT}}},
         {"Count", dispid::CollectionCount, leaf::MemberKind::PropertyGet, VT_I4},
         {"Add", dispid::DocumentsAdd, leaf::MemberKind::Method, VT_DISPATCH,
          {optional("Template"), optional("NewTemplate"), optional("DocumentType"), optional("Visible")}},
         {"Open", dispid::DocumentsOpen, leaf::MemberKind::Method, VT_DISPATCH,
          {{"FileName", VT_BSTR}, optional("ConfirmConversions"), optional("ReadOnly"),
           optional("AddToRecentFiles"), optional("PasswordDocument"), optional("PasswordTemplate"),
           optional("Revert"), optional("WritePasswordDocument"), optional("WritePasswordTemplate"),
           optional("Format"), optional("Encoding"), optional("Visible")}},
         {"Close", dispid::DocumentsClose, leaf::MemberKind::Method, VT_EMPTY,
          {optional("SaveChanges"), optional("OriginalFormat"), optional("RouteDocument")}}}};
    return description;
}

}  // namespace

const leaf::DispatchTable<CWordDocuments>& CWordDocuments::GetDispatchTable() {
    using K = leaf::MemberKind;
    // Each entry pairs one of the five member ids in DocumentsInterface with its kind and the
    // method that runs it. A member listed in the description but not here would have no method
    // bound to it.
    static const leaf::DispatchTable<CWordDocuments> table(
        DocumentsInterface(), {{dispid::CollectionItem, K::Method, &CWordDocuments::Item},
                               {dispid::CollectionCount, K::PropertyGet, &CWordDocuments::Count},
                               {dispid::DocumentsAdd, K::Method, &CWordDocuments::Add},
                               {dispid::DocumentsOpen, K::Method, &CWordDocuments::Open},
                               {dispid::DocumentsClose, K::Method, &CWordDocuments::Close}});
    return table;
}

leaf::Variant CWordDocuments::Count(const leaf::DispatchArguments&) {
    m_session->CheckRunning();
    // The vector size is narrowed to LONG because the member is declared as VT_I4.
    return leaf::Variant(static_cast<LONG>(m_session->documents.size()));
}

leaf::Variant CWordDocuments::Item(const leaf::DispatchArguments& arguments) {
    m_session->CheckRunning();
    leaf::Variant index;
    leaf::Variant number;
    // VariantCopyInd dereferences a by-reference argument first. Strings are kept out of the
    // numeric path, so "2" is looked up as a name, not as the second document. Numbers are
    // 1-based: with three documents, index 3 returns documents[2], while 0 and 4 fall through to
    // the error below.
    if (SUCCEEDED(VariantCopyInd(&index, &arguments[0])) && index.vt != VT_BSTR &&
        SUCCEEDED(VariantChangeType(&number, &index, 0, VT_I4)) && number.lVal >= 1 &&
        static_cast<std::size_t>(number.lVal) <= m_session->documents.size())
        return leaf::Variant(static_cast<IDispatch*>(m_session->documents[number.lVal - 1].Get()));
    if (index.vt == VT_BSTR) {
        std::string name = index.ToUtf8();
        // A name matches, ignoring case, either the file name alone or the full stored path. For a
        // document at /data/a.docx, both "A.DOCX" and "/data/a.docx" find it, and the first match
        // in list order wins.
        for (const leaf::ComPtr<CWordDocument>& document : m_session->documents)
            if (leaf::CompareNoCase(std::filesystem::path(document->Path()).filename().string(), name) == 0 ||
                leaf::CompareNoCase(document->Path(), name) == 0)
                return leaf::Variant(static_cast<IDispatch*>(document.Get()));
    }
    throw leaf::AutomationException(kWordErrorBadIndex, "The requested member of the collection does not exist.",
                                    "Word");
}

leaf::Variant CWordDocuments::Add(const leaf::DispatchArguments&) {
    m_session->CheckRunning();
    // A new document has an empty path. The session's vector keeps a reference through its ComPtr,
    // so the returned dispatch pointer stays valid while the document is listed.
    leaf::ComPtr<CWordDocument> document(new CWordDocument(m_session, std::string()));
    m_session->documents.push_back(document);
    return leaf::Variant(static_cast<IDispatch*>(document.Get()));
}

leaf::Variant CWordDocuments::Open(const leaf::DispatchArguments& arguments) {
    m_session->CheckRunning();
    // Only FileName, the first argument, is read. The optional arguments are accepted but do not
    // change what happens.
    std::string path = arguments.Utf8(0);
    CFileStatus status;
    // An empty name, a path the status call cannot find, and a directory all give the same
    // file-not-found error.
    if (path.empty() || !CFile::GetStatus(path.c_str(), status) || (status.m_attribute & CFile::directory) != 0)
        throw leaf::AutomationException(kWordErrorFileNotFound, "This file could not be found.\n(" + path + ")",
                                        "Word");
    // The document is read from the spelling found on disk.
    std::string found = status.m_szFullName.IsEmpty() ? path : status.m_szFullName.str();
    // A FIFO or device is no document: reading it could wait for ever, or act on a device.
    if (leaf::KindOfFile(found) == leaf::FileKind::Special)
        throw leaf::AutomationException(kWordErrorCommandFailed,
                                        "This file could not be opened: it is not a regular file.\n(" + path + ")",
                                        "Word");
    // A file that is no Word document (random bytes, a package that inflates beyond any
    // document) is refused before anything converts it.
    const std::string why = WhyNotAWordDocument(found);
    // An empty reason means the file passed the check, and only then is a document object created
    // for it.
    if (!why.empty())
        throw leaf::AutomationException(kWordErrorCommandFailed,
                                        "This file could not be opened: " + why + "\n(" + path + ")", "Word");
    leaf::ComPtr<CWordDocument> document(new CWordDocument(m_session, found));
    m_session->documents.push_back(document);
    return leaf::Variant(static_cast<IDispatch*>(document.Get()));
}

leaf::Variant CWordDocuments::Close(const leaf::DispatchArguments&) {
    m_session->CheckRunning();
    // Every document is dropped from the session at once, whatever arguments are passed.
    m_session->documents.clear();
    return leaf::Variant();
}

}  // namespace wordstub
