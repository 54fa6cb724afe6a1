// Bytes as a client puts them on the wire, cut into program messages as the transport cuts them, parsed
// and run against the instrument's command tables on the simulated board. The first byte picks the
// receive terminator. Whatever a client sends, nothing may crash, hang or touch a path outside the
// drives (which live in a folder of the fuzzer's own).
#include <stdlib.h>

#include <cstdint>
#include <string>

#include "orbitrax/KestrelSrc/cp.h"
#include "orbitrax/KestrelSrc/memdriver.h"
#include "orbitrax/KestrelSrc/parsetree.h"
#include "orbitrax/KestrelSrc/statushand.h"
#include "orbitrax/Remote/NetworkDriver/MessageCutter.h"
#include "orbitrax/Remote/commands/CommandTables.h"
#include "orbitrax/Remote/commands/RemoteHost.h"
#include "orbitrax/app/CCardHardware.h"
#include "orbitrax/app/CInstrument.h"
#include "platform/DriveMap.h"

namespace {

struct World {
    CCardHardware hardware{CCardHardwareConfig{}};
    CInstrument inst;
    kestrel::ParseTree tree;

    World()
    {
        char root[] = "/tmp/remote_wire_fuzz.XXXXXX";
        if (mkdtemp(root))
            platform::Drives().SetRoot(root);
        std::string error;
        hardware.OpenPorts(error);
        if (hardware.OpenCard() >= 0)
            inst.SetEngine(hardware.EngineFor(inst));
        inst.SetSleep([](int) {});
        orbitrax::LoadCommandTables(tree);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    if (size == 0)
        return 0;
    world.inst.ResetToDefaults();
    kestrel::StatusHandler status;
    kestrel::MemDriver driver;
    driver.keepResponses = false;
    orbitrax::RemoteHost host(world.inst);
    kestrel::CommandProcessor cp(world.tree, status, driver);
    cp.setContext(&host);
    const char terminator = (data[0] & 1) ? '\r' : '\n';
    orbitrax::MessageCutter cutter([&](std::string& message) { driver.feedMessage(message); });
    cutter.Feed(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), terminator);
    cp.run();
    return 0;
}
