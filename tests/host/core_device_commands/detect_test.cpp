// Detect with the fixture module: the identifier read as Read ID reads it,
// matched against the id= rows of the module's chip list.
#include <gtest/gtest.h>

#include "host_bed.h"
#include "quorvel/host/detect.h"

namespace {

using namespace quorvel::host;
using namespace quorvel::testing;
using Outcome = Detection::Outcome;

// Chips 2 and 3 share an identifier; chip 4 has none.
const char* const kList = "chip=ONE\nsize=32K\nid=000000A1\n"
                          "chip=TWIN\nsize=32K\nid=00B200A2\n"
                          "chip=TWIN2\nsize=64K\nid=00b200a2\n"
                          "chip=NOID\nsize=32K\n";

class Detect : public ::testing::Test {
protected:
    void start(bool readId = true) {
        bed.module->supported[QV_CMD_READ_ID] = readId ? 1 : 0;
        bed.startHost();
        bed.host->applyChip(*bed.host->chips().chipAt(1));
        bed.host->chips().parse(kList);
    }
    std::vector<int> commandsSent() const {
        std::vector<int> sent = bed.module.commands();
        return std::vector<int>(sent.begin() + 2, sent.end());  // after load and chip selection
    }
    HostBed bed;
};

TEST_F(Detect, MatchesTheIdentifierAgainstEveryRowWithAnId) {
    struct Case {
        std::uint32_t id;
        Outcome outcome;
        std::vector<unsigned> matches;
        std::string text;
    };
    const Case cases[] = {
        {0x000000A1, Outcome::One, {1}, ""},
        {0x00B200A2, Outcome::Several, {2, 3},
         "ID 00B200A2: 2 chips of FIXTURE_MODULE have it and program differently:\r\nTWIN: size 32768 bytes\r\n"
         "TWIN2: size 65536 bytes"},
        {0x00A10000, Outcome::None, {}, "No chip of FIXTURE_MODULE has ID 00A10000"},
        {0x00000000, Outcome::None, {}, "No chip of FIXTURE_MODULE has ID 00000000"},
        {0x00FF00FF, Outcome::None, {},
         "No chip answers in the socket: the ID reads 00FF00FF (the socket is empty, or it holds a part "
         "FIXTURE_MODULE cannot identify)"},
    };
    start();
    for (const Case& c : cases) {
        bed.module->value[QV_CMD_READ_ID] = c.id;
        const Detection found = detectChip(*bed.host);
        EXPECT_EQ(found.outcome, c.outcome) << std::hex << c.id;
        EXPECT_EQ(found.id, c.id);
        EXPECT_EQ(found.matches, c.matches) << std::hex << c.id;
        EXPECT_EQ(detectionText(found, bed.host->chips(), bed.host->boundModule()), c.text);
    }
    EXPECT_EQ(commandsSent(), std::vector<int>(std::size(cases), QV_CMD_READ_ID)) << "Read ID only, nothing else";
    EXPECT_TRUE(bed.messages().empty()) << "no \"ID: %08X\" box: the front end says the outcome";
    EXPECT_EQ(bed.host->boundModule(), "FIXTURE_MODULE");
    EXPECT_EQ(bed.host->cb().size, 32768u) << "the selected chip stays until the front end picks one";
}

TEST_F(Detect, AFailedReadIdMatchesNothing) {
    start();
    bed.module->results[QV_CMD_READ_ID] = 0x102;
    bed.module->value[QV_CMD_READ_ID] = 0x000000A1;
    const Detection found = detectChip(*bed.host);
    EXPECT_EQ(found.outcome, Outcome::Failed);
    EXPECT_EQ(found.result, 0x102);
    EXPECT_TRUE(found.matches.empty());
}

TEST_F(Detect, AModuleWithoutReadIdIsNotCalled) {
    start(false);
    const Detection found = detectChip(*bed.host);
    EXPECT_EQ(found.outcome, Outcome::Refused);
    EXPECT_TRUE(commandsSent().empty());
}

}  // namespace
