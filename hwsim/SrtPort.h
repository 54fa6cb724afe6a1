#pragma once
// srt://HOST:PORT: TS over SRT (the library of the SRT Alliance, live mode, one message per datagram of
// packets, at most 1316 bytes: seven 188-byte packets, six of the longer ones).
//   options: mode=caller (default: connect to HOST:PORT; a refused or unanswered connection fails the
//            open) or mode=listener (listen on HOST:PORT, HOST 0.0.0.0 for every address, and take one
//            caller at a time); latency=MS (the library's receive latency, 0 to 60000)
// The library's calls can wait (a connect, a full send buffer, a receive), so they run on a thread of the
// port's own; the board only moves datagrams in and out of a bounded queue, and what a full queue (or an
// unconnected play port) cannot take is dropped and counted. A link that breaks is reported once as the
// port failing; a caller connects again, a listener takes the next caller.
// The library's statistics (loss, retransmissions, round-trip time) go to the status text and the trace.

#include <memory>
#include <string>

#include "hwsim/StreamPort.h"

namespace hwsim {

int OpenSrtPort(const std::string& spec, PortDirection direction, std::unique_ptr<StreamPort>& port,
                std::string& error);

}  // namespace hwsim
