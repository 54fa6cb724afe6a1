#include "orbitrax/options/LinkCard.h"

#include <gtest/gtest.h>

#include "hwsim/options/ConfigRom.h"
#include "hwsim/options/Iec61883.h"
#include "orbitrax/options/Ieee1394Protocol.h"
#include "tests/orbitrax/options/LinkSimFixture.h"

using namespace orbitrax;
using namespace linktest;
namespace pcr = orbitrax::ieee1394::pcr;
using Bytes = std::vector<uint8_t>;

namespace {

// TS packets that carry their index in the payload.
Bytes TsPackets(int count) {
    Bytes b;
    for (int i = 0; i < count; ++i) {
        Bytes p(188, static_cast<uint8_t>(i));
        p[0] = 0x47;
        p[1] = 0x01;
        p[2] = 0x00;
        p[3] = static_cast<uint8_t>(0x10 | (i & 0xF));
        b.insert(b.end(), p.begin(), p.end());
    }
    return b;
}

// An output plug connected point-to-point on a channel.
constexpr uint32_t ConnectedPlug(int channel) {
    return 0x80000000u | (1u << 24) | (static_cast<uint32_t>(channel) << 16);
}

}  // namespace

TEST(LinkCard, OpenResetsTheBusAndListsTheNodesWithTheirVendorAndModelTexts) {
    SimLink s;
    ASSERT_TRUE(s.OpenReady());
    // The PHY as the card sets it: gap count 63, the link active and not a contender.
    EXPECT_EQ(s.Board().PhyRegister(1) & 0x3F, 63);
    EXPECT_EQ(s.Board().PhyRegister(4) & 0xC0, 0x80);
    int count = 0, own = -1;
    ASSERT_EQ(s.card->NodeCount(count, own), 0);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(own, 0);

    struct Want {
        int position;
        const char* vendor;
        const char* model;
        uint32_t guidHigh;
    };
    const Want wants[] = {
        {.position = kDeck, .vendor = "Kurobe", .model = "DHR-1000 D-VHS", .guidHigh = 0x00C0A101},
        {.position = kHub, .vendor = "Minial Cfg Vendor", .model = "Minial Cfg Model", .guidHigh = 0x00B0C2},
        {.position = kTuner, .vendor = "Tessera Digital", .model = "TS-400 Tuner", .guidHigh = 0x00D0E301},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(w.position);
        NodeCatalogEntry e;
        ASSERT_EQ(s.card->CatalogEntry(w.position, e), 0);
        EXPECT_EQ(e.vendor, w.vendor);
        EXPECT_EQ(e.model, w.model);
        EXPECT_EQ(e.guidHigh, w.guidHigh);
        EXPECT_EQ(e.node, w.position);
    }
    NodeCatalogEntry e;
    EXPECT_EQ(s.card->CatalogEntry(0, e), LinkCard::kBadArgument);
    EXPECT_EQ(s.card->CatalogEntry(4, e), LinkCard::kBadArgument);
    const NodeCatalogEntry self = s.card->OwnEntry();
    EXPECT_EQ(self.vendor, "Velmora");
    EXPECT_EQ(self.model, "ZR5000 op.05");
    EXPECT_EQ(self.guidHigh, (kVendorId << 8) | 0x4F);
    EXPECT_EQ(s.card->Version(), (0x31u << 16) | 2u);
}

