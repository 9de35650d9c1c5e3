/*
 * Tests the event connection point of the registered test COM object. It covers advising and
 * unadvising sinks, what the container and the point report about each other, and refusing a sink
 * of the wrong interface. It also covers sinks that add or remove connections from inside an event
 * handler. RecordingSink turns each Invoke into a line of text so tests compare exact event
 * sequences. The fixture creates the object, looks up its event connection point and raises events
 * by calling the object's Fire method through DispatchDriver.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/DispatchDriver.h"
#include "platform/com/EnumVariant.h"
#include "tests/platform/com/ServerFixture.h"
#include "tests/platform/com/module/TestComIds.h"

namespace {

using namespace testcom;

// A sink that records every event as "dispid(arg, arg, ...)" and may run an action
// from inside a handler.
class RecordingSink final : public leaf::ComObject<RecordingSink, IDispatch> {
public:
    // Reports no type information; only Invoke is used by the source.
    HRESULT GetTypeInfoCount(UINT* count) override { *count = 0; return S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // DISPPARAMS stores arguments last-to-first, so counting down from cArgs prints them in
    // declared order, separated by ", ".
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        std::string text = std::to_string(id) + "(";
        for (UINT i = params->cArgs; i > 0; --i)
            text += leaf::Variant(params->rgvarg[i - 1]).ToUtf8() + (i > 1 ? ", " : "");
        events.push_back(text + ")");
        // Runs after the event is recorded, so a handler that disconnects sinks still leaves its
        // own event in the log.
        if (onEvent)
            onEvent();
        return S_OK;
    }

    std::vector<std::string> events;
    // Optional action run inside the handler; tests clear it after one use so it fires once.
    std::function<void()> onEvent;
};

// A COM object of another interface, used to check that Advise refuses it as a sink.
class NotASink final : public leaf::ComObject<NotASink, IEnumVARIANT> {
public:
    HRESULT Next(ULONG, VARIANT*, ULONG*) override { return E_NOTIMPL; }
    HRESULT Skip(ULONG) override { return E_NOTIMPL; }
    HRESULT Reset() override { return E_NOTIMPL; }
    HRESULT Clone(IEnumVARIANT**) override { return E_NOTIMPL; }
};

class ConnectionPointTest : public leaf::test::RegisteredServerTest {
protected:
    // The ASSERTs end the test early if the object lacks a connection point container or the event
    // connection point.
    void SetUp() override {
        RegisteredServerTest::SetUp();
        object = CreateTestObject();
        ASSERT_TRUE(object);
        leaf::ComPtr<IConnectionPointContainer> container = object.As<IConnectionPointContainer>();
        ASSERT_TRUE(container);
        ASSERT_EQ(container->FindConnectionPoint(DIID__DTestObjectEvents, point.Receive()), S_OK);
    }

    // The expected logs show Fire(n) raising dispid 1 with each index below n and its tick text,
    // then dispid 2 with n.
    void Fire(LONG count) { leaf::DispatchDriver(object).Invoke(DISPID_Fire, DISPATCH_METHOD, count); }

    leaf::ComPtr<IDispatch> object;
    leaf::ComPtr<IConnectionPoint> point;
};

TEST_F(ConnectionPointTest, SinksReceiveTheExactEventsInOrder) {
    leaf::ComPtr<RecordingSink> sink(new RecordingSink);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(static_cast<IDispatch*>(sink.Get()), &cookie), S_OK);
    // A successful Advise never returns cookie 0.
    EXPECT_NE(cookie, 0u);
    Fire(2);
    EXPECT_EQ(sink->events, (std::vector<std::string>{"1(0, tick 0)", "1(1, tick 1)", "2(2)"}));

    ASSERT_EQ(point->Unadvise(cookie), S_OK);
    // A cookie that was already unadvised is unknown to the point.
    EXPECT_EQ(point->Unadvise(cookie), CONNECT_E_NOCONNECTION);
    Fire(1);
    EXPECT_EQ(sink->events.size(), 3u) << "no events after unadvising";
}

TEST_F(ConnectionPointTest, ContainerAnswersOnlyItsEventInterface) {
    leaf::ComPtr<IConnectionPointContainer> container = object.As<IConnectionPointContainer>();
    leaf::ComPtr<IConnectionPoint> other;
    // Only the event interface has a connection point; the object's own dispatch interface does
    // not.
    EXPECT_EQ(container->FindConnectionPoint(DIID__DTestObject, other.Receive()), CONNECT_E_NOCONNECTION);
    IID iid{};
    EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, DIID__DTestObjectEvents);
    leaf::ComPtr<IConnectionPointContainer> back;
    ASSERT_EQ(point->GetConnectionPointContainer(back.Receive()), S_OK);
    // COM object identity is compared through IUnknown pointers, since both pointers must lead to
    // the same container.
    EXPECT_EQ(static_cast<IUnknown*>(back.Get()), static_cast<IUnknown*>(container.Get()));

    leaf::ComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(container->EnumConnectionPoints(points.Receive()), S_OK);
    IConnectionPoint* found[2] = {};
    ULONG fetched = 0;
    // Two points were asked for but only one exists, so Next returns S_FALSE with fetched set to
    // 1.
    EXPECT_EQ(points->Next(2, found, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(found[0], point.Get());
    // Next hands out a counted reference, which the caller must release.
    found[0]->Release();
}

TEST_F(ConnectionPointTest, SinksWithoutDispatchAreRefused) {
    leaf::ComPtr<NotASink> notSink(new NotASink);
    // Starts non-zero to show that a refused Advise resets the cookie to 0.
    DWORD cookie = 7;
    EXPECT_EQ(point->Advise(static_cast<IEnumVARIANT*>(notSink.Get()), &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(point->Advise(nullptr, &cookie), E_POINTER);
}

TEST_F(ConnectionPointTest, UnadvisingFromInsideAnEventStopsLaterEventsOnly) {
    leaf::ComPtr<RecordingSink> first(new RecordingSink);
    leaf::ComPtr<RecordingSink> second(new RecordingSink);
    DWORD firstCookie = 0, secondCookie = 0;
    ASSERT_EQ(point->Advise(static_cast<IDispatch*>(first.Get()), &firstCookie), S_OK);
    ASSERT_EQ(point->Advise(static_cast<IDispatch*>(second.Get()), &secondCookie), S_OK);
    // The first sink disconnects itself and the second on its first event; the second
    // must then hear nothing, not even the event in progress.
    first->onEvent = [&] {
        point->Unadvise(firstCookie);
        point->Unadvise(secondCookie);
        first->onEvent = nullptr;
    };
    Fire(3);
    EXPECT_EQ(first->events, (std::vector<std::string>{"1(0, tick 0)"}));
    EXPECT_TRUE(second->events.empty());
}

// However many sinks a source has, one that disconnects the others and drops the last
// references to them leaves the event in progress with nothing freed under it, and the
// others hear nothing more.
TEST_F(ConnectionPointTest, ASinkDroppingTheOthersMidEventFreesNothingInUse) {
    // Sink lists of several sizes, so the removed sinks sit before the last one in lists of
    // different lengths.
    for (const size_t count : {1u, 2u, 4u, 5u, 9u}) {
        std::vector<leaf::ComPtr<RecordingSink>> sinks;
        std::vector<DWORD> cookies(count, 0);
        for (size_t i = 0; i < count; ++i) {
            sinks.emplace_back(new RecordingSink);
            ASSERT_EQ(point->Advise(static_cast<IDispatch*>(sinks[i].Get()), &cookies[i]), S_OK);
        }
        // The last sink hears the first event and then drops every other sink.
        RecordingSink* last = sinks.back().Get();
        // Holds the last sink alive, because sinks.clear() inside its own handler would otherwise
        // drop the test's reference to the object running that handler.
        leaf::ComPtr<RecordingSink> keepLast = sinks.back();
        last->onEvent = [&] {
            for (size_t i = 0; i + 1 < count; ++i)
                point->Unadvise(cookies[i]);
            // Drops the test's references to the other sinks, which were unadvised just before.
            sinks.clear();
            last->onEvent = nullptr;
        };
        Fire(1);
        // The last sink stays connected, so it hears both events of Fire(1).
        EXPECT_EQ(last->events, (std::vector<std::string>{"1(0, tick 0)", "2(1)"})) << count;
        // The last sink's connection survives the others being removed.
        EXPECT_EQ(point->Unadvise(cookies.back()), S_OK) << count;
    }
}

TEST_F(ConnectionPointTest, AdvisingFromInsideAnEventHearsTheNextEvent) {
    leaf::ComPtr<RecordingSink> first(new RecordingSink);
    leaf::ComPtr<RecordingSink> late(new RecordingSink);
    DWORD cookie = 0, lateCookie = 0;
    ASSERT_EQ(point->Advise(static_cast<IDispatch*>(first.Get()), &cookie), S_OK);
    first->onEvent = [&] {
        // Advised during the first event of Fire(2), so the late sink hears only the second and
        // third events.
        point->Advise(static_cast<IDispatch*>(late.Get()), &lateCookie);
        first->onEvent = nullptr;
    };
    Fire(2);
    EXPECT_EQ(first->events.size(), 3u);
    EXPECT_EQ(late->events, (std::vector<std::string>{"1(1, tick 1)", "2(2)"}));

    leaf::ComPtr<IEnumConnections> connections;
    ASSERT_EQ(point->EnumConnections(connections.Receive()), S_OK);
    CONNECTDATA data[3] = {};
    ULONG fetched = 0;
    // Three slots are asked for but only two connections exist, listed in the order they were
    // advised.
    EXPECT_EQ(connections->Next(3, data, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(data[0].dwCookie, cookie);
    EXPECT_EQ(data[1].dwCookie, lateCookie);
    for (ULONG i = 0; i < fetched; ++i)
        data[i].pUnk->Release();
}

TEST_F(ConnectionPointTest, ConnectedSinksAreReleasedWithTheSource) {
    leaf::ComPtr<RecordingSink> sink(new RecordingSink);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(static_cast<IDispatch*>(sink.Get()), &cookie), S_OK);
    // Releasing the point and the object destroys the source, which must release its connected
    // sinks.
    point = nullptr;
    object = nullptr;
    // Only our own reference is left: the source let go of the sink when it died.
    EXPECT_EQ(sink->AddRef(), 2u);
    sink->Release();
}

}  // namespace
