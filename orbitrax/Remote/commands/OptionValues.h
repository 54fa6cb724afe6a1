#pragma once
// The token lists of the option command sets (value after each token), each written once, and the
// checks their handlers share.
#include "orbitrax/KestrelSrc/eeinfo.h"
#include "orbitrax/Remote/commands/RemoteValues.h"

class CInstrument;

namespace orbitrax {

const TokenTable& AsiFormatTokens();        // BYTE 11, BURSt 11, PACKet 12 (11 is written BYTE)
const TokenTable& BncLevelTokens();         // ECL 6, TTL 7
const TokenTable& UniversalLevelTokens();   // ECL 6, TTL 7, LVDS 8
const TokenTable& UniversalFormatTokens();  // PARallel 9, SERial 10
const TokenTable& ClockEdgeTokens();        // RISE 1, FALL 0
const TokenTable& ReceiveTokens();          // SINGleend 1, DIFFerential 0
const TokenTable& DheiInputTokens();        // EXIN 1, EXOUt 0
const TokenTable& Ieee1394ModeTokens();     // PTOP 2, PRObe 1
const TokenTable& Ieee1394InputTokens();    // ASI 1, I1394I 0
const TokenTable& S310mPortTokens();        // ASI 0, S310M 1

// "busy": a set form refused with -200 "Recording in progress" while a recording runs.
bool RefusedWhileRecording(const CInstrument& inst, kestrel::ErrorInfo& e);
// A refusal of the instrument (rc < 0) as -200 with the text; true when refused.
bool RefusedWith(int rc, kestrel::ErrorInfo& e, const char* text = "Invalid argument");

}  // namespace orbitrax
