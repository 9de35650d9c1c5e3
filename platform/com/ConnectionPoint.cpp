/*
 * Implements the source side of COM events: a container owns one ConnectionPoint per event
 * interface, each point keeps a list of advised sinks with their cookies, and Fire calls every
 * listed sink through IDispatch::Invoke. The two enumerator classes hand out copies of the
 * connection list or the point list, taken when they were made, so a later Advise or Unadvise does
 * not change what an existing enumerator yields. A ConnectionPoint has no reference count of its
 * own; AddRef and Release go to the container that owns it. AddConnectionPoint must run for an
 * event interface before FindConnectionPoint can return a point for it.
 */
#include "platform/com/ConnectionPoint.h"

#include <algorithm>
#include <new>

#include "platform/com/ComObject.h"

namespace leaf {

namespace {

// A snapshot of the connections at the time it was asked for.
class ConnectionEnumerator final : public ComObject<ConnectionEnumerator, IEnumConnections> {
public:
    // One connection as it stood when the snapshot was taken: the sink with its own reference, and
    // the cookie Advise gave it.
    struct Entry {
        ComPtr<IUnknown> sink;
        DWORD cookie;
    };
    ConnectionEnumerator(std::vector<Entry> entries, std::size_t position)
        : m_entries(std::move(entries)), m_position(position) {}

    HRESULT Next(ULONG count, CONNECTDATA* connections, ULONG* fetched) override {
        if (fetched != nullptr)
            *fetched = 0;
        if (count > 0 && connections == nullptr)
            return E_POINTER;
        // m_position never passes the size, so the subtraction does not wrap. With 3 entries,
        // position 1 and count 5, n is 2: two connections are filled, fetched is 2, position
        // becomes 3 and the result is S_FALSE.
        std::size_t n = std::min<std::size_t>(count, m_entries.size() - m_position);
        for (std::size_t i = 0; i < n; ++i) {
            const Entry& entry = m_entries[m_position + i];
            connections[i].pUnk = entry.sink.Get();
            // Each returned pUnk carries its own reference, which the caller releases.
            connections[i].pUnk->AddRef();
            connections[i].dwCookie = entry.cookie;
        }
        m_position += n;
        if (fetched != nullptr)
            *fetched = static_cast<ULONG>(n);
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override {
        // Skipping past the end stops at the end and reports S_FALSE, as Next does.
        std::size_t n = std::min<std::size_t>(count, m_entries.size() - m_position);
        m_position += n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        m_position = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumConnections** clone) override {
        if (clone == nullptr)
            return E_POINTER;
        // The copy gets its own vector and the same position, so the clone and this enumerator
        // advance independently.
        auto* copy = new (std::nothrow) ConnectionEnumerator(m_entries, m_position);
        *clone = copy;
        if (copy == nullptr)
            return E_OUTOFMEMORY;
        copy->AddRef();
        return S_OK;
    }

private:
    std::vector<Entry> m_entries;
    std::size_t m_position;
};

class PointEnumerator final : public ComObject<PointEnumerator, IEnumConnectionPoints> {
public:
    PointEnumerator(std::vector<ComPtr<IConnectionPoint>> points, std::size_t position)
        : m_points(std::move(points)), m_position(position) {}