TEST(LinkCard, ADevicePluggedInResetsTheBusAndTheCatalogueIsReadAgain) {
    SimLink s;
    ASSERT_TRUE(s.OpenReady());
    NodeCatalogEntry e;
    ASSERT_EQ(s.card->CatalogEntry(kTuner, e), 0);
    hwsim::Ieee1394DeviceSpec camera{.vendor = "Halden",
                                     .model = "HV-20 Camcorder",
                                     .vendorId = 0x001122,
                                     .guidLow = 7,
                                     .kind = hwsim::Ieee1394DeviceSpec::Kind::Tape};
    s.Board().AddDevice(camera);
    ASSERT_TRUE(s.WaitReset());
    int count = 0, own = -1;
    ASSERT_EQ(s.card->NodeCount(count, own), 0);
    EXPECT_EQ(count, 5);
    ASSERT_EQ(s.card->CatalogEntry(4, e), 0);
    EXPECT_EQ(e.vendor, "Halden");
    EXPECT_EQ(e.model, "HV-20 Camcorder");
    EXPECT_EQ(e.guidLow, 7u);
}

TEST(LinkCard, BeforeTheFirstBusResetHasEndedTheBusIsNotReady) {
    SimLink s;
    s.Board().Bus().HoldResets(true);
    ASSERT_EQ(s.card->Open(), 0);
    int count = 0, own = 0;
    NodeCatalogEntry e;
    EXPECT_EQ(s.card->NodeCount(count, own), LinkCard::kNotReady);
    EXPECT_EQ(s.card->CatalogEntry(1, e), LinkCard::kNotReady);
    EXPECT_EQ(s.card->PointToPointConnect(1, 0), LinkCard::kNotReady);
    s.Board().Bus().HoldResets(false);
    ASSERT_TRUE(s.WaitReset());
    EXPECT_EQ(s.card->CatalogEntry(1, e), 0);
}

TEST(LinkCard, OpenRefusesAnotherBoardAndAMissingCard) {
    SimLink other(6);
    EXPECT_EQ(other.card->Open(), -1);
    EXPECT_FALSE(other.card->IsOpen());
    int count = 0, own = 0;
    EXPECT_EQ(other.card->NodeCount(count, own), LinkCard::kNotOpen);
}

TEST(LinkCard, AnotherNodeReadsTheOwnConfigurationRomWithValidCrcs) {
    SimLink s;
    ASSERT_TRUE(s.OpenInMode(LinkCard::kPointToPointMode));
    hwsim::Ieee1394Device& deck = s.Device(kDeck);
    std::vector<uint32_t> rom;
    for (uint32_t i = 0; i < kOwnRomQuadlets; ++i) {
        ASSERT_EQ(deck.ReadQuadlet(0, 0x400 + 4 * i), hwsim::ieee1394::kAckPending);
        std::optional<hwsim::ieee1394::AsyncPacket> r;
        ASSERT_TRUE(Eventually([&] { return (r = deck.TakeResponse()).has_value(); }));
        ASSERT_EQ(r->Rcode(), hwsim::ieee1394::kRespComplete);
        rom.push_back(r->Data().at(0));
    }
    EXPECT_EQ(rom[1], 0x31333934u);  // "1394"
    EXPECT_EQ(rom[0] >> 24, 4u);
    EXPECT_EQ((rom[0] >> 16) & 0xFF, 0x21u);
    EXPECT_EQ(rom[0] & 0xFFFF, hwsim::ieee1394::Crc16(rom.data() + 1, 0x21));
    // The GUID's low byte follows the mode: point-to-point (2) gives 3.
    EXPECT_EQ(rom[4], 0x70743503u);
    // Every block's header holds its length and the CRC of its quadlets.
    for (std::size_t at : {5u, 12u, 15u, 18u, 23u, 26u}) {
        const std::size_t length = rom[at] >> 16;
        EXPECT_EQ(rom[at] & 0xFFFF, hwsim::ieee1394::Crc16(rom.data() + at + 1, length)) << at;
    }
    // Outside the readable space: an address error.
    ASSERT_EQ(deck.ReadQuadlet(0, 0x3000), hwsim::ieee1394::kAckPending);
    std::optional<hwsim::ieee1394::AsyncPacket> r;
    ASSERT_TRUE(Eventually([&] { return (r = deck.TakeResponse()).has_value(); }));
    EXPECT_EQ(r->Rcode(), hwsim::ieee1394::kRespAddressError);
}

