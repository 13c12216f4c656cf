/*
 * Feeds received text through AsciiCommandBuffer and compares what comes of it: the replies
 * returned by Receive and the requests posted through the hooks. BufferRequests takes the place of
 * the worker's surroundings, holding the protocol, a busy flag and the list the hooks append to.
 * Two tests walk tables of reads, with a fresh buffer and recorder for each row so that no
 * unfinished text or request carries over. The other two set the protocol, the busy flag or the
 * hooks by hand.
 */
#include "CommonLib/protocol/AsciiCommandBuffer.h"

#include "CommonLib/protocol/EthernetAsciiProtocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Quorvane::outpro {
namespace {

// The requests a worker would post, in order: "play", "stop", "job <n>".
struct BufferRequests {
    // Kept in call order, so a comparison also catches a request posted twice or out of turn.
    std::vector<std::string> posted;
    bool busy = false;
    std::shared_ptr<EthernetAsciiProtocol> protocol = std::make_shared<EthernetAsciiProtocol>();
    // The hooks capture this, so the object must stay alive and in place while they are used. In
    // return a later change of protocol or busy shows through hooks made earlier.
    AsciiCommandHooks Hooks() {
        AsciiCommandHooks hooks;
        // Yields null after protocol.reset(), which is how a test presents a job without this
        // output.
        hooks.protocol = [this] { return protocol; };
        hooks.request_in_progress = [this] { return busy; };
        hooks.request_play = [this](bool play) { posted.push_back(play ? "play" : "stop"); };
        hooks.request_switch_job = [this](std::uint32_t job) {
            posted.push_back("job " + std::to_string(job));
        };
        return hooks;
    }
};

// In the row of 3000 bytes the text exceeds the 1024 that are kept, and the "start" after it still
// belongs to the dropped command because no termination came between; only "stop" is answered. In
// the job rows "12abc" requests job 12 from its leading digits, while "abc" gets a confirming
// reply but no request.
TEST(AsciiCommandBufferTest, EveryTerminatedCommandIsAnsweredInOrder) {
    const struct {
        const char* name;
        // One element is one Receive call, so the borders between elements are the borders between
        // reads.
        std::vector<std::string> reads;
        std::vector<std::string> replies;
        std::vector<std::string> posted;
    } cases[] = {
        {"split over reads", {"sta", "rt\r", "\n"}, {"Start OK\r\n"}, {"play"}},
        {"two in one read", {"stop\r\nstart\r\n"}, {"Stop OK\r\n", "Start OK\r\n"}, {"stop", "play"}},
        {"upper case", {"START\r\n"}, {"Start OK\r\n"}, {"play"}},
        {"job switch",
         {"switchjob,3\r\n", "SwitchJob,12abc\r\n"},
         {"switchjob,3 OK \r\n", "switchjob,12abc OK \r\n"},
         {"job 3", "job 12"}},
        {"non-numeric job", {"switchjob,abc\r\n"}, {"switchjob,abc OK \r\n"}, {}},
        // Whether a job has that index is the hub's to find out.
        {"a job no job has, twice, then one there is",
         {"switchjob,9\r\n", "switchjob,9\r\n", "switchjob,3\r\n"},
         {"switchjob,9 OK \r\n", "switchjob,9 OK \r\n", "switchjob,3 OK \r\n"},
         {"job 9", "job 9", "job 3"}},
        {"grammar errors",
         {"restart\r\nxresultx\r\n"},
         {"Error,Invalid command.", "Error,Invalid command."},
         {}},
        {"no keyword, no reply", {"hello\r\n", "start"}, {}, {}},
        {"result without outputs", {"result,1\r\n"}, {"ERROR,Invalid command.\r\n"}, {}},
        {"over-long text dropped to its termination",
         {std::string(3000, 'x'), "start\r\nstop\r\n"},
         {"Stop OK\r\n"},
         {"stop"}},
        {"termination split after an over-long text",
         {std::string(1500, 'y') + "\r", "\nstart\r\n"},
         {"Start OK\r\n"},
         {"play"}},
    };
    for (const auto& c : cases) {
        BufferRequests requests;
        // One buffer serves all reads of a row: "sta", "rt\r" and "\n" give one reply only because
        // the pending text, even half a termination, survives from call to call.
        AsciiCommandBuffer buffer;
        std::vector<std::string> replies;
        for (const std::string& read : c.reads) {
            // The returned vector lives until the loop ends, so its strings may be moved out.
            for (std::string& reply : buffer.Receive(read.data(), read.size(), requests.Hooks())) {
                replies.push_back(std::move(reply));
            }
        }
        EXPECT_EQ(replies, c.replies) << c.name;
        EXPECT_EQ(requests.posted, c.posted) << c.name;
    }
}

TEST(AsciiCommandBufferTest, BusyHubAndMissingProtocolPostNothing) {
    BufferRequests requests;
    requests.busy = true;
    AsciiCommandBuffer buffer;
    const std::string start = "start\r\n";
    // The reply confirms the command even though the busy hub keeps the request from being posted.
    EXPECT_EQ(buffer.Receive(start.data(), start.size(), requests.Hooks()),
              (std::vector<std::string>{"Start OK\r\n"}));
    EXPECT_TRUE(requests.posted.empty());

    // After a job switch the commands reach the new job's protocol only.
    auto next = std::make_shared<EthernetAsciiProtocol>();
    // GetSettings hands out a copy, so the new termination counts only after SetSettings.
    AsciiOutputSettings settings = next->GetSettings();
    // The pattern stands for a line feed: "stop\n" is now a complete command and the reply ends in
    // "\n" alone.
    settings.termination = "%n";
    next->SetSettings(settings);
    // The buffer is kept and only the pointer changes; the hook looks it up again in the next
    // Receive.
    requests.protocol = next;
    const std::string stop = "stop\n";
    EXPECT_EQ(buffer.Receive(stop.data(), stop.size(), requests.Hooks()),
              (std::vector<std::string>{"Stop OK\n"}));

    // A hub that cannot take the request still leaves the reply.
    AsciiCommandHooks failing = requests.Hooks();
    // The recorder is still busy, so this copy has to report idle or the throwing hook below would
    // not be reached.
    failing.request_in_progress = [] { return false; };
    failing.request_play = [](bool) { throw std::runtime_error("hub gone"); };
    EXPECT_EQ(buffer.Receive("start\n", 6, failing), (std::vector<std::string>{"Start OK\n"}));

    // Without a protocol there is no termination or grammar to go by, so a complete command yields
    // no reply.
    requests.protocol.reset();
    EXPECT_TRUE(buffer.Receive(start.data(), start.size(), requests.Hooks()).empty());
}

// A serial line that echoes: our own answers come back and must not act
// again, while a network client's text is answered whatever it holds.
TEST(AsciiCommandBufferTest, ASerialLineIgnoresItsEchoedAnswers) {
    // The first row shows why echoes matter: the answer to "switchjob,3" is itself a valid
    // command, which a network client gets answered with a second " OK " appended. "start,okay" is
    // no echo, since no space stands before its "ok".
    const struct {
        const char* read;
        std::vector<std::string> network;
        std::vector<std::string> serial;
        std::vector<std::string> serialPosted;
    } cases[] = {
        {"switchjob,3 OK \r\n", {"switchjob,3 ok  OK \r\n"}, {}, {}},
        {"Start OK\r\n", {"Error,Invalid command."}, {}, {}},
        {"stop oK\r\n", {"Error,Invalid command."}, {}, {}},
        {"Start OK\r\nstop\r\n", {"Error,Invalid command.", "Stop OK\r\n"}, {"Stop OK\r\n"}, {"stop"}},
        {"switchjob,3\r\n", {"switchjob,3 OK \r\n"}, {"switchjob,3 OK \r\n"}, {"job 3"}},
        {"start,okay\r\n", {"Start OK\r\n"}, {"Start OK\r\n"}, {"play"}},
        // A serial line knows start, stop and switchjob only, read from the keyword on.
        {"result,1\r\n", {"ERROR,Invalid command.\r\n"}, {}, {}},
        {"xstart\r\n", {"Error,Invalid command."}, {"Start OK\r\n"}, {"play"}},
        {"go stop\r\n", {"Error,Invalid command."}, {"Stop OK\r\n"}, {"stop"}},
    };
    for (const auto& c : cases) {
        BufferRequests network;
        AsciiCommandBuffer networkBuffer;
        // The rows hold no null characters, so strlen gives the full length of the read.
        EXPECT_EQ(networkBuffer.Receive(c.read, std::strlen(c.read), network.Hooks()), c.network) << c.read;
        BufferRequests serial;
        AsciiCommandBuffer serialBuffer(AsciiCommandBuffer::Echo::Ignored);
        EXPECT_EQ(serialBuffer.Receive(c.read, std::strlen(c.read), serial.Hooks()), c.serial) << c.read;
        EXPECT_EQ(serial.posted, c.serialPosted) << c.read;
    }
}

// With an empty termination a network client's every read goes to the
// grammar (which finds no termination in it); a serial line handles nothing.
TEST(AsciiCommandBufferTest, WithoutATerminationASerialLineHandlesNothing) {
    BufferRequests network;
    AsciiOutputSettings settings = network.protocol->GetSettings();
    // The same settings copy is given to the serial recorder further down, so both buffers work
    // without a termination.
    settings.termination.clear();
    network.protocol->SetSettings(settings);
    AsciiCommandBuffer networkBuffer;
    EXPECT_EQ(networkBuffer.Receive("start\r\n", 7, network.Hooks()),
              (std::vector<std::string>{"Error,Invalid command."}));
    EXPECT_TRUE(network.posted.empty());

    BufferRequests serial;
    serial.protocol->SetSettings(settings);
    AsciiCommandBuffer serialBuffer(AsciiCommandBuffer::Echo::Ignored);
    // Several reads, so that text piling up from earlier ones would show as a late reply or
    // request.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(serialBuffer.Receive("start\r\n", 7, serial.Hooks()).empty());
    }
    EXPECT_TRUE(serial.posted.empty());
}

}  // namespace
}  // namespace Quorvane::outpro
