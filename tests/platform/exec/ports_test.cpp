/*
 * Tests message ports: the signal bit and owner that CreateMsgPort sets, first-in-first-out order
 * of PutMsg and GetMsg, WaitPort, ReplyMsg with and without a reply port, the return of the signal
 * bit on DeleteMsgPort, and null arguments. The fixture makes a port on the test's own task before
 * each test and deletes it afterwards. Tests that cross tasks use a PartnerTask and signals to
 * order their steps.
 */
#include "partner_task.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

class PortsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = CreateMsgPort();
        ASSERT_NE(port, nullptr);
    }
    void TearDown() override { DeleteMsgPort(port); }
    ULONG PortSignal() const { return 1UL << port->mp_SigBit; }

    MsgPort* port = nullptr;
};

TEST_F(PortsTest, NewPortSignalsItsCreator)
{
    EXPECT_EQ(port->mp_SigTask, FindTask(nullptr));
    // Bits below 16 belong to the system, so a port's allocated bit is 16 or above.
    EXPECT_GE(port->mp_SigBit, 16);
    EXPECT_EQ(port->mp_Node.ln_Type, NT_MSGPORT);
}

TEST_F(PortsTest, MessagesComeOutInTheOrderTheyWentIn)
{
    Message messages[3];
    for (Message& message : messages) {
        PutMsg(port, &message);
    }
    // Three puts raise one signal bit, Wait returns it once, and all three messages are then read
    // in order.
    EXPECT_EQ(Wait(PortSignal()), PortSignal());
    for (int i = 0; i < 3; ++i) {
        Message* got = GetMsg(port);
        EXPECT_EQ(got, &messages[i]) << "message " << i;
        EXPECT_EQ(got->mn_Node.ln_Type, NT_MESSAGE) << "message " << i;
    }
    EXPECT_EQ(GetMsg(port), nullptr);
}

TEST_F(PortsTest, ReplyWakesTheTaskOfTheReplyPort)
{
    Task* self = FindTask(nullptr);
    std::atomic<MsgPort*> partnerPort{nullptr};
    PartnerTask partner([&] {
        MsgPort* own = CreateMsgPort();
        partnerPort = own;
        // Tells the main task that the partner's port exists before the main task sends to it.
        Signal(self, SIGBREAKF_CTRL_F);
        Message* message = WaitPort(own);
        EXPECT_EQ(GetMsg(own), message);
        ReplyMsg(message);
        DeleteMsgPort(own);
    });
    Wait(SIGBREAKF_CTRL_F);
    ASSERT_NE(partnerPort.load(), nullptr);

    Message message;
    message.mn_ReplyPort = port;
    PutMsg(partnerPort, &message);
    // ReplyMsg queues the message on port and signals this task.
    EXPECT_EQ(Wait(PortSignal()), PortSignal());
    // Joined before GetMsg so the partner has finished with the message.
    partner.Join();
    EXPECT_EQ(GetMsg(port), &message);
    EXPECT_EQ(message.mn_Node.ln_Type, NT_REPLYMSG);
}

TEST_F(PortsTest, WaitPortLeavesTheMessageOnThePort)
{
    Message message;
    PartnerTask partner([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PutMsg(port, &message);
    });
    // WaitPort returns the first message but leaves it queued, so GetMsg still gets it.
    EXPECT_EQ(WaitPort(port), &message);
    partner.Join();
    EXPECT_EQ(GetMsg(port), &message);
    EXPECT_EQ(GetMsg(port), nullptr);
}

TEST_F(PortsTest, ReplyWithoutReplyPortFreesTheMessage)
{
    Message message;
    ReplyMsg(&message);
    EXPECT_EQ(message.mn_Node.ln_Type, NT_FREEMSG);
    EXPECT_EQ(GetMsg(port), nullptr);
}

TEST_F(PortsTest, DeletedPortGivesItsSignalBack)
{
    BYTE bit = static_cast<BYTE>(port->mp_SigBit);
    DeleteMsgPort(port);
    // Cleared so TearDown passes null to DeleteMsgPort, which does nothing.
    port = nullptr;
    // Asking for the same bit by number succeeds only if it was given back.
    EXPECT_EQ(int(AllocSignal(bit)), int(bit));
    FreeSignal(bit);
}

TEST(PortsNull, CallsWithoutAPortDoNothing)
{
    Message message;
    PutMsg(nullptr, &message);
    EXPECT_EQ(GetMsg(nullptr), nullptr);
    EXPECT_EQ(WaitPort(nullptr), nullptr);
    ReplyMsg(nullptr);
    DeleteMsgPort(nullptr);
}

} // namespace
