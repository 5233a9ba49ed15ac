// A fault on an open serial line reaches whoever the factory was told of,
// with its event number; polling a quiet line is no fault.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/QtSerialLink.h"
#include "sim/sc/PtyServer.h"

namespace {

// COM1 open on a pseudo-terminal whose other end the test may take away;
// the factory's error events are kept.
class QtSerialLinkErrors : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<PtyServer>();
        QString error;
        ASSERT_TRUE(server->Open(&error)) << error.toStdString();
        factory =
            std::make_unique<QtSerialLinkFactory>(std::map<int, QString>{{1, server->SlavePath()}});
        factory->SetErrorEvent([this](int eventNumber) { events.push_back(eventNumber); });
        link = factory->MakeForCom(1);
        ASSERT_EQ(link->Open(), SerialLink::OpenResult::Ok);
    }

    std::unique_ptr<PtyServer> server;
    std::unique_ptr<QtSerialLinkFactory> factory;
    std::vector<int> events;
    std::unique_ptr<SerialLink> link;
};

TEST_F(QtSerialLinkErrors, AVanishedLineIsReportedAsAnEventAboveOneThousand) {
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
TEST_F(QtSerialLinkErrors, AVanishedLineIsToldOnceAndClosed) {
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