    HRESULT Next(ULONG count, IConnectionPoint** points, ULONG* fetched) override {
        if (fetched != nullptr)
            *fetched = 0;
        if (count > 0 && points == nullptr)
            return E_POINTER;
        std::size_t n = std::min<std::size_t>(count, m_points.size() - m_position);
        for (std::size_t i = 0; i < n; ++i)
            m_points[m_position + i].CopyTo(&points[i]);
        m_position += n;
        if (fetched != nullptr)
            *fetched = static_cast<ULONG>(n);
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override {
        std::size_t n = std::min<std::size_t>(count, m_points.size() - m_position);
        m_position += n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        m_position = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumConnectionPoints** clone) override {
        if (clone == nullptr)
            return E_POINTER;
        auto* copy = new (std::nothrow) PointEnumerator(m_points, m_position);
        *clone = copy;
        if (copy == nullptr)
            return E_OUTOFMEMORY;
        copy->AddRef();
        return S_OK;
    }

private:
    std::vector<ComPtr<IConnectionPoint>> m_points;
    std::size_t m_position;
};

}  // namespace

// The point refers to its container without counting it, and lives as long as the container's list
// holds it.
ConnectionPoint::ConnectionPoint(IConnectionPointContainer& container, REFIID eventInterface)
    : m_container(container), m_eventInterface(eventInterface) {}

HRESULT ConnectionPoint::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    // Only IUnknown and IConnectionPoint are answered; the event interface itself is never handed
    // out by the point.
    if (riid != IID_IUnknown && riid != IID_IConnectionPoint)
        return E_NOINTERFACE;
    *object = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
}

// Counting through the container keeps the container alive while any client holds one of its
// points.
ULONG ConnectionPoint::AddRef() { return m_container.AddRef(); }

ULONG ConnectionPoint::Release() { return m_container.Release(); }

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid) {
    if (iid == nullptr)
        return E_POINTER;
    *iid = m_eventInterface;
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
    if (container == nullptr)
        return E_POINTER;
    *container = &m_container;
    m_container.AddRef();
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
    if (cookie == nullptr)
        return E_POINTER;
    *cookie = 0;
    if (sink == nullptr)
        return E_POINTER;
    ComPtr<IDispatch> events;
    // The sink is asked first for this point's event interface, then for plain IDispatch; a sink
    // offering neither is refused. The !events tests also refuse a sink that reports success but
    // returns no pointer.
    if (FAILED(sink->QueryInterface(m_eventInterface, events.ReceiveVoid())) || !events) {
        if (FAILED(sink->QueryInterface(IID_IDispatch, events.ReceiveVoid())) || !events)
            return CONNECT_E_CANNOTCONNECT;
    }
    if (m_nextCookie == 0)  // the cookies ran out after four billion connections
        return CONNECT_E_ADVISELIMIT;
    m_sinks.push_back(Sink{m_nextCookie, std::move(events)});
    *cookie = m_nextCookie++;
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
    // Cookies of listed sinks are distinct, since each Advise takes the next number, so the first
    // match is the only one.
    auto found = std::find_if(m_sinks.begin(), m_sinks.end(), [&](const Sink& s) { return s.cookie == cookie; });
    if (found == m_sinks.end())
        return CONNECT_E_NOCONNECTION;
    // Release the sink after it has left the list: its release may call back here.
    ComPtr<IDispatch> released = std::move(found->events);
    // released still holds the sink here and lets go of it only when the method returns, after the
    // erase.
    m_sinks.erase(found);
    return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** enumerator) {
    if (enumerator == nullptr)
        return E_POINTER;
    *enumerator = nullptr;
    // The list is copied now, so the enumerator still yields these connections after any of them
    // is unadvised.
    std::vector<ConnectionEnumerator::Entry> entries;
    for (const Sink& sink : m_sinks)
        entries.push_back({ComPtr<IUnknown>(sink.events.Get()), sink.cookie});
    auto* created = new (std::nothrow) ConnectionEnumerator(std::move(entries), 0);
    if (created == nullptr)
        return E_OUTOFMEMORY;
    created->AddRef();
    *enumerator = created;
    return S_OK;
}

bool ConnectionPoint::IsConnected(DWORD cookie) const {
    return std::any_of(m_sinks.begin(), m_sinks.end(), [&](const Sink& s) { return s.cookie == cookie; });
}

HRESULT ConnectionPoint::Fire(DISPID dispid, const std::vector<Variant>& arguments) {
    static_assert(sizeof(Variant) == sizeof(VARIANT), "a Variant is a VARIANT and nothing more");
    // The vector's storage is passed as a VARIANT array, which the equal sizes checked above
    // allow.
    return Fire(dispid, arguments.data(), arguments.size());
}

HRESULT ConnectionPoint::Fire(DISPID dispid, const VARIANT* arguments, std::size_t count) {
    if (m_sinks.empty())
        return S_OK;
    // Events have a few arguments: they are reversed on the stack.
    constexpr std::size_t kOnTheStack = 8;
    // Up to eight arguments use this array; more use the vector many, which stays empty otherwise.
    // With 10 arguments, many holds 10 slots and reversed points into it.
    VARIANT few[kOnTheStack];
    std::vector<VARIANT> many(count > kOnTheStack ? count : 0);
    VARIANT* reversed = count > kOnTheStack ? many.data() : few;
    // IDispatch::Invoke takes its arguments last first, so arguments[0] goes to the last slot.
    // These are plain struct copies; no VARIANT is copied deeply or cleared here.
    for (std::size_t i = 0; i < count; ++i)
        reversed[i] = arguments[count - 1 - i];
    auto invoke = [&](IDispatch& events) {
        // No named arguments are passed, and a call with no arguments passes a null array.
        DISPPARAMS params{count == 0 ? nullptr : reversed, nullptr, static_cast<UINT>(count), 0};
        // Each call's result lands in its own Variant, discarded when the call ends.
        Variant ignored;
        return events.Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &ignored, nullptr,
                             nullptr);
    };
    // Most sources have one sink, and some fire hundreds of thousands of events in a
    // run: the one sink is held for its call (its handler may unadvise it) and called.
    if (m_sinks.size() == 1) {
        const ComPtr<IDispatch> events = m_sinks.front().events;
        const HRESULT hr = invoke(*events);
        // A success code other than S_OK, such as S_FALSE, is reported as S_OK.
        return FAILED(hr) ? hr : S_OK;
    }
    // The sinks of this moment, held so that one unadvising another cannot free it
    // under the loop.
    const std::vector<Sink> sinks = m_sinks;
    HRESULT firstFailure = S_OK;
    for (const Sink& sink : sinks) {
        // A sink unadvised by an earlier handler during this loop is skipped, though the copy
        // still holds it.
        if (!IsConnected(sink.cookie))
            continue;
        const HRESULT hr = invoke(*sink.events);
        // Every sink is called even after a failure; only the first failure is returned.
        if (FAILED(hr) && SUCCEEDED(firstFailure))
            firstFailure = hr;
    }
    return firstFailure;
}

