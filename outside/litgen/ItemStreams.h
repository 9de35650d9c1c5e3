#pragma once

// The stream objects the writer hands out, one per item: CMarkupStream (the package,
// read into the package model, and HTML documents, written as XHTML, element by
// element), CCssStream (style sheets, bytes) and CBinaryStream (every other item, bytes).
// Each keeps its writer alive and writes into the item record that the writer shares
// with it.

#include <memory>
#include <string>

#include "outside/litgen/EBookItem.h"
#include "outside/litgen/PackageManifest.h"
#include "outside/litgen/XhtmlSerializer.h"
#include "platform/com/ComObject.h"
#include "sdk/compiler/EBookCompiler.h"

class CEBookWriter;

// An element of a markup stream. A page makes one per element: the stream hands out the
// same object again once its encoder has let go of it (only the stream still holds it),
// so that its name and attributes are written into the room the last element's took.
class CMarkupElement final : public leaf::ComObject<CMarkupElement, IMarkupElement> {
public:
    HRESULT SetName(LPCOLESTR name, LONG length) override;
    HRESULT AddAttribute(LPCOLESTR name, LONG nameLength, LPCOLESTR value, LONG valueLength) override;

    const std::u16string& Name() const { return m_name; }
    CXhtmlSerializer::AttributeList Attributes() const { return {m_attributes.data(), m_count}; }

    // Whether nobody but the stream holding it holds it any more.
    bool HeldOnlyByItsStream() const { return RefCount() == 1; }
    // Forgets the name and attributes, keeping their room for the next element.
    void Clear();

private:
    std::u16string m_name;
    CXhtmlSerializer::Attributes m_attributes;  // the first m_count are this element's
    size_t m_count = 0;
};

class CMarkupStream final : public leaf::ComObject<CMarkupStream, IMarkupStream> {
public:
    // The package stream reads the manifest as its elements arrive.
    CMarkupStream(CEBookWriter* writer, std::shared_ptr<CEBookItem> item);

    HRESULT GetId(BSTR* id) override;
    HRESULT GetUrl(BSTR* url) override;
    HRESULT GetMediaType(BSTR* mediaType) override;
    HRESULT CreateElement(IUnknown** element) override;
    HRESULT StartElement(IMarkupElement* element, BOOL hasContent) override;
    HRESULT WriteText(LPCOLESTR text, LONG count) override;
    HRESULT EndElement() override;
    HRESULT WriteComment(LPCOLESTR text, LONG count) override;
    HRESULT End() override;

private:
    // E_UNEXPECTED (reported) when the stream has ended.
    HRESULT CheckOpen();
    bool IsPackage() const { return m_item->kind == CEBookItem::Kind::Package; }

    // Ends the elements still open (reported), writes the page and reports what had to
    // change to make it valid XHTML.
    void FinishPage();

    leaf::ComPtr<CEBookWriter> m_writer;
    std::shared_ptr<CEBookItem> m_item;
    std::unique_ptr<CXhtmlSerializer> m_page;  // HTML documents
    leaf::ComPtr<CMarkupElement> m_lastElement;  // made last, handed out again once let go
    CPackageManifest m_manifest;               // the package
    size_t m_packageDepth = 0;                 // the package's open elements
};

class CCssStream final : public leaf::ComObject<CCssStream, ICssStream> {
public:
    CCssStream(CEBookWriter* writer, std::shared_ptr<CEBookItem> item);

    HRESULT GetId(BSTR* id) override;
    HRESULT GetUrl(BSTR* url) override;
    HRESULT GetMediaType(BSTR* mediaType) override;
    HRESULT Write(const char* bytes, LONG length, LONG* written) override;
    HRESULT End() override;

private:
    leaf::ComPtr<CEBookWriter> m_writer;
    std::shared_ptr<CEBookItem> m_item;
};

class CBinaryStream final : public leaf::ComObject<CBinaryStream, IBinaryStream> {
public:
    CBinaryStream(CEBookWriter* writer, std::shared_ptr<CEBookItem> item);
    ~CBinaryStream() override;

    HRESULT GetId(BSTR* id) override;
    HRESULT GetUrl(BSTR* url) override;
    HRESULT GetMediaType(BSTR* mediaType) override;
    HRESULT Write(const void* bytes, LONG length, LONG* written) override;

private:
    leaf::ComPtr<CEBookWriter> m_writer;
    std::shared_ptr<CEBookItem> m_item;
};
