#pragma once
// The enumeration token lists of the instrument's commands, each written once (value after each
// token). A value without a token (-1 here) never matches a parameter.
#include <memory>

#include "orbitrax/KestrelSrc/enumdto.h"

namespace orbitrax {

using TokenTable = std::shared_ptr<const kestrel::EnumTable>;

const TokenTable& SystemModeTokens();    // PLAY 0, RECord 1
const TokenTable& TableStandardTokens(); // MPEG 0, DVB 1, ARIB 2, ATSC 3
const TokenTable& NumericTokens();       // DECimal 0, HEXadecimal 1, OCTal 2
const TokenTable& TxTermTokens();        // LF 0, CR 1, CRLF 2, LFCR 3
const TokenTable& RxTermTokens();        // LF 0, CR 1
const TokenTable& StreamStandardTokens(); // replies: MPEG .. P_TS
const TokenTable& ClockSourceTokens();   // INTernal 0 .. EXTIfft 5, ASI 1000
const TokenTable& SyncTokens();          // TSPAcket 0, SF 1, NONTs 2
const TokenTable& SourceTokens();        // RAM 3, DISK 4
const TokenTable& TimePacketTokens();    // ORIGinal 0, OS 1, USER 2
const TokenTable& NonTsToken();          // NONTs
const TokenTable& NoneToken();           // NONE
const TokenTable& StressTokens();        // SINe 0 .. OFFSet 6, NONE 100
const TokenTable& StoreModeTokens();     // NEWfile 0, OVERwrite 1
const TokenTable& RecordSourceTokens();  // SPI 0, the option boards, STANdard 10000, OPTion 10001
const TokenTable& ExternalStartTokens();  // OFF 0, RISE 1, FALL 2

} // namespace orbitrax
