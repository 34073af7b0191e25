// A real module (the fixture) calling every service through its ControlBlock
// from inside dmain, bound by the real Host.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "fixture_access.h"
#include "quorvel/host/device_commands.h"
#include "quorvel/host/host.h"
#include "quorvel/host/image_buffer.h"
#include "quorvel/platform/clock.h"
#include "quorvel/platform/message_box.h"
#include "recording_progress.h"

namespace {

using namespace quorvel::host;
using namespace quorvel::testing;

class NoStatus : public StatusSink {
public:
    void setStatus(std::string_view) override {}
};

TEST(ModuleServices, EveryServiceReachesTheHostFromInsideDmain) {
    quorvel::platform::VirtualClock clock(1000000);
    quorvel::platform::setClock(&clock);
    quorvel::platform::ScriptedMessageBoxes boxes;
    quorvel::platform::ScopedMessageBoxService scoped(&boxes);
    FixtureDriver driver;
    FixtureModule module;
    module->supported[QV_CMD_TEST] = 1;
    module->scriptCommand = QV_CMD_TEST;
    const FixtureServiceCall script[] = {
        {kCallPutByte, 1, 0x15A, nullptr, -1, nullptr},
        {kCallGetByte, 1, 0, nullptr, -1, nullptr},
        {kCallGetByte, 8, 0, nullptr, -1, nullptr},
        {kCallBufPtr, 0, 8, nullptr, -1, nullptr},
        {kCallSpare, 0, 99, nullptr, -1, nullptr},
        {kCallSetMark, 2, 1, nullptr, -1, nullptr},
        {kCallDelay, 10, 0, nullptr, -1, nullptr},
        {kCallProgress, 4, QV_PROGRESS_STEP, nullptr, -1, nullptr},
        {kCallMessage, 0x24, 3, "Chip %d?", -1, nullptr},
        {kCallProgress, 0, QV_PROGRESS_END, nullptr, -1, nullptr},
    };
    std::copy(std::begin(script), std::end(script), module->script);
    module->scriptLength = int(std::size(script));

    Host host(fixtureDir());
    host.settings().driver = fixturePath("fixture_driver.so");
    host.settings().moduledir = fixtureDir();
    host.settings().conformation = 0;
    ImageBuffer image;
    RecordingProgress progress;
    host.setImageOwner(&image);
    host.setProgressUi(&progress);
    ASSERT_TRUE(host.bindDriver());
    ASSERT_TRUE(host.bindModule("FIXTURE_MODULE"));
    host.cb().size = 8;
    image.resetImage(8, 0xFF);
    boxes.answer(QV_IDNO);

    NoStatus status;
    runDeviceCommand(host, QV_CMD_TEST, status);

    const FixtureServiceCall* done = module->script;
    EXPECT_EQ(image.bytes()[1], 0x5A);
    EXPECT_EQ(done[1].result, 0x5A);
    EXPECT_EQ(done[2].result, 0);
    EXPECT_EQ(done[3].pointer, image.bytes().data());
    EXPECT_EQ(done[4].result, 0);
    EXPECT_TRUE(image.marked(2));
    EXPECT_EQ(clock.now(), 21u);  // 10 us at 1 MHz: more than 20 ticks
    EXPECT_EQ(progress.events().front(), (RecordingProgress::Event{RecordingProgress::Kind::Open, 8}));
    EXPECT_EQ(done[8].result, QV_IDNO);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Chip 3?");
    EXPECT_EQ(boxes.shown()[0].flags, 0x24u);
    EXPECT_FALSE(progress.isOpen());
    quorvel::platform::setClock(nullptr);
}

// Writes through bufptr reach whoever follows the image once, after the
// module returns, as the span of every pointer it was handed.
class WriteFollowingImage : public ImageOwner {
public:
    std::uint32_t imageSize() const override { return std::uint32_t(bytes.size()); }
    int getByte(std::uint32_t a) override { return bytes[a]; }
    void setByte(std::uint32_t a, std::uint8_t v) override { bytes[a] = v; }
    std::uint8_t* dataPtr(std::uint32_t a, std::uint32_t) override { return bytes.data() + a; }
    void setMark(std::uint32_t, bool) override {}
    void requestRepaint() override {}
    void resetImage(std::uint32_t size, std::uint8_t fill) override { bytes.assign(size, fill); }
    void rangeWritten(std::uint32_t first, std::uint32_t count) override { reported.push_back({first, count}); }

    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(16, 0xFF);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> reported;
};

struct PointerCase {
    const char* name;
    std::vector<FixtureServiceCall> script;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> reported;
};

class PointerWrites : public ::testing::TestWithParam<PointerCase> {};

TEST_P(PointerWrites, AreReportedAsOneSpanAfterTheCall) {
    quorvel::platform::ScriptedMessageBoxes boxes;
    quorvel::platform::ScopedMessageBoxService scoped(&boxes);
    FixtureDriver driver;
    FixtureModule module;
    module->supported[QV_CMD_TEST] = 1;
    module->scriptCommand = QV_CMD_TEST;
    std::copy(GetParam().script.begin(), GetParam().script.end(), module->script);
    module->scriptLength = int(GetParam().script.size());

    Host host(fixtureDir());
    host.settings().driver = fixturePath("fixture_driver.so");
    host.settings().moduledir = fixtureDir();
    host.settings().conformation = 0;
    WriteFollowingImage image;
    host.setImageOwner(&image);
    ASSERT_TRUE(host.bindDriver());
    ASSERT_TRUE(host.bindModule("FIXTURE_MODULE"));
    host.cb().size = 16;
    image.reported.clear();

    NoStatus status;
    runDeviceCommand(host, QV_CMD_TEST, status);
    EXPECT_EQ(image.reported, GetParam().reported);
    // Reported once: the next call hands out nothing.
    image.reported.clear();
    host.callModule(QV_CMD_BLANK);
    EXPECT_TRUE(image.reported.empty());
    host.setImageOwner(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointerWrites,
    ::testing::Values(
        PointerCase{"NoPointer", {{kCallPutByte, 1, 0x00, nullptr, -1, nullptr}}, {}},
        PointerCase{"OnePointer", {{kCallBufWrite, 5, 0x00, nullptr, -1, nullptr}}, {{5, 1}}},
        PointerCase{"TwoPointersSpanBoth",
                    {{kCallBufPtr, 9, 4, nullptr, -1, nullptr}, {kCallBufPtr, 2, 3, nullptr, -1, nullptr}},
                    {{2, 11}}},
        PointerCase{"RefusedPointer", {{kCallBufPtr, 10, 7, nullptr, -1, nullptr}}, {}},
        PointerCase{"EmptyPointer", {{kCallBufPtr, 3, 0, nullptr, -1, nullptr}}, {}}),
    [](const ::testing::TestParamInfo<PointerCase>& info) { return std::string(info.param.name); });

} // namespace
