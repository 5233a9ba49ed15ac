// A fault on an open serial line reaches whoever the factory was told of,
// with its event number; polling a quiet line is no fault.

#include <gtest/gtest.h>

#include <memory>

#include "platform/QtSerialLink.h"
#include "sim/sc/PtyServer.h"

namespace {

TEST(QtSerialLinkErrors, AVanishedLineIsReportedAsAnEventAboveOneThousand) {
    auto server = std::make_unique<PtyServer>();
    QString error;
    ASSERT_TRUE(server->Open(&error)) << error.toStdString();
    QtSerialLinkFactory factory({{1, server->SlavePath()}});
    std::vector<int> events;
    factory.SetErrorEvent([&events](int eventNumber) { events.push_back(eventNumber); });
    std::unique_ptr<SerialLink> link = factory.MakeForCom(1);
    ASSERT_EQ(link->Open(), SerialLink::OpenResult::Ok);

    // Quiet: nothing waiting is not an error.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(link->BytesWaiting(), 0);
    EXPECT_TRUE(events.empty());

    // The other end goes away.
    server.reset();
    for (int i = 0; i < 5 && events.empty(); ++i) {
        link->Write("?\r");
        link->BytesWaiting();
    }
    ASSERT_FALSE(events.empty());
    EXPECT_GT(events.front(), kSerialErrorEventBase);
}

// A line whose other end has gone fails every read from then on: it is told
// once and closed, not told again on every poll.
TEST(QtSerialLinkErrors, AVanishedLineIsToldOnceAndClosed) {
    auto server = std::make_unique<PtyServer>();
    QString error;
    ASSERT_TRUE(server->Open(&error)) << error.toStdString();
    QtSerialLinkFactory factory({{1, server->SlavePath()}});
    std::vector<int> events;
    factory.SetErrorEvent([&events](int eventNumber) { events.push_back(eventNumber); });
    std::unique_ptr<SerialLink> link = factory.MakeForCom(1);
    ASSERT_EQ(link->Open(), SerialLink::OpenResult::Ok);

    // Only reads, as an idle program's polls: each meets the failed line.
    server.reset();
    for (int i = 0; i < 50; ++i) {
        link->BytesWaiting();
        link->WaitForInput(0);
        link->ReadAll();
    }
    EXPECT_EQ(events.size(), 1u);
    EXPECT_FALSE(link->IsOpen());
    EXPECT_FALSE(link->WaitForInput(10));
}

}  // namespace
