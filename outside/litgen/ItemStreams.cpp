/*
 * Implements the streams through which the control writes each e-book item, plus the reusable
 * element object that carries an element's name and attributes. Markup streams feed a page
 * serializer for pages, or the package manifest for the package. Style-sheet and binary streams
 * append raw bytes to the item's content. Each stream sets its item to Streaming when made and
 * Ended at End. After End, any write is reported as an error and refused, and a second End as
 * well. At End, a page's results are copied into the item before the writer is told through
 * OnItemEnded; the package goes to OnPackageEnded instead.
 */
#include "outside/litgen/ItemStreams.h"

#include <utility>
#include <vector>

#include "outside/litgen/EBookWriter.h"
#include "outside/litgen/LitGenMessages.h"
#include "platform/base/TextEncoding.h"

namespace {

// The BSTR is detached, so the caller owns it; a null result is reported as E_OUTOFMEMORY.
HRESULT ReturnText(const std::string& text, BSTR* out) {
    if (out == nullptr)
        return E_POINTER;
    *out = leaf::Bstr::FromUtf8(text).Detach();
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Copies the units, so the result outlives the caller's buffer. A null text or non-positive length
// gives an empty string.
std::u16string Units(LPCOLESTR text, LONG length) {
    if (text == nullptr || length <= 0)
        return {};
    return std::u16string(text, static_cast<size_t>(length));
}

std::string ItemUrl(const CEBookWriter& writer, const CEBookItem& item) {
    const std::string path = writer.WorkCopyPath(item);
    return path.empty() ? std::string() : "file://" + path;
}

// What making a page valid changed, each kind that it changed in a clause of its own.
// (Text the markup scanner took for a tag never reaches the writer: nothing is said of it.)
std::string DescribeChanges(const CXhtmlSerializer::Changes& changes) {
    // The clauses are listed in this order, and only counts above zero are said.
    const std::pair<size_t, const char*> clauses[] = {
        {changes.elements, " element(s) were written as a plain div or span or left out"},
        {changes.attributes, " attribute(s) are kept only as data attributes"},
        {changes.links, " link(s) and picture(s) that name nothing in the e-book were turned into text"},
        {changes.characters, " character(s) that XML does not allow were replaced"},
        {changes.styles, " style declaration(s) of direction or unicode-bidi, which EPUB does not allow, were taken "
                         "out with the text direction they set"},
        {changes.styleRules, " style rule(s) that readers of EPUB cannot read were left out"},
        {changes.heldText, " run(s) of text that came as the content of an element that holds none (such as an embed "
                           "left open, after which the rest of a page comes as text) were kept as text, markup in "
                           "them included"},
    };
    std::vector<std::string> said;
    for (const auto& [count, clause] : clauses)
        if (count > 0)
            said.push_back(std::to_string(count) + clause);
    std::string text;
    for (size_t i = 0; i < said.size(); ++i)
        text += (i == 0 ? "" : i + 1 == said.size() ? ", and " : ", ") + said[i];
    return text;
}

// Reports the error and returns E_UNEXPECTED for every stream kind.
HRESULT WrittenAfterEnd(CEBookWriter& writer, const CEBookItem& item) {
    writer.Report(kCompilerError, litgen::kMsgWriteAfterEnd,
                  "The stream of \"" + writer.WorkCopyPath(item) + "\" was written after its end.");
    return E_UNEXPECTED;
}

}  // namespace

// ---------------------------------------------------------------- element

HRESULT CMarkupElement::SetName(LPCOLESTR name, LONG length) {
    // An element must have a non-empty name; an attribute name, unlike this, may be empty.
    if (name == nullptr || length <= 0)
        return E_INVALIDARG;
    m_name.assign(name, static_cast<size_t>(length));
    return S_OK;
}

HRESULT CMarkupElement::AddAttribute(LPCOLESTR name, LONG nameLength, LPCOLESTR value, LONG valueLength) {
    if (name == nullptr || nameLength < 0 || valueLength < 0 || (value == nullptr && valueLength > 0))
        return E_INVALIDARG;
    // Slots past m_count are kept from earlier use, so a cleared element reuses its strings'
    // storage. The vector grows only when every slot is in use.
    if (m_count == m_attributes.size())
        m_attributes.emplace_back();
    auto& [attributeName, attributeValue] = m_attributes[m_count++];
    attributeName.assign(name, static_cast<size_t>(nameLength));
    if (valueLength > 0)
        attributeValue.assign(value, static_cast<size_t>(valueLength));
    else
        attributeValue.clear();
    return S_OK;
}

// Clear only resets the count and keeps the attribute strings for reuse.
void CMarkupElement::Clear() {
    m_name.clear();
    m_count = 0;
}

// ---------------------------------------------------------------- markup stream

CMarkupStream::CMarkupStream(CEBookWriter* writer, std::shared_ptr<CEBookItem> item)
    : m_writer(writer), m_item(std::move(item)) {
    // Only a non-package item gets a page serializer; the package's markup goes to m_manifest, so
    // m_page stays empty for it.
    m_item->state = CEBookItem::State::Streaming;
    if (!IsPackage())
        m_page = m_writer->CreatePageSerializer(*m_item);
}

HRESULT CMarkupStream::GetId(BSTR* id) { return ReturnText(m_item->id, id); }
HRESULT CMarkupStream::GetUrl(BSTR* url) { return ReturnText(ItemUrl(*m_writer, *m_item), url); }
HRESULT CMarkupStream::GetMediaType(BSTR* mediaType) { return ReturnText(m_item->mediaType, mediaType); }

// Every writing call checks this first, so nothing reaches the serializer or manifest after End.
HRESULT CMarkupStream::CheckOpen() {
    return m_item->state == CEBookItem::State::Ended ? WrittenAfterEnd(*m_writer, *m_item) : S_OK;
}

HRESULT CMarkupStream::CreateElement(IUnknown** element) {
    if (element == nullptr)
        return E_POINTER;
    *element = nullptr;
    // *element was set to null above, so the caller gets null on failure.
    if (HRESULT hr = CheckOpen(); FAILED(hr))
        return hr;
    // When the caller has released the last element, it is cleared and handed out again instead of
    // allocating a new one for each tag.
    if (m_lastElement && m_lastElement->HeldOnlyByItsStream())
        m_lastElement->Clear();
    else
        m_lastElement = leaf::ComPtr<CMarkupElement>(new CMarkupElement());
    *element = static_cast<IMarkupElement*>(m_lastElement.Get());
    (*element)->AddRef();
    return S_OK;
}

HRESULT CMarkupStream::StartElement(IMarkupElement* element, BOOL hasContent) {
    if (HRESULT hr = CheckOpen(); FAILED(hr))
        return hr;
    // Only elements this stream created carry their data.
    auto* ours = dynamic_cast<CMarkupElement*>(element);
    if (ours == nullptr || ours->Name().empty())
        return E_INVALIDARG;
    // The package depth counts only elements with content; an empty element needs no EndElement.
    if (IsPackage()) {
        m_manifest.OnStartElement(ours->Name(), ours->Attributes(), hasContent != FALSE);
        if (hasContent)
            ++m_packageDepth;
    } else {
        m_page->StartElement(ours->Name(), ours->Attributes(), hasContent != FALSE);
    }
    return S_OK;
}

HRESULT CMarkupStream::WriteText(LPCOLESTR text, LONG count) {
    if (HRESULT hr = CheckOpen(); FAILED(hr))
        return hr;
    if (count < 0 || (text == nullptr && count > 0))
        return E_INVALIDARG;
    // A zero count gives an empty view, so a null text is never read.
    const std::u16string_view units = count > 0 ? std::u16string_view(text, static_cast<size_t>(count)) : std::u16string_view();
    if (IsPackage())
        m_manifest.OnText(units);
    else
        m_page->WriteText(units);
    return S_OK;
}

HRESULT CMarkupStream::EndElement() {
    if (HRESULT hr = CheckOpen(); FAILED(hr))
        return hr;
    // For the package, an end with depth zero is stray; for a page, the serializer says whether an
    // element was open.
    const bool ended = IsPackage() ? m_packageDepth > 0 : m_page->EndElement();
    if (!ended) {
        m_writer->Report(kCompilerError, litgen::kMsgStrayEndElement,
                         "The markup of \"" + m_writer->WorkCopyPath(*m_item) + "\" ends an element that was never started.");
        return E_UNEXPECTED;
    }
    // The depth is lowered only after the check, so it never goes below zero.
    if (IsPackage()) {
        --m_packageDepth;
        m_manifest.OnEndElement();
    }
    return S_OK;
}

HRESULT CMarkupStream::WriteComment(LPCOLESTR text, LONG count) {
    if (HRESULT hr = CheckOpen(); FAILED(hr))
        return hr;
    if (count < 0 || (text == nullptr && count > 0))
        return E_INVALIDARG;
    // Comments in the package's markup are dropped; only pages keep them.
    if (!IsPackage())
        m_page->WriteComment(Units(text, count));
    return S_OK;
}

HRESULT CMarkupStream::End() {
    if (m_item->state == CEBookItem::State::Ended) {
        m_writer->Report(kCompilerError, litgen::kMsgEndedTwice,
                         "The stream of \"" + m_writer->WorkCopyPath(*m_item) + "\" was ended twice.");
        return E_UNEXPECTED;
    }
    // Elements left open are warned about, not refused.
    const size_t open = IsPackage() ? m_packageDepth : m_page->OpenElementCount();
    if (open > 0)
        m_writer->Report(kCompilerWarning, litgen::kMsgUnclosedElements,
                         "The markup of \"" + m_writer->WorkCopyPath(*m_item) + "\" ended with " + std::to_string(open) +
                             " element(s) still open; they were closed.");
    // The state is set before the hand-off, so any later call sees the stream as ended.
    m_item->state = CEBookItem::State::Ended;
    if (IsPackage()) {
        // Closes the open package elements one by one, so the manifest sees a balanced element
        // tree.
        while (m_packageDepth > 0) {
            --m_packageDepth;
            m_manifest.OnEndElement();
        }
        // The manifest is moved to the writer, and the writer's result is the stream's result.
        return m_writer->OnPackageEnded(std::move(m_manifest));
    }
    // The page's results must be stored in the item before OnItemEnded tells the writer.
    FinishPage();
    m_writer->OnItemEnded(*m_item);
    return S_OK;
}

void CMarkupStream::FinishPage() {
    // Copies everything the writer needs from the serializer into the item, because the serializer
    // is freed at the end of this method.
    m_item->content = m_page->Finish();
    m_item->title = m_page->Title();
    m_item->scripted = m_page->HasScript();
    m_item->svg = m_page->HasSvg();
    m_item->mathMl = m_page->HasMathMl();
    m_item->ids = CPageIds(m_page->Ids());
    // Fragment links are checked for every page; the links themselves are kept only for items the
    // writer asks for.
    m_writer->CheckFragmentLinks(*m_item, m_page->FragmentLinks());
    if (m_writer->KeepsLinksOf(*m_item))
        m_item->links = m_page->Links();
    const CXhtmlSerializer::Changes& changes = m_page->GetChanges();
    // A single warning covers all repairs, worded by DescribeChanges.
    if (changes.Total() > 0)
        m_writer->Report(kCompilerWarning, litgen::kMsgMadeValid,
                         "The markup of \"" + m_item->href + "\" was not valid XHTML; to make it valid, " +
                             DescribeChanges(changes) + ".");
    // Freeing the serializer here is covered by End's check for Ended, which runs before m_page is
    // used again.
    m_page.reset();
}

// ---------------------------------------------------------------- style-sheet stream

CCssStream::CCssStream(CEBookWriter* writer, std::shared_ptr<CEBookItem> item)
    : m_writer(writer), m_item(std::move(item)) {
    m_item->state = CEBookItem::State::Streaming;
}

HRESULT CCssStream::GetId(BSTR* id) { return ReturnText(m_item->id, id); }
HRESULT CCssStream::GetUrl(BSTR* url) { return ReturnText(ItemUrl(*m_writer, *m_item), url); }
HRESULT CCssStream::GetMediaType(BSTR* mediaType) { return ReturnText(m_item->mediaType, mediaType); }

// written is zeroed first, so a refused call reports no bytes written.
HRESULT CCssStream::Write(const char* bytes, LONG length, LONG* written) {
    if (written != nullptr)
        *written = 0;
    if (m_item->state == CEBookItem::State::Ended)
        return WrittenAfterEnd(*m_writer, *m_item);
    if (length < 0 || (bytes == nullptr && length > 0))
        return E_INVALIDARG;
    // The bytes are kept as they come, with no decoding.
    m_item->content.append(bytes, static_cast<size_t>(length));
    if (written != nullptr)
        *written = length;
    return S_OK;
}

HRESULT CCssStream::End() {
    if (m_item->state == CEBookItem::State::Ended) {
        m_writer->Report(kCompilerError, litgen::kMsgEndedTwice,
                         "The stream of \"" + m_writer->WorkCopyPath(*m_item) + "\" was ended twice.");
        return E_UNEXPECTED;
    }
    // Unlike a page, a style sheet needs no finishing before the writer is told.
    m_item->state = CEBookItem::State::Ended;
    m_writer->OnItemEnded(*m_item);
    return S_OK;
}

// ---------------------------------------------------------------- binary stream

CBinaryStream::CBinaryStream(CEBookWriter* writer, std::shared_ptr<CEBookItem> item)
    : m_writer(writer), m_item(std::move(item)) {
    m_item->state = CEBookItem::State::Streaming;
}

// The writer is told when the stream object is destroyed, whether or not End was called.
CBinaryStream::~CBinaryStream() { m_writer->OnBinaryReleased(*m_item); }

HRESULT CBinaryStream::GetId(BSTR* id) { return ReturnText(m_item->id, id); }
HRESULT CBinaryStream::GetUrl(BSTR* url) { return ReturnText(ItemUrl(*m_writer, *m_item), url); }
HRESULT CBinaryStream::GetMediaType(BSTR* mediaType) { return ReturnText(m_item->mediaType, mediaType); }

HRESULT CBinaryStream::Write(const void* bytes, LONG length, LONG* written) {
    if (written != nullptr)
        *written = 0;
    if (m_item->state == CEBookItem::State::Ended)
        return WrittenAfterEnd(*m_writer, *m_item);
    if (length < 0 || (bytes == nullptr && length > 0))
        return E_INVALIDARG;
    // A picture the writer converted holds its PNG already.
    if (!m_item->convertedToPng)
        m_item->content.append(static_cast<const char*>(bytes), static_cast<size_t>(length));
    // written reports the full length even when the bytes were discarded for a converted picture.
    if (written != nullptr)
        *written = length;
    return S_OK;
}
