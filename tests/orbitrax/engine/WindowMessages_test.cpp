#include "orbitrax/engine/WindowMessages.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace orbitrax;

TEST(WindowMessages, EveryNumberIsTakenOnceAndKeepsItsValue) {
    const uint32_t all[] = {WM_PANEL_LED,          WM_ENGINE_ERROR,       WM_STATUS_UPDATE,  WM_REMOTE_OPEN_FILE,
                            WM_REMOTE_LOAD_PRESET, WM_REMOTE_RECORD_FILE, WM_REMOTE_SAVE_PRESET, WM_SHOW_RESULT,
                            WM_PRESET_RESET,       WM_REMOTE_LOCKOUT,     WM_REMOTE_NOTIFY,  WM_REMOTE_RUN,
                            WM_MODULATOR_CHANNEL};
    EXPECT_EQ(std::set<uint32_t>(std::begin(all), std::end(all)).size(), std::size(all));
    for (size_t i = 0; i < std::size(all); ++i) EXPECT_EQ(all[i], 0x0400u + 1 + i) << i;
    const uintptr_t commands[] = {kCmdRecordMode, kCmdPacket188, kCmdPacket204, kCmdPacket208, kCmdPlay,  kCmdMinimize,
                                  kCmdStop,       kCmdRecord,    kCmdPlayMode,  kCmdShutdown,  kCmdPacketNonTs, kCmdExit};
    EXPECT_EQ(std::set<uintptr_t>(std::begin(commands), std::end(commands)).size(), std::size(commands));
}

TEST(WindowMessages, PayloadsRoundTripThroughTheirMessage) {
    const EngineEventMessage run{EngineEvent::RunEnded, -32758};
    const platform::Message m = run.ToMessage();
    EXPECT_EQ(m.msg, WM_ENGINE_ERROR);
    EXPECT_EQ(m.wParam, 4u);
    EXPECT_EQ(m.lParam, -32758);
    EXPECT_EQ(EngineEventMessage::From(m).event, EngineEvent::RunEnded);
    EXPECT_EQ(EngineEventMessage::From(m).value, -32758);

    const platform::Message lamp = PanelLampMessage{Lamp::Record, LampState::Blinking}.ToMessage();
    EXPECT_EQ(lamp.msg, WM_PANEL_LED);
    EXPECT_EQ(lamp.wParam, 1u);
    EXPECT_EQ(lamp.lParam, 2);
    EXPECT_EQ(PanelLampMessage::From(lamp).state, LampState::Blinking);

    EXPECT_EQ(StatusUpdateMessage::From(StatusUpdateMessage{kPaneRate}.ToMessage()).pane, kPaneRate);
    EXPECT_EQ(RemoteRunMessage{RemoteRun::StopCapture}.ToMessage().wParam, 6u);
    const platform::Message channel = ModulatorChannelMessage{ModulatorChannel::Show, 27}.ToMessage();
    EXPECT_EQ(channel.wParam, 0u);
    EXPECT_EQ(channel.lParam, 27);
    const RemoteNotifyMessage notify = RemoteNotifyMessage::From({WM_REMOTE_NOTIFY, 2, 0x101});
    EXPECT_EQ(notify.what, RemoteNotify::StressPid);
    EXPECT_EQ(notify.value, 0x101);

    const std::string path = "E:\\clip.trp";
    const PathMessage sent = PathMessage::From(PathMessage{WM_REMOTE_LOAD_PRESET, &path}.ToMessage());
    EXPECT_EQ(sent.msg, WM_REMOTE_LOAD_PRESET);
    EXPECT_EQ(*sent.path, path);
    EXPECT_EQ(CommandMessage(kCmdStop).msg, platform::WM_COMMAND);
}

}  // namespace
