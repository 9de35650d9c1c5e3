#include "sdk/compiler/PagesEncodedAhead.h"

#include <algorithm>

namespace {

// A spare recording is kept while it holds at most this many times what its last page
// needed, or at most this many bytes whatever the page: the room a page of ordinary
// size leaves is reused, the room an unusually large page left is not kept for good.
constexpr size_t kSpareRoomPerNeed = 4;
constexpr size_t kSpareRoomAlwaysKept = size_t{1} << 20;

}  // namespace

CPagesEncodedAhead::CPagesEncodedAhead(std::shared_ptr<const CPageEncoding> encoding,
                                       const std::vector<CString>& pages, size_t workers, size_t window)
    : m_sparesKept(std::max<size_t>(workers, 1)), m_pool(workers, window) {
    for (const CString& path : pages) {
        const size_t key = m_keys.size();
        if (!m_keys.emplace(path.str(), key).second)
            continue;  // a page named twice is encoded once
        m_pool.Submit(key, [this, encoding, path](size_t, const std::atomic<bool>& stop) {
            auto page = std::make_unique<Page>();
            page->recording = SpareRecording(stop);
            CMarkupCallRecording& recording = *page->recording;
            page->result = encoding->Encode(path, recording.Stream(), &recording.Host(), recording.LineOut());
            return page;
        });
    }
}

std::unique_ptr<CPagesEncodedAhead::Page> CPagesEncodedAhead::Take(const CString& path) {
    auto found = m_keys.find(path.str());
    if (found == m_keys.end() || found->second < m_next)
        return nullptr;
    m_next = found->second + 1;
    std::unique_ptr<Page> page = m_pool.Take(found->second);
    if (page && !page->recording->IsComplete()) {
        GiveBack(std::move(page->recording));
        return nullptr;
    }
    return page;
}

void CPagesEncodedAhead::GiveBack(std::unique_ptr<CMarkupCallRecording> recording) {
    if (!recording ||
        recording->CapacityBytes() > std::max(kSpareRoomAlwaysKept, kSpareRoomPerNeed * recording->UsedBytes()))
        return;
    std::lock_guard lock(m_sparesMutex);
    if (m_spares.size() < m_sparesKept)
        m_spares.push_back(std::move(recording));
}

std::unique_ptr<CMarkupCallRecording> CPagesEncodedAhead::SpareRecording(const std::atomic<bool>& stop) {
    std::unique_ptr<CMarkupCallRecording> recording;
    {
        std::lock_guard lock(m_sparesMutex);
        if (!m_spares.empty()) {
            recording = std::move(m_spares.back());
            m_spares.pop_back();
        }
    }
    if (!recording)
        return std::make_unique<CMarkupCallRecording>(stop);
    recording->Clear();
    return recording;
}