TEST(LinkCard, AvcCommandsFromAnotherNodeAreAnsweredAsATapeUnit) {
    struct Case {
        const char* name;
        int mode;
        Bytes command;
        Bytes answer;
    };
    const Case cases[] = {
        {.name = "unit info",
         .mode = 2,
         .command = {0x01, 0xFF, 0x30, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         .answer = {0x0C, 0xFF, 0x30, 0x07, 0x20, 0x56, 0x45, 0x4C}},
        {.name = "unit info in probe mode",
         .mode = 1,
         .command = {0x01, 0xFF, 0x30, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         .answer = {0x08, 0xFF, 0x30, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {.name = "transport state while idle",
         .mode = 2,
         .command = {0x01, 0x20, 0xD0, 0x7F},
         .answer = {0x0C, 0x20, 0xD0, 0xC4, 0x60}},
        {.name = "medium info",
         .mode = 2,
         .command = {0x01, 0x20, 0xDA, 0x7F, 0x7F},
         .answer = {0x0C, 0x20, 0xDA, 0x22, 0x50}},
        {.name = "play control",
         .mode = 2,
         .command = {0x00, 0x20, 0xC3, 0x75},
         .answer = {0x08, 0x20, 0xC3, 0x75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimLink s;
        ASSERT_TRUE(s.OpenInMode(c.mode));
        hwsim::Ieee1394Device& deck = s.Device(kDeck);
        ASSERT_EQ(deck.SendAvcCommand(0, c.command), hwsim::ieee1394::kAckPending);
        ASSERT_TRUE(Eventually([&] { return !deck.FcpResponses().empty(); }));
        EXPECT_EQ(hwsim::ieee1394::HexBytes(deck.FcpResponses().front()),
                  hwsim::ieee1394::HexBytes(c.answer));
    }
}

TEST(LinkCard, ProbeModeFindsTheChannelBetweenTwoNodesAndReceivesIt) {
    SimLink s;
    ASSERT_TRUE(s.OpenInMode(LinkCard::kProbeMode));
    // The tuner sends to the deck on channel 40.
    s.Device(kTuner).SetOpcr(0, ConnectedPlug(40));
    s.Device(kDeck).SetIpcr(0, ConnectedPlug(40));
    s.card->SetDataPath(1, 2);
    ASSERT_EQ(s.card->ProbeConnect(kTuner, kDeck), 0);
    EXPECT_EQ(s.card->Channel(), 40);
    EXPECT_EQ(s.card->ConnectionKind(), LinkCard::Kind::Probe);
    EXPECT_EQ(s.card->ConnectedNode(), kTuner);
    EXPECT_EQ(s.card->ProbeDestination(), kDeck);
    EXPECT_TRUE(s.Board().Receiving());
    EXPECT_EQ(s.Board().ReceiveChannel(), 40);
    // Only listening: nothing on the bus changed.
    EXPECT_EQ(s.Device(kTuner).Opcr(0), ConnectedPlug(40));
    // What the tuner sends reaches the card's receive, TS packets without their source packet headers.
    const Bytes ts = TsPackets(9);
    s.Device(kTuner).Talk(ts.data(), ts.size(), 0);
    Bytes got(ts.size() + 100);
    got.resize(s.Board().TakeReceived(got.data(), got.size()));
    EXPECT_EQ(got, ts);
}

TEST(LinkCard, ProbeConnectRefusesBadChoicesAndFindsNoStreamBetweenIdleNodes) {
    struct Case {
        const char* name;
        int mode, source, dest, code;
    };
    const Case cases[] = {
        {.name = "source 0", .mode = 1, .source = 0, .dest = kDeck, .code = LinkCard::kBadNode},
        {.name = "destination past the end",
         .mode = 1,
         .source = kTuner,
         .dest = 4,
         .code = LinkCard::kBadDestination},
        {.name = "source is destination",
         .mode = 1,
         .source = kDeck,
         .dest = kDeck,
         .code = LinkCard::kSameNode},
        {.name = "no stream", .mode = 1, .source = kTuner, .dest = kDeck, .code = LinkCard::kConnectFailed},
        {.name = "point-to-point mode",
         .mode = 2,
         .source = kTuner,
         .dest = kDeck,
         .code = LinkCard::kWrongMode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimLink s;
        ASSERT_TRUE(s.OpenInMode(c.mode));
        EXPECT_EQ(s.card->ProbeConnect(c.source, c.dest), c.code);
        EXPECT_EQ(s.card->ConnectionState(), LinkCard::Connection::None);
        EXPECT_FALSE(s.Board().Receiving());
    }
}

TEST(LinkCard, ListenerConnectsThroughThePlugRegistersAndGivesEverythingBack) {
    SimLink s;
    ASSERT_TRUE(s.OpenInMode(LinkCard::kPointToPointMode));
    ASSERT_EQ(s.card->SetDataPath(1, 2), 0);
    hwsim::Ieee1394Device& tuner = s.Device(kTuner);
    ASSERT_EQ(s.card->PointToPointConnect(kTuner, 0), 0);
    EXPECT_EQ(s.card->ConnectionState(), LinkCard::Connection::Listening);
    // Channel 32 is the first free one; the tuner's output plug and the own input plug carry it.
    EXPECT_EQ(s.card->Channel(), 32);
    EXPECT_EQ(pcr::P2p(tuner.Opcr(0)), 1);
    EXPECT_EQ(pcr::Channel(tuner.Opcr(0)), 32);
    EXPECT_EQ(pcr::P2p(s.card->OwnRegister(0x984)), 1);
    EXPECT_EQ(pcr::Channel(s.card->OwnRegister(0x984)), 32);
    EXPECT_EQ(tuner.ChannelsAvailable() & 0xFFFFFFFFu, 0x7FFFFFFFu);
    EXPECT_EQ(tuner.Bandwidth(), 3243u);
    EXPECT_EQ(s.Board().ReceiveChannel(), 32);
    ASSERT_FALSE(tuner.FcpResponses().empty());
    EXPECT_EQ(hwsim::ieee1394::HexBytes(tuner.FcpResponses().back()), "0D FF 24 FF FF 00 FF FE");
    // The tuner's stream now reaches the card.
    const Bytes ts = TsPackets(4);
    tuner.Talk(ts.data(), ts.size(), 0);
    Bytes got(1000);
    got.resize(s.Board().TakeReceived(got.data(), got.size()));
    EXPECT_EQ(got, ts);

    ASSERT_EQ(s.card->Disconnect(), 0);
    EXPECT_EQ(pcr::P2p(tuner.Opcr(0)), 0);
    EXPECT_EQ(pcr::P2p(s.card->OwnRegister(0x984)), 0);
    EXPECT_EQ(tuner.ChannelsAvailable() & 0xFFFFFFFFu, 0xFFFFFFFFu);
    EXPECT_EQ(tuner.Bandwidth(), 4915u);
    EXPECT_FALSE(s.Board().Receiving());
    EXPECT_EQ(s.card->ConnectedNode(), -1);
}

TEST(LinkCard, TalkerConnectsThroughThePlugRegistersAtTheLowerSpeedAndSendsThePlayedStream) {
    SimLink s;
    ASSERT_TRUE(s.OpenInMode(LinkCard::kPointToPointMode));
    ASSERT_EQ(s.card->SetDataPath(2, 1), 0);
    hwsim::Ieee1394Device& deck = s.Device(kDeck);
    ASSERT_EQ(s.card->PointToPointConnect(kDeck, 0), 0);
    EXPECT_EQ(s.card->ConnectionState(), LinkCard::Connection::Talking);
    const uint32_t own = s.card->OwnRegister(0x904);
    EXPECT_EQ(pcr::P2p(own), 1);
    EXPECT_EQ(pcr::Channel(own), 32);
    EXPECT_EQ((own >> 14) & 3, 1u);  // the deck is an S200 node
    EXPECT_EQ(pcr::P2p(deck.Ipcr(0)), 1);
    EXPECT_EQ(pcr::Channel(deck.Ipcr(0)), 32);
    EXPECT_TRUE(s.Board().Transmitting());
    EXPECT_EQ(s.Board().TransmitChannel(), 32);

    const Bytes ts = TsPackets(10);
    std::vector<std::vector<uint8_t>> heard;
    ASSERT_TRUE(s.Board().TransmitPlayed(ts.data(), ts.size(), heard));
    EXPECT_EQ(deck.SourcePacketsReceived(), 10u);
    EXPECT_EQ(deck.TsReceived(), ts);

    ASSERT_EQ(s.card->Disconnect(), 0);
    EXPECT_EQ(pcr::P2p(deck.Ipcr(0)), 0);
    EXPECT_EQ(pcr::P2p(s.card->OwnRegister(0x904)), 0);
    EXPECT_FALSE(s.Board().Transmitting());
}

TEST(LinkCard, WithChannelsThirtyTwoAndThirtyThreeTakenTheNextConnectionTakesThirtyFour) {
    SimLink s;
    ASSERT_TRUE(s.OpenInMode(LinkCard::kPointToPointMode));
    s.Device(kTuner).TakeChannel(32);
    s.Device(kTuner).TakeChannel(33);
    ASSERT_EQ(s.card->SetDataPath(2, 1), 0);
    ASSERT_EQ(s.card->PointToPointConnect(kDeck, 0), 0);
    EXPECT_EQ(s.card->Channel(), 34);
}

TEST(LinkCard, APlainConnectionToANodeThatPlaysOrRecordsIsRefusedAsBusy) {
    for (auto transport :
         {hwsim::Ieee1394Device::Transport::Playing, hwsim::Ieee1394Device::Transport::Recording}) {
        SimLink s;
        ASSERT_TRUE(s.OpenInMode(LinkCard::kPointToPointMode));
        s.Device(kDeck).SetTransport(transport);
        ASSERT_EQ(s.card->SetDataPath(2, 1), 0);
        EXPECT_EQ(s.card->PointToPointConnect(kDeck, 0), LinkCard::kNodeBusy);
        EXPECT_EQ(pcr::P2p(s.Device(kDeck).Ipcr(0)), 0);
        EXPECT_FALSE(s.Board().Transmitting());
    }
}

TEST(LinkCard, PointToPointRefusesProbeModeABadNodeAndABadFlag) {
    SimLink s;
    ASSERT_TRUE(s.OpenInMode(LinkCard::kProbeMode));
    EXPECT_EQ(s.card->PointToPointConnect(kDeck, 0), LinkCard::kWrongMode);
    ASSERT_EQ(s.card->SetMode(LinkCard::kPointToPointMode), 0);
    ASSERT_TRUE(s.WaitReset());
    ASSERT_EQ(s.card->SetDataPath(2, 1), 0);
    EXPECT_EQ(s.card->PointToPointConnect(0, 0), LinkCard::kBadNode);
    EXPECT_EQ(s.card->PointToPointConnect(4, 0), LinkCard::kBadNode);
    EXPECT_EQ(s.card->PointToPointConnect(kDeck, 2), LinkCard::kBadDestination);
}

TEST(LinkCard, TalkingToATunerStartsOnceTheTunerHasConnectedItself) {
    SimLink s;
    ASSERT_TRUE(s.OpenInMode(LinkCard::kPointToPointMode));
    ASSERT_EQ(s.card->SetDataPath(2, 1), 0);
    hwsim::Ieee1394Device& tuner = s.Device(kTuner);
    ASSERT_EQ(s.card->PointToPointConnect(kTuner, 1), 0);
    EXPECT_EQ(s.card->ConnectionKind(), LinkCard::Kind::TunerTalk);
    ASSERT_FALSE(tuner.FcpResponses().empty());
    EXPECT_EQ(hwsim::ieee1394::HexBytes(tuner.FcpResponses().back()), "0C 20 C3 75");
    EXPECT_FALSE(s.Board().Transmitting());
    // The tuner raises the own output plug (the card answers its read and lock) ...
    ASSERT_TRUE(Eventually([&] { return pcr::P2p(s.card->OwnRegister(0x904)) == 1; }));
    EXPECT_EQ(pcr::P2p(tuner.Ipcr(0)), 1);
    // ... and the next cycle-second tick starts the transmission on its channel.
    s.Board().RaiseCycleSecond();
    ASSERT_TRUE(Eventually([&] { return s.Board().Transmitting(); }));
    EXPECT_EQ(s.Board().TransmitChannel(), pcr::Channel(tuner.Ipcr(0)));

    ASSERT_EQ(s.card->Disconnect(), 0);
    EXPECT_EQ(hwsim::ieee1394::HexBytes(tuner.FcpResponses().back()), "0D 20 C4 60");
    EXPECT_EQ(pcr::P2p(tuner.Ipcr(0)), 0);
    EXPECT_EQ(pcr::P2p(s.card->OwnRegister(0x904)), 0);
    EXPECT_FALSE(s.Board().Transmitting());
}

TEST(LinkCard, DataPathArgumentsAndTheControlValueTheyMake) {
    struct Case {
        const char* name;
        int mode, type, value;
        bool flag192, second;
        int code;
        uint32_t control;
    };
    const Case cases[] = {
        {.name = "1394 in, to the board",
         .mode = 2,
         .type = 1,
         .value = 2,
         .flag192 = false,
         .second = false,
         .code = 0,
         .control = 0xE8},
        {.name = "board out to 1394",
         .mode = 2,
         .type = 2,
         .value = 1,
         .flag192 = false,
         .second = false,
         .code = 0,
         .control = 0x00},
        {.name = "ASI in to 1394",
         .mode = 2,
         .type = 4,
         .value = 1,
         .flag192 = true,
         .second = true,
         .code = 0,
         .control = 0x56},
        {.name = "probe mode never talks",
         .mode = 1,
         .type = 2,
         .value = 1,
         .flag192 = false,
         .second = false,
         .code = 0,
         .control = 0x60},
        {.name = "ASI in to ASI out",
         .mode = 2,
         .type = 4,
         .value = 5,
         .flag192 = false,
         .second = false,
         .code = LinkCard::kConflict,
         .control = 0x70},
        {.name = "another type",
         .mode = 2,
         .type = 3,
         .value = 0,
         .flag192 = false,
         .second = false,
         .code = LinkCard::kBadArgument,
         .control = 0x70},
        {.name = "value above 7",
         .mode = 2,
         .type = 1,
         .value = 8,
         .flag192 = false,
         .second = false,
         .code = LinkCard::kOutOfRange,
         .control = 0x70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimLink s;
        ASSERT_TRUE(s.OpenInMode(c.mode));
        s.card->SetFlag192(c.flag192);
        s.card->SetSecondFlag(c.second);
        EXPECT_EQ(s.card->SetDataPath(c.type, c.value), c.code);
        // The start state is the ASI input to the board; a refused path leaves it.
        const uint32_t flags = (c.flag192 ? 4u : 0u) | (c.second ? 2u : 0u);
        EXPECT_EQ(s.card->DataPathControl(), c.code == 0 ? c.control : (c.control | flags));
        const std::vector<uint32_t> writes = s.Board().DataPathWrites();
        ASSERT_GE(writes.size(), 2u);
        EXPECT_EQ(writes[writes.size() - 2] | 1u, writes.back());
        EXPECT_EQ(writes.back(), s.card->DataPathControl() | 1u);
    }
}