HRESULT ConnectionPointContainerImpl::EnumConnectionPoints(IEnumConnectionPoints** enumerator) {
    if (enumerator == nullptr)
        return E_POINTER;
    *enumerator = nullptr;
    std::vector<ComPtr<IConnectionPoint>> points;
    for (const auto& point : m_points)
        points.emplace_back(point.get());
    auto* created = new (std::nothrow) PointEnumerator(std::move(points), 0);
    if (created == nullptr)
        return E_OUTOFMEMORY;
    created->AddRef();
    *enumerator = created;
    return S_OK;
}

HRESULT ConnectionPointContainerImpl::FindConnectionPoint(REFIID riid, IConnectionPoint** point) {
    if (point == nullptr)
        return E_POINTER;
    *point = nullptr;
    ConnectionPoint* found = GetConnectionPoint(riid);
    if (found == nullptr)
        return CONNECT_E_NOCONNECTION;
    // The reference is counted on this container, since points count through it.
    found->AddRef();
    *point = found;
    return S_OK;
}

void ConnectionPointContainerImpl::AddConnectionPoint(REFIID eventInterface) {
    // A second call for the same interface leaves the existing point and its sinks untouched.
    if (GetConnectionPoint(eventInterface) == nullptr)
        m_points.push_back(std::make_unique<ConnectionPoint>(*this, eventInterface));
}

ConnectionPoint* ConnectionPointContainerImpl::GetConnectionPoint(REFIID eventInterface) const {
    // A linear search; AddConnectionPoint keeps event interfaces distinct, so at most one point
    // matches.
    for (const auto& point : m_points)
        if (point->EventInterface() == eventInterface)
            return point.get();
    return nullptr;
}

}  // namespace leaf
